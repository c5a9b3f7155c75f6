/*
 * Runs one parsed vireo-ctl invocation against a server and prints what comes back. runCli parses
 * the arguments and then dispatches on the command's answer mode. It either listens on the
 * controller UDP port, streams a TCP connection, saves stage pictures, or sends a request and
 * awaits its answer. Each path builds its own ControlClient, prints frames through Printer as text
 * or JSON, reports errors on err with a "vireo-ctl:" prefix, and returns an exit code. The waiting
 * loops install an InterruptGuard so that SIGINT or SIGTERM ends them through a flag and a wake
 * pipe.
 */
#include "vireoctl/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include <orlacentralcontrolwire/resources.h>

#include "vireoctl/commands.h"
#include "vireoctl/controlclient.h"
#include "vireoctl/replies.h"

namespace vireo::ctl {

namespace {

using Clock = ControlClient::Clock;

// The handler sets this and the waiting loops poll it; volatile sig_atomic_t is the type a handler
// may write.
volatile std::sig_atomic_t gInterrupted = 0;
// Holds the write end of the active guard's wake pipe, or -1 when there is none; a write to -1
// simply fails inside the handler.
int gWakeWrite = -1;

void onInterrupt(int) {
    gInterrupted = 1;
    // The byte's value does not matter, since it only makes the wake descriptor readable; the
    // write's result is discarded because a handler cannot act on a failure.
    const char byte = 1;
    (void)!::write(gWakeWrite, &byte, 1);
}

// Ctrl-C ends discover and watch normally. The handler also writes to a pipe that the client
// polls, so a signal arriving just before the wait starts still ends it.
class InterruptGuard {
public:
    explicit InterruptGuard(ControlClient& client) : _client(client) {
        // The flag is cleared first so that an interrupt left over from an earlier guard does not
        // end this loop at once.
        gInterrupted = 0;
        // The pipe is non-blocking, so the handler never stalls on a full pipe. If pipe2 fails,
        // the client gets no wake descriptor and the loops end on the flag after the current wait
        // returns.
        if (::pipe2(_wake, O_CLOEXEC | O_NONBLOCK) == 0) {
            gWakeWrite = _wake[1];
            _client.setWakeFd(_wake[0]);
        }
        struct sigaction action {};
        action.sa_handler = onInterrupt;
        sigemptyset(&action.sa_mask);
        // The previous dispositions are kept so that the destructor can put them back.
        sigaction(SIGINT, &action, &_oldInt);
        sigaction(SIGTERM, &action, &_oldTerm);
    }
    ~InterruptGuard() {
        // The handlers are restored before the descriptor is forgotten and closed, so the handler
        // cannot write into a closed or reused descriptor.
        sigaction(SIGINT, &_oldInt, nullptr);
        sigaction(SIGTERM, &_oldTerm, nullptr);
        _client.setWakeFd(-1);
        gWakeWrite = -1;
        for (int fd : _wake) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

private:
    ControlClient& _client;
    int _wake[2] = {-1, -1};
    struct sigaction _oldInt {};
    struct sigaction _oldTerm {};
};

class Printer {
public:
    Printer(std::ostream& out, bool json) : _out(out), _json(json) {}

    // Prints the frame (a line per record for frames of records) and hands back what it read.
    DecodedFrame frame(const Frame& frame, bool withSender = false) {
        // The sender is prepended only when requested, for UDP listening; it becomes the first
        // field of the rendered line.
        DecodedFrame decoded = decodeFrame(frame);
        if (withSender) {
            decoded.fields.insert(decoded.fields.begin(),
                                  Field::word("sender", frame.senderAddress));
        }
        line(_json ? renderJson(decoded) : renderText(decoded));
        return decoded;
    }

    void sent(std::uint16_t type) {
        line(_json ? "{\"sent\":true,\"type\":" + std::to_string(type) + "}" : "sent");
    }

