/*
 * Packs encoded records into frames of one type, and caps a report's record count at what a 16-bit
 * head can hold.
 */
#include "patches/recordframes.h"

#include <limits>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/frame.h>

namespace orla::centralcontrol {

std::string recordFrames(uint16_t type, const std::vector<std::string>& records) {
    std::string frames;
    std::string payload;
    // Appends the pending payload as one frame and starts an empty one; the final call always
    // runs, which is why an empty list still yields a frame.
    const auto close = [&] {
        frames += wire::encodeFrame(type, payload).value();
        payload.clear();
    };
    for (const auto& record : records) {
        // A record that would push the payload past the limit starts a new frame, so records are
        // never split across frames.
        if (payload.size() + record.size() > wire::kMaxPayloadSize) {
            close();
        }
        payload += record;
    }
    close();
    return frames;
}

uint16_t countRecords(std::vector<std::string>& records, const char* report) {
    constexpr std::size_t kMaxCount = std::numeric_limits<uint16_t>::max();
    if (records.size() > kMaxCount) {
        TK_WARN("{}: {} records, a count tells {} at most; the rest are not sent", report,
                records.size(), kMaxCount);
        // The caller's vector is cut in place, so the records it then frames match the returned
        // count.
        records.resize(kMaxCount);
    }
    return static_cast<uint16_t>(records.size());
}

}  // namespace orla::centralcontrol
