#pragma once

#include <cstddef>
#include <string_view>

namespace orla::centralcontrolnetwork::detail {

// Number of bytes at the front of `bytes` made of complete stream units (a frame, or a prefix
// block and the frame after it); 0 means more bytes are needed before anything can be
// delivered. Every header is valid, so nothing else can go wrong.
std::size_t completeUnitsLength(std::string_view bytes) noexcept;

}  // namespace orla::centralcontrolnetwork::detail
