/*
 * Formats each published time as a zero-padded line and writes and flushes it under a mutex,
 * either as its own line or, in refresh mode, after a carriage return over the previous one. The
 * destructor ends a refreshed line with a newline.
 */
#include "timecodeprinter.h"

#include <fmt/format.h>

namespace vireo::timecode {

std::string formatTimecode(int hours, int minutes, int seconds, int frames, int frameRate) {
    return fmt::format("{:02}:{:02}:{:02}:{:02} @ {} fps", hours, minutes, seconds, frames,
                       frameRate);
}

TimecodePrinter::~TimecodePrinter() {
    std::lock_guard lock(_mutex);
    // For example, two refreshed prints leave "\r…\r…\n"; nothing is added when nothing was
    // printed.
    if (_refresh && _printed > 0) {
        std::fputc('\n', _out);
    }
}

void TimecodePrinter::print(int hours, int minutes, int seconds, int frames, int frameRate) {
    const std::string line = formatTimecode(hours, minutes, seconds, frames, frameRate);
    std::lock_guard lock(_mutex);
    std::fprintf(_out, _refresh ? "\r%s" : "%s\n", line.c_str());
    std::fflush(_out);
    ++_printed;
}

int TimecodePrinter::printed() const {
    std::lock_guard lock(_mutex);
    return _printed;
}

}  // namespace vireo::timecode
