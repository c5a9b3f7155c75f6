// Command-line parsing: options, command rows, arguments and the usage errors.

#include <gtest/gtest.h>

#include <sstream>

#include "vireoctl/arguments.h"
#include "vireoctl/cli.h"
#include "vireoctl/commands.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

// A command with no options leaves every option at its default, and the later cases compare
// against these values: for example `--udp` given alone keeps udpPort at 17614.
TEST(CommandLine, DefaultsWithoutOptions) {
    const ParseResult parsed = parseCommandLine({"status"});
    ASSERT_TRUE(parsed.invocation) << parsed.error;
    const Options& options = parsed.invocation->options;
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.tcpPort, 17613);
    EXPECT_FALSE(options.udp);
    EXPECT_EQ(options.udpPort, 17614);
    EXPECT_EQ(options.timeoutMs, 2000);
    EXPECT_FALSE(options.json);
    EXPECT_EQ(parsed.invocation->command->name, "status");
}

// Each long option must parse the same as "--name value" or "--name=value", and before or after
// the command; numbers may be hex, so "--tcp-port=0x10" gives 16.
TEST(CommandLine, OptionsInEitherFormAndPlace) {
    struct Case {
        std::vector<std::string> args;
        std::string host;
        std::uint16_t tcpPort;
        bool udp;
        std::uint16_t udpPort;
        int timeoutMs;
        bool json;
    };
    // Every case lists the whole option set, so an option that leaks into a neighbouring field
    // fails here too.
    const std::vector<Case> cases = {
        {{"--host", "127.0.0.2", "--tcp-port", "4000", "list"},
         "127.0.0.2",
         4000,
         false,
         17614,
         2000,
         false},
        {{"--host=localhost", "--tcp-port=0x10", "list"},
         "localhost",
         16,
         false,
         17614,
         2000,
         false},
        {{"--udp", "--udp-port", "5000", "--timeout", "150", "list"},
         "127.0.0.1",
         17613,
         true,
         5000,
         150,
         false},
        {{"list", "--json", "--timeout=9"}, "127.0.0.1", 17613, false, 17614, 9, true},
        {{"--udp", "list"}, "127.0.0.1", 17613, true, 17614, 2000, false},
    };
    // The first argument labels each failure, because no two cases share a first word except the
    // `--udp` ones, whose later fields differ.
    for (const Case& c : cases) {
        const ParseResult parsed = parseCommandLine(c.args);
        // ASSERT stops the loop at the first case with no invocation, since reading options from
        // an empty result is not possible.
        ASSERT_TRUE(parsed.invocation) << c.args[0] << ": " << parsed.error;
        const Options& o = parsed.invocation->options;
        EXPECT_EQ(o.host, c.host) << c.args[0];
        EXPECT_EQ(o.tcpPort, c.tcpPort) << c.args[0];
        EXPECT_EQ(o.udp, c.udp) << c.args[0];
        EXPECT_EQ(o.udpPort, c.udpPort) << c.args[0];
        EXPECT_EQ(o.timeoutMs, c.timeoutMs) << c.args[0];
        EXPECT_EQ(o.json, c.json) << c.args[0];
    }
}

