// The built vireo-ctl binary against loopback fakes: output lines, exit codes and messages.
// Tests named *Port18961* bind the fixed controller port and run under a resource lock.

#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>

#include "testsupport.h"
#include "vireoctl/cli.h"
#include "vireoctl/requests.h"

namespace vireo::ctl::test {
namespace {

// Type 95 with a byte 1 and a 32-bit -1; the cases below print it as "status ok=1 value=-1", so
// the byte is shown as ok and the 32-bit value as value. It serves the TCP and UDP status cases
// and ends the raw answer.
const Bytes kStatusAnswer = frameBytes(95, Bytes{1} + le32(-1));

// The payload is group 0, the number twice (printed as position and number), the name in a
// 128-byte area, then byte 1 (printed hasMedia=yes). The type is a parameter so the same layout
// serves as a list entry (129) and as an announcement (5); e.g. programFrame(129, 2, ...) prints
// position=2 number=2.
Bytes programFrame(std::uint16_t type, std::int32_t number, const std::string& name) {
    return frameBytes(type, le32(0) + le32(number) + le32(number) + padded(name, 128) + Bytes{1});
}

// 64 zero bytes, then the address, server name and version in areas of 16, 32 and 32 bytes, then
// four trailing bytes. The discover test prints the three texts as address, serverName and
// version.
Bytes presenceFrame() {
    return frameBytes(77, zeros(64) + padded("127.0.0.1", 16) + padded("[P]_Vireo DU4 Max", 32) +
                              padded("2.3.0", 32) + Bytes{0, 0x65, 0, 0});
}

// Each case names the peer to start, the arguments, the expected exit code and the exact stderr.
// Stdout must stay empty in every case.
TEST(CliExitCodes, UnreachableSilentAndBadUsage) {
    // Closed is a port with nothing listening (connect refused). Silent accepts and never answers.
    // Closing and ClosingAtOnce are fake servers that close the connection. None starts nothing,
    // for usage errors found before any connect.
    enum class Peer { Closed, Silent, Closing, ClosingAtOnce, None };
    struct Case {
        const char* what;
        Peer peer;
        std::vector<std::string> args;  // "PORT" is replaced by the peer's port
        int code;
        std::string err;  // exact, "PORT" replaced; empty: only checked to start with vireo-ctl:
    };
    // Refusal gives kExitUnreachable whatever the command. Silence gives kExitNoAnswer, naming the
    // awaited answer type and echoing the --timeout value. A server close gives kExitUnreachable
    // with "closed by the server". Bad arguments give kExitUsage.
    const std::vector<Case> cases = {
        {"closed port",
         Peer::Closed,
         {"--tcp-port", "PORT", "status"},
         kExitUnreachable,
         "vireo-ctl: cannot connect to 127.0.0.1:PORT: Connection refused\n"},
        {"closed port, watch",
         Peer::Closed,
         {"--tcp-port", "PORT", "watch"},
         kExitUnreachable,
         "vireo-ctl: cannot connect to 127.0.0.1:PORT: Connection refused\n"},
        {"closed port, command without answer",
         Peer::Closed,
         {"--tcp-port", "PORT", "play", "1"},
         kExitUnreachable,
         "vireo-ctl: cannot connect to 127.0.0.1:PORT: Connection refused\n"},
        {"silent server",
         Peer::Silent,
         {"--tcp-port", "PORT", "--timeout", "200", "stage-program"},
         kExitNoAnswer,
         "vireo-ctl: no answer of type 29 within 200 ms\n"},
        {"silent server, list",
         Peer::Silent,
         {"--timeout", "150", "--tcp-port", "PORT", "list"},
         kExitNoAnswer,
         "vireo-ctl: no answer of type 129 within 150 ms\n"},
        {"server closes",
         Peer::Closing,
         {"--tcp-port", "PORT", "status"},
         kExitUnreachable,
         "vireo-ctl: connection to 127.0.0.1:PORT closed by the server\n"},
        {"server closes, watch",
         Peer::ClosingAtOnce,
         {"--tcp-port", "PORT", "watch"},
         kExitUnreachable,
         "vireo-ctl: connection to 127.0.0.1:PORT closed by the server\n"},
        {"unknown command", Peer::None, {"frobnicate"}, kExitUsage, ""},
        {"bad index", Peer::None, {"play", "x"}, kExitUsage, ""},
        {"bad option value", Peer::None, {"--timeout", "soon", "status"}, kExitUsage, ""},
    };
    // The peer objects are locals of the loop body, so each case's server is gone before the next
    // case starts.
    for (const Case& c : cases) {
        std::unique_ptr<TcpListener> silent;
        std::unique_ptr<FakeTcpServer> closing;
        // This stays 0 for Peer::None; those argument lists hold no "PORT".
        std::uint16_t peerPort = 0;
        switch (c.peer) {
            case Peer::Closed:
                peerPort = closedTcpPort();
                break;
            case Peer::Silent:
                silent = std::make_unique<TcpListener>();
                peerPort = silent->port();
                break;
            case Peer::Closing:
            // Both closing kinds share one server setup, whose respond function gives std::nullopt
            // rather than the Chunks{} of servers that stay open. Only the third argument tells
            // ClosingAtOnce apart.
            case Peer::ClosingAtOnce:
                // watch sends no request, so its server closes right after accepting.
                closing = std::make_unique<FakeTcpServer>(
                    [](const Frame&) -> std::optional<Chunks> { return std::nullopt; }, Chunks{},
                    c.peer == Peer::ClosingAtOnce);
                peerPort = closing->port();
                break;
            case Peer::None:
                break;
        }
        // The table is const, so the arguments are copied before each "PORT" is swapped for the
        // peer's decimal port.
        std::vector<std::string> args = c.args;
        for (std::string& arg : args) {
            if (arg == "PORT") {
                arg = port(peerPort);
            }
        }
        // Errors go to stderr only: even failing commands leave stdout empty.
        const RunResult result = runCtl(args);
        EXPECT_EQ(result.exitCode, c.code) << c.what << "\n" << result.err;
        EXPECT_TRUE(result.out.empty()) << c.what << ": " << result.out;
        std::string expected = c.err;
        // Only the first "PORT" in the message is replaced; each expected message holds at most
        // one.
        const auto at = expected.find("PORT");
        if (at != std::string::npos) {
            expected.replace(at, 4, port(peerPort));
        }
        // Usage cases leave the error wording free. They only check the "vireo-ctl: " prefix and
        // that the usage text follows on stderr.
        if (expected.empty()) {
            EXPECT_EQ(result.err.rfind("vireo-ctl: ", 0), 0u) << c.what << ": " << result.err;
            EXPECT_NE(result.err.find("usage: vireo-ctl"), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(result.err, expected) << c.what;
        }
    }
}

TEST(CliAgainstTcpServer, AnswersPrintOneLinePerFrame) {
    // The stage answer is written in two chunks cut at byte 3, so the client must join a frame
    // header split across reads before decoding.
    const Bytes stageAnswer = frameBytes(29, Bytes{1} + le32(3) + le32(0));
    // Two programs with a type-36 frame between them come in one chunk. The third program follows
    // in two chunks cut at byte 70, so the list spans reads and frame boundaries.
    const Bytes list = programFrame(129, 0, "Opening") + frameBytes(36, zeros(36) + le32(0)) +
                       programFrame(129, 1, "Interval");
    // The quotes in the name check text escaping: it prints as name="Finale \"live\"".
    const Bytes lastProgram = programFrame(129, 2, "Finale \"live\"");
    // One server serves every case, answering each request type with its list of chunks. Type 300
    // gets an unknown-type frame followed by a status frame.
    FakeTcpServer server(answersByType({
        {370, {kStatusAnswer}},
        {294,
         {Bytes(stageAnswer.begin(), stageAnswer.begin() + 3),
          Bytes(stageAnswer.begin() + 3, stageAnswer.end())}},
        // A notification among the programs is not part of the answer.
        {129,
         {list, Bytes(lastProgram.begin(), lastProgram.begin() + 70),
          Bytes(lastProgram.begin() + 70, lastProgram.end())}},
        {128,
         {frameBytes(1, zeros(64) + padded("127.0.0.1", 16) + padded("[P]_Vireo DU4 Max", 32) +
                            padded("2.3.0", 32))}},
        {307, {frameBytes(307, Bytes{1, 1})}},
        {319, {frameBytes(319, zeros(36) + le16(100))}},
        {309, {frameBytes(309, Bytes{1})}},
        {300, {frameBytes(300, Bytes{0xAB}), kStatusAnswer}},
    }));
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    // Commands without an answer print "sent" (or {"sent":true,...} in JSON). raw prints the
    // unknown type 300 as type/len/hex and then the status frame that follows it, so the raw case
    // shows two lines.
    const std::vector<Case> cases = {
        {{"status"}, "status ok=1 value=-1\n"},
        {{"--json", "status"}, "{\"type\":95,\"name\":\"status\",\"ok\":1,\"value\":-1}\n"},
        {{"stage-program"}, "stage-program ok=1 number=3 state=0 play=playing\n"},
        {{"list"},
         "program group=0 position=0 number=0 name=\"Opening\" hasMedia=yes\n"
         "program group=0 position=1 number=1 name=\"Interval\" hasMedia=yes\n"
         "program group=0 position=2 number=2 name=\"Finale \\\"live\\\"\" hasMedia=yes\n"},
        {{"identify"}, "identity address=127.0.0.1 name=\"[P]_Vireo DU4 Max\" version=2.3.0\n"},
        {{"editing-mode"}, "editing-mode ok=1 mode=preview\n"},
        {{"stage-scale"}, "stage-scale percent=100\n"},
        {{"tern-switch", "NOPE"}, "tern-switch ok=1\n"},
        {{"raw", "300", "01"}, "type=300 len=1 hex=ab\nstatus ok=1 value=-1\n"},
        {{"play", "5"}, "sent\n"},
        {{"--json", "global", "stop"}, "{\"sent\":true,\"type\":387}\n"},
    };
    // Each case gets --tcp-port first; failure messages carry the case's last argument to tell
    // cases apart.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--tcp-port", port(server.port())};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runCtl(args);
        EXPECT_EQ(result.exitCode, kExitOk) << c.args.back() << "\n" << result.err;
        EXPECT_EQ(result.out, c.out) << c.args.back();
        EXPECT_TRUE(result.err.empty()) << c.args.back() << ": " << result.err;
    }
    // What the server saw for the commands whose bytes matter most. The last ones may still
    // be on their way when their "sent" has been printed.
    ASSERT_TRUE(server.waitForRequests(cases.size()));
    // A snapshot of the requests after all cases have been counted in.
    const auto requests = server.requests();
    // Returns the first request of a type; each checked type is sent by exactly one case, so the
    // first is the one wanted.
    const auto find = [&](std::uint16_t type) {
        return std::find_if(requests.begin(), requests.end(),
                            [type](const Frame& f) { return f.type == type; });
    };
    ASSERT_NE(find(128), requests.end());
    // identify sends its text in a zero-filled 64-byte area.
    EXPECT_EQ(find(128)->payload, padded("Talor", 64));
    ASSERT_NE(find(366), requests.end());
    // "play 5" becomes type 366 with the index as a 32-bit value.
    EXPECT_EQ(find(366)->payload, le32(5));
    ASSERT_NE(find(309), requests.end());
    // tern-switch sends a 36-byte zero target block, then its text in a 32-byte zero-filled area.
    EXPECT_EQ(find(309)->payload, zeros(36) + padded("NOPE", 32));
    ASSERT_NE(find(387), requests.end());
    // "global stop" goes out as type 387 with the single byte 2.
    EXPECT_EQ(find(387)->payload, Bytes{2});
}

TEST(CliExitCodes, HelpAndVersionPrintAndSucceed) {
    // The help flag placed after a command still wins. Usage goes to stdout with exit kExitOk,
    // unlike the usage errors above, which print to stderr.
    for (const char* flag : {"-h", "--help"}) {
        const RunResult result = runCtl({"status", flag});
        EXPECT_EQ(result.exitCode, kExitOk) << flag << "\n" << result.err;
        EXPECT_EQ(result.out.rfind("usage: vireo-ctl [--host H]", 0), 0u) << flag << result.out;
        EXPECT_TRUE(result.err.empty()) << flag << ": " << result.err;
    }
    const RunResult version = runCtl({"--version"});
    EXPECT_EQ(version.exitCode, kExitOk) << version.err;
    // The version text is the compile-time VIREO_CTL_VERSION, so the test follows the build's
    // value.
    EXPECT_EQ(version.out, "vireo-ctl " VIREO_CTL_VERSION "\n");
    EXPECT_TRUE(version.err.empty()) << version.err;
}

TEST(CliWatch, PrintsPushedFramesUntilInterrupted) {
    // watch sends no request, so the respond function never matters here. The two chunks in the
    // second argument are what reaches the client unasked, and both are printed in order.
    FakeTcpServer server([](const Frame&) -> std::optional<Chunks> { return Chunks{}; },
                         Chunks{frameBytes(36, zeros(36) + le32(4)), frameBytes(260, {})});
    Child child({"--tcp-port", port(server.port()), "watch"});
    // Waiting for the last line before the signal ensures both frames were printed. SIGINT then
    // ends watch with kExitOk rather than an error.
    ASSERT_TRUE(child.waitForOutput("block-screen state=on")) << child.out() << child.err();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), kExitOk) << child.err();
    EXPECT_EQ(child.out(), "program-state state=playing number=4\nblock-screen state=on\n");
}

