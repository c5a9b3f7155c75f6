/*
 * Builds the vireo-ctl command line with CLI11 from the command table and turns the arguments into
 * a ParseResult. The global options and one subcommand per distinct command name are registered up
 * front, and option readers write into the shared Options and CommandArgs during parsing. After
 * parsing, chooseRow picks the row from the subcommand's leftover words and reads them as that
 * row's positional arguments. The same builder also renders the usage text, and each call makes a
 * fresh builder whose state starts at the defaults.
 */
#include "vireoctl/commands.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include <CLI/CLI.hpp>

#include "vireoctl/arguments.h"

namespace vireo::ctl {

namespace {

// A number from `low` to `high`, or a usage error naming the option.
template <typename Int>
Int numberIn(const std::string& name, const std::string& text, Int low, Int high,
             const std::string& what) {
    // Example: for --tcp-port, "70000" parses as a whole number but exceeds 65535, so CLI11
    // reports "70000 is not a port number from 1 to 65535" against that option.
    const auto value = parseWhole(text);
    if (!value || *value < low || *value > high) {
        throw CLI::ValidationError(name, text + " is not " + what);
    }
    return static_cast<Int>(*value);
}

std::vector<ArgumentUse> usesOf(const CommandRow& row) {
    auto uses = argumentsOf(row);
    if (!uses) {
        // This is a fault in the table rather than in user input; it reaches the caller as a
        // std::exception caught in parseCommandLine and usageText.
        throw std::logic_error("command " + std::string(row.name) + " names an unknown argument");
    }
    return *uses;
}

using Rows = std::vector<const CommandRow*>;

// Rows come back in table order; the first of them registers the subcommand, and chooseRow picks
// the first one that fits.
Rows rowsNamed(std::string_view name) {
    Rows rows;
    for (const CommandRow& row : commandTable()) {
        if (row.name == name) {
            rows.push_back(&row);
        }
    }
    return rows;
}

// How many positional arguments a row takes: at least, and at most.
std::pair<std::size_t, std::size_t> positionalCounts(const CommandRow& row) {
    std::size_t least = 0;
    std::size_t most = 0;
    // Example: "INDEX [LAYER] --rotation DEGREES" gives 1 and 2; options count toward neither
    // number.
    for (const ArgumentUse& use : usesOf(row)) {
        if (!use.option) {
            ++most;
            least += use.optional ? 0 : 1;
        }
    }
    return {least, most};
}

// The command line as CLI11 sees it: the options, and one subcommand per command name of the
// table, which takes the options its rows name and keeps its other words. Once parsing is
// done, the words pick the row (its word, then how many arguments it takes) and are read as
// that row's arguments.
class CommandLine {
public:
    CommandLine() {
        _app.set_help_flag("-h,--help", "print this text");
        _app.set_version_flag("--version", versionText(), "print the version");
        // Options may also follow the command, and help there means this help.
        _app.fallthrough();
        // With zero or one command allowed, a missing command passes CLI11 and is refused later as
        // "no command given".
        _app.require_subcommand(0, 1);
        addOptions();
        for (const CommandRow& row : commandTable()) {
            // A name shared by several rows becomes one subcommand, made when its first row is
            // reached.
            if (rowsNamed(row.name).front() == &row) {
                addCommand(row);
            }
        }
    }

    ParseResult parse(std::vector<std::string> args);
    std::string usage() const;

private:
    void addOptions();
    void addCommand(const CommandRow& first);
    const CommandRow& chooseRow(const CLI::App& command);
    void readPositionals(const CommandRow& row, const std::vector<std::string>& words);

