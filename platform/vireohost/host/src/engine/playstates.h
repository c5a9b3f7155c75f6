/*
 * Maps a program's play state to the state its medias take and to a word for log lines. Both
 * switches name every ProgramPlayState value, and Stopped breaks out to the shared return at the
 * end. That return also answers any value outside the named ones, so an unexpected state gives
 * stopped media and the word "stopped".
 */
#pragma once

#include <orla/mediadispatch/editingmode.h>
#include <vireo/mediadispatch/imedia.h>

namespace vireo::host::detail {

// The state a program's medias take when the program takes `state`.
inline vireo::mediadispatch::MediaPlayState mediaStateFor(
    orla::mediadispatch::ProgramPlayState state) {
    using orla::mediadispatch::ProgramPlayState;
    using vireo::mediadispatch::MediaPlayState;
    switch (state) {
        case ProgramPlayState::Playing:
            return MediaPlayState::Playing;
        case ProgramPlayState::Paused:
            return MediaPlayState::Paused;
        case ProgramPlayState::Stopped:
            break;
    }
    return MediaPlayState::Stopped;
}

// For log lines.
inline const char* stateWord(orla::mediadispatch::ProgramPlayState state) {
    using orla::mediadispatch::ProgramPlayState;
    switch (state) {
        case ProgramPlayState::Playing:
            return "playing";
        case ProgramPlayState::Paused:
            return "paused";
        case ProgramPlayState::Stopped:
            break;
    }
    return "stopped";
}

}  // namespace vireo::host::detail