TEST(CliWatch, EndsAfterItsSeconds) {
    TcpListener listener;
    // The listener never sends. watch ends on its own after 0.2 s with kExitOk and no output:
    // silence is not an error for watch.
    const RunResult result =
        runCtl({"--tcp-port", port(listener.port()), "watch", "--seconds", "0.2"});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_TRUE(result.out.empty());
}

TEST(CliWatch, FramesBeforeTheServerClosesArePrinted) {
    // The server pushes one frame and closes. The frame is still printed, and then the close turns
    // into kExitUnreachable with the "closed by the server" message.
    FakeTcpServer server([](const Frame&) -> std::optional<Chunks> { return std::nullopt; },
                         Chunks{frameBytes(6, le32(2))}, true);
    const RunResult result = runCtl({"--tcp-port", port(server.port()), "--json", "watch"});
    EXPECT_EQ(result.exitCode, kExitUnreachable);
    EXPECT_EQ(result.out, "{\"type\":6,\"name\":\"program-removed\",\"number\":2}\n");
    EXPECT_EQ(result.err, "vireo-ctl: connection to 127.0.0.1:" + port(server.port()) +
                              " closed by the server\n");
}

TEST(CliPort18961, UdpModeAnswersComeToTheControllerPort) {
    // The responder answers to wire::kControllerUdpPort, not to the request's source port, so the
    // client must be listening there. For the list, the third datagram holds two frames, so one
    // datagram can carry several frames.
    FakeUdpResponder responder(
        [](const Frame& request) -> std::vector<Bytes> {
            if (request.type == 370) {
                return {kStatusAnswer};
            }
            if (request.type == 129) {
                // Over UDP each program also comes as an announcement, which is not printed.
                return {programFrame(5, 0, "A"), programFrame(129, 0, "A"),
                        programFrame(5, 1, "B") + programFrame(129, 1, "B")};
            }
            return {};
        },
        wire::kControllerUdpPort);
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    const std::vector<Case> cases = {
        {{"status"}, "status ok=1 value=-1\n"},
        {{"list"},
         "program group=0 position=0 number=0 name=\"A\" hasMedia=yes\n"
         "program group=0 position=1 number=1 name=\"B\" hasMedia=yes\n"},
        {{"play", "current"}, "sent\n"},
    };
    for (const Case& c : cases) {
        // --udp-port only sets where requests go; the answers arrive on the fixed controller port.
        std::vector<std::string> args = {"--udp", "--udp-port", port(responder.port())};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult result = runCtl(args);
        EXPECT_EQ(result.exitCode, kExitOk) << c.args[0] << "\n" << result.err;
        EXPECT_EQ(result.out, c.out) << c.args[0];
    }
    // "sent" is printed once the datagram is out, maybe before the responder has read it.
    ASSERT_TRUE(responder.waitForRequests(3));
    // Status, list and play each send exactly one datagram, in that order.
    const auto requests = responder.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[2].type, 366);
    // "play current" sends 0xFFFFFFFF (kCurrentProgram), which le32(-1) spells byte for byte.
    EXPECT_EQ(requests[2].payload, le32(-1));
}

