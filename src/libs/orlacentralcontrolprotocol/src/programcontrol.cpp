/*
 * Program commands of the proxy: playing, pausing, stopping and selecting programs, stepping to a
 * neighbour, the global play state, program and layer lists, and stage and editing-mode queries.
 * Each handler reads its bytes on the receiving thread and posts a task through POST_WORK, so the
 * dispatch and layout objects are touched only inside posted tasks. Programs are addressed two
 * ways: postIndexCommand turns an index into an id with getProgramId, while postNumberCommand and
 * selectProgram look the program up with getProgram and give up when none is found.
 * onGetProgramList renumbers programs under numbersMutex.
 */
#include <iterator>
#include <vector>

#include <tkspdlog/tklog.h>

#include "commonimpl.h"
#include "payloadwriter.h"
#include "protocoltl.h"
#include "proxyimpl.h"

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;
using orla::mediadispatch::ProgramRequest;

constexpr uint16_t kProgramAnnouncementType = 5;
constexpr uint16_t kStageProgramAnswerType = 29;
constexpr uint16_t kSwitchToStageCode = 289;
constexpr std::size_t kLayerNameSize = 32;

// Only the three fields the commands use are set; the rest of ProgramRequest keeps its defaults.
ProgramRequest requestFor(uint64_t groupId, uint64_t programId, int32_t editingMode) {
    ProgramRequest request;
    request.groupId = groupId;
    request.programId = programId;
    request.editingMode = editingMode;
    return request;
}

// playNextProgram's direction byte: 0 the previous program, 1 the next one.
struct NeighbourStep {
    // A member pointer to the dispatch lookup, called with the current program's group id, id and
    // editing mode.
    std::shared_ptr<IProgram> (IProgramDispatch::*find)(uint64_t, uint64_t, int32_t) const;
    const char* missing;
};
constexpr NeighbourStep kNeighbourSteps[] = {
    {&IProgramDispatch::previousProgram, "previousProgram is null"},
    {&IProgramDispatch::nextProgram, "nextProgram is null"},
};

// The programs of every group, in group order, as the stage sees them.
std::vector<std::shared_ptr<IProgram>> programsInOrder(const IProgramDispatch& dispatch) {
    std::vector<std::weak_ptr<IProgramGroup>> groups;
    dispatch.programGroups(groups);
    std::vector<std::shared_ptr<IProgram>> programs;
    for (const auto& weakGroup : groups) {
        // Groups and programs are held weakly, so any the host has released meanwhile are skipped
        // rather than listed.
        const auto group = weakGroup.lock();
        if (!group) {
            continue;
        }
        std::vector<std::weak_ptr<IProgram>> members;
        // Members are listed in stage mode whatever the dispatcher's editing mode is.
        group->programs(members, kStageMode);
        for (const auto& member : members) {
            if (auto program = member.lock()) {
                programs.push_back(std::move(program));
            }
        }
    }
    return programs;
}

// Controllers count 0 = playing, 1 = paused, 2 = stopped.
int32_t controllerPlayState(int32_t hostState) {
    using orla::mediadispatch::ProgramPlayState;
    switch (static_cast<ProgramPlayState>(hostState)) {
        case ProgramPlayState::Stopped:
            return 2;
        case ProgramPlayState::Paused:
            return 1;
        // Any other host state, unknown values included, is reported as playing.
        default:
            return 0;
    }
}

}  // namespace

// Hands post the caller's file and line along with the task's name.
#define POST_WORK(name, ...) post(__FILE__, __LINE__, name, __VA_ARGS__)

void CentralControlProtocolProxy::Impl::postIndexCommand(ProgramAction action, uint32_t index,
                                                         const char* name) {
    POST_WORK(name, [this, action, index] {
        const auto dispatch = programDispatch.lock();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        // Sent even when no program stands at the index: the host decides.
        const auto request =
            requestFor(dispatch->currentGroupId(), getProgramId(static_cast<int32_t>(index)),
                       dispatch->editingMode());
        ((*dispatch).*action)(request);
    });
}

void CentralControlProtocolProxy::Impl::postNumberCommand(ProgramAction action, uint32_t number,
                                                          const char* name) {
    POST_WORK(name, [this, action, number] {
        // Unlike the index commands, nothing is sent and nothing is logged when the number finds
        // no program.
        const auto program = getProgram(static_cast<int32_t>(number));
        const auto dispatch = programDispatch.lock();
        if (!program || !dispatch) {
            return;
        }
        // The program's own group is used, not the dispatcher's current group as in
        // postIndexCommand.
        const auto request = requestFor(program->groupId(), program->id(), dispatch->editingMode());
        ((*dispatch).*action)(request);
    });
}

