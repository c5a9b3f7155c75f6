#include "vireoctl/commands.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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

using A = ArgKind;
using M = AnswerMode;

// clang-format off
const std::vector<CommandRow> kCommands = {
//   name             word       arg        hint          default  limit const request                  build              answer                     mode           seconds help
    {"identify",      "",        A::Text,   "[TEXT]",     "Talor", 63,   0, msg::kIdentify,            buildIdentify,     msg::kIdentity,            M::One,        0,  "handshake; prints the server identity"},
    {"list",          "",        A::None,   "",           "",      0,    0, msg::kProgramList,         buildEmpty,        msg::kProgramList,         M::UntilQuiet, 0,  "list all programs, one line each"},
    {"play",          "",        A::Index,  "INDEX",      "",      0,    0, msg::kPlayIndex,           buildNumber,       0,                         M::None,       0,  "play the program at INDEX of the current group (or `current`)"},
    {"pause",         "",        A::Index,  "INDEX",      "",      0,    0, msg::kPauseIndex,          buildNumber,       0,                         M::None,       0,  "pause the program at INDEX (or `current`)"},
    {"stop",          "",        A::Index,  "INDEX",      "",      0,    0, msg::kStopIndex,           buildNumber,       0,                         M::None,       0,  "stop the program at INDEX (or `current`)"},
    {"play-number",   "",        A::Number, "N",          "",      0,    0, msg::kPlayNumber,          buildNumber,       0,                         M::None,       0,  "play the program with controller number N"},
    {"pause-number",  "",        A::Number, "N",          "",      0,    0, msg::kPauseNumber,         buildNumber,       0,                         M::None,       0,  "pause the program with controller number N"},
    {"stop-number",   "",        A::Number, "N",          "",      0,    0, msg::kStopNumber,          buildNumber,       0,                         M::None,       0,  "stop the program with controller number N"},
    {"select",        "",        A::Number, "N",          "",      0,    0, msg::kSelectProgram,       buildNumber,       0,                         M::None,       0,  "select the program with controller number N"},
    {"next",          "",        A::None,   "",           "",      0,    1, msg::kNextProgram,         buildConstantByte, 0,                         M::None,       0,  "play the program after the current one"},
    {"prev",          "",        A::None,   "",           "",      0,    0, msg::kNextProgram,         buildConstantByte, 0,                         M::None,       0,  "play the program before the current one"},
    {"global",        "play",    A::None,   "",           "",      0,    0, msg::kGlobalPlayState,     buildConstantByte, 0,                         M::None,       0,  "play all programs"},
    {"global",        "pause",   A::None,   "",           "",      0,    1, msg::kGlobalPlayState,     buildConstantByte, 0,                         M::None,       0,  "pause all programs"},
    {"global",        "stop",    A::None,   "",           "",      0,    2, msg::kGlobalPlayState,     buildConstantByte, 0,                         M::None,       0,  "stop all programs"},
    {"layers",        "",        A::None,   "",           "",      0,    0, msg::kLayerList,           buildEmpty,        msg::kLayerList,           M::Broadcast,  0,  "layers of the current program (answered by UDP broadcast)"},
    {"stage-program", "",        A::None,   "",           "",      0,    0, msg::kStageProgram,        buildEmpty,        msg::kStageProgramAnswer,  M::One,        0,  "number and play state of the current program"},
    {"editing-mode",  "",        A::None,   "",           "",      0,    0, msg::kEditingMode,         buildEmpty,        msg::kEditingMode,         M::One,        0,  "query the editing mode"},
    {"editing-mode",  "stage",   A::None,   "",           "",      0,    0, msg::kEditingModeStage,    buildEmpty,        msg::kEditingModeStage,    M::One,        0,  "switch to the stage editing mode"},
    {"editing-mode",  "preview", A::None,   "",           "",      0,    0, msg::kEditingModePreview,  buildEmpty,        msg::kEditingModePreview,  M::One,        0,  "switch to the preview editing mode"},
    {"status",        "",        A::None,   "",           "",      0,    0, msg::kStatusProbe,         buildEmpty,        msg::kStatus,              M::One,        0,  "is the service alive"},
    {"stage-scale",   "",        A::None,   "",           "",      0,    0, msg::kStageScale,          buildStageScale,   msg::kStageScale,          M::One,        0,  "stage scale in percent"},
    {"tern-switch",   "",        A::Text,   "[TEXT]",     "ZELK",  31,   0, msg::kTernSwitch,          buildTernSwitch,   msg::kTernSwitch,          M::One,        0,  "tern switch (ZELK turns the tern mode on for good)"},
    {"discover",      "",        A::None,   "",           "",      0,    0, 0,                         nullptr,           msg::kPresence,            M::Presence,   12, "print presence announcements heard on UDP 18961"},
    {"watch",         "",        A::None,   "",           "",      0,    0, 0,                         nullptr,           0,                         M::Stream,     0,  "print every frame the server pushes over TCP"},
    {"raw",           "",        A::Raw,    "TYPE [HEX]", "",      0,    0, 0,                         buildRaw,          0,                         M::Everything, 0,  "send any frame; print what comes back"},
};
// clang-format on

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

