#include "vireoctl/commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include <orlacentralcontrolwire/codes.h>
#include <CLI/CLI.hpp>

#include "vireoctl/requests.h"

namespace vireo::ctl {

namespace {

Bytes buildEmpty(const CommandRow&, const CommandArgs&) {
    return {};
}
Bytes buildNumber(const CommandRow&, const CommandArgs& args) {
    return u32Payload(args.number);
}
Bytes buildConstantByte(const CommandRow& row, const CommandArgs&) {
    return u8Payload(static_cast<std::uint8_t>(row.constant));
}
Bytes buildIdentify(const CommandRow&, const CommandArgs& args) {
    return identifyPayload(args.text);
}
Bytes buildStageScale(const CommandRow&, const CommandArgs&) {
    return stageScalePayload();
}
Bytes buildTernSwitch(const CommandRow&, const CommandArgs& args) {
    return ternSwitchPayload(args.text);
}
Bytes buildRaw(const CommandRow&, const CommandArgs& args) {
    return args.raw;
}

namespace rq = wire::requests;
namespace an = wire::answers;
using A = ArgKind;
using M = AnswerMode;

// clang-format off
const std::vector<CommandRow> kCommands = {
    {"identify",      "",        A::Text,   "Talor", kIdentifyTextLimit,   0, rq::kIdentify,             buildIdentify,     an::kIdentity,            M::One,        0,  "handshake; prints the server identity"},
    {"list",          "",        A::None,   "",      0,                    0, rq::kGetProgramList,       buildEmpty,        rq::kGetProgramList,      M::UntilQuiet, 0,  "list all programs, one line each"},
    {"play",          "",        A::Index,  "",      0,                    0, rq::kPlayProgram,          buildNumber,       0,                        M::None,       0,  "play the program at INDEX of the current group (or `current`)"},
    {"pause",         "",        A::Index,  "",      0,                    0, rq::kPauseProgram,         buildNumber,       0,                        M::None,       0,  "pause the program at INDEX (or `current`)"},
    {"stop",          "",        A::Index,  "",      0,                    0, rq::kStopProgram,          buildNumber,       0,                        M::None,       0,  "stop the program at INDEX (or `current`)"},
    {"play-number",   "",        A::Number, "",      0,                    0, rq::kPlayProgramById,      buildNumber,       0,                        M::None,       0,  "play the program with controller number N"},
    {"pause-number",  "",        A::Number, "",      0,                    0, rq::kPauseProgramById,     buildNumber,       0,                        M::None,       0,  "pause the program with controller number N"},
    {"stop-number",   "",        A::Number, "",      0,                    0, rq::kStopProgramById,      buildNumber,       0,                        M::None,       0,  "stop the program with controller number N"},
    {"select",        "",        A::Number, "",      0,                    0, rq::kSelectProgram,        buildNumber,       0,                        M::None,       0,  "select the program with controller number N"},
    {"next",          "",        A::None,   "",      0,                    1, rq::kPlayNeighbourProgram, buildConstantByte, 0,                        M::None,       0,  "play the program after the current one"},
    {"prev",          "",        A::None,   "",      0,                    0, rq::kPlayNeighbourProgram, buildConstantByte, 0,                        M::None,       0,  "play the program before the current one"},
    {"global",        "play",    A::None,   "",      0,                    0, rq::kSetGlobalPlayState,   buildConstantByte, 0,                        M::None,       0,  "play all programs"},
    {"global",        "pause",   A::None,   "",      0,                    1, rq::kSetGlobalPlayState,   buildConstantByte, 0,                        M::None,       0,  "pause all programs"},
    {"global",        "stop",    A::None,   "",      0,                    2, rq::kSetGlobalPlayState,   buildConstantByte, 0,                        M::None,       0,  "stop all programs"},
    {"layers",        "",        A::None,   "",      0,                    0, rq::kGetLayerList,         buildEmpty,        rq::kGetLayerList,        M::Broadcast,  0,  "layers of the current program (answered by UDP broadcast)"},
    {"stage-program", "",        A::None,   "",      0,                    0, rq::kGetStageProgram,      buildEmpty,        an::kStageProgram,        M::One,        0,  "number and play state of the current program"},
    {"editing-mode",  "",        A::None,   "",      0,                    0, rq::kQueryEditingMode,     buildEmpty,        rq::kQueryEditingMode,    M::One,        0,  "query the editing mode"},
    {"editing-mode",  "stage",   A::None,   "",      0,                    0, rq::kSwitchToStageMode,    buildEmpty,        rq::kSwitchToStageMode,   M::One,        0,  "switch to the stage editing mode"},
    {"editing-mode",  "preview", A::None,   "",      0,                    0, rq::kSwitchToPreviewMode,  buildEmpty,        rq::kSwitchToPreviewMode, M::One,        0,  "switch to the preview editing mode"},
    {"status",        "",        A::None,   "",      0,                    0, rq::kStatusProbe,          buildEmpty,        an::kStatus,              M::One,        0,  "is the service alive"},
    {"stage-scale",   "",        A::None,   "",      0,                    0, rq::kQueryStageScale,      buildStageScale,   rq::kQueryStageScale,     M::One,        0,  "stage scale in percent"},
    {"tern-switch",   "",        A::Text,   "ZELK",  kTernSwitchTextLimit, 0, rq::kTernSwitch,           buildTernSwitch,   rq::kTernSwitch,          M::One,        0,  "tern switch (ZELK turns the tern mode on for good)"},
    {"discover",      "",        A::None,   "",      0,                    0, 0,                         nullptr,           an::kPresence,            M::Presence,   12, "print presence announcements heard on UDP 18961"},
    {"watch",         "",        A::None,   "",      0,                    0, 0,                         nullptr,           0,                        M::Stream,     0,  "print every frame the server pushes over TCP"},
    {"raw",           "",        A::Raw,    "",      0,                    0, 0,                         buildRaw,          0,                        M::Everything, 0,  "send any frame; print what comes back"},
};
// clang-format on

bool timed(const CommandRow& row) {
    return row.answer == AnswerMode::Stream || row.answer == AnswerMode::Presence;
}

std::string rowUsage(const CommandRow& row) {
    std::string usage(row.name);
    for (std::string_view part : {row.word, argumentHint(row.arg)}) {
        if (!part.empty()) {
            usage += " ";
            usage += part;
        }
    }
    if (timed(row)) {
        usage += " [--seconds S]";
    }
    return usage;
}

// Decimal, or hex after 0x.
template <typename Int>
std::optional<Int> parseUnsigned(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    Int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A number from `low` to `high`, or a usage error naming the option or argument.
template <typename Int>
Int numberIn(const std::string& name, const std::string& text, Int low, Int high,
             const std::string& what) {
    const auto value = parseUnsigned<Int>(text);
    if (!value || *value < low || *value > high) {
        throw CLI::ValidationError(name, text + " is not " + what);
    }
    return *value;
}

double secondsIn(const std::string& text) {
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value) || value <= 0 || value > 1e6) {
        throw CLI::ValidationError("--seconds", text + " is not a positive number of seconds");
    }
    return value;
}

// The command line as CLI11 sees it: the options, and one subcommand per command name of the
// table. Values are checked as they are taken; the row is picked once parsing is done.
class CommandLine {
public:
    CommandLine() {
        _app.set_help_flag("-h,--help", "print this text");
        _app.set_version_flag("--version", versionText(), "print the version");
        // Options may also follow the command, and help there means this help.
        _app.fallthrough();
        _app.require_subcommand(0, 1);
        addOptions();
        for (auto row = kCommands.begin(); row != kCommands.end(); ++row) {
            const auto sameName = [&](const CommandRow& r) { return r.name == row->name; };
            if (std::find_if(kCommands.begin(), row, sameName) == row) {
                addCommand(*row);
            }
        }
    }

