/*
 * Answers controller queries about programs, layers, the stage program and the editing mode, and
 * announces programs the dispatcher adds. The handlers registered by registerRequests post their
 * work to the host thread and answer through the service context, either to the sender or by UDP
 * broadcast. Controller numbers live in the shared ProgramNumbers. onGetProgramList rebuilds them
 * from 0 in list order and onProgramAddedEx extends them, both under hold(), so the two never
 * interleave.
 */
#include "programs/programqueries.h"

#include <vector>

#include <tkspdlog/tklog.h>

#include <orla/mediadispatch/editingmode.h>
#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/records.h>

#include "programs/programrecord.h"

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::IProgramMedia;
using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;
namespace requests = wire::requests;

// Controllers count 0 = playing, 1 = paused, 2 = stopped.
int32_t controllerPlayState(int32_t hostState) {
    using orla::mediadispatch::ProgramPlayState;
    // Any state other than Stopped or Paused, including a value outside the enum, counts as
    // playing (0).
    switch (static_cast<ProgramPlayState>(hostState)) {
        case ProgramPlayState::Stopped:
            return 2;
        case ProgramPlayState::Paused:
            return 1;
        default:
            return 0;
    }
}

}  // namespace

void ProgramQueries::registerRequests(RequestTable& table) {
    table.add(requests::kGetProgramList, "onGetProgramList",
              [this](const Request& r) { onGetProgramList(r); });
    table.add(requests::kGetLayerList, "onGetLayerList",
              [this](const Request& r) { onGetLayerList(r); });
    table.add(requests::kGetStageProgram, "getStageProgID",
              [this](const Request& r) { getStageProgID(r); });
    table.add(requests::kQueryEditingMode, "queryEditingMode",
              [this](const Request& r) { queryEditingMode(r); });
    // Both codes share one handler, which tells them apart by the sender's message type.
    for (const uint16_t code : {requests::kSwitchToStageMode, requests::kSwitchToPreviewMode}) {
        table.add(code, "switchEditingMode", [this](const Request& r) { switchEditingMode(r); });
    }
}

void ProgramQueries::onGetProgramList(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        // Collected before the hold is taken, so the dispatcher walk runs outside the numbers
        // lock.
        const auto programs = programsInOrder(*dispatch);
        ProgramNumbers& numbers = _context.programNumbers();
        // Held for the whole list, so no announcement interleaves with the renumbering.
        const auto hold = numbers.hold();
        // The mutex is recursive, so clear and assign can lock it again while the hold is kept.
        // Numbering restarts at 0, so three listed programs get 0, 1 and 2 in programsInOrder's
        // order.
        numbers.clear();
        for (const auto& program : programs) {
            const auto owner = dispatch->programGroup(program->groupId());
            if (!owner) {
                TK_WARN("sharedProgramGroup is null");
                // A program whose group is gone is skipped before assign, so it gets no number and
                // the remaining numbers stay contiguous.
                continue;
            }
            const int32_t number = numbers.assign(program->id());
            const std::string record = wire::encode(programRecord(
                *dispatch, owner, *program, number, _context.state().numberingCompatibility));
            // When the request came over UDP, each record is also broadcast to every UDP
            // controller as a program-added answer, besides the reply to the sender.
            if (sender.channel() == ChannelType::Udp) {
                _context.broadcastOnUdp(wire::answers::kProgramAdded, record);
            }
            _context.reply(sender, record);
        }
    });
}

// Runs in the caller's thread; nothing is posted.
void ProgramQueries::onProgramAddedEx(const std::weak_ptr<orla::mediadispatch::IProgram>& added) {
    const auto program = added.lock();
    if (!program) {
        TK_WARN("program is null");
        return;
    }
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    const auto owner = dispatch->programGroup(program->groupId());
    if (!owner) {
        TK_WARN("sharedProgramGroup is null");
        return;
    }
    ProgramNumbers& numbers = _context.programNumbers();
    // Held across the numbering and the announcement, so a list request cannot renumber in
    // between and leave the controllers a record under a stale number.
    const auto hold = numbers.hold();
    // One past the highest number in use, so it cannot collide with a number from the last list.
    const int32_t number = numbers.assign(program->id());
    _context.broadcastOnUdp(wire::answers::kProgramAdded,
                            wire::encode(programRecord(*dispatch, owner, *program, number,
                                                       _context.state().numberingCompatibility)));
}

void ProgramQueries::onGetLayerList(const Request& request) {
    // The request's own code is captured and later used as the broadcast type.
    POST_TO_HOST(_context, request.name(), [this, type = request.entry.code] {
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        std::vector<std::shared_ptr<IProgramMedia>> layers;
        dispatch->layers(layers);
        std::string entries;
        for (const auto& layer : layers) {
            // Null layers are skipped. Each entry pairs the dispatcher's index for the layer with
            // its name.
            if (layer) {
                entries += wire::encode(
                    wire::LayerEntry{dispatch->layerIndexOf(layer->id()), layer->name()});
            }
        }
        // Layer lists go to every controller on UDP, never back on the request's channel.
        _context.broadcastOnUdp(type, entries);
    });
}

void ProgramQueries::getStageProgID(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        // Controller number and play state of the program on stage.
        wire::FlagTwoNumbers answer;
        // When no number is found this is -1. Assign never hands out a negative number, so
        // getProgram then finds nothing and the play state keeps the answer's default.
        answer.first = _lookups.getProgramZkId(_lookups.getProgramId(-1));
        if (const auto program = _lookups.getProgram(answer.first)) {
            answer.second = controllerPlayState(program->playState());
        }
        _context.replyAs(wire::answers::kStageProgram, sender, wire::encode(answer));
    });
}

void ProgramQueries::queryEditingMode(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        const auto layoutMgr = _context.outputLayoutMgr();
        if (!layoutMgr) {
            TK_WARN("outputLayoutMgr is null");
            return;
        }
        // The first field is always 1; the second is true for any mode other than stage.
        const wire::EditingModeAnswer answer{1, layoutMgr->editingMode() != kStageMode};
        _context.reply(sender, wire::encode(answer));
    });
}

void ProgramQueries::switchEditingMode(const Request& request) {
    POST_TO_HOST(_context, request.name(), [this, sender = request.sender] {
        const auto layoutMgr = _context.outputLayoutMgr();
        if (!layoutMgr) {
            TK_WARN("outputLayoutMgr is null");
            return;
        }
        // Any code other than the stage one selects preview mode. The reply follows the switch
        // call.
        layoutMgr->switchEditingMode(sender.msgType == requests::kSwitchToStageMode ? kStageMode
                                                                                    : kPreviewMode);
        _context.reply(sender, wire::kAccepted);
    });
}

}  // namespace orla::centralcontrol