// Commands choose a row by name, and by a second word where the row has one; missing arguments
// fall back to row defaults, such as identify's text "Talor", tern-switch's "ZELK" and discover's
// 12 seconds.
TEST(CommandLine, RowsArgumentsAndSeconds) {
    struct Case {
        std::vector<std::string> args;
        std::string row;  // name and word
        std::uint32_t number;
        std::string text;
        double seconds;
    };
    // "play current" stores kCurrentProgram, while "play 4294967295" stores the 32-bit maximum;
    // "volume 5" stays in the plain volume row, and only "volume up 5" picks the "up" row.
    const std::vector<Case> cases = {
        {{"play", "current"}, "play", kCurrentProgram, "", 0},
        {{"play", "4294967295"}, "play", 0xFFFFFFFF, "", 0},
        {{"select", "0"}, "select", 0, "", 0},
        {{"identify"}, "identify", 0, "Talor", 0},
        {{"identify", ""}, "identify", 0, "", 0},
        {{"identify", "--", "--odd"}, "identify", 0, "--odd", 0},
        {{"tern-switch"}, "tern-switch", 0, "ZELK", 0},
        {{"editing-mode"}, "editing-mode", 0, "", 0},
        {{"editing-mode", "preview"}, "editing-mode preview", 0, "", 0},
        {{"global", "stop"}, "global stop", 0, "", 0},
        {{"volume", "up", "5"}, "volume up", 5, "", 0},
        {{"volume", "5"}, "volume", 5, "", 0},
        {{"timeline", "position", "9"}, "timeline position", 9, "", 0},
        {{"discover"}, "discover", 0, "", 12},
        {{"discover", "--seconds", "0.5"}, "discover", 0, "", 0.5},
        {{"watch"}, "watch", 0, "", 0},
        {{"watch", "--seconds=3"}, "watch", 0, "", 3},
        {{"--udp", "watch", "--seconds", "2"}, "watch", 0, "", 2},
    };
    for (const Case& c : cases) {
        const ParseResult parsed = parseCommandLine(c.args);
        ASSERT_TRUE(parsed.invocation) << c.row << ": " << parsed.error;
        // The row is rebuilt as "name word" so it can be compared with the case's row text, for
        // example "timeline position".
        const CommandRow& chosen = *parsed.invocation->command;
        std::string row(chosen.name);
        // Rows without a word give the bare name, so "watch" is not compared as "watch ".
        if (!chosen.word.empty()) {
            row += " " + std::string(chosen.word);
        }
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(parsed.invocation->args.number, c.number) << c.row;
        EXPECT_EQ(parsed.invocation->args.text, c.text) << c.row;
        // EXPECT_DOUBLE_EQ allows for rounding in decimal seconds such as 0.5.
        EXPECT_DOUBLE_EQ(parsed.invocation->args.seconds, c.seconds) << c.row;
    }
}

// The values of the commands' arguments, each in its field: only the fields that differ from
// an empty command line are listed.
std::string describe(const CommandArgs& args) {
    // A default-constructed CommandArgs supplies each field's unset value; a field equal to it
    // prints nothing, so "volume 0" describes as "".
    const CommandArgs none;
    std::ostringstream out;
    // The generic lambda takes each field's own type, and streams it with a trailing space; bools
    // print as 1, as in "on=1".
    const auto field = [&out](const char* name, auto value, auto unset) {
        if (value != unset) {
            out << name << "=" << value << " ";
        }
    };
    // The order here fixes the order in the expected strings, which is why number comes before
    // layer even when layer was typed first.
    field("number", args.number, none.number);
    field("layer", args.layer, none.layer);
    field("x", args.x, none.x);
    field("y", args.y, none.y);
    field("width", args.width, none.width);
    field("height", args.height, none.height);
    field("rotation", args.rotation, none.rotation);
    field("angle", args.angle, none.angle);
    field("on", args.on, none.on);
    field("up", args.up, none.up);
    field("newLayer", args.newLayer, none.newLayer);
    field("program", args.program, none.program);
    field("text", args.text, none.text);
    return out.str();
}

// Positional arguments must land in their own fields in row order, for example seek's first value
// is the layer and its second the number, and values at the edges of each range must be accepted.
TEST(CommandLine, ArgumentsLandInTheirFields) {
    struct Case {
        std::vector<std::string> args;
        std::string fields;
    };
    // "lock 4 off --program current" leaves on and program at their unset values, so only the
    // layer shows; "replace 3 007" expects the text stored as 7.
    const std::vector<Case> cases = {
        {{"layer-state", "0x10"}, "layer=16 "},
        {{"seek", "65535", "4294967295"}, "number=4294967295 layer=65535 "},
        {{"move", "2", "-2147483648", "2147483647", "1", "2147483647"},
         "layer=2 x=-2147483648 y=2147483647 width=1 height=2147483647 "},
        {{"move", "--rotation", "360", "2", "1", "2", "3", "4"},
         "layer=2 x=1 y=2 width=3 height=4 rotation=360 "},
        {{"rotate", "1", "90"}, "layer=1 rotation=90 "},
        {{"replace", "3", "18446744073709551615"}, "layer=3 text=18446744073709551615 "},
        {{"replace", "3", "007", "--new-layer"}, "layer=3 newLayer=1 text=7 "},
        {{"layer-volume", "1", "100"}, "number=100 layer=1 "},
        {{"lock", "4", "on"}, "layer=4 on=1 "},
        {{"lock", "4", "off", "--program", "current"}, "layer=4 "},
        {{"ratio-lock", "4", "on", "--program", "2147483647"}, "layer=4 on=1 program=2147483647 "},
        {{"aspect-ratio", "4", "--program", "0"}, "layer=4 program=0 "},
        {{"page", "turn", "1", "up"}, "layer=1 up=1 "},
        {{"page", "jump", "1", "12"}, "number=12 layer=1 "},
        {{"output-angle", "12.5"}, "angle=12.5 "},
        {{"output-angle", "360"}, "angle=360 "},
        {{"volume", "0"}, ""},
        {{"volume", "up", "100"}, "number=100 "},
        {{"timeline", "position", "0x10"}, "number=16 "},
        {{"details", "7"}, "number=7 "},
    };
    // An invocation is asserted before describe runs, because the args of a failed parse are not
    // reached.
    for (const Case& c : cases) {
        const ParseResult parsed = parseCommandLine(c.args);
        ASSERT_TRUE(parsed.invocation) << c.args[0] << ": " << parsed.error;
        EXPECT_EQ(describe(parsed.invocation->args), c.fields) << c.args[0];
    }
}

