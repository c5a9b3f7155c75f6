#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orla::centralcontrol {

// Pixels to encode: RGBA, 8 bits a channel, rows packed.
struct RgbaPixels {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bytes;

    bool empty() const {
        return width <= 0 || height <= 0 ||
               bytes.size() <
                   static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

// Pixels encoded where they are: RGBA, 8 bits a channel, rows `stride` bytes apart.
struct RgbaRows {
    const uint8_t* first = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
};

// The one JPEG encoder of the service's pictures: the pixels, or the placeholder image file
// scaled to 128 by 128 when there are none. Empty when neither can be encoded.
std::string encodeJpeg(const RgbaPixels& pixels, const std::string& placeholderPath);
// The same encoder on pixels it does not copy first; empty when they cannot be encoded.
std::string encodeJpeg(const RgbaRows& rows);

// The JPEG cut into pieces of `chunkSize` bytes, the last one zero-padded.
std::vector<std::string> chunksOf(const std::string& jpeg, std::size_t chunkSize);

}  // namespace orla::centralcontrol