// A second copy listening for answers would take some of the first one's: it must not start.
TEST(CliPort18961, SecondListenerOnTheControllerPortFails) {
    // Runs long enough to hold the controller port for the whole test; it is ended by SIGINT
    // below.
    Child first({"discover", "--seconds", "60"});
    // The first copy holds the port once it prints an announcement sent there.
    const auto deadline = Clock::now() + kDeadline;
    bool listening = false;
    // The child binds some time after start, so the announcement is resent every 100 ms until it
    // is printed or kDeadline passes.
    while (!listening && Clock::now() < deadline) {
        ASSERT_TRUE(sendDatagram(wire::kControllerUdpPort, presenceFrame()));
        listening = first.waitForOutput("presence", 100ms);
    }
    ASSERT_TRUE(listening) << first.err();
    // Both a second discover and a UDP status sent to port 9 must fail. The message names 18961,
    // not 9, because the conflict is on the listening port, not the destination.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"discover", "--seconds", "1"}, {"--udp", "--udp-port", "9", "status"}}) {
        const RunResult second = runCtl(args);
        EXPECT_EQ(second.exitCode, kExitFailure) << args[0];
        EXPECT_EQ(second.err,
                  "vireo-ctl: cannot listen on UDP port 18961: Address already in use\n")
            << args[0];
        EXPECT_TRUE(second.out.empty()) << args[0];
    }
    // The first copy kept working through the refusals and still exits with kExitOk.
    first.signal(SIGINT);
    EXPECT_EQ(first.wait(), kExitOk) << first.err();
}