std::optional<double> parseSeconds(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        if (used != text.size() || !std::isfinite(value) || value <= 0 || value > 1e6) {
            return std::nullopt;
        }
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string rowUsage(const CommandRow& row) {
    std::string usage(row.name);
    for (std::string_view part : {row.word, row.argHint}) {
        if (!part.empty()) {
            usage += " ";
            usage += part;
        }
    }
    if (row.answer == AnswerMode::Stream || row.answer == AnswerMode::Presence) {
        usage += " [--seconds S]";
    }
    return usage;
}

// Words that select rows of a command, e.g. "stage, preview" for editing-mode.
std::string wordsOf(std::string_view name) {
    std::string words;
    for (const CommandRow& row : kCommands) {
        if (row.name == name && !row.word.empty()) {
            words += words.empty() ? "" : ", ";
            words += row.word;
        }
    }
    return words;
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : _args(args) {}

    ParseResult run() {
        ParseResult result;
        std::vector<std::string> positional;
        std::optional<double> seconds;
        bool optionsEnded = false;
        for (_at = 0; _at < _args.size(); ++_at) {
            const std::string& arg = _args[_at];
            if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
                positional.push_back(arg);
                continue;
            }
            if (arg == "--") {
                optionsEnded = true;
                continue;
            }
            const auto equals = arg.find('=');
            const std::string name = arg.substr(0, equals);
            _inlineValue.reset();
            if (equals != std::string::npos) {
                _inlineValue = arg.substr(equals + 1);
            }
            if (name == "--help") {
                result.help = true;
                return result;
            }
            if (name == "--json" || name == "--udp") {
                if (_inlineValue) {
                    return error(name + " takes no value");
                }
                (name == "--json" ? _options.json : _options.udp) = true;
            } else if (name == "--host") {
                auto value = takeValue(name);
                if (!value || value->empty()) {
                    return error("--host needs a host name or address");
                }
                _options.host = *value;
            } else if (name == "--tcp-port" || name == "--udp-port") {
                auto value = takeValue(name);
                auto port = value ? parseUnsigned<std::uint16_t>(*value) : std::nullopt;
                if (!port || *port == 0) {
                    return error(name + " needs a port number from 1 to 65535");
                }
                (name == "--tcp-port" ? _options.tcpPort : _options.udpPort) = *port;
                (name == "--tcp-port" ? _tcpPortGiven : _udpPortGiven) = true;
            } else if (name == "--timeout") {
                auto value = takeValue(name);
                auto ms = value ? parseUnsigned<std::uint32_t>(*value) : std::nullopt;
                if (!ms || *ms == 0 || *ms > 3600000) {
                    return error("--timeout needs milliseconds from 1 to 3600000");
                }
                _options.timeoutMs = static_cast<int>(*ms);
            } else if (name == "--seconds") {
                auto value = takeValue(name);
                seconds = value ? parseSeconds(*value) : std::nullopt;
                if (!seconds) {
                    return error("--seconds needs a positive number of seconds");
                }
            } else {
                return error("unknown option " + name);
            }
        }
        if (_options.udp && _tcpPortGiven) {
            return error("--tcp-port and --udp exclude each other");
        }
        if (_udpPortGiven && !_options.udp) {
            return error("--udp-port needs --udp");
        }
        if (positional.empty()) {
            return error("no command given");
        }
        return command(positional, seconds);
    }

private:
    ParseResult error(std::string message) {
        ParseResult result;
        result.error = std::move(message);
        return result;
    }

    std::optional<std::string> takeValue(const std::string&) {
        if (_inlineValue) {
            return _inlineValue;
        }
        if (_at + 1 >= _args.size()) {
            return std::nullopt;
        }
        return _args[++_at];
    }

    ParseResult command(const std::vector<std::string>& words, std::optional<double> seconds) {
        const std::string& name = words[0];
        const CommandRow* plain = nullptr;
        const CommandRow* chosen = nullptr;
        bool known = false;
        for (const CommandRow& row : kCommands) {
            if (row.name != name) {
                continue;
            }
            known = true;
            if (row.word.empty()) {
                plain = &row;
            } else if (words.size() > 1 && words[1] == row.word) {
                chosen = &row;
            }
        }
        if (!known) {
            return error("unknown command " + name);
        }
        std::vector<std::string> rest(words.begin() + 1, words.end());
        const std::string choices = wordsOf(name);
        if (chosen != nullptr) {
            rest.erase(rest.begin());
        } else if (plain != nullptr &&
                   (rest.empty() || plain->arg != ArgKind::None || choices.empty())) {
            chosen = plain;
        } else if (plain != nullptr) {
            return error(name + " takes nothing or one of: " + choices);
        } else {
            return error(name + " needs one of: " + choices);
        }
        Invocation invocation;
        invocation.options = _options;
        invocation.command = chosen;
        if (auto problem = arguments(*chosen, rest, invocation.args)) {
            return error(*problem);
        }
        const bool timed =
            chosen->answer == AnswerMode::Stream || chosen->answer == AnswerMode::Presence;
        if (seconds && !timed) {
            return error("--seconds is only for discover and watch");
        }
        invocation.args.seconds = seconds.value_or(chosen->defaultSeconds);
        if (chosen->answer == AnswerMode::Stream && _options.udp) {
            return error(name + " needs TCP: the server pushes notifications only there");
        }
        ParseResult result;
        result.invocation = std::move(invocation);
        return result;
    }

    std::optional<std::string> arguments(const CommandRow& row,
                                         const std::vector<std::string>& rest, CommandArgs& out) {
        const std::string usage = rowUsage(row);
        switch (row.arg) {
            case ArgKind::None:
                if (!rest.empty()) {
                    return usage + ": unexpected argument " + rest[0];
                }
                return std::nullopt;
            case ArgKind::Index:
            case ArgKind::Number: {
                if (rest.size() != 1) {
                    return "usage: " + usage;
                }
                if (row.arg == ArgKind::Index && rest[0] == "current") {
                    out.number = kCurrentProgram;
                    return std::nullopt;
                }
                const auto value = parseUnsigned<std::uint32_t>(rest[0]);
                if (!value) {
                    return usage + ": " + rest[0] + " is not a number from 0 to 4294967295" +
                           (row.arg == ArgKind::Index ? " or current" : "");
                }
                out.number = *value;
                return std::nullopt;
            }
            case ArgKind::Text:
                if (rest.size() > 1) {
                    return "usage: " + usage;
                }
                out.text = rest.empty() ? std::string(row.defaultText) : rest[0];
                if (out.text.size() > row.textLimit) {
                    return usage + ": TEXT is longer than " + std::to_string(row.textLimit) +
                           " bytes";
                }
                return std::nullopt;
            case ArgKind::Raw: {
                if (rest.empty() || rest.size() > 2) {
                    return "usage: " + usage;
                }
                const auto type = parseUnsigned<std::uint16_t>(rest[0]);
                if (!type) {
                    return usage + ": " + rest[0] + " is not a type from 0 to 65535";
                }
                out.rawType = *type;
                if (rest.size() == 2) {
                    auto bytes = parseHex(rest[1]);
                    if (!bytes) {
                        return usage + ": " + rest[1] + " is not hex bytes";
                    }
                    if (bytes->size() > kMaxPayload) {
                        return usage + ": more than 65535 payload bytes";
                    }
                    out.raw = std::move(*bytes);
                }
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    const std::vector<std::string>& _args;
    std::size_t _at = 0;
    std::optional<std::string> _inlineValue;
    Options _options;
    bool _tcpPortGiven = false;
    bool _udpPortGiven = false;
};

}  // namespace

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
    return Parser(args).run();
}

std::string usageText() {
    std::string text =
        "usage: vireo-ctl [--host H] [--tcp-port P | --udp [--udp-port P]] [--timeout MS] "
        "[--json] COMMAND [ARGS]\n"
        "\n"
        "options:\n"
        "  --host H        server address (default 127.0.0.1)\n"
        "  --tcp-port P    server TCP port (default 17613)\n"
        "  --udp           talk over UDP; answers arrive on UDP port 18961\n"
        "  --udp-port P    server UDP port (default 17614)\n"
        "  --timeout MS    how long to wait for a connection or an answer (default 2000)\n"
        "  --json          one JSON object per received frame\n"
        "\n"
        "commands:\n";
    for (const CommandRow& row : kCommands) {
        std::string usage = "  " + rowUsage(row);
        usage.resize(std::max<std::size_t>(usage.size() + 2, 28), ' ');
        text += usage;
        text += row.help;
        text += "\n";
    }
    text +=
        "\n"
        "INDEX is a position in the current program group, or `current`.\n"
        "exit codes: 0 done, 1 local failure, 2 usage error, 3 server unreachable, "
        "4 no answer in time\n";
    return text;
}

}  // namespace vireo::ctl