// Every usage error names what is wrong: the bad word or option, and where it matters why.
TEST(CommandLine, UsageErrors) {
    // The error field only has to occur somewhere in the message, so a case may give just the
    // option name, as with "--seconds" after list.
    struct Case {
        std::vector<std::string> args;
        std::string error;  // a part of the message
    };
    // The cases cover missing, extra, out-of-range and conflicting input: `--udp-port` without
    // `--udp` fails, `--tcp-port` with `--udp` fails, and a value past the last argument ("list
    // --tcp-port") names the option.
    const std::vector<Case> cases = {
        {{}, "no command given"},
        {{"--json"}, "no command given"},
        {{"frobnicate"}, "not expected: frobnicate"},
        {{"--bogus", "list"}, "not expected: --bogus"},
        {{"list", "extra"}, "not expected: extra"},
        {{"next", "1"}, "not expected: 1"},
        {{"play"}, "INDEX is required"},
        {{"play", "1", "2"}, "not expected: 2"},
        {{"play", "x"}, "INDEX: x is not a number from 0 to 4294967295 or current"},
        {{"play", "-1"}, "INDEX: -1 is not a number"},
        {{"play", "4294967296"}, "INDEX: 4294967296 is not a number"},
        {{"select", "current"}, "N: current is not a number from 0 to 4294967295"},
        {{"play-number", "1.5"}, "N: 1.5 is not a number"},
        {{"global"}, "WORD is required"},
        {{"global", "rewind"}, "rewind not in {play,pause,stop}"},
        {{"editing-mode", "live"}, "live not in {stage,preview}"},
        {{"identify", std::string(64, 'a')}, "TEXT: longer than 63 bytes"},
        {{"identify", "a", "b"}, "not expected: b"},
        {{"tern-switch", std::string(32, 'a')}, "TEXT: longer than 31 bytes"},
        {{"raw"}, "TYPE is required"},
        {{"raw", "65536"}, "TYPE: 65536 is not a type"},
        {{"raw", "1", "abc"}, "HEX: abc is not hex bytes"},
        {{"raw", "1", "00", "11"}, "not expected: 11"},
        {{"--tcp-port", "0", "list"}, "--tcp-port: 0 is not a port number from 1 to 65535"},
        {{"--tcp-port", "65536", "list"}, "--tcp-port: 65536 is not a port number"},
        {{"--udp", "--udp-port", "x", "list"}, "--udp-port: x is not a port number"},
        {{"list", "--tcp-port"}, "--tcp-port"},
        {{"--udp", "--tcp-port", "5", "list"}, "--tcp-port excludes --udp"},
        {{"--udp-port", "5", "list"}, "--udp-port requires --udp"},
        {{"--timeout", "0", "list"}, "--timeout: 0 is not milliseconds"},
        {{"--timeout", "3600001", "list"}, "--timeout: 3600001 is not milliseconds"},
        {{"--timeout", "2s", "list"}, "--timeout: 2s is not milliseconds"},
        {{"--host", "", "list"}, "--host: needs a host name"},
        {{"--json=yes", "list"}, "json was given a disallowed flag override"},
        {{"list", "--seconds", "3"}, "--seconds"},
        {{"discover", "--seconds", "0"}, "--seconds: 0 is not a positive number"},
        {{"watch", "--seconds", "-2"}, "--seconds: -2 is not a positive number"},
        {{"watch", "--seconds", "nan"}, "--seconds: nan is not a positive number"},
        {{"--udp", "--udp-port", "x", "watch"}, "--udp-port: x is not a port number"},
        {{"prog-thumb", "1"}, "--out is required"},
        {{"add-net-media"}, "LOCATION is required"},
        {{"add-net-media", std::string(256, 'a')}, "LOCATION: longer than 255 bytes"},
        {{"add-net-media", "a", "--volume", "101"}, "--volume: 101 is not a number from 0 to 100"},
        {{"add-net-media", "a", "--target", "later"},
         "--target: later is not a number from -2147483648 to 2147483647 or program or timeline"},
        {{"stage"}, "--out is required"},
        {{"stage", "--out", "d", "--count", "0"}, "--count: 0 is not a number from 1"},
        {{"layer-state"}, "LAYER is required"},
        {{"layer-state", "65536"}, "LAYER: 65536 is not a number from 0 to 65535"},
        {{"layer-volume"}, "LAYER is required"},
        {{"layer-volume", "1", "101"}, "VOLUME: 101 is not a number from 0 to 100"},
        {{"layer-volume", "1", "2", "3"}, "not expected: 3"},
        {{"move", "1", "0", "0", "100"}, "H is required"},
        {{"move", "1", "0", "0", "0", "100"}, "W: 0 is not a number from 1 to 2147483647"},
        {{"move", "1", "2147483648", "0", "1", "1"}, "X: 2147483648 is not a number"},
        {{"move", "1", "0", "0", "1", "1", "--rotation", "361"}, "--rotation: 361 is not"},
        {{"rotate", "1", "-1"}, "DEGREES: -1 is not a number from 0 to 360"},
        {{"replace", "1", "12a"}, "RESOURCE: 12a is not a resource id"},
        {{"replace", "1", "18446744073709551616"}, "RESOURCE: 18446744073709551616 is not"},
        {{"replace", "1", "5", "--new-layer=yes"}, "new-layer"},
        {{"lock", "1"}, "on|off is required"},
        {{"lock", "1", "yes"}, "on|off: yes is not on or off"},
        {{"lock", "1", "on", "--program", "-1"}, "--program: -1 is not a number"},
        {{"aspect-ratio", "1"}, "--program is required"},
        {{"mute", "1", "--program", "0"}, "not expected: --program"},
        {{"volume", "loud"}, "VOLUME: loud is not a number from 0 to 100"},
        {{"volume", "up"}, "STEP is required"},
        {{"volume", "up", "0"}, "STEP: 0 is not a number from 1 to 100"},
        {{"volume", "mute", "1"}, "not expected: 1"},
        {{"ftb", "maybe"}, "maybe not in {on,off}"},
        {{"test-screen"}, "WORD is required"},
        {{"level", "sideways", "1"}, "sideways not in {top,bottom,up,down}"},
        {{"page", "turn", "1", "left"}, "up|down: left is not up or down"},
        {{"page", "jump", "1", "0"}, "PAGE: 0 is not a number from 1 to 2147483647"},
        {{"timeline", "position"}, "MS is required"},
        {{"output-angle", "360.5"}, "ANGLE: 360.5 is not an angle from 0 to 360 degrees"},
        {{"output-angle", "-0.5"}, "ANGLE: -0.5 is not an angle"},
        {{"output-angle", "nan"}, "ANGLE: nan is not an angle"},
        {{"details"}, "N is required"},
        {{"stage-scale", "5"}, "5 not in {up,down}"},
    };
    // The arguments are joined into one line only to label failures, so a case with no arguments
    // still prints something.
    for (const Case& c : cases) {
        const ParseResult parsed = parseCommandLine(c.args);
        std::string line;
        for (const std::string& arg : c.args) {
            line += arg + " ";
        }
        // A usage error must give neither an invocation nor help, so callers can tell the three
        // outcomes apart.
        EXPECT_FALSE(parsed.invocation) << line;
        EXPECT_FALSE(parsed.help) << line;
        // Substring matching lets the messages grow without breaking the cases.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos)
            << line << "-> " << parsed.error << " (wanted " << c.error << ")";
    }
}

