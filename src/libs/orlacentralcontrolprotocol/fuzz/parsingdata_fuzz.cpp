// Feeds arbitrary blocks to a running service: the real request table, an in-memory show
// behind it, every posted task run, every answer recorded by the channels. ASan and UBSan
// stop on any read outside a received block, any use of freed state, any undefined step.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <tkspdlog/spdlogapplication.h>

#include "core/channelfactory.h"
#include "doubles/corefixture.h"
#include "doubles/manualruntime.h"
#include "doubles/recordingchannels.h"
#include "doubles/smallshow.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

namespace {

using namespace orla::centralcontrol;

// Work the service does later, as the reports that follow layer changes, is due within this.
constexpr int64_t kLaterWorkMs = 200;

class OpenSettings final : public orla::settings::IOrlaSettings {
public:
    orla::settings::STPortInfo tcpPortInfo() const override {
        return {wire::kDefaultTcpPort, true};
    }
    orla::settings::STPortInfo udpPortInfo() const override {
        return {wire::kDefaultUdpPort, true};
    }
};

// The service as a host runs it, once per process.
struct RunningService {
    RunningService() {
        TK::SpdlogApplication::instance().setupLogger("fuzz", spdlog::level::off);
        channelFactory() = {
            [this] { return tcp = std::make_shared<testing::RecordingNetworkChannel>(); },
            [this] { return udp = std::make_shared<testing::RecordingNetworkChannel>(); },
            [this] { return com = std::make_shared<testing::RecordingComChannel>(); },
        };
        proxy->setVXRuntime(&runtime);
        proxy->setProgramDispatch(show.engine.programDispatch());
        proxy->setMediaOutputLayoutMgr(show.engine.outputLayoutMgr());
        proxy->setGlobalCtrl(show.engine.globalCtrl());
        proxy->setTimelineDispatch(show.engine.timeline());
        show.engine.outputMgr()->addOutput(1, 0.0f);
        proxy->setOutputMgr(show.engine.outputMgr());
        proxy->setLinkMgr(show.engine.linkMgr());
        proxy->setOrlaSettings(&settings);
        proxy->openCom("/dev/ttyFUZZ", {});
    }

    void receive(ChannelType channel, std::string block) {
        const RecvMsg msg = testing::received(std::move(block), channel);
        switch (channel) {
            case ChannelType::Udp:
                udp->receivedData(msg);
                break;
            case ChannelType::Com:
                com->receivedData(msg);
                break;
            case ChannelType::Tcp:
            case ChannelType::None:
                tcp->receivedData(msg);
                break;
        }
        runtime.runPending();
        runtime.advance(kLaterWorkMs);
        for (auto* channel : {tcp.get(), udp.get()}) {
            channel->log.clear();
        }
        com->log.clear();
    }

    testing::ManualRuntime runtime;
    testing::SmallShow show;
    OpenSettings settings;
    std::shared_ptr<testing::RecordingNetworkChannel> tcp;
    std::shared_ptr<testing::RecordingNetworkChannel> udp;
    std::shared_ptr<testing::RecordingComChannel> com;
    std::shared_ptr<CentralControlProtocolProxy> proxy =
        std::make_shared<CentralControlProtocolProxy>();
};

RunningService& service() {
    static auto* instance = new RunningService();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the channel the block arrives on.
    const auto channel = static_cast<ChannelType>(data[0] % 4);
    service().receive(channel, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    return 0;
}
