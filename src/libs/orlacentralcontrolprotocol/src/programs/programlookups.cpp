/*
 * Resolves controller addresses to host programs: a position in the current group, a controller
 * number held in the shared ProgramNumbers, and the reverse from program id to number. Each call
 * fetches the dispatcher or layout manager from the service context anew and returns 0, null or -1
 * when it is gone.
 */
#include "programs/programlookups.h"

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

std::vector<std::shared_ptr<orla::mediadispatch::IProgram>> programsInOrder(
    const orla::mediadispatch::IProgramDispatch& dispatch) {
    std::vector<std::weak_ptr<orla::mediadispatch::IProgramGroup>> groups;
    // Groups and programs are held weakly and expired ones are skipped, so the result can hold
    // fewer programs than the groups list.
    dispatch.programGroups(groups);
    std::vector<std::shared_ptr<orla::mediadispatch::IProgram>> programs;
    for (const auto& weakGroup : groups) {
        const auto group = weakGroup.lock();
        if (!group) {
            continue;
        }
        std::vector<std::weak_ptr<orla::mediadispatch::IProgram>> members;
        // Always lists the stage mode's programs, whatever the dispatcher's editing mode.
        group->programs(members, orla::mediadispatch::kStageMode);
        for (const auto& member : members) {
            if (auto program = member.lock()) {
                programs.push_back(std::move(program));
            }
        }
    }
    return programs;
}

uint64_t ProgramLookups::getProgramId(int32_t index) const {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return 0;
    }
    // A negative index falls through to the program on stage.
    if (index >= 0) {
        return dispatch->programIdAt(dispatch->currentGroupId(), index);
    }
    const auto current = dispatch->currentProgram(dispatch->editingMode());
    if (!current) {
        TK_WARN("curProgram is null");
        return 0;
    }
    return current->id();
}

std::shared_ptr<orla::mediadispatch::IProgram> ProgramLookups::getProgram(int32_t number) const {
    const auto programId = _context.programNumbers().programIdOf(number);
    if (!programId) {
        return nullptr;
    }
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return nullptr;
    }
    return dispatch->programById(*programId, dispatch->editingMode());
}

int32_t ProgramLookups::getProgramZkId(uint64_t programId) const {
    // A program that holds its own number is answered at once; only otherwise is the output layout
    // consulted.
    if (const auto number = _context.programNumbers().numberOf(programId)) {
        return *number;
    }
    const auto layoutMgr = _context.outputLayoutMgr();
    if (!layoutMgr) {
        TK_WARN("outputLayoutMgr is null");
        return -1;
    }
    if (!layoutMgr->followsCurrentProgram(programId)) {
        return -1;
    }
    const uint64_t currentId = getProgramId(-1);
    // 0 is what getProgramId returns when nothing is on stage, so it is never looked up as an id.
    if (currentId == 0) {
        return -1;
    }
    return _context.programNumbers().numberOf(currentId).value_or(-1);
}

}  // namespace orla::centralcontrol