// `--help` or `-h` anywhere must set help and suppress the invocation, even after an unknown
// option such as `--bogus`, so help is decided before any usage error is reported.
TEST(CommandLine, HelpAnywhereWins) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--help"},
                                                                  {"-h"},
                                                                  {"list", "--help"},
                                                                  {"list", "-h"},
                                                                  {"--json", "play", "--help"},
                                                                  {"--bogus", "-h"}}) {
        const ParseResult parsed = parseCommandLine(args);
        EXPECT_TRUE(parsed.help) << args[0];
        EXPECT_FALSE(parsed.version) << args[0];
        EXPECT_FALSE(parsed.invocation) << args[0];
    }
}

// `--version` must work on its own or after a command, and gives no invocation.
TEST(CommandLine, VersionBeforeOrAfterTheCommand) {
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"--version"}, {"status", "--version"}}) {
        const ParseResult parsed = parseCommandLine(args);
        EXPECT_TRUE(parsed.version) << args[0];
        EXPECT_FALSE(parsed.invocation) << args[0];
    }
}

// Each row in commandTable must have arguments whose kinds argumentsOf accepts, and must appear in
// the usage text as a line indented by two spaces together with its help string.
TEST(CommandLine, UsageTextNamesEveryRow) {
    const std::string usage = usageText();
    for (const CommandRow& row : commandTable()) {
        // The line is built as name plus optional word, the same way the row test builds it.
        std::string line(row.name);
        if (!row.word.empty()) {
            line += " " + std::string(row.word);
        }
        EXPECT_TRUE(argumentsOf(row)) << line << " names an argument without a kind";
        EXPECT_NE(usage.find("  " + line), std::string::npos) << line;
        EXPECT_NE(usage.find(std::string(row.help)), std::string::npos) << line;
    }
    // Arguments as the usage spells them: optional ones in brackets, options with their value.
    for (const char* line :
         {"  identify [TEXT]  ", "  play INDEX  ", "  select N  ", "  raw TYPE [HEX]  ",
          "  discover [--seconds S]  ", "  layer-volume LAYER VOLUME  ",
          "  page turn LAYER up|down  ", "  move LAYER X Y W H [--rotation DEGREES]\n",
          "  replace LAYER RESOURCE [--new-layer]\n", "  lock LAYER on|off [--program PROGRAM]\n",
          "  aspect-ratio LAYER --program PROGRAM\n"}) {
        EXPECT_NE(usage.find(line), std::string::npos) << line;
    }
}