void CentralControlProtocolProxy::Impl::playProgram(const uint8_t* payload, RecvMsgStru) {
    // The index is the payload's first four bytes, read with readU32 on the receiving thread.
    postIndexCommand(&IProgramDispatch::play, readU32(payload), "playProgram");
}

void CentralControlProtocolProxy::Impl::pauseProgram(const uint8_t* payload, RecvMsgStru) {
    postIndexCommand(&IProgramDispatch::pause, readU32(payload), "pauseProgram");
}

void CentralControlProtocolProxy::Impl::stopProgram(const uint8_t* payload, RecvMsgStru) {
    postIndexCommand(&IProgramDispatch::stop, readU32(payload), "stopProgram");
}

void CentralControlProtocolProxy::Impl::playProgramById(const uint8_t* payload, RecvMsgStru) {
    const uint32_t number = readU32(payload);
    TK_INFO("program progId = {}", number);
    postNumberCommand(&IProgramDispatch::play, number, "playProgramById");
}

void CentralControlProtocolProxy::Impl::pauseProgramById(const uint8_t* payload, RecvMsgStru) {
    const uint32_t number = readU32(payload);
    TK_INFO("program index = {}", number);
    postNumberCommand(&IProgramDispatch::pause, number, "pauseProgramById");
}

void CentralControlProtocolProxy::Impl::stopProgramById(const uint8_t* payload, RecvMsgStru) {
    const uint32_t number = readU32(payload);
    TK_INFO("program index = {}", number);
    postNumberCommand(&IProgramDispatch::stop, number, "stopProgramById");
}

void CentralControlProtocolProxy::Impl::selectProgram(const uint8_t* payload, RecvMsgStru) {
    const uint32_t number = readU32(payload);
    TK_INFO("program index = {}", number);
    POST_WORK("selectProgram", [this, number] {
        const auto program = getProgram(static_cast<int32_t>(number));
        const auto dispatch = programDispatch.lock();
        if (program && dispatch) {
            dispatch->select(program->groupId(), program->id());
        }
    });
}

void CentralControlProtocolProxy::Impl::playNextProgram(const uint8_t* payload, RecvMsgStru) {
    const uint8_t direction = payload[0];
    POST_WORK("playNextProgram", [this, direction] {
        const auto dispatch = programDispatch.lock();
        if (!dispatch) {
            TK_WARN("sharedDispatch is null");
            return;
        }
        const auto current = dispatch->currentProgram(dispatch->editingMode());
        if (!current) {
            TK_WARN("curProgram is null");
            return;
        }
        // Checked only after the current program is found, so a direction of 2 still logs a
        // missing dispatch or program before being dropped.
        if (direction >= std::size(kNeighbourSteps)) {
            return;
        }
        const NeighbourStep& step = kNeighbourSteps[direction];
        const auto neighbour =
            ((*dispatch).*step.find)(current->groupId(), current->id(), current->editingMode());
        if (!neighbour) {
            TK_WARN("{}", step.missing);
            return;
        }
        // The neighbour is played under its own editing mode, not the dispatcher's.
        dispatch->play(requestFor(neighbour->groupId(), neighbour->id(), neighbour->editingMode()));
    });
}

void CentralControlProtocolProxy::Impl::setGlobalPlayState(const uint8_t* payload, RecvMsgStru) {
    const uint8_t state = payload[0];
    POST_WORK("setGlobalPlayState", [this, state] {
        const auto dispatch = programDispatch.lock();
        if (!dispatch) {
            TK_WARN("sharedDispatch is null");
            return;
        }
        const int32_t mode = dispatch->editingMode();
        // 0 plays, 1 pauses and 2 stops everything in the dispatcher's editing mode; any other
        // byte does nothing.
        switch (state) {
            case 0:
                dispatch->globalPlay(mode, 0);
                break;
            case 1:
                dispatch->globalPause(mode, 0);
                break;
            case 2:
                dispatch->globalStop(mode);
                break;
            default:
                break;
        }
    });
}

