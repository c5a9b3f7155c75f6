/*
 * Exercises the service's answers to the identify handshake (request type 128), its periodic UDP
 * presence broadcast, the address it announces, and a few fixed quick answers. Each fixture test
 * starts the service, sends frames through `request`, then reads back what the TCP and UDP doubles
 * recorded. The logs are cleared before each case, so "last sent" refers only to that case. Frame
 * fields are checked by payload offset after `wire::kHeaderSize`.
 */
#include <orlacentralcontrolnetwork/networkconfig.h>
#include <vxcutils/networkutils.h>

#include "doubles/servicefixture.h"
#include "presence/identity.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::frameOf;
using testing::ServiceFixture;

using orla::centralcontrolnetwork::NetworkConfig;

std::string textAt(const std::string& frame, std::size_t offset, std::size_t size) {
    const std::string area = frame.substr(wire::kHeaderSize + offset, size);
    return area.substr(0, area.find('\0'));
}

// Builds a NUL-padded payload of exactly `length` bytes, cutting text that is longer. For example,
// `handshake("Talor", 10)` gives "Talor" plus five NULs.
std::string handshake(const std::string& text, std::size_t length = 64) {
    std::string payload(length, '\0');
    payload.replace(0, std::min(text.size(), length), text.substr(0, length));
    return payload;
}

class HandshakeTest : public ServiceFixture {
protected:
    void SetUp() override { start(); }

    // Gives an empty string when nothing was sent, so the size assertions fail cleanly instead of
    // calling `back()` on an empty list.
    std::string lastIdentity() const {
        const auto sent = tcp->log.calls("send");
        return sent.empty() ? std::string() : sent.back().bytes;
    }
    std::string lastPresence() const {
        const auto sent = udp->log.calls("broadcastSendData");
        return sent.empty() ? std::string() : sent.back().bytes;
    }
};

// The peer text ("Talor") gives the "[P]_" name and version 2.3.0, and other full texts give
// 4.0.0. A 10-byte handshake leaves the previous result in place, and "Talor2" does not count as
// the peer.
TEST_F(HandshakeTest, AnswersWithTheIdentityOfTheLastFullHandshake) {
    struct Step {
        const char* name;
        std::string payload;
        const char* displayName;
        const char* version;
    };
    const Step steps[] = {
        {"peer text", handshake("Talor"), "[P]_Vireo DU4 Max", "2.3.0"},
        {"other text", handshake("Crestron"), "Vireo DU4 Max", "4.0.0"},
        {"short handshake keeps the flag", handshake("Talor", 10), "Vireo DU4 Max", "4.0.0"},
        {"peer text again", handshake("Talor"), "[P]_Vireo DU4 Max", "2.3.0"},
        {"text is compared whole", handshake("Talor2"), "Vireo DU4 Max", "4.0.0"},
    };
    for (const auto& step : steps) {
        tcp->log.clear();
        udp->log.clear();
        request(128, step.payload);

        const std::string answer = lastIdentity();
        // The 144-byte body is three 64/16/32/32-byte areas: zeros, the address, the name and the
        // version.
        ASSERT_EQ(answer.size(), wire::kHeaderSize + 144) << step.name;
        EXPECT_EQ(answer.substr(0, 4), bytesOf({1, 0, 144, 0})) << step.name;
        EXPECT_EQ(answer.substr(4, 64), std::string(64, '\0')) << step.name;
        EXPECT_EQ(textAt(answer, 64, 16), "127.0.0.1") << step.name;
        EXPECT_EQ(textAt(answer, 80, 32), step.displayName) << step.name;
        EXPECT_EQ(textAt(answer, 112, 32), step.version) << step.name;
        // Mirrored to every controller on UDP before the requester gets it.
        EXPECT_EQ(lastPresence(), answer) << step.name;
    }
}

TEST_F(HandshakeTest, PresenceCarriesTheVersionOfTheLastHandshake) {
    // 10000 ms of runtime are expected to bring one presence broadcast. Before any handshake, it
    // carries the 2.3.0 version.
    runtime.advance(10000);
    const std::string first = lastPresence();
    ASSERT_EQ(first.size(), wire::kHeaderSize + 148);
    EXPECT_EQ(first.substr(0, 4), bytesOf({77, 0, 148, 0}));
    EXPECT_EQ(textAt(first, 80, 32), "Vireo DU4 Max");
    EXPECT_EQ(textAt(first, 112, 32), "2.3.0");
    // The presence body is the 144-byte identity plus four trailing bytes, giving the 148 in its
    // header.
    EXPECT_EQ(first.substr(wire::kHeaderSize + 144), bytesOf({0x00, 0x65, 0x00, 0x00}));

    request(128, handshake("Other"));
    runtime.advance(10000);
    EXPECT_EQ(textAt(lastPresence(), 112, 32), "4.0.0");
    EXPECT_EQ(textAt(lastPresence(), 80, 32), "Vireo DU4 Max");
}

// A controller must be able to connect to the address the service announces.
TEST(AnnouncedAddress, IsTheListenAddressWhenTheServiceListensOnOne) {
    // Saved so it can be restored at the end; because the loop uses EXPECT, not ASSERT, the
    // restore still runs after a failing case.
    const std::string listening = NetworkConfig::listenAddress();
    const std::string machine = vxctuils::NetworkUtils::localAddress();
    const struct {
        const char* listen;
        std::string announced;
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"}, {"127.0.0.5", "127.0.0.5"},
        {"0.0.0.0", machine},       {"::", machine},
        {"::1", machine},
    };
    // Specific IPv4 addresses are announced as given, while wildcard and IPv6 listen addresses
    // fall back to the machine's address.
    for (const auto& c : cases) {
        NetworkConfig::setListenAddress(c.listen);
        EXPECT_EQ(announcedAddress(), c.announced) << c.listen;
    }
    NetworkConfig::setListenAddress(listening);
}

TEST_F(HandshakeTest, QuickAnswers) {
    struct Case {
        const char* name;
        uint16_t type;
        std::string payload;
        std::vector<std::string> answers;
    };
    // A 36-byte query whose last byte is 7; the 35-byte case below gets no answer.
    const std::string scaleQuery = std::string(35, '\0') + "\x07";
    const Case cases[] = {
        {"status probe", 370, "", {bytesOf({95, 0, 5, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})}},
        {"status probe ignores its payload",
         370,
         "xyz",
         {bytesOf({95, 0, 5, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF})}},
        {"stage scale",
         319,
         scaleQuery,
         {bytesOf({0x3F, 0x01, 38, 0}) + scaleQuery + bytesOf({100, 0})}},
        {"stage scale of the wrong length", 319, std::string(35, '\0'), {}},
    };
    for (const auto& c : cases) {
        tcp->log.clear();
        log.clear();
        request(c.type, c.payload);
        std::vector<std::string> answers;
        for (const auto& call : tcp->log.calls("send")) {
            answers.push_back(call.bytes);
        }
        EXPECT_EQ(answers, c.answers) << c.name;
        // Neither the ignored payload nor the wrong-length query may produce a warning.
        EXPECT_TRUE(log.messages(spdlog::level::warn).empty()) << c.name;
    }
}

}  // namespace
}  // namespace orla::centralcontrol
