#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace orla::centralcontrol {

// A host's float as the whole number a wire field carries: truncated toward zero, NaN as 0, and
// values beyond the i32 range held at its ends, where a plain cast would be undefined.
inline int32_t truncated(float value) {
    constexpr float kTwoTo31 = 2147483648.0f;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kTwoTo31) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < -kTwoTo31) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

}  // namespace orla::centralcontrol
