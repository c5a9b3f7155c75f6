#pragma once

// The command table of vireo-ctl and the command line built on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vireoctl/frame.h"

namespace vireo::ctl {

enum class ArgKind {
    None,
    Index,   // a program position, or `current`
    Number,  // a controller number
    Text,    // optional text with a default
    Raw,     // TYPE [HEX]
};

// How the arguments of a kind read in the usage text: "INDEX", "[TEXT]", ...
std::string_view argumentHint(ArgKind kind);

enum class AnswerMode {
    None,        // nothing comes back: print "sent"
    One,         // the first frame of the answer type
    UntilQuiet,  // frames of the answer type until the quiet period passes (no count is sent)
    Broadcast,   // one frame of the answer type, sent only as a UDP broadcast
    Everything,  // every frame until the quiet period passes
    Stream,      // every frame the server pushes over TCP, until --seconds or Ctrl-C
    Presence,    // presence announcements on the controller port, until --seconds or Ctrl-C
};

struct CommandArgs {
    std::uint32_t number = 0;
    std::string text;
    std::uint16_t rawType = 0;
    Bytes raw;
    double seconds = 0;  // 0: no limit
};

struct CommandRow;
using PayloadBuilder = Bytes (*)(const CommandRow&, const CommandArgs&);

// Rows sharing a name form one command; `word` then picks the row.
struct CommandRow {
    std::string_view name;
    std::string_view word;  // a fixed first argument selecting this row, e.g. `stage`
    ArgKind arg;
    std::string_view defaultText;
    std::size_t textLimit;      // longest accepted text, in bytes
    std::uint32_t constant;     // payload value of rows without an argument
    std::uint16_t requestType;  // 0: the command sends no request
    PayloadBuilder build;
    std::uint16_t answerType;  // 0: any type
    AnswerMode answer;
    double defaultSeconds;  // Stream and Presence rows; 0: no limit
    std::string_view help;
};

const std::vector<CommandRow>& commandTable();

struct Request {
    std::uint16_t type = 0;
    Bytes payload;
};
Request buildRequest(const CommandRow& row, const CommandArgs& args);

constexpr int kDefaultTimeoutMs = 2000;
// How long `list` and `raw` wait after the last frame, since no count comes with them.
constexpr int kQuietMs = 300;

struct Options {
    std::string host = "127.0.0.1";
    std::uint16_t tcpPort = wire::kDefaultTcpPort;
    bool udp = false;
    std::uint16_t udpPort = wire::kDefaultUdpPort;
    int timeoutMs = kDefaultTimeoutMs;
    bool json = false;
};

struct Invocation {
    Options options;
    const CommandRow* command = nullptr;
    CommandArgs args;
};

struct ParseResult {
    std::optional<Invocation> invocation;
    bool help = false;     // -h or --help, anywhere
    bool version = false;  // --version
    std::string error;     // set when none of the above came out
};

// `args` are the words after the program name.
ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
// "vireo-ctl 0.1.0"
std::string versionText();

}  // namespace vireo::ctl
