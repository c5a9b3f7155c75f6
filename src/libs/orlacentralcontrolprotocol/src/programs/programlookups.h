#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <orla/mediadispatch/iprogram.h>
#include <orla/mediadispatch/iprogramdispatch.h>

#include "core/servicecontext.h"

namespace orla::centralcontrol {

// The programs of every group, in group order, as the stage sees them.
std::vector<std::shared_ptr<orla::mediadispatch::IProgram>> programsInOrder(
    const orla::mediadispatch::IProgramDispatch& dispatch);

// Programs as controllers address them: by position in the current group, or by controller
// number. Host thread.
class ProgramLookups {
public:
    explicit ProgramLookups(const ServiceContext& context) : _context(context) {}

    // Id of the program at `index` of the current group; a negative index means the program
    // on stage. 0 when there is none (logged).
    uint64_t getProgramId(int32_t index) const;
    // The program holding the controller number, in the dispatcher's editing mode.
    std::shared_ptr<orla::mediadispatch::IProgram> getProgram(int32_t number) const;
    // The controller number of a program, -1 when it has none. A program whose output follows
    // the stage is known by the number of the program on stage.
    int32_t getProgramZkId(uint64_t programId) const;

private:
    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
