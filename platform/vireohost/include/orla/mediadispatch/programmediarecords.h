#pragma once

#include <cstdint>
#include <vector>

#include <orla/mediadispatch/editingmode.h>

namespace orla::mediadispatch {

// Who added or deleted program medias. A client that reacts with a refresh waits less after a
// single edit than after the host's own bulk work, which tends to come in bursts.
enum class ProgramMediaOrigin : int32_t {
    // The host itself: loading a show, undo and redo.
    Host = 0,
    // One edit by an operator or a controller.
    Edit = 1,
    // Many at once: importing, duplicating or clearing programs.
    Batch = 2,
};
using AddedProgramMediaFrom = ProgramMediaOrigin;
using DeleteProgramMediaFrom = ProgramMediaOrigin;

// A program media about to be deleted.
struct STDeleteProgramMediaInfo {
    uint64_t programMediaId = 0;
    int32_t editingMode = kStageMode;
    // The programs whose medias change; empty when the change is not tied to particular
    // programs (the program list as a whole must be read again).
    std::vector<uint64_t> programIds;
};

// A layer that keeps playing from one program into the next instead of restarting.
struct STContinuationMediaInfo {
    uint64_t programMediaId = 0;
    uint64_t fromProgramId = 0;
    uint64_t toProgramId = 0;
    int32_t editingMode = kStageMode;
    // False when the continuation was switched off again.
    bool continues = true;
};

}  // namespace orla::mediadispatch
