#pragma once

#include <functional>
#include <string>

#include "vxltc/ltccomm.h"
#include "vxltc/vxltc_export.h"

namespace vx::ltc {

// Decodes the timecode of a PCM WAV recording (8 to 32-bit integer or 32-bit float samples,
// any channel count; the timecode on the first channel) and hands every time of day to
// `onTime` with the frame rate, exactly as a live reader would publish it. False, with the
// reason in *error, when the file cannot be read as such a recording.
VXLTC_EXPORT bool decodeWavRecording(
    const std::string& path, const std::function<void(const SLTCTimeCodeInfo&, int)>& onTime,
    std::string* error);

}  // namespace vx::ltc
