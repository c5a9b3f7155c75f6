/*
 * Binds controller request codes to program actions on the media dispatcher. registerRequests adds
 * one handler per code to the request table. Each handler reads its payload on the calling thread,
 * then posts a closure to the host thread that resolves the program through ProgramLookups and
 * calls the dispatcher. Play, pause and stop share byIndex or byNumber and differ only in the
 * member pointer taken from the constant tables. Neighbour stepping and the global state index a
 * table with the payload byte, and a byte past the table does nothing.
 */
#include "programs/programcontrol.h"

#include <iterator>
#include <string_view>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramDispatch;
using orla::mediadispatch::ProgramRequest;
namespace requests = wire::requests;

// Fills only the three fields these commands use; any other ProgramRequest fields keep their
// defaults.
ProgramRequest requestFor(uint64_t groupId, uint64_t programId, int32_t editingMode) {
    ProgramRequest request;
    request.groupId = groupId;
    request.programId = programId;
    request.editingMode = editingMode;
    return request;
}

// One table row: the request code, the name the table registers it under, and the dispatcher
// member to call.
struct ProgramCommand {
    uint16_t code;
    std::string_view name;
    ProgramControl::ProgramAction action;
};

// By position in the current group (0xFFFFFFFF: the program on stage).
constexpr ProgramCommand kIndexCommands[] = {
    {requests::kPlayProgram, "playProgram", &IProgramDispatch::play},
    {requests::kPauseProgram, "pauseProgram", &IProgramDispatch::pause},
    {requests::kStopProgram, "stopProgram", &IProgramDispatch::stop},
};

// By controller number.
constexpr ProgramCommand kNumberCommands[] = {
    {requests::kPlayProgramById, "playProgramById", &IProgramDispatch::play},
    {requests::kPlayProgramByIdAlias, "playProgramById", &IProgramDispatch::play},
    {requests::kPlayProgramByIdLegacy, "playProgramById", &IProgramDispatch::play},
    {requests::kPauseProgramById, "pauseProgramById", &IProgramDispatch::pause},
    {requests::kStopProgramById, "stopProgramById", &IProgramDispatch::stop},
};

// playNextProgram's direction byte: 0 the previous program, 1 the next one.
struct NeighbourStep {
    // Member pointer to previousProgram or nextProgram. The row index is the direction byte, and
    // missing is the warning logged when nothing is found.
    std::shared_ptr<IProgram> (IProgramDispatch::*find)(uint64_t, uint64_t, int32_t) const;
    const char* missing;
};
constexpr NeighbourStep kNeighbourSteps[] = {
    {&IProgramDispatch::previousProgram, "previousProgram is null"},
    {&IProgramDispatch::nextProgram, "nextProgram is null"},
};

// setGlobalPlayState's byte: 0 play, 1 pause, 2 stop.
using GlobalAction = void (*)(IProgramDispatch&, int32_t mode);
// Captureless lambdas convert to plain function pointers, which lets this table be constexpr. It
// is indexed by the state byte.
constexpr GlobalAction kGlobalActions[] = {
    [](IProgramDispatch& dispatch, int32_t mode) { dispatch.globalPlay(mode, 0); },
    [](IProgramDispatch& dispatch, int32_t mode) { dispatch.globalPause(mode, 0); },
    [](IProgramDispatch& dispatch, int32_t mode) { dispatch.globalStop(mode); },
};

}  // namespace

void ProgramControl::registerRequests(RequestTable& table) {
    for (const auto& command : kIndexCommands) {
        table.add(command.code, command.name,
                  [this, action = command.action](const Request& r) { byIndex(r, action); });
    }
    // The alias and legacy codes register the same name and play action as the main code, so all
    // three behave alike.
    for (const auto& command : kNumberCommands) {
        table.add(command.code, command.name,
                  [this, action = command.action](const Request& r) { byNumber(r, action); });
    }
    table.add(requests::kSelectProgram, "selectProgram",
              [this](const Request& r) { selectProgram(r); });
    table.add(requests::kPlayNeighbourProgram, "playNextProgram",
              [this](const Request& r) { playNextProgram(r); });
    table.add(requests::kSetGlobalPlayState, "setGlobalPlayState",
              [this](const Request& r) { setGlobalPlayState(r); });
}