TEST(CliPort18961, UdpRefusalIsUnreachable) {
    // A UDP port with no listener: the connected send socket reports the refusal, giving
    // kExitUnreachable like a refused TCP connect.
    const std::uint16_t closed = closedUdpPort();
    const RunResult result = runCtl({"--udp", "--udp-port", port(closed), "status"});
    EXPECT_EQ(result.exitCode, kExitUnreachable);
    EXPECT_EQ(result.err, "vireo-ctl: cannot reach 127.0.0.1:" + port(closed) +
                              " over UDP: Connection refused\n");
}

TEST(CliPort18961, LayersAnswerComesByBroadcastInTcpMode) {
    // Each layer is a 32-bit index and a 32-byte name, printed as one list field: count=2 and
    // layers=[...].
    const Bytes layers =
        frameBytes(275, le32(0) + padded("Background", 32) + le32(1) + padded("Logo", 32));
    // Returning empty Chunks keeps the TCP connection open without answering. The answer therefore
    // reaches a TCP-mode client only through its UDP listener on the controller port.
    FakeTcpServer server([&](const Frame& request) -> std::optional<Chunks> {
        if (request.type == 275) {
            // The answer leaves by UDP only; nothing comes back over TCP.
            sendDatagram(wire::kControllerUdpPort, layers);
        }
        return Chunks{};
    });
    const RunResult result = runCtl({"--tcp-port", port(server.port()), "layers"});
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(result.out,
              "layers count=2 layers=[{index=0 name=\"Background\"} {index=1 name=\"Logo\"}]\n");
}

