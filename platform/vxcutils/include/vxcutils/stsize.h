#pragma once

#include <cstdint>

namespace vx::cutils {

// A size in pixels, as the media library passes picture sizes around.
struct STSize {
    int32_t width = 0;
    int32_t height = 0;
};

inline bool operator==(const STSize& a, const STSize& b) {
    return a.width == b.width && a.height == b.height;
}
inline bool operator!=(const STSize& a, const STSize& b) {
    return !(a == b);
}

}  // namespace vx::cutils
