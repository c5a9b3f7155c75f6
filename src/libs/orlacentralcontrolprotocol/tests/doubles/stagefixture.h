#pragma once

// A started service on the small show with every host service the layer and patch requests
// use, and helpers to write their requests and read back the frames the TCP channel carried.

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/frame.h>

#include "doubles/servicefixture.h"
#include "doubles/smallshow.h"

namespace orla::centralcontrol::testing {

inline std::string u16(uint16_t v) {
    return bytesOf({v & 0xFF, v >> 8});
}
inline std::string i32(int32_t v) {
    return u32(static_cast<uint32_t>(v));
}
inline std::string f32(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return u32(bits);
}
inline std::string zeros(std::size_t count) {
    return std::string(count, '\0');
}
// Bytes written as hex pairs, blanks ignored: "0D 00 3B 00".
inline std::string hex(std::string_view text) {
    std::string bytes;
    int high = -1;
    for (const char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            continue;
        }
        const int nibble = std::isdigit(static_cast<unsigned char>(c))
                               ? c - '0'
                               : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        if (high < 0) {
            high = nibble;
        } else {
            bytes.push_back(static_cast<char>(high * 16 + nibble));
            high = -1;
        }
    }
    return bytes;
}
// The 38-byte layer requests: a name field and an i32, both unused, then the layer index.
inline std::string namedLayer(uint16_t layer) {
    return zeros(36) + u16(layer);
}
// A text field of `size` bytes: the text, then zeros.
inline std::string field(std::string_view text, std::size_t size) {
    return std::string(text) + zeros(size - text.size());
}

// The frames one send carried, split at their headers.
inline std::vector<std::string> framesIn(const std::string& bytes) {
    std::vector<std::string> frames;
    std::size_t at = 0;
    while (const auto header = wire::FrameHeader::read(wire::ByteView(bytes), at)) {
        const std::size_t size = wire::kHeaderSize + header->length;
        frames.push_back(bytes.substr(at, size));
        at += size;
    }
    return frames;
}

// The type of the (first) frame a send carried.
inline uint16_t typeOf(const std::string& sent) {
    return wire::FrameHeader::read(wire::ByteView(sent))->type;
}
// The type of the first frame of each send.
inline std::vector<uint16_t> firstTypes(const std::vector<std::string>& sends) {
    std::vector<uint16_t> types;
    for (const auto& sent : sends) {
        types.push_back(typeOf(sent));
    }
    return types;
}

class StageFixture : public ServiceFixture {
protected:
    void SetUp() override {
        start();
        proxy->setProgramDispatch(show.engine.programDispatch());
        proxy->setMediaOutputLayoutMgr(show.engine.outputLayoutMgr());
        proxy->setGlobalCtrl(show.engine.globalCtrl());
    }

    // What each call of `operation` on the TCP channel carried, in order.
    std::vector<std::string> tcpSent(const char* operation = "send") const {
        std::vector<std::string> sent;
        for (const auto& call : tcp->log.calls(operation)) {
            sent.push_back(call.bytes);
        }
        return sent;
    }
    std::vector<std::string> answers() const { return tcpSent("send"); }
    std::vector<std::string> broadcasts() const { return tcpSent("broadcast"); }

    // Numbers the programs 0 (p1), 1 (p2) and 2 (p3), as a controller's list request does.
    void numberPrograms() {
        request(wire::requests::kGetProgramList, "");
        clearChannelLogs();
    }
    // A tern controller takes over.
    void ternSwitch() {
        request(wire::requests::kTernSwitch, zeros(36) + field("ZELK", 32));
        clearChannelLogs();
    }

    // The stage copy's patch at a layer index.
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patchOf(uint64_t program,
                                                             int32_t index) const {
        return show.engine.program(program)->layout()->patchManager()->patchAt(index);
    }
    std::shared_ptr<orla::mediadispatch::IProgramMedia> layerOf(uint64_t program,
                                                                std::size_t index) const {
        return show.engine.program(program)->medias().at(index);
    }

    SmallShow show;
};

}  // namespace orla::centralcontrol::testing
