#pragma once

// The command table of vireo-ctl and the command line built on it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vireoctl/frame.h"
#include "vireoctl/requests.h"

namespace vireo::ctl {

enum class AnswerMode {
    None,        // nothing comes back: print "sent"
    One,         // the first frame of the answer type (and the records a list header announces)
    UntilQuiet,  // frames of the answer type until the quiet period passes (no count is sent)
    Broadcast,   // one frame of the answer type, sent only as a UDP broadcast
    Everything,  // every frame until the quiet period passes
    Stream,      // every frame the server pushes over TCP, until --seconds or Ctrl-C
    Presence,    // presence announcements on the controller port, until --seconds or Ctrl-C
    Chunks,      // the numbered chunks of a file, saved to --out
    Pictures,    // the stage pictures a tern-switched server streams, saved into --out
};

// The values of a command line, each filled by the argument of the same name (see
// arguments.h); a row uses those its arguments name.
struct CommandArgs {
    std::uint32_t number = 0;  // INDEX, N, SECONDS, VOLUME, STEP, PAGE, MS
    std::uint16_t layer = 0;   // LAYER
    std::int32_t x = 0;        // X, Y, W, H
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t rotation = 0;  // DEGREES, --rotation
    float angle = 0.0f;          // ANGLE
    bool on = false;             // on|off
    bool up = false;             // up|down
    bool newLayer = false;       // --new-layer
    // --program; the controller number, or -1 for the current program.
    std::int32_t program = static_cast<std::int32_t>(kCurrentProgram);
    std::string text;          // TEXT, RESOURCE, LOCATION
    std::string outFile;       // --out
    std::uint32_t count = 10;  // --count
    // add-net-media: --name, --source, --target, --volume
    std::string name;
    std::string source;
    std::int32_t target = 0;
    std::int32_t volume = 100;
    std::uint16_t rawType = 0;
    Bytes raw;
    double seconds = 0;  // 0: no limit
};

struct CommandRow;
using PayloadBuilder = Bytes (*)(const CommandRow&, const CommandArgs&);

// A query sent right after a command that gets no telling answer, so that what the command
// changed is printed instead of "sent".
struct FollowUp {
    std::uint16_t requestType;
    PayloadBuilder build;
    std::uint16_t answerType;
};

// Rows sharing a name form one command; `word`, then the number of arguments, picks the row.
struct CommandRow {
    std::string_view name;
    std::string_view word;  // a fixed first argument selecting this row, e.g. `stage`
    // The arguments after the word as the usage shows them: "LAYER X Y W H [--rotation]";
    // brackets mark what may be left out.
    std::string_view args;
    std::string_view defaultText;
    std::size_t textLimit;      // longest accepted text, in bytes
    std::uint32_t constant;     // payload value that the row itself stands for
    std::uint16_t requestType;  // 0: the command sends no request
    PayloadBuilder build;
    std::uint16_t answerType;  // 0: any type
    AnswerMode answer;
    const FollowUp* confirm;  // sent after the request; its answer is the one printed
    double defaultSeconds;    // Stream and Presence rows; 0: no limit
    std::string_view help;
};

const std::vector<CommandRow>& commandTable();

struct Request {
    std::uint16_t type = 0;
    Bytes payload;
};
Request buildRequest(const CommandRow& row, const CommandArgs& args);
// The query that follows the request, when the row has one.
std::optional<Request> buildFollowUp(const CommandRow& row, const CommandArgs& args);

// What the tool waits for after sending: the follow-up's answer where there is one.
struct ExpectedAnswer {
    std::uint16_t type = 0;
    AnswerMode mode = AnswerMode::None;
};
ExpectedAnswer expectedAnswer(const CommandRow& row);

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
// "move LAYER X Y W H [--rotation DEGREES]": the row as the usage text lists it.
std::string rowUsage(const CommandRow& row);
// "vireo-ctl 0.1.0"
std::string versionText();

}  // namespace vireo::ctl