    CLI::App _app{"command-line central controller", "vireo-ctl"};
    CLI::Option* _udp = nullptr;
    Options _options;
    CommandArgs _args;
    std::vector<std::string> _words;  // the chosen command's words besides its options
};

void CommandLine::addOptions() {
    const Options defaults;
    _app.add_option("--host", _options.host, "server address (default " + defaults.host + ")")
        ->type_name("H")
        ->check(CLI::Validator(
            [](const std::string& host) {
                // An empty string from the validator accepts the host.
                return host.empty() ? std::string("needs a host name or address") : std::string();
            },
            ""));
    // Ports arrive as text and go through numberIn, so hex such as 0x1F90 and range errors are
    // handled the same way for both port options.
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
    // --udp cannot be combined with --tcp-port, and --udp-port is accepted only together with
    // --udp.
    _udp->disable_flag_override()->excludes(tcpPort);
    port("--udp-port", _options.udpPort)
        ->description("server UDP port (default " + std::to_string(defaults.udpPort) + ")")
        ->needs(_udp);
    _app.add_option_function<std::string>(
            "--timeout",
            [this](const std::string& text) {
                // The value is at most 3600000, so the cast to int cannot overflow.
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
    // Every word that is not an option collects into _words, to be matched to a row after parsing.
    command->add_option("ARGS", _words);
    for (const CommandRow* row : rowsNamed(first.name)) {
        for (const ArgumentUse& use : usesOf(*row)) {
            const std::string name(use.kind->name);
            // An option shared by several rows of this name is registered once, with its reader
            // bound to the first row that names it, so that row's limits apply.
            if (!use.option || command->get_option_no_throw(name) != nullptr) {
                continue;
            }
            if (use.kind->read == nullptr) {
                // Kinds without a reader are plain flags that set their CommandArgs bool.
                command->add_flag(name, _args.*use.kind->flag)->disable_flag_override();
                continue;
            }
            command
                ->add_option_function<std::string>(
                    name,
                    [this, kind = use.kind, row, name](const std::string& text) {
                        // A refusal becomes a CLI11 validation error naming the option, so it
                        // reaches the user as a parse error.
                        if (const auto refusal = kind->read(*kind, text, *row, _args)) {
                            throw CLI::ValidationError(name, *refusal);
                        }
                    })
                ->type_name(std::string(use.kind->valueName))
                ->required(!use.optional);
        }
    }
}

const CommandRow& CommandLine::chooseRow(const CLI::App& command) {
    const Rows rows = rowsNamed(command.get_name());
    // The words are copied so that the selecting word can be removed without touching _words.
    std::vector<std::string> words = _words;
    std::string_view word;
    // A row with a word is selected when its word is the first one given; otherwise the rows
    // without a word become the candidates.
    const auto selecting = std::find_if(rows.begin(), rows.end(), [&](const CommandRow* row) {
        return !row->word.empty() && !words.empty() && row->word == words.front();
    });
    if (selecting != rows.end()) {
        word = (*selecting)->word;
        words.erase(words.begin());
    }
    Rows candidates;
    std::size_t most = 0;
    for (const CommandRow* row : rows) {
        if (row->word == word) {
            candidates.push_back(row);
            most = std::max(most, positionalCounts(*row).second);
        }
    }
    // A command of words whose rows without one take no arguments: any other word is wrong.
    const bool worded = std::any_of(rows.begin(), rows.end(),
                                    [](const CommandRow* row) { return !row->word.empty(); });
    // In a command with worded rows, no matching word is an error when there is no wordless row,
    // or when the wordless rows take no arguments but words were given. Example: with rows worded
    // a and b, input c reports "c not in {a,b}".
    if (worded && word.empty() && (candidates.empty() || (most == 0 && !words.empty()))) {
        if (words.empty()) {
            throw CLI::RequiredError("WORD");
        }
        std::string set;
        for (const CommandRow* row : rows) {
            if (!row->word.empty()) {
                set += (set.empty() ? "" : ",") + std::string(row->word);
            }
        }
        throw CLI::ValidationError("WORD", words.front() + " not in {" + set + "}");
    }
    for (const CommandRow* row : candidates) {
        const auto [least, rowMost] = positionalCounts(*row);
        // The first candidate whose range of positional counts holds the number of words given
        // wins.
        if (words.size() >= least && words.size() <= rowMost) {
            readPositionals(*row, words);
            return *row;
        }
    }
    // Example: when candidates take at most 1 word and a b c are given, the extras reported are c
    // and b.
    if (words.size() > most) {
        // CLI11 lists the words last first.
        throw CLI::ExtrasError(std::vector<std::string>(words.rbegin(), words.rend() - most));
    }
    // Too few: the first row that takes more names the argument missing.
    for (const CommandRow* row : candidates) {
        std::size_t position = 0;
        for (const ArgumentUse& use : usesOf(*row)) {
            // position counts positional uses only, and the use at index words.size() is the first
            // one not given. Example: two words given to a row with three positionals names the
            // third.
            if (!use.option && position++ == words.size()) {
                throw CLI::RequiredError(std::string(use.kind->name));
            }
        }
    }
    throw std::logic_error("no row of " + command.get_name() + " fits");
}

void CommandLine::readPositionals(const CommandRow& row, const std::vector<std::string>& words) {
    // The row's default text is set first, so an omitted optional text argument leaves that
    // default in place.
    _args.text = std::string(row.defaultText);
    auto word = words.begin();
    for (const ArgumentUse& use : usesOf(row)) {
        // Words are matched to positional uses strictly in order, and trailing optional uses
        // without a word are skipped.
        if (use.option || word == words.end()) {
            continue;
        }
        if (const auto refusal = use.kind->read(*use.kind, *word, row, _args)) {
            throw CLI::ValidationError(std::string(use.kind->name), *refusal);
        }
        ++word;
    }
}

ParseResult CommandLine::parse(std::vector<std::string> args) {
    ParseResult result;
    // CLI11 takes the words last first.
    std::reverse(args.begin(), args.end());
    Invocation invocation;
    try {
        _app.parse(args);
        const auto chosen = _app.get_subcommands();
        if (chosen.empty()) {
            result.error = "no command given";
            return result;
        }
        const CLI::App& command = *chosen.front();
        invocation.command = &chooseRow(command);
        const auto seconds = command.get_option_no_throw("--seconds");
        // A --seconds given on the command line keeps its value; otherwise, or when the command
        // has no such option, the row's default applies.
        if (seconds == nullptr || seconds->count() == 0) {
            _args.seconds = invocation.command->defaultSeconds;
        }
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
    invocation.options = _options;
    invocation.args = _args;
    result.invocation = std::move(invocation);
    return result;
}

std::string CommandLine::usage() const {
    std::string text =
        "usage: vireo-ctl [--host H] [--tcp-port P | --udp [--udp-port P]] [--timeout MS] "
        "[--json] COMMAND [ARGS]\n"
        "\n"
        "options:\n";
    // A head too long for its column puts the help on a line of its own.
    const auto line = [&text](std::string head, std::size_t width, std::string_view help) {
        // Example: "  --tcp-port P" is 14 characters and fits in 18, so it is padded to 18. A head
        // of 17 or more leaves no two-space gap, so the help moves to the next line.
        if (head.size() + 2 > width) {
            head += "\n";
            head.append(width, ' ');
        } else {
            head.resize(width, ' ');
        }
        text += head;
        text += help;
        text += "\n";
    };
    for (const CLI::Option* option : _app.get_options()) {
        std::string names;
        for (const auto& shortName : option->get_snames()) {
            names += "-" + shortName + ", ";
        }
        // Short names come first, then the long name, as in "-h, --help".
        names += "--" + option->get_lnames().front();
        const std::string type = option->get_type_name();
        line("  " + names + (type.empty() ? "" : " " + type), 18, option->get_description());
    }
    text += "\ncommands:\n";
    for (const CommandRow& row : commandTable()) {
        // There is one line per row, so a name with several rows shows each of its forms.
        line("  " + rowUsage(row), 30, row.help);
    }
    text +=
        "\n"
        "INDEX is a position in the current program group, or `current`; N a controller\n"
        "number from `list`; LAYER a layer index of the current program; PROGRAM a controller\n"
        "number, or `current` (the default).\n"
        "exit codes: 0 done, 1 local failure, 2 usage error, 3 server unreachable, "
        "4 no answer in time\n";
    return text;
}

}  // namespace

std::string rowUsage(const CommandRow& row) {
    std::string usage(row.name);
    if (!row.word.empty()) {
        usage += " " + std::string(row.word);
    }
    for (const ArgumentUse& use : usesOf(row)) {
        usage += " " + use.usage();
    }
    return usage;
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    try {
        // A fresh CommandLine is made per call, so options and arguments from an earlier parse
        // never carry over.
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
        // A broken table yields its error text in place of the usage.
        return e.what();
    }
}

std::string versionText() {
    // The version comes from the VIREO_CTL_VERSION macro, joined to the name as adjacent string
    // literals at compile time.
    return "vireo-ctl " VIREO_CTL_VERSION;
}

}  // namespace vireo::ctl
