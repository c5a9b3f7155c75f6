#include <algorithm>
#include <chrono>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/resources.h>

#include "core/commonimpl.h"
#include "resources/jpegencoding.h"

namespace orla::centralcontrol {

namespace {

constexpr auto kGrabInterval = std::chrono::milliseconds(100);
// The part of the stage a tern controller shows.
constexpr int32_t kCropX = 21;
constexpr int32_t kCropY = 21;
constexpr int32_t kCropWidth = 800;
constexpr int32_t kCropHeight = 400;
// Straight to every TCP controller, as the bytes are: the packet has a header of its own.
constexpr SendOptions kStagePacketOptions{false, false, true, true};

// The stage's crop rectangle, cut to what the picture has, where the picture holds it.
RgbaRows cropOf(const vireo::render::StagePicture& picture) {
    const int32_t width = std::min(kCropWidth, picture.width - kCropX);
    const int32_t height = std::min(kCropHeight, picture.height - kCropY);
    const std::size_t needed =
        static_cast<std::size_t>(picture.stride) * static_cast<std::size_t>(picture.height);
    if (width <= 0 || height <= 0 || picture.stride < picture.width * 4 || !picture.pixels ||
        picture.pixels->size() < needed) {
        return {};
    }
    const uint8_t* first =
        picture.pixels->data() + static_cast<std::ptrdiff_t>(kCropY) * picture.stride + kCropX * 4;
    return {first, width, height, picture.stride};
}

}  // namespace

void CentralControlProtocolProxy::CommonImpl::switchToTernController() {
    // On the host thread, where the settings change the TCP channel too.
    impl->post(__FILE__, __LINE__, "getTernCentralControlSwitched", [this] {
        const STPortInfo tcp = tcpPortInfo;
        if (!tcp.open && tcpChannel) {
            tcpChannel->stop();
            if (tcpChannel->init(wire::kTernSwitchTcpPort)) {
                // The configured port stays what the settings say; only the open flag follows.
                tcpPortInfo = {tcp.port, true};
            } else {
                TK_ERROR("_tcpChannel->init err! {}", wire::kTernSwitchTcpPort);
            }
        }
        grabThread.start(kGrabInterval, [this] { grabStageImage(); });
    });
}

// Grab thread.
void CentralControlProtocolProxy::CommonImpl::grabStageImage() {
    const auto renderer = impl->renderFacade.get();
    if (!renderer) {
        if (inputWarnings.admit("renderFacade2Mapping is null")) {
            TK_WARN("renderFacade2Mapping is null");
        }
        return;
    }
    vireo::render::StagePicture picture;
    if (!renderer->grabStage(picture)) {
        return;
    }
    const std::string jpeg = encodeJpeg(cropOf(picture));
    if (jpeg.empty()) {
        return;
    }
    wire::StageImageHeader header;
    header.length = static_cast<int32_t>(jpeg.size());
    RecvMsgStru everyTcpController;
    everyTcpController.channelType = static_cast<int32_t>(ChannelType::Tcp);
    sendData(wire::encode(header) + jpeg, everyTcpController, kStagePacketOptions);
}

}  // namespace orla::centralcontrol