void ProgramControl::byIndex(const Request& request, ProgramAction action) {
    const uint32_t index = request.payload.u32(0).value();
    // The task captures only the index. When it runs, the index is cast to int32_t, so 0xFFFFFFFF
    // becomes -1 and getProgramId returns the stage program's id.
    POST_TO_HOST(_context, request.name(), [this, action, index] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        // Sent even when no program stands at the index: the host decides.
        const auto programRequest =
            requestFor(dispatch->currentGroupId(),
                       _lookups.getProgramId(static_cast<int32_t>(index)), dispatch->editingMode());
        ((*dispatch).*action)(programRequest);
    });
}

void ProgramControl::byNumber(const Request& request, ProgramAction action) {
    const uint32_t number = request.payload.u32(0).value();
    if (action == &IProgramDispatch::play) {
        TK_INFO("program progId = {}", number);
    } else {
        TK_INFO("program index = {}", number);
    }
    POST_TO_HOST(_context, request.name(), [this, action, number] {
        // The number is resolved when the task runs on the host thread, so a list request that
        // renumbered in the meantime decides which program it names. An unknown number or a
        // missing dispatcher drops the request without a log. Unlike byIndex, the group comes from
        // the program itself.
        const auto program = _lookups.getProgram(static_cast<int32_t>(number));
        const auto dispatch = _context.programDispatch();
        if (!program || !dispatch) {
            return;
        }
        ((*dispatch).*
         action)(requestFor(program->groupId(), program->id(), dispatch->editingMode()));
    });
}

void ProgramControl::selectProgram(const Request& request) {
    const uint32_t number = request.payload.u32(0).value();
    TK_INFO("program index = {}", number);
    POST_TO_HOST(_context, request.name(), [this, number] {
        const auto program = _lookups.getProgram(static_cast<int32_t>(number));
        const auto dispatch = _context.programDispatch();
        if (program && dispatch) {
            // Uses the program's own group; nothing is played.
            dispatch->select(program->groupId(), program->id());
        }
    });
}

void ProgramControl::playNextProgram(const Request& request) {
    const uint8_t direction = request.payload.u8(0).value();
    POST_TO_HOST(_context, request.name(), [this, direction] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("sharedDispatch is null");
            return;
        }
        const auto current = dispatch->currentProgram(dispatch->editingMode());
        if (!current) {
            TK_WARN("curProgram is null");
            return;
        }
        // Direction bytes other than 0 and 1 do nothing.
        if (direction >= std::size(kNeighbourSteps)) {
            return;
        }
        const NeighbourStep& step = kNeighbourSteps[direction];
        // The neighbour is searched within the stage program's group and editing mode.
        const auto neighbour =
            ((*dispatch).*step.find)(current->groupId(), current->id(), current->editingMode());
        if (!neighbour) {
            TK_WARN("{}", step.missing);
            return;
        }
        // Played in the neighbour's own editing mode, not the dispatcher's.
        dispatch->play(requestFor(neighbour->groupId(), neighbour->id(), neighbour->editingMode()));
    });
}

void ProgramControl::setGlobalPlayState(const Request& request) {
    const uint8_t state = request.payload.u8(0).value();
    POST_TO_HOST(_context, request.name(), [this, state] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("sharedDispatch is null");
            return;
        }
        // State bytes 3 and above are ignored. For example, 2 calls globalStop with the
        // dispatcher's editing mode.
        if (state < std::size(kGlobalActions)) {
            kGlobalActions[state](*dispatch, dispatch->editingMode());
        }
    });
}

}  // namespace orla::centralcontrol
