#pragma once

// Layouts of the presentation requests. The page report (type 98) is a FlagLayerTwoNumbers:
// layer index, current page, page count.

#include <cstdint>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"

namespace orla::centralcontrol::wire {

// Turn a presentation's page (364, 286, 287): direction 1 is up.
struct PageTurnRequest {
    uint16_t layer = 0;
    uint8_t direction = 0;
};
template <>
struct Layout<PageTurnRequest> {
    static constexpr const char* name = "page turn";
    static constexpr auto fields = std::make_tuple(
        number("layer", &PageTurnRequest::layer), number("direction", &PageTurnRequest::direction));
};

// Jump to a page (374).
struct JumpPageRequest {
    int32_t page = 0;
    uint16_t layer = 0;
};
template <>
struct Layout<JumpPageRequest> {
    static constexpr const char* name = "jump page";
    static constexpr auto fields = std::make_tuple(number("page", &JumpPageRequest::page),
                                                   number("layer", &JumpPageRequest::layer));
};

}  // namespace orla::centralcontrol::wire