    // A file written; chunks 0 for a file that came whole.
    void saved(const std::string& file, std::size_t bytes, std::size_t chunks = 0) {
        const std::string count = std::to_string(chunks);
        // Example: a 3-chunk thumbnail adds chunks=3 to the line, while stage pictures pass 0 and
        // the count is left out.
        line(_json ? "{\"saved\":true,\"file\":" + quoteJson(file) + ",\"bytes\":" +
                         std::to_string(bytes) + (chunks ? ",\"chunks\":" + count : "") + "}"
                   : "saved file=" + quoteText(file) + " bytes=" + std::to_string(bytes) +
                         (chunks ? " chunks=" + count : ""));
    }

private:
    // Flushed per line: scripts read watch and discover output while it runs.
    void line(const std::string& text) { _out << text << '\n' << std::flush; }

    std::ostream& _out;
    bool _json;
};

Clock::time_point endAfter(double seconds) {
    // Zero or less means no end, so the loop runs until interrupted. Example: 2.5 gives now plus
    // 2.5 seconds, converted to the clock's duration.
    if (seconds <= 0) {
        return Clock::time_point::max();
    }
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

std::string formatSeconds(double seconds) {
    std::ostringstream text;
    // Default stream formatting prints 10 as "10" and 2.5 as "2.5", with no trailing zeros.
    text << seconds;
    return text.str();
}

int report(std::ostream& err, const std::string& message, int code) {
    err << "vireo-ctl: " << message << '\n';
    return code;
}

// Prints what arrives on the controller port until --seconds or Ctrl-C: the presence
// announcements alone (`discover`), or every frame the servers broadcast there, such as programs
// added and removed (`watch --udp`). Each line names its sender.
int listenOnControllerPort(const Invocation& invocation, Printer& printer, std::ostream& err,
                           bool everyType) {
    ControlClient client;
    // A failure to bind is a local failure, not an unreachable server.
    if (!client.bindUdp(wire::kControllerUdpPort)) {
        return report(err, client.lastError(), kExitFailure);
    }
    InterruptGuard guard(client);
    const auto end = endAfter(invocation.args.seconds);
    // Each receive waits at most until end, and frames of other types are dropped unless everyType
    // is set. Receive errors do not end this loop; only the interrupt or the end time do.
    while (gInterrupted == 0 && Clock::now() < end) {
        const auto frame = client.receive(end);
        if (frame && (everyType || frame->type == invocation.command->answerType)) {
            printer.frame(*frame, true);
        }
    }
    return kExitOk;
}

int runWatch(const Invocation& invocation, Printer& printer, std::ostream& err) {
    const Options& options = invocation.options;
    if (options.udp) {
        return listenOnControllerPort(invocation, printer, err, true);
    }
    ControlClient client;
    if (!client.connectTcp(options.host, options.tcpPort, options.timeoutMs)) {
        return report(err, client.lastError(), kExitUnreachable);
    }
    InterruptGuard guard(client);
    const auto end = endAfter(invocation.args.seconds);
    while (gInterrupted == 0 && Clock::now() < end) {
        // A wait that ends with neither a frame nor a failure just rechecks the loop condition.
        if (const auto frame = client.receive(end)) {
            printer.frame(*frame);
        } else if (client.failed()) {
            // A failed TCP connection ends watch with the unreachable code, even after frames were
            // printed.
            return report(err, client.lastError(), kExitUnreachable);
        }
    }
    return kExitOk;
}

// Prints the answer: the first frame of the answer type, with the records it announces when
// it is a list header; for list and raw, frames until kQuietMs pass without one.
int awaitAnswers(ControlClient& client, const Invocation& invocation, Printer& printer,
                 std::ostream& err) {
    const ExpectedAnswer expected = expectedAnswer(*invocation.command);
    const int timeoutMs = invocation.options.timeoutMs;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // With single, one answer (or a list header and all its records) ends the wait; in the other
    // modes, frames print until a quiet gap. anyType prints frames of every type.
    const bool single = expected.mode == AnswerMode::One || expected.mode == AnswerMode::Broadcast;
    const bool anyType = expected.mode == AnswerMode::Everything;
    const auto quiet = std::chrono::milliseconds(kQuietMs);
    std::uint16_t wanted = expected.type;
    std::size_t announced = 0;  // records a printed list header announced
    std::size_t owed = 0;       // those of them that have not come yet
    std::size_t printed = 0;
    // until starts at the overall deadline and, in the multi-frame modes, shrinks to a quiet
    // window after frames arrive.
    Clock::time_point until = deadline;
    for (;;) {
        if (const auto frame = client.receive(until)) {
            if (anyType || frame->type == wanted) {
                const DecodedFrame decoded = printer.frame(*frame);
                ++printed;
                // Record frames reduce the count of records still owed by the number they hold,
                // never below zero. Example: a header announcing 3 sets owed to 3, and frames
                // holding 2 and then 1 record bring it to 1 and then 0, which ends the wait.
                if (owed > 0) {
                    owed -= std::min(owed, decoded.records.size());
                } else if (single && decoded.announced > 0) {
                    // After a list header, the wanted type becomes the record type, so further
                    // frames of the header type are ignored.
                    wanted = decoded.recordType;
                    announced = owed = decoded.announced;
                }
                if (single && owed == 0) {
                    return kExitOk;
                }
            }
            // In the multi-frame modes the quiet window restarts after every frame, even one of
            // another type. A typed wait restarts it only once a match was printed, so the first
            // answer still gets the full timeout. The window never extends past the deadline.
            if (!single && (anyType || printed > 0)) {
                until = std::min(deadline, Clock::now() + quiet);
            }
            continue;
        }
        if (client.failed()) {
            // A dropped connection after a complete answer is not an error; otherwise it is
            // reported as unreachable.
            return printed > 0 && owed == 0 ? kExitOk
                                            : report(err, client.lastError(), kExitUnreachable);
        }
        // A receive that returns early with neither a frame nor a failure loops again until the
        // until time passes.
        if (Clock::now() >= until) {
            break;
        }
    }
    if (owed > 0) {
        return report(err,
                      "only " + std::to_string(announced - owed) + " of " +
                          std::to_string(announced) + " records of type " + std::to_string(wanted) +
                          " came within " + std::to_string(timeoutMs) + " ms",
                      kExitNoAnswer);
    }
    // Everything mode succeeds even when nothing was printed, because the quiet gap is its normal
    // end.
    if (printed > 0 || anyType) {
        return kExitOk;
    }
    return report(err,
                  "no answer of type " + std::to_string(expected.type) + " within " +
                      std::to_string(timeoutMs) + " ms",
                  kExitNoAnswer);
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    // Any existing file is truncated. The stream state after close reflects failures to open,
    // write or flush, so any of them gives false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Whose thumbnail a chunk command asks for, for its messages.
std::string thumbnailOwner(const Invocation& invocation) {
    return invocation.command->answerType == wire::answers::kProgramThumbnail
               ? "program " + std::to_string(invocation.args.number)
               : "resource " + invocation.args.text;
}

// Collects the numbered chunks of a thumbnail and saves the JPEG they carry, without the
// zeros that pad the last chunk (a JPEG ends with its end-of-image marker). A chunk count of
// 0 is the server saying it has no such resource.
int awaitChunks(ControlClient& client, const Invocation& invocation, Printer& printer,
                std::ostream& err) {
    const int timeoutMs = invocation.options.timeoutMs;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::uint16_t type = invocation.command->answerType;
    std::map<std::int32_t, Bytes> chunks;
    std::int32_t count = -1;
    // count stays -1 until the first valid chunk fixes it, and the loop then runs until every
    // number from 1 to count is held. The deadline is one overall timeout, not a wait per chunk.
    while (count < 0 || chunks.size() < static_cast<std::size_t>(count)) {
        const auto frame = client.receive(deadline);
        if (!frame) {
            if (client.failed()) {
                return report(err, client.lastError(), kExitUnreachable);
            }
            break;
        }
        // Frames of other types are skipped without extending the deadline.
        if (frame->type != type) {
            continue;
        }
        const wire::ByteView payload = viewOf(frame->payload);
        const auto header = wire::decodeLeading<wire::ThumbnailChunkHeader>(payload);
        // Each chunk carries a fixed-size data area after its header, padding included; a payload
        // too short for either is treated as malformed.
        const auto data =
            payload.sub(wire::kSizeOf<wire::ThumbnailChunkHeader>, wire::kThumbnailChunkData);
        if (!header || !data) {
            return report(err, "malformed chunk of type " + std::to_string(type), kExitNoAnswer);
        }
        if (header->count <= 0) {
            return report(err, "the server has no thumbnail of " + thumbnailOwner(invocation),
                          kExitNoAnswer);
        }
        // Every chunk must carry the count of the first, and a number from 1 to that count.
        // Example: after chunk 1 of 3, a chunk 4 of 3 or a chunk 1 of 4 is refused.
        if ((count >= 0 && header->count != count) || header->number < 1 ||
            header->number > header->count) {
            return report(err,
                          "chunk " + std::to_string(header->number) + " of " +
                              std::to_string(header->count) + " does not fit the others",
                          kExitNoAnswer);
        }
        count = header->count;
        // A repeated number overwrites its chunk without growing the map, so duplicates do not
        // count toward completion.
        chunks[header->number].assign(data->data(), data->data() + data->size());
    }
    if (count < 0 || chunks.size() < static_cast<std::size_t>(count)) {
        return report(err,
                      "only " + std::to_string(chunks.size()) + " of " +
                          (count < 0 ? std::string("the") : std::to_string(count)) +
                          " chunks came within " + std::to_string(timeoutMs) + " ms",
                      kExitNoAnswer);
    }
    Bytes file;
    // std::map iterates in chunk-number order, so chunks that arrived as 2, 3, 1 are joined as 1,
    // 2, 3.
    for (const auto& [number, chunk] : chunks) {
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    // Zero bytes are stripped only from the end of the joined file, not from each chunk.
    while (!file.empty() && file.back() == 0) {
        file.pop_back();
    }
    const std::string& path = invocation.args.outFile;
    if (!writeFile(path, file)) {
        return report(err, "cannot write " + path, kExitFailure);
    }
    printer.saved(path, file.size(), chunks.size());
    return kExitOk;
}

// Saves the stage pictures the server streams to its TCP controllers after a tern switch, as
// stage-0001.jpg and on in the folder --out, until --count of them came. Each must come within
// the timeout of the one before, and all within --seconds when given; Ctrl-C ends early with
// what was saved.
int saveStagePictures(const Invocation& invocation, Printer& printer, std::ostream& err) {
    const Options& options = invocation.options;
    const std::filesystem::path folder = invocation.args.outFile;
    std::error_code error;
    // A folder that already exists is not an error; error is set only when the folder cannot be
    // made.
    std::filesystem::create_directories(folder, error);
    if (error) {
        return report(err, "cannot make the folder " + folder.string() + ": " + error.message(),
                      kExitFailure);
    }
    ControlClient client;
    if (!client.connectTcp(options.host, options.tcpPort, options.timeoutMs)) {
        return report(err, client.lastError(), kExitUnreachable);
    }
    InterruptGuard guard(client);
    const auto timeout = std::chrono::milliseconds(options.timeoutMs);
    const auto end = endAfter(invocation.args.seconds);
    std::uint32_t saved = 0;
    // The wait for each picture is the timeout, cut short by the overall --seconds end when that
    // comes first.
    auto deadline = std::min(end, Clock::now() + timeout);
    while (saved < invocation.args.count && gInterrupted == 0 && Clock::now() < deadline) {
        const auto frame = client.receive(deadline);
        if (!frame) {
            if (client.failed()) {
                return report(err, client.lastError(), kExitUnreachable);
            }
            continue;
        }
        // Frames that are not stage pictures are ignored and do not restart the per-picture wait.
        if (!frame->stagePicture) {
            continue;
        }
        char name[32];
        // Names count from 1, as in stage-0001.jpg; past 9999 the number simply grows wider.
        std::snprintf(name, sizeof name, "stage-%04u.jpg", saved + 1);
        const std::string path = (folder / name).string();
        if (!writeFile(path, frame->payload)) {
            return report(err, "cannot write " + path, kExitFailure);
        }
        printer.saved(path, frame->payload.size());
        ++saved;
        // Each saved picture restarts the timeout, but never beyond the overall end.
        deadline = std::min(end, Clock::now() + timeout);
    }
    // An interrupt ends with success and keeps the pictures saved so far. Otherwise the message
    // names the limit that ran out: the overall seconds or the gap between pictures.
    if (saved < invocation.args.count && gInterrupted == 0) {
        const std::string within = Clock::now() >= end
                                       ? "within " + formatSeconds(invocation.args.seconds) + " s"
                                       : "with at most " + std::to_string(options.timeoutMs) +
                                             " ms between them (is the server in tern mode?)";
        return report(err,
                      "only " + std::to_string(saved) + " of " +
                          std::to_string(invocation.args.count) + " stage pictures came " + within,
                      kExitNoAnswer);
    }
    return kExitOk;
}

int runRequest(const Invocation& invocation, Printer& printer, std::ostream& err) {
    const Options& options = invocation.options;
    const CommandRow& row = *invocation.command;
    ControlClient client;
    // Bound before anything is sent, so that no answer can arrive before we listen.
    if (options.udp || row.answer == AnswerMode::Broadcast) {
        // A bind failure is local and is reported before any connection is tried.
        if (!client.bindUdp(wire::kControllerUdpPort)) {
            return report(err, client.lastError(), kExitFailure);
        }
    }
    // With --udp the request goes to the server's UDP port and the answers arrive on the bound
    // controller port; otherwise a TCP connection is made within the timeout.
    const bool connected =
        options.udp ? client.connectUdp(options.host, options.udpPort)
                    : client.connectTcp(options.host, options.tcpPort, options.timeoutMs);
    if (!connected) {
        return report(err, client.lastError(), kExitUnreachable);
    }
    // Some rows add a second request after the first. Both go out in order, and the first failed
    // send ends the run.
    std::vector<Request> requests = {buildRequest(row, invocation.args)};
    if (auto followUp = buildFollowUp(row, invocation.args)) {
        requests.push_back(std::move(*followUp));
    }
    for (const Request& request : requests) {
        if (!client.send(request.type, request.payload)) {
            return report(err, client.lastError(), kExitUnreachable);
        }
    }
    switch (expectedAnswer(row).mode) {
        case AnswerMode::None:
            printer.sent(requests.front().type);
            return kExitOk;
        case AnswerMode::Chunks:
            return awaitChunks(client, invocation, printer, err);
        default:
            return awaitAnswers(client, invocation, printer, err);
    }
}

}  // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const ParseResult parsed = parseCommandLine(args);
    if (parsed.help) {
        out << usageText();
        return kExitOk;
    }
    if (parsed.version) {
        out << versionText() << '\n';
        return kExitOk;
    }
    if (!parsed.invocation) {
        err << "vireo-ctl: " << parsed.error << "\n\n" << usageText();
        return kExitUsage;
    }
    const Invocation& invocation = *parsed.invocation;
    Printer printer(out, invocation.options.json);
    // Modes that only listen get their own loops; every other mode sends a request first.
    switch (invocation.command->answer) {
        case AnswerMode::Presence:
            return listenOnControllerPort(invocation, printer, err, false);
        case AnswerMode::Stream:
            return runWatch(invocation, printer, err);
        case AnswerMode::Pictures:
            return saveStagePictures(invocation, printer, err);
        default:
            return runRequest(invocation, printer, err);
    }
}

}  // namespace vireo::ctl
