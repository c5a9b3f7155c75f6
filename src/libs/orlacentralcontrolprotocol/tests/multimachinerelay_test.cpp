/*
 * Tests the relay of the external-device multi-machine link between a primary and its secondaries.
 * The switch value is packed as one MessagePack unsigned integer in its shortest form, and
 * unpacking accepts any unsigned form but refuses everything else. On a primary, the server object
 * registers the restore-notify remote function and forwards the proxy's tern switches for as long
 * as it exists. On a secondary, the client registers the switch function and subscribes to the
 * local restore event. The last fixtures check that the service creates the matching relay from
 * the runtime's role, and that switches and restores travel between the two roles.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "doubles/servicefixture.h"
#include "doubles/smallshow.h"
#include "rpc/externaldevicemultimachineproxyclient.h"
#include "rpc/externaldevicemultimachineproxyserver.h"
#include "rpc/switchvalue.h"

namespace orla::externaldevice {
namespace {

using orla::centralcontrol::CentralControlProtocolProxy;
using orla::centralcontrol::testing::bytesOf;
using orla::centralcontrol::testing::ManualRuntime;
using orla::centralcontrol::testing::ServiceFixture;
using Calls = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// Names of the remote functions, the local event and the subscriber, as the runtime double records
// them.
constexpr const char* kSwitched = "ternCentralControlSwitched";
constexpr const char* kRestoreNotify = "onSystemRestoreNotifyExternalDevice";
constexpr const char* kRestoreEvent = "OnSystemRestore";
constexpr const char* kSubscriber =
    "ExternalDeviceMultimachineProxyClient::Impl::onSystemRestoreNotify";
constexpr const char* kUnpackFailed = "unpack failed: Args not match!";
// The TCP port a secondary opens when the primary's switch reaches it.
constexpr uint16_t kTernPort = 19978;

// One value with the exact bytes it packs to.
struct PackedValue {
    uint64_t value;
    std::string bytes;
};

// Each boundary of MessagePack's unsigned forms, on both sides.
const std::vector<PackedValue> kPackedValues = {
    {0, bytesOf({0x00})},
    {127, bytesOf({0x7F})},
    {128, bytesOf({0xCC, 0x80})},
    {255, bytesOf({0xCC, 0xFF})},
    {256, bytesOf({0xCD, 0x01, 0x00})},
    {65535, bytesOf({0xCD, 0xFF, 0xFF})},
    {65536, bytesOf({0xCE, 0x00, 0x01, 0x00, 0x00})},
    {UINT32_MAX, bytesOf({0xCE, 0xFF, 0xFF, 0xFF, 0xFF})},
    {uint64_t{UINT32_MAX} + 1, bytesOf({0xCF, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00})},
    {UINT64_MAX, bytesOf({0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
};

// A labelled payload that unpacking must refuse.
struct BadPayload {
    const char* what;
    std::string bytes;
};

// Covers wrong types, negative integers, truncated and marker-only forms, and a valid value
// followed by extra bytes.
const std::vector<BadPayload> kBadPayloads = {
    {"empty", ""},
    {"a string", bytesOf({0xA3, 'Z', 'E', 'L'})},
    {"a negative fixint", bytesOf({0xFF})},
    {"a negative int8", bytesOf({0xD0, 0x80})},
    {"a negative int64", bytesOf({0xD3, 0x80, 0, 0, 0, 0, 0, 0, 0})},
    {"an array of the value", bytesOf({0x91, 0x00})},
    {"nil", bytesOf({0xC0})},
    {"true", bytesOf({0xC3})},
    {"a float", bytesOf({0xCA, 0x3F, 0x80, 0x00, 0x00})},
    {"a truncated uint16", bytesOf({0xCD, 0x01})},
    {"a truncated uint64", bytesOf({0xCF, 0x00, 0x00, 0x00})},
    {"a lone uint32 marker", bytesOf({0xCE})},
    {"two values", bytesOf({0x01, 0x02})},
};

// Each value must take the fewest bytes: 127 still fits the one-byte fixint, while 128 already
// needs the 0xCC marker and one more byte.
TEST(SwitchValue, PacksEveryValueInItsShortestForm) {
    for (const auto& packed : kPackedValues) {
        SCOPED_TRACE(packed.value);
        EXPECT_EQ(packSwitchValue(packed.value), packed.bytes);
    }
}

// Every shortest form must read back to the value it came from.
TEST(SwitchValue, UnpacksEveryShortestForm) {
    for (const auto& packed : kPackedValues) {
        SCOPED_TRACE(packed.value);
        const auto* data = reinterpret_cast<const uint8_t*>(packed.bytes.data());
        EXPECT_EQ(unpackSwitchValue(data, packed.bytes.size()), packed.value);
    }
    // A sender may use a longer form than needed; it is still the same value.
    const std::string wide = bytesOf({0xCF, 0, 0, 0, 0, 0, 0, 0, 0x05});
    EXPECT_EQ(unpackSwitchValue(reinterpret_cast<const uint8_t*>(wide.data()), wide.size()), 5u);
}

// A null buffer with a nonzero length is refused as well.
TEST(SwitchValue, RefusesEverythingButOnePositiveInteger) {
    for (const auto& bad : kBadPayloads) {
        SCOPED_TRACE(bad.what);
        const auto* data = reinterpret_cast<const uint8_t*>(bad.bytes.data());
        EXPECT_EQ(unpackSwitchValue(data, bad.bytes.size()), std::nullopt);
    }
    EXPECT_EQ(unpackSwitchValue(nullptr, 3), std::nullopt);
}

// The relay objects on their own, with a proxy that may go away under them.
class RelayObjectTest : public ::testing::Test {
protected:
    std::vector<std::string> lines(spdlog::level::level_enum level) const {
        return log.messages(level);
    }
    // Full lines, with the location suffix that names the function logging.
    std::vector<std::string> fullLines(spdlog::level::level_enum level) const {
        std::vector<std::string> out;
        // Unlike lines(), this keeps the whole captured text of each line, location included.
        for (const auto& line : log.lines()) {
            if (line.level == level) {
                out.push_back(line.text);
            }
        }
        return out;
    }

    TK::testing::LogCapture log;
    ManualRuntime primary{true};
    ManualRuntime secondary{false};
    std::shared_ptr<CentralControlProtocolProxy> proxy =
        std::make_shared<CentralControlProtocolProxy>();
};

// Registration lasts exactly as long as the server object: the only info line is its destructor's,
// and after that a remote call to the name finds no handler.
TEST_F(RelayObjectTest, ServerRegistersItsFunctionForItsLifetime) {
    {
        ExternalDeviceMultimachineProxyServer server(&primary, proxy);
        EXPECT_EQ(primary.remoteFunctions(), Names{kRestoreNotify});
        EXPECT_TRUE(primary.localSubscriptions().empty());
        EXPECT_TRUE(lines(spdlog::level::info).empty());
    }
    EXPECT_TRUE(primary.remoteFunctions().empty());
    EXPECT_EQ(lines(spdlog::level::info), Names{"~ExternalDeviceMultimachineProxyServer"});
    EXPECT_FALSE(primary.deliverRemoteCall(kRestoreNotify, ""));
}

TEST_F(RelayObjectTest, ServerForwardsTernSwitchesOnlyWhileItLives) {
    {
        ExternalDeviceMultimachineProxyServer server(&primary, proxy);
        // 0 goes out as a single byte and 65536 as the five-byte uint32 form; the 7 sent after the
        // server is gone is not forwarded.
        proxy->ternCentralControlSwitched(0);
        proxy->ternCentralControlSwitched(65536);
    }
    proxy->ternCentralControlSwitched(7);
    EXPECT_EQ(primary.remoteCalls(),
              (Calls{{kSwitched, bytesOf({0x00})}, {kSwitched, bytesOf({0xCE, 0, 1, 0, 0})}}));
}

// The call is still handled after the proxy has gone; it is logged with the handler's location and
// nothing else happens.
TEST_F(RelayObjectTest, ServerDropsARestoreNoticeForAVanishedProxy) {
    ExternalDeviceMultimachineProxyServer server(&primary, proxy);
    proxy.reset();
    EXPECT_TRUE(primary.deliverRemoteCall(kRestoreNotify, ""));
    EXPECT_EQ(lines(spdlog::level::warn), Names{"centralControlProtocol is null"});
    const auto full = fullLines(spdlog::level::warn);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_NE(full[0].find("//externaldevicemultimachineproxyserver.cpp:"
                           "onSystemRestoreNotifyExternalDevice()#"),
              std::string::npos)
        << full[0];
}

TEST_F(RelayObjectTest, ServerRefusedItsNameLeavesTheOwnerRegistered) {
    // Another owner takes the name first, so the server's registration fails with a warning, and
    // on destruction it leaves the other owner's registration in place.
    ASSERT_TRUE(primary.registerRemoteFunction(kRestoreNotify, [](auto&&...) {}));
    {
        ExternalDeviceMultimachineProxyServer server(&primary, proxy);
        EXPECT_EQ(lines(spdlog::level::warn),
                  Names{"registerRemoteFunction onSystemRestoreNotifyExternalDevice failed"});
    }
    // The name still belongs to whoever had it first.
    EXPECT_EQ(primary.remoteFunctions(), Names{kRestoreNotify});
}

// The client registers the switch function and subscribes to the restore event. Once it is
// destroyed, raising the event reaches no subscriber and makes no remote call.
TEST_F(RelayObjectTest, ClientTakesItsNamesForItsLifetime) {
    {
        ExternalDeviceMultimachineProxyClient client(&secondary, proxy);
        EXPECT_EQ(secondary.remoteFunctions(), Names{kSwitched});
        EXPECT_EQ(secondary.localSubscriptions(),
                  (Calls{{std::string(kRestoreEvent), std::string(kSubscriber)}}));
    }
    EXPECT_TRUE(secondary.remoteFunctions().empty());
    EXPECT_TRUE(secondary.localSubscriptions().empty());
    EXPECT_EQ(secondary.raiseLocalEvent(kRestoreEvent), 0);
    EXPECT_TRUE(secondary.remoteCalls().empty());
    EXPECT_TRUE(lines(spdlog::level::warn).empty());
}

TEST_F(RelayObjectTest, ClientTellsThePrimaryOfARestoreWithAnEmptyPayload) {
    ExternalDeviceMultimachineProxyClient client(&secondary, proxy);
    secondary.peerListens = true;
    // The return value is the number of subscribers the event reached.
    EXPECT_EQ(secondary.raiseLocalEvent(kRestoreEvent), 1);
    EXPECT_EQ(secondary.remoteCalls(), (Calls{{kRestoreNotify, ""}}));
    EXPECT_TRUE(lines(spdlog::level::warn).empty());

    // A primary that is away is worth a line: the restore is lost for it.
    secondary.peerListens = false;
    // The call is still attempted and recorded when the peer does not listen; only the warning
    // tells the two cases apart.
    EXPECT_EQ(secondary.raiseLocalEvent(kRestoreEvent), 1);
    EXPECT_EQ(secondary.remoteCalls().size(), 2u);
    EXPECT_EQ(lines(spdlog::level::warn), Names{"system restore did not reach the primary"});
}

TEST_F(RelayObjectTest, ClientDropsASwitchForAVanishedProxy) {
    ExternalDeviceMultimachineProxyClient client(&secondary, proxy);
    proxy.reset();
    EXPECT_TRUE(secondary.deliverRemoteCall(kSwitched, bytesOf({0x00})));
    EXPECT_EQ(lines(spdlog::level::warn), Names{"centralControlProtocol is null"});
    const auto full = fullLines(spdlog::level::warn);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_NE(full[0].find(":ternCentralControlSwitched()#"), std::string::npos) << full[0];
}

// With the proxy gone, any payload that got past unpacking would log a warning. So each bad
// payload must produce only the unpack error, and the good 256 at the end only the warning.
TEST_F(RelayObjectTest, ClientRefusesBadPayloadsAndKeepsRunning) {
    ExternalDeviceMultimachineProxyClient client(&secondary, proxy);
    proxy.reset();  // a switch that got through would log the missing proxy
    for (const auto& bad : kBadPayloads) {
        SCOPED_TRACE(bad.what);
        log.clear();
        EXPECT_TRUE(secondary.deliverRemoteCall(kSwitched, bad.bytes));
        EXPECT_EQ(lines(spdlog::level::err), Names{kUnpackFailed});
        EXPECT_TRUE(lines(spdlog::level::warn).empty());
    }
    // Still listening: a good payload gets past the unpacking.
    log.clear();
    EXPECT_TRUE(secondary.deliverRemoteCall(kSwitched, bytesOf({0xCD, 0x01, 0x00})));
    EXPECT_TRUE(lines(spdlog::level::err).empty());
    EXPECT_EQ(lines(spdlog::level::warn), Names{"centralControlProtocol is null"});
}

// The relay as the service creates it from the runtime's role.
class PrimaryRelayTest : public ServiceFixture {
protected:
    // The fixture is built in the primary role.
    PrimaryRelayTest() : ServiceFixture(true) {}
};

TEST_F(PrimaryRelayTest, ExistsFromSetToUnsetOfTheRuntime) {
    EXPECT_TRUE(runtime.remoteFunctions().empty());
    start();
    EXPECT_EQ(runtime.remoteFunctions(), Names{kRestoreNotify});
    EXPECT_TRUE(runtime.localSubscriptions().empty());
    log.clear();
    proxy->unsetVXRuntime();
    EXPECT_TRUE(runtime.remoteFunctions().empty());
    const auto infos = log.messages(spdlog::level::info);
    // Unsetting the runtime destroys the server exactly once.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "~ExternalDeviceMultimachineProxyServer"), 1);
    // Set again: a new relay, one registration.
    proxy->setVXRuntime(&runtime);
    proxy->setVXRuntime(&runtime);
    EXPECT_EQ(runtime.remoteFunctions(), Names{kRestoreNotify});
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

TEST_F(PrimaryRelayTest, ATernSwitchReachesTheSecondariesAndTheirRestoreComesBack) {
    start();
    orla::centralcontrol::testing::SmallShow show;
    proxy->setProgramDispatch(show.engine.programDispatch());
    // A 68-byte request of type 309, with four letters placed at offset 36.
    std::string ternRequest(68, '\0');
    ternRequest.replace(36, 4, "ZELK");
    request(309, ternRequest);
    EXPECT_EQ(runtime.remoteCalls(), (Calls{{kSwitched, bytesOf({0x00})}}));

    clearChannelLogs();
    EXPECT_TRUE(runtime.deliverRemoteCall(kRestoreNotify, ""));
    // The restore notice only queues work, so the pending work has to run before its broadcast can
    // be seen.
    runtime.runPending();
    const auto broadcasts = tcp->log.calls("broadcast");
    ASSERT_EQ(broadcasts.size(), 1u);
    EXPECT_EQ(broadcasts[0].bytes.substr(0, 4), bytesOf({0xF8, 0x2A, 20, 0}));  // type 11000
    // The restore announces the switch again, and that goes out to the secondaries too.
    EXPECT_EQ(runtime.remoteCalls().size(), 2u);
    // The dispatch belongs to the local `show`, so it is detached before the show is destroyed.
    proxy->unsetProgramDispatch();
}

class SecondaryRelayTest : public ServiceFixture {
protected:
    // The fixture is built in the secondary role.
    SecondaryRelayTest() : ServiceFixture(false) {}

    // Collects the port of each TCP init call, in order.
    std::vector<int32_t> tcpInits() const {
        std::vector<int32_t> ports;
        for (const auto& call : tcp->log.calls("init")) {
            ports.push_back(call.port);
        }
        return ports;
    }
};

TEST_F(SecondaryRelayTest, ExistsFromSetToUnsetOfTheRuntime) {
    start();
    EXPECT_EQ(runtime.remoteFunctions(), Names{kSwitched});
    EXPECT_EQ(runtime.localSubscriptions(),
              (Calls{{std::string(kRestoreEvent), std::string(kSubscriber)}}));
    proxy->unsetVXRuntime();
    EXPECT_TRUE(runtime.remoteFunctions().empty());
    EXPECT_TRUE(runtime.localSubscriptions().empty());
    // Only the primary's server says goodbye.
    const auto infos = log.messages(spdlog::level::info);
    // The client logs nothing on destruction, so the count is 0 here.
    EXPECT_EQ(std::count(infos.begin(), infos.end(), "~ExternalDeviceMultimachineProxyServer"), 0);
}

TEST_F(SecondaryRelayTest, ThePrimarysSwitchOpensTheTernPort) {
    start();
    EXPECT_TRUE(runtime.deliverRemoteCall(kSwitched, bytesOf({0x00})));
    // The switch is handled as work queued for the host thread, so nothing opens until that work
    // runs.
    runtime.runPending();
    EXPECT_EQ(tcpInits(), std::vector<int32_t>{kTernPort});
    EXPECT_TRUE(log.messages(spdlog::level::err).empty());
}

TEST_F(SecondaryRelayTest, ABadSwitchIsLostWithoutOpeningAnything) {
    start();
    // A one-element array is refused by unpacking, so the switch is dropped and only the error is
    // logged.
    EXPECT_TRUE(runtime.deliverRemoteCall(kSwitched, bytesOf({0x91, 0x00})));
    runtime.runPending();
    EXPECT_TRUE(tcpInits().empty());
    EXPECT_EQ(log.messages(spdlog::level::err), Names{kUnpackFailed});
}

TEST_F(SecondaryRelayTest, ARestoreHereIsToldToThePrimary) {
    start();
    runtime.peerListens = true;
    // With the primary listening, a local restore on the secondary becomes one notify call with an
    // empty payload.
    EXPECT_EQ(runtime.raiseLocalEvent(kRestoreEvent), 1);
    EXPECT_EQ(runtime.remoteCalls(), (Calls{{kRestoreNotify, ""}}));
}

}  // namespace
}  // namespace orla::externaldevice