TEST(CliPort18961, DiscoverPrintsPresenceWithItsSender) {
    // Servers of other tests may announce themselves on this machine too: only this test's
    // announcement (its peer-model name) is waited for and checked whole.
    const std::string line =
        "{\"type\":77,\"name\":\"presence\",\"sender\":\"127.0.0.1\",\"address\":\"127.0.0.1\","
        "\"serverName\":\"[P]_Vireo DU4 Max\",\"version\":\"2.3.0\"}";
    // The JSON output gains a sender field, taken from the datagram's source address, alongside
    // the address inside the payload.
    Child child({"--json", "discover", "--seconds", "60"});
    // Announce until the listener has printed one: it binds the port some time after start.
    const auto deadline = Clock::now() + kDeadline;
    bool seen = false;
    while (!seen && Clock::now() < deadline) {
        // Each datagram puts a type-260 frame before the presence. The line check below shows that
        // discover prints only presence frames.
        ASSERT_TRUE(sendDatagram(wire::kControllerUdpPort, frameBytes(260, {}) + presenceFrame()));
        seen = child.waitForOutput(line, 100ms);
    }
    ASSERT_TRUE(seen) << child.err();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), kExitOk) << child.err();
    // Every printed line is a presence line: the other frame type is not printed.
    std::istringstream lines(child.out());
    // Only the prefix is checked, since other tests' servers may announce here with other names.
    for (std::string printed; std::getline(lines, printed);) {
        EXPECT_EQ(printed.rfind("{\"type\":77,\"name\":\"presence\",", 0), 0u) << printed;
    }
}

