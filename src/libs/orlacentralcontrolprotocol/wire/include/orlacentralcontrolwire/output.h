#pragma once

// Layouts of the global output requests and answers.

#include <cstdint>
#include <tuple>

#include "orlacentralcontrolwire/layout.h"

namespace orla::centralcontrol::wire {

// The master volume (its low byte) and mute (answer to 306).
struct CurrentVolumeAnswer {
    uint8_t flag = 1;
    uint8_t volume = 0;
    bool muted = false;
};
template <>
struct Layout<CurrentVolumeAnswer> {
    static constexpr const char* name = "current volume";
    static constexpr auto fields = std::make_tuple(number("flag", &CurrentVolumeAnswer::flag),
                                                   number("volume", &CurrentVolumeAnswer::volume),
                                                   number("muted", &CurrentVolumeAnswer::muted));
};

// Raise (direction 1) or lower (any other value) the master brightness by a step (391).
struct BrightnessStepRequest {
    uint8_t direction = 0;
    uint8_t step = 0;
};
template <>
struct Layout<BrightnessStepRequest> {
    static constexpr const char* name = "brightness step";
    static constexpr auto fields =
        std::make_tuple(number("direction", &BrightnessStepRequest::direction),
                        number("step", &BrightnessStepRequest::step));
};

}  // namespace orla::centralcontrol::wire