// For a usage error, runCli writes nothing to out and returns kExitUsage; err must start with
// "vireo-ctl: " and the message, and then carry the usage.
TEST(CommandLine, RunReportsUsageErrorsWithExitCodeTwo) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runCli({"play"}, out, err), kExitUsage);
    EXPECT_TRUE(out.str().empty());
    // rfind with position 0 only matches at the start, so this checks a prefix.
    EXPECT_EQ(err.str().rfind("vireo-ctl: INDEX is required\n", 0), 0u) << err.str();
    EXPECT_NE(err.str().find("usage: vireo-ctl [--host H]"), std::string::npos);

    // Help goes to the output stream with exit code kExitOk, and its text is exactly usageText().
    for (const char* flag : {"--help", "-h"}) {
        std::ostringstream helpOut;
        std::ostringstream helpErr;
        EXPECT_EQ(runCli({flag}, helpOut, helpErr), kExitOk) << flag;
        EXPECT_EQ(helpOut.str(), usageText()) << flag;
        EXPECT_TRUE(helpErr.str().empty()) << flag;
    }

    // Version prints the program name and VIREO_CTL_VERSION on one line to the output stream.
    std::ostringstream versionOut;
    std::ostringstream versionErr;
    EXPECT_EQ(runCli({"--version"}, versionOut, versionErr), kExitOk);
    EXPECT_EQ(versionOut.str(), "vireo-ctl " VIREO_CTL_VERSION "\n");
    EXPECT_TRUE(versionErr.str().empty());
}

}  // namespace
}  // namespace vireo::ctl::test