    ParseResult parse(std::vector<std::string> args);
    std::string usage() const;

private:
    void addOptions();
    void addCommand(const CommandRow& first);

    CLI::App _app{"command-line central controller", "vireo-ctl"};
    CLI::Option* _udp = nullptr;
    Options _options;
    CommandArgs _args;
    std::string _word;
    std::optional<std::string> _text;
    std::optional<double> _seconds;
};

void CommandLine::addOptions() {
    const Options defaults;
    _app.add_option("--host", _options.host, "server address (default " + defaults.host + ")")
        ->type_name("H")
        ->check(CLI::Validator(
            [](const std::string& host) {
                return host.empty() ? std::string("needs a host name or address") : std::string();
            },
            ""));
    const auto port = [this](const char* name, std::uint16_t& into) {
        return _app
            .add_option_function<std::string>(name,
                                              [name, &into](const std::string& text) {
                                                  into = numberIn<std::uint16_t>(
                                                      name, text, 1, 65535,
                                                      "a port number from 1 to 65535");
                                              })
            ->type_name("P");
    };
    CLI::Option* tcpPort = port("--tcp-port", _options.tcpPort);
    tcpPort->description("server TCP port (default " + std::to_string(defaults.tcpPort) + ")");
    _udp = _app.add_flag(
        "--udp", _options.udp,
        "talk over UDP; answers arrive on UDP port " + std::to_string(wire::kControllerUdpPort));
    _udp->disable_flag_override()->excludes(tcpPort);
    port("--udp-port", _options.udpPort)
        ->description("server UDP port (default " + std::to_string(defaults.udpPort) + ")")
        ->needs(_udp);
    _app.add_option_function<std::string>(
            "--timeout",
            [this](const std::string& text) {
                _options.timeoutMs = static_cast<int>(numberIn<std::uint32_t>(
                    "--timeout", text, 1, 3600000, "milliseconds from 1 to 3600000"));
            },
            "how long to wait for a connection or an answer (default " +
                std::to_string(defaults.timeoutMs) + ")")
        ->type_name("MS");
    _app.add_flag("--json", _options.json, "one JSON object per received frame")
        ->disable_flag_override();
}

void CommandLine::addCommand(const CommandRow& first) {
    CLI::App* command = _app.add_subcommand(std::string(first.name), std::string(first.help));
    std::vector<std::string> words;
    bool plain = false;
    for (const CommandRow& row : kCommands) {
        if (row.name != first.name) {
            continue;
        }
        if (row.word.empty()) {
            plain = true;
        } else {
            words.emplace_back(row.word);
        }
    }
    if (!words.empty()) {
        CLI::Option* word = command->add_option("WORD", _word)->check(CLI::IsMember(words));
        word->required(!plain);
    }
    switch (first.arg) {
        case ArgKind::None:
            break;
        case ArgKind::Index:
        case ArgKind::Number: {
            const std::string name(argumentHint(first.arg));
            const bool index = first.arg == ArgKind::Index;
            command
                ->add_option_function<std::string>(
                    name,
                    [this, name, index](const std::string& text) {
                        _args.number = index && text == "current"
                                           ? kCurrentProgram
                                           : numberIn<std::uint32_t>(
                                                 name, text, 0, 0xFFFFFFFF,
                                                 std::string("a number from 0 to 4294967295") +
                                                     (index ? " or current" : ""));
                    })
                ->required();
            break;
        }
        case ArgKind::Text:
            command->add_option_function<std::string>(
                "TEXT", [this, limit = first.textLimit](const std::string& text) {
                    if (text.size() > limit) {
                        throw CLI::ValidationError(
                            "TEXT", "longer than " + std::to_string(limit) + " bytes");
                    }
                    _text = text;
                });
            break;
        case ArgKind::Raw:
            command
                ->add_option_function<std::string>("TYPE",
                                                   [this](const std::string& text) {
                                                       _args.rawType = numberIn<std::uint16_t>(
                                                           "TYPE", text, 0, 65535,
                                                           "a type from 0 to 65535");
                                                   })
                ->required();
            command->add_option_function<std::string>("HEX", [this](const std::string& text) {
                auto bytes = parseHex(text);
                if (!bytes) {
                    throw CLI::ValidationError("HEX", text + " is not hex bytes");
                }
                if (bytes->size() > wire::kMaxPayloadSize) {
                    throw CLI::ValidationError("HEX", "more than 65535 payload bytes");
                }
                _args.raw = std::move(*bytes);
            });
            break;
    }
    if (timed(first)) {
        command->add_option_function<std::string>(
            "--seconds", [this](const std::string& text) { _seconds = secondsIn(text); },
            "stop after S seconds");
    }
    if (first.answer == AnswerMode::Stream) {
        // The server pushes notifications over TCP only.
        command->excludes(_udp);
    }
}

ParseResult CommandLine::parse(std::vector<std::string> args) {
    ParseResult result;
    // CLI11 takes the words last first.
    std::reverse(args.begin(), args.end());
    try {
        _app.parse(args);
    } catch (const CLI::CallForHelp&) {
        result.help = true;
        return result;
    } catch (const CLI::CallForVersion&) {
        result.version = true;
        return result;
    } catch (const CLI::ParseError& e) {
        result.error = e.what();
        return result;
    }
    const auto chosen = _app.get_subcommands();
    if (chosen.empty()) {
        result.error = "no command given";
        return result;
    }
    const std::string name = chosen.front()->get_name();
    const auto row = std::find_if(kCommands.begin(), kCommands.end(), [&](const CommandRow& r) {
        return r.name == name && r.word == _word;
    });
    Invocation invocation;
    invocation.options = _options;
    invocation.command = &*row;
    invocation.args = _args;
    if (row->arg == ArgKind::Text) {
        invocation.args.text = _text.value_or(std::string(row->defaultText));
    }
    invocation.args.seconds = _seconds.value_or(row->defaultSeconds);
    result.invocation = std::move(invocation);
    return result;
}

std::string CommandLine::usage() const {
    std::string text =
        "usage: vireo-ctl [--host H] [--tcp-port P | --udp [--udp-port P]] [--timeout MS] "
        "[--json] COMMAND [ARGS]\n"
        "\n"
        "options:\n";
    const auto line = [&text](std::string head, std::size_t width, std::string_view help) {
        head.resize(std::max(head.size() + 2, width), ' ');
        text += head;
        text += help;
        text += "\n";
    };
    for (const CLI::Option* option : _app.get_options()) {
        std::string names;
        for (const auto& shortName : option->get_snames()) {
            names += "-" + shortName + ", ";
        }
        names += "--" + option->get_lnames().front();
        const std::string type = option->get_type_name();
        line("  " + names + (type.empty() ? "" : " " + type), 18, option->get_description());
    }
    text += "\ncommands:\n";
    for (const CommandRow& row : kCommands) {
        line("  " + rowUsage(row), 28, row.help);
    }
    text +=
        "\n"
        "INDEX is a position in the current program group, or `current`.\n"
        "exit codes: 0 done, 1 local failure, 2 usage error, 3 server unreachable, "
        "4 no answer in time\n";
    return text;
}

}  // namespace

std::string_view argumentHint(ArgKind kind) {
    switch (kind) {
        case ArgKind::None:
            return "";
        case ArgKind::Index:
            return "INDEX";
        case ArgKind::Number:
            return "N";
        case ArgKind::Text:
            return "[TEXT]";
        case ArgKind::Raw:
            return "TYPE [HEX]";
    }
    return "";
}

const std::vector<CommandRow>& commandTable() {
    return kCommands;
}

Request buildRequest(const CommandRow& row, const CommandArgs& args) {
    Request request;
    request.type = row.arg == ArgKind::Raw ? args.rawType : row.requestType;
    if (row.build != nullptr) {
        request.payload = row.build(row, args);
    }
    return request;
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    try {
        return CommandLine().parse(args);
    } catch (const std::exception& e) {
        ParseResult result;
        result.error = e.what();
        return result;
    }
}

std::string usageText() {
    try {
        return CommandLine().usage();
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string versionText() {
    return "vireo-ctl " VIREO_CTL_VERSION;
}

}  // namespace vireo::ctl
