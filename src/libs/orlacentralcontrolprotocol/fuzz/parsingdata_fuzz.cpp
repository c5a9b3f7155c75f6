// Feeds arbitrary blocks to the frame walk with a handler on every known code.
// Each handler touches every byte its frame claims, and the bytes an unchecked
// reader would read, so any read outside the received block trips ASan.

#include <cstddef>
#include <cstdint>
#include <string>

#include <tkspdlog/spdlogapplication.h>

#include "doubles/corefixture.h"
#include "messagecatalogue.h"

namespace {

using namespace orla::centralcontrol;

volatile uint32_t gSink = 0;

void touch(const uint8_t* payload, std::size_t count) {
    uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        sum += payload[i];
    }
    gSink = gSink + sum;
}

testing::CoreFixture& fixture() {
    static testing::CoreFixture* instance = [] {
        TK::SpdlogApplication::instance().setupLogger("fuzz", spdlog::level::off);
        auto* made = new testing::CoreFixture();
        made->openNetwork(true, true);
        for (const auto& spec : messageCatalogue()) {
            const std::size_t unchecked = spec.rule == PayloadRule::ReadAt ? spec.length : 0;
            made->core.handlers.addRaw(
                spec.code, [unchecked](const uint8_t* payload, RecvMsgStru msgS) {
                    touch(payload, std::max<std::size_t>(msgS.len, unchecked));
                });
        }
        made->core.handlers.addText(129, [](const std::string& text, RecvMsgStru) {
            gSink = gSink + static_cast<uint32_t>(text.size());
        });
        return made;
    }();
    return *instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the channel the block arrives on.
    const auto channel = static_cast<ChannelType>(data[0] % 4);
    RecvMsg msg =
        testing::received(std::string(reinterpret_cast<const char*>(data + 1), size - 1), channel);
    fixture().core.parsingData(msg);
    return 0;
}