TEST(CliPort18961, WatchOverUdpPrintsEveryBroadcastWithItsSender) {
    // A program added (5) and one removed (6), as the server broadcasts them. Servers of other
    // tests may broadcast here too, so only these lines are looked for.
    const Bytes added = le32(0) + le32(3) + le32(4242) + padded("Watched", 128) + Bytes{0};
    const std::vector<std::string> lines{
        "program-added sender=127.0.0.1 group=0 position=3 number=4242 name=\"Watched\" "
        "hasMedia=no",
        "program-removed sender=127.0.0.1 number=4242",
    };
    // In UDP mode watch adds sender=, which the TCP watch lines do not carry.
    Child child({"--udp", "watch", "--seconds", "60"});
    // Broadcast until the listener has printed them: it binds the port some time after start.
    const auto deadline = Clock::now() + kDeadline;
    bool seen = false;
    while (!seen && Clock::now() < deadline) {
        ASSERT_TRUE(sendDatagram(wire::kControllerUdpPort,
                                 frameBytes(5, added) + frameBytes(6, le32(4242))));
        // The removed frame follows the added one in the same datagram, so once its line is seen
        // both have been handled. Each line is then searched for anywhere, because other
        // broadcasts may come between them.
        seen = child.waitForOutput(lines[1], 100ms);
    }
    ASSERT_TRUE(seen) << child.err();
    child.signal(SIGINT);
    EXPECT_EQ(child.wait(), kExitOk) << child.err();
    for (const std::string& line : lines) {
        EXPECT_NE(child.out().find(line + "\n"), std::string::npos) << child.out();
    }
}

}  // namespace
}  // namespace vireo::ctl::test