void CentralControlProtocolProxy::Impl::onGetProgramList(const std::string&, RecvMsgStru msgS) {
    POST_WORK("onGetProgramList", [this, msgS] {
        const auto dispatch = programDispatch.lock();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        const auto programs = programsInOrder(*dispatch);
        // Held for the whole list, so no announcement interleaves with the renumbering.
        std::lock_guard lock(numbersMutex);
        // Cleared first, so only programs numbered in this pass hold a number afterwards.
        programNumbers.clear();
        for (const auto& program : programs) {
            const auto owner = dispatch->programGroup(program->groupId());
            // A program whose group cannot be found gets no number and is left out of the list.
            if (!owner) {
                TK_WARN("sharedProgramGroup is null");
                continue;
            }
            const int32_t number = assignProgramNumber(program->id());
            const std::string record = programRecord(*dispatch, owner, *program, number);
            const auto* bytes = reinterpret_cast<const uint8_t*>(record.data());
            const auto size = static_cast<uint16_t>(record.size());
            // A UDP request also broadcasts each record framed as an announcement; every request,
            // TCP or UDP, gets one reply per program.
            if (msgS.channel() == ChannelType::Udp) {
                common->broadcastOnUdp(frame(kProgramAnnouncementType, bytes, size));
            }
            common->sendReply(bytes, size, {}, msgS);
        }
    });
}

void CentralControlProtocolProxy::Impl::onGetLayerList(const std::string&, RecvMsgStru msgS) {
    POST_WORK("onGetLayerList", [this, msgS] {
        const auto dispatch = programDispatch.lock();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        std::vector<std::shared_ptr<IProgramMedia>> layers;
        dispatch->layers(layers);
        PayloadWriter entries;
        for (const auto& layer : layers) {
            // Null layers are skipped; each entry is the layer's dispatcher index as i32 followed
            // by its name in a 32-byte field.
            if (layer) {
                entries.i32(dispatch->layerIndexOf(layer->id()))
                    .text(layer->name(), kLayerNameSize);
            }
        }
        // Layer lists go to every controller on UDP, never back on the request's channel.
        common->broadcastOnUdp(
            frame(msgS.msgType, entries.data(), static_cast<uint16_t>(entries.size())));
    });
}

void CentralControlProtocolProxy::Impl::getStageProgID(const uint8_t*, RecvMsgStru msgS) {
    POST_WORK("getStageProgID", [this, msgS] {
        // The stage program's controller number; the state stays 0, which controllers read as
        // playing, when getProgram finds no program for it.
        const int32_t number = getProgramZkId(getProgramId(-1));
        int32_t state = 0;
        if (const auto program = getProgram(number)) {
            state = controllerPlayState(program->playState());
        }
        PayloadWriter answer;
        // Nine bytes: 1, then the number and the state as i32, sent under the stage answer type in
        // place of the request's.
        answer.u8(1).i32(number).i32(state);
        RecvMsgStru to = msgS;
        to.msgType = kStageProgramAnswerType;
        common->sendReply(answer.data(), static_cast<int32_t>(answer.size()), {}, to);
    });
}

void CentralControlProtocolProxy::Impl::queryEditingMode(const uint8_t*, RecvMsgStru msgS) {
    POST_WORK("queryEditingMode", [this, msgS] {
        const auto& layoutMgr = common->outputLayoutMgr;
        if (!layoutMgr) {
            TK_WARN("outputLayoutMgr is null");
            return;
        }
        const uint8_t answer[] = {1,
                                  layoutMgr->editingMode() != kStageMode ? uint8_t{1} : uint8_t{0}};
        common->sendReply(answer, sizeof answer, {}, msgS);
    });
}

void CentralControlProtocolProxy::Impl::switchEditingMode(const uint8_t*, RecvMsgStru msgS) {
    POST_WORK("switchEditingMode", [this, msgS] {
        const auto& layoutMgr = common->outputLayoutMgr;
        if (!layoutMgr) {
            TK_WARN("outputLayoutMgr is null");
            return;
        }
        // A request of type 289 switches to stage mode; every other type routed here switches to
        // preview.
        layoutMgr->switchEditingMode(msgS.msgType == kSwitchToStageCode ? kStageMode
                                                                        : kPreviewMode);
        const uint8_t accepted = 1;
        // The reply follows once switchEditingMode returns and carries no outcome of the switch.
        common->sendReply(&accepted, 1, {}, msgS);
    });
}

}  // namespace orla::centralcontrol
