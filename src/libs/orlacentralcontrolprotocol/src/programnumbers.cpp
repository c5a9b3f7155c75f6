/*
 * Maps controller numbers to program ids for the proxy and builds the record that controllers are
 * sent for each program. All access to the map takes numbersMutex. getProgramZkId drops that lock
 * between its two scans, because in between it calls getProgramId, which queries the dispatcher.
 * Numbers come from assignProgramNumber and only ever grow past the highest key. getProgram and
 * getProgramZkId translate in the two directions, and getProgramZkId falls back to the stage
 * program's number when a program's output follows the stage.
 */
#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "payloadwriter.h"
#include "proxyimpl.h"

namespace orla::centralcontrol {

namespace {

// Field width passed for the program name. With three 4-byte integers and the media flag byte it
// makes 4 + 4 + 4 + 128 + 1 = 141 bytes, the size the declaration gives.
constexpr std::size_t kProgramNameSize = 128;

}  // namespace

// A negative index selects the program on stage, so 0xFFFFFFFF read as int32_t (-1) means the
// stage program. A result of 0 stands for "no program".
uint64_t CentralControlProtocolProxy::Impl::getProgramId(int32_t index) const {
    const auto dispatch = programDispatch.lock();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return 0;
    }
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

std::shared_ptr<IProgram> CentralControlProtocolProxy::Impl::getProgram(int32_t number) const {
    std::lock_guard lock(numbersMutex);
    const auto entry = programNumbers.find(number);
    if (entry == programNumbers.end()) {
        return nullptr;
    }
    const auto dispatch = programDispatch.lock();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return nullptr;
    }
    // Resolved in the dispatcher's current editing mode at the time of the call.
    return dispatch->programById(entry->second, dispatch->editingMode());
}

int32_t CentralControlProtocolProxy::Impl::getProgramZkId(uint64_t programId) const {
    {
        std::lock_guard lock(numbersMutex);
        // The map is keyed by number, so finding an id takes a linear scan, and the lowest
        // matching non-negative number wins.
        for (const auto& [number, id] : programNumbers) {
            if (id == programId && number >= 0) {
                return number;
            }
        }
    }
    const auto& layoutMgr = common->outputLayoutMgr;
    if (!layoutMgr) {
        TK_WARN("outputLayoutMgr is null");
        return -1;
    }
    if (!layoutMgr->followsCurrentProgram(programId)) {
        return -1;
    }
    // A program whose output follows the stage is known by the number of the program on it.
    const uint64_t currentId = getProgramId(-1);
    std::lock_guard lock(numbersMutex);
    for (const auto& [number, id] : programNumbers) {
        if (id == currentId && currentId != 0 && number >= 0) {
            return number;
        }
    }
    return -1;
}

int32_t CentralControlProtocolProxy::Impl::assignProgramNumber(uint64_t programId) {
    std::lock_guard lock(numbersMutex);
    // One past the highest number in use: the count of numbers while they are
    // contiguous, and never a number a program still holds after a removal.
    const int32_t number = programNumbers.empty() ? 0 : programNumbers.rbegin()->first + 1;
    programNumbers[number] = programId;
    return number;
}

std::string CentralControlProtocolProxy::Impl::programRecord(
    const IProgramDispatch& dispatch, const std::shared_ptr<IProgramGroup>& group,
    const IProgram& program, int32_t number) const {
    const int32_t position = group->indexOf(program.id(), program.editingMode());
    const bool compatible = common->numberingCompatibility;
    PayloadWriter record;
    // Field order is group index, then position and number, swapped when numberingCompatibility is
    // set. For example, number 7 at position 2 writes 2, 7 normally and 7, 2 when compatible. The
    // last byte is 1 when the program has any media.
    record.i32(dispatch.groupIndex(group))
        .i32(compatible ? number : position)
        .i32(compatible ? position : number)
        .text(program.name(), kProgramNameSize)
        .u8(program.medias().empty() ? 0 : 1);
    return record.bytes();
}

}  // namespace orla::centralcontrol
