/*
 * Turns signals from the host's program dispatcher, layout manager and global control into notices
 * broadcast to central controllers. Each follow method drops its earlier connections and connects
 * lambdas that forward to member handlers. Connections per group, per program and per program
 * media live in maps keyed by id, so erasing an entry ends them. Program and media edits are not
 * broadcast at once: sendInsertColumn2AppBuffer posts work through POST_TO_HOST that restarts one
 * shared timer, so a burst yields a single refresh. Media play-state and audio changes are posted
 * the same way, and reportLayers then resolves the current program's patches to report each layer.
 */
#include "notifications/hostnotifications.h"

#include <string>

#include <tkspdlog/tklog.h>

#include <orla/mediadispatch/editingmode.h>
#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/notices.h>

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::AddedProgramMediaFrom;
using orla::mediadispatch::DeleteProgramMediaFrom;
using orla::mediadispatch::IProgram;
using orla::mediadispatch::IProgramDispatch;
using orla::mediadispatch::IProgramGroup;
using orla::mediadispatch::IProgramMedia;
using orla::mediadispatch::kProgramMediaPresentation;
using orla::mediadispatch::kStageMode;
using orla::mediadispatch::ProgramMediaOrigin;
using orla::mediadispatch::ProgramPlayState;
using orla::mediadispatch::STContinuationMediaInfo;
using orla::mediadispatch::STDeleteProgramMediaInfo;
using orla::mediaoutput::IGlobalCtrl;
using orla::mediaoutput::IMediaOutputLayoutMgr;
using vireo::mediadispatch::IMedia;
using vireo::mediadispatch::MediaPlayState;
using RefreshProgType = CentralControlProtocolProxy::RefreshProgType;
namespace answers = wire::answers;

// A tern controller reads these server names as "re-read that program's medias" and "re-read
// the program list"; they differ in the case of one letter.
constexpr const char* kMediasChangedServer = "DIRuzidi";
constexpr const char* kListChangedServer = "DIruzidi";

// A single edit is refreshed soon; the host's own bulk work comes in bursts, so it waits longer
// for the burst to end.
constexpr int32_t kAfterEditMs = 200;
constexpr int32_t kAfterBulkMs = 1000;
// An Edit origin gives 200 ms; every other origin gives 1000 ms.
constexpr int32_t delayAfter(ProgramMediaOrigin from) {
    return from == ProgramMediaOrigin::Edit ? kAfterEditMs : kAfterBulkMs;
}

// The layer reports a media change asks for.
constexpr int32_t kMediaChanged = 0;
constexpr int32_t kMediaPlayStateChanged = 1;

}  // namespace

// --- Following the host's services ---

void HostNotifications::followDispatch(const std::shared_ptr<IProgramDispatch>& dispatch) {
    // All dispatcher-related maps are emptied before reconnecting, so following a new dispatcher,
    // or null, leaves nothing from the old one.
    _dispatchConnections.clear();
    _groups.clear();
    _programChanges.clear();
    _programMedias.clear();
    if (!dispatch) {
        return;
    }
    auto& keep = _dispatchConnections;
    keep.emplace_back(dispatch->programAdded.connect(
        [this](std::weak_ptr<IProgram> added) { _programs.onProgramAddedEx(added); }));
    keep.emplace_back(dispatch->programRemoved.connect(
        [this](uint64_t programId) { programRemoved(programId); }));
    keep.emplace_back(dispatch->programPlayStateChanged.connect(
        [this](std::shared_ptr<IProgram> program, int32_t state, int32_t mode) {
            programPlayStateChanged(program, state, mode);
        }));
    keep.emplace_back(dispatch->programLockChanged.connect(
        [this](uint64_t programId, uint64_t, bool locked, int32_t mode) {
            programLockChanged(programId, locked, mode);
        }));
    keep.emplace_back(dispatch->groupAdded.connect(
        [this](std::weak_ptr<IProgramGroup> added) { programGroupAdded(added); }));
    keep.emplace_back(dispatch->groupAboutToBeDeleted.connect(
        [this](uint64_t groupId, std::weak_ptr<IProgramGroup>) {
            programGroupAboutToBeDeleted(groupId);
        }));
    keep.emplace_back(dispatch->programMediaAdded.connect(
        [this](uint64_t, uint64_t, uint64_t programId, std::weak_ptr<IProgramMedia> added, bool,
               bool, AddedProgramMediaFrom from) { programMediaAdded(programId, added, from); }));
    keep.emplace_back(dispatch->programMediaAboutToBeDeleted.connect(
        [this](const STDeleteProgramMediaInfo& info, DeleteProgramMediaFrom from) {
            programMediaAboutToBeDeleted(info, from);
        }));
    keep.emplace_back(
        dispatch->continuationMediaChanged.connect([this](const STContinuationMediaInfo&) {
            // A continuation media change refreshes the whole program list after the edit delay.
            sendInsertColumn2AppBuffer(kAfterEditMs, RefreshProgType::ProgramListChanged, 0);
        }));
}

void HostNotifications::followLayoutMgr(const std::shared_ptr<IMediaOutputLayoutMgr>& layouts) {
    _layoutConnections.clear();
    if (!layouts) {
        return;
    }
    _layoutConnections.emplace_back(
        layouts->editingModeChanged.connect([this](int32_t mode) { editingModeChanged(mode); }));
}

void HostNotifications::followGlobalCtrl(const std::shared_ptr<IGlobalCtrl>& global) {
    _globalConnections.clear();
    if (!global) {
        return;
    }
    _globalConnections.emplace_back(
        global->blockScreenChanged.connect([this](bool on, float) { blockScreenChanged(on); }));
    _globalConnections.emplace_back(
        global->volumeChanged.connect([this] { globalVolumeChanged(); }));
}

// --- The dispatcher's signals ---

void HostNotifications::programRemoved(uint64_t programId) {
    // Gone from every mode: nothing of it is followed any longer, whether or not the host said
    // so for each of its program medias first.
    _programChanges.erase(programId);
    for (auto links = _programMedias.begin(); links != _programMedias.end();) {
        // Erasing through the returned iterator keeps the loop valid while it removes every link
        // belonging to this program.
        links = links->second.programId == programId ? _programMedias.erase(links) : ++links;
    }
    ProgramNumbers& numbers = _context.programNumbers();
    // Held from the lookup to the broadcast, so a list request cannot hand the number to another
    // program before the controllers hear that it is free.
    const auto hold = numbers.hold();
    const int32_t number = _lookups.getProgramZkId(programId);
    // A negative number means no controller number is known for the program, so nothing is freed
    // or announced.
    if (number < 0) {
        return;
    }
    numbers.erase(number);
    // The number is freed before the UDP notice while the hold is still in place. This is the one
    // notice sent over UDP; broadcast() uses TCP.
    _context.broadcastOnUdp(answers::kProgramRemoved,
                            wire::encode(wire::ProgramRemovedNotice{number}));
}

void HostNotifications::programPlayStateChanged(const std::shared_ptr<IProgram>& program,
                                                int32_t state, int32_t editingMode) {
    if (!program) {
        return;
    }
    // The number is looked up once, before the switch, and every case that broadcasts sends it
    // with an empty server name.
    const int32_t number = _lookups.getProgramZkId(program->id());
    uint16_t type = 0;
    switch (static_cast<ProgramPlayState>(state)) {
        case ProgramPlayState::Playing:
            // A tern controller keeps the patch lists of the program on stage; they are pushed
            // before it hears that the program plays, so it never shows the old program's.
            // (The dispatcher is followed on the primary instance only.)
            if (_context.state().ternSwitchMode) {
                _patchNotices.outPatchmgrToZk(program->id(), false);
            }
            _geometry.forgetProgramMedias();
            type = answers::kProgramPlaying;
            break;
        case ProgramPlayState::Paused:
            type = answers::kProgramPaused;
            break;
        case ProgramPlayState::Stopped: {
            // Stopping a program that is not on stage is none of the controllers' business.
            const auto dispatch = _context.programDispatch();
            if (!dispatch) {
                TK_WARN("programDispatch is null");
                return;
            }
            // The current program is taken in the editing mode the signal reported, not the
            // dispatcher's present mode.
            const auto current = dispatch->currentProgram(editingMode);
            if (!current) {
                TK_WARN("curProg is null");
                return;
            }
            if (current->id() != program->id()) {
                return;
            }
            type = answers::kProgramStopped;
            break;
        }
        // Any other play state sends nothing.
        default:
            return;
    }
    broadcast(type, wire::encode(wire::TargetedNumber{{}, number}));
}

void HostNotifications::programLockChanged(uint64_t programId, bool locked, int32_t editingMode) {
    // Lock changes outside stage mode are not reported.
    if (editingMode != kStageMode) {
        return;
    }
    broadcast(answers::kProgramLock,
              wire::encode(wire::ProgramLockNotice{1, _lookups.getProgramZkId(programId), locked}));
}

void HostNotifications::programGroupAdded(const std::weak_ptr<IProgramGroup>& added) {
    const auto group = added.lock();
    if (!group) {
        TK_WARN("progGroup is null");
        return;
    }
    // operator[] creates the entry or reuses it. Clearing it means a group id reported twice does
    // not end up connected twice.
    auto& keep = _groups[group->id()];
    keep.clear();
    // The refresh lambda captures only this, and is copied into the rename and reorder
    // connections.
    const auto refresh = [this] {
        sendInsertColumn2AppBuffer(kAfterEditMs, RefreshProgType::ProgramListChanged, 0);
    };
    keep.emplace_back(group->programAppended.connect(
        [this](uint64_t, std::weak_ptr<IProgram> joined, bool) { programJoinedGroup(joined); }));
    keep.emplace_back(
        group->programInserted.connect([this](uint64_t, uint64_t, std::weak_ptr<IProgram> joined) {
            programJoinedGroup(joined);
        }));
    keep.emplace_back(group->programDeleted.connect(
        [this](uint64_t programId) { programDeletedFromProgGroup(programId); }));
    keep.emplace_back(group->renamed.connect([refresh](uint64_t, std::string) { refresh(); }));
    keep.emplace_back(group->programsReordered.connect([refresh](uint64_t) { refresh(); }));
}

void HostNotifications::programGroupAboutToBeDeleted(uint64_t groupId) {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    // The connections are erased only while the dispatcher still finds the group; otherwise the
    // entry stays in _groups.
    if (!dispatch->programGroup(groupId)) {
        TK_WARN("progGroup is null");
        return;
    }
    _groups.erase(groupId);
}

void HostNotifications::programMediaAdded(uint64_t programId,
                                          const std::weak_ptr<IProgramMedia>& added,
                                          AddedProgramMediaFrom from) {
    const auto programMedia = added.lock();
    if (!programMedia) {
        TK_WARN("programMedia is null");
        return;
    }
    // Controllers see the stage only.
    if (programMedia->editingMode() != kStageMode) {
        return;
    }
    // A program media already followed under this id has its pointer, program id and all its
    // connections replaced.
    auto& links = _programMedias[programMedia->id()];
    links.followed = programMedia;
    links.programId = programId;
    // Slides, resource signals and media signals are connected before the refresh is scheduled; an
    // Edit origin refreshes after 200 ms.
    followSlides(links, programMedia);
    links.resource.clear();
    const auto resourceChanged = [this](std::weak_ptr<IProgramMedia> changed) {
        programMediaResourceChange(changed);
    };
    links.resource.emplace_back(programMedia->mediaReplaced.connect(resourceChanged));
    links.resource.emplace_back(programMedia->resourceReloaded.connect(resourceChanged));
    followMedia(links, programMedia);
    sendInsertColumn2AppBuffer(delayAfter(from), RefreshProgType::ProgramMediasChanged, programId);
}

void HostNotifications::programMediaAboutToBeDeleted(const STDeleteProgramMediaInfo& info,
                                                     DeleteProgramMediaFrom from) {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    const auto programMedia = dispatch->programMedia(info.programMediaId, info.editingMode);
    if (!programMedia) {
        TK_WARN("programMedia is null");
        return;
    }
    // Only the copy that was followed lets go; the other mode's copy shares the id.
    const auto links = _programMedias.find(programMedia->id());
    // followed.lock() is compared by identity, so a different object with the same id leaves the
    // links in place.
    if (links != _programMedias.end() && links->second.followed.lock() == programMedia) {
        _programMedias.erase(links);
    }
    const int32_t delay = delayAfter(from);
    // With no program ids the whole list is refreshed. Otherwise one medias refresh is scheduled
    // per program; because each call restarts the shared timer, only the last program's refresh is
    // actually sent.
    if (info.programIds.empty()) {
        sendInsertColumn2AppBuffer(delay, RefreshProgType::ProgramListChanged, 0);
        return;
    }
    for (const uint64_t programId : info.programIds) {
        sendInsertColumn2AppBuffer(delay, RefreshProgType::ProgramMediasChanged, programId);
    }
}

// --- Groups, programs and program medias ---

void HostNotifications::programJoinedGroup(const std::weak_ptr<IProgram>& joined) {
    // The changed signal is connected only while the program is still alive; a list refresh is
    // scheduled either way.
    if (const auto program = joined.lock()) {
        _programChanges[program->id()].emplace_back(program->changed.connect([this] {
            sendInsertColumn2AppBuffer(kAfterEditMs, RefreshProgType::ProgramListChanged, 0);
        }));
    }
    sendInsertColumn2AppBuffer(kAfterEditMs, RefreshProgType::ProgramListChanged, 0);
}

void HostNotifications::programDeletedFromProgGroup(uint64_t programId) {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    // The program's change connections are dropped only if the dispatcher still finds it in stage
    // mode.
    if (dispatch->programById(programId, kStageMode)) {
        _programChanges.erase(programId);
    }
    sendInsertColumn2AppBuffer(kAfterEditMs, RefreshProgType::ProgramListChanged, 0);
}

void HostNotifications::programMediaResourceChange(const std::weak_ptr<IProgramMedia>& changed) {
    const auto programMedia = changed.lock();
    if (!programMedia) {
        TK_WARN("programMedia is null");
        return;
    }
    const auto links = _programMedias.find(programMedia->id());
    // Changes to an unfollowed copy, or to a media not in the map, are ignored.
    if (links == _programMedias.end() || links->second.followed.lock() != programMedia) {
        return;
    }
    // media() is a new object now: its signals are the ones to follow.
    followSlides(links->second, programMedia);
    followMedia(links->second, programMedia);
}

void HostNotifications::followSlides(ProgramMediaLinks& links,
                                     const std::shared_ptr<IProgramMedia>& programMedia) {
    // Resetting disconnects any earlier slide connection before the kind is checked, so a
    // non-presentation media ends up with none.
    links.slide = sigslot::scoped_connection();
    if (programMedia->kind() != kProgramMediaPresentation) {
        return;
    }
    links.slide = programMedia->slideChanged.connect(
        [this](uint64_t programMediaId, uint64_t mediaId, int32_t pages, int32_t page) {
            _presentations.pptCurrentSlideChangedToZk(programMediaId, mediaId, pages, page);
        });
}

void HostNotifications::followMedia(ProgramMediaLinks& links,
                                    const std::shared_ptr<IProgramMedia>& programMedia) {
    // The old media's connections go first; a program media without a media keeps none.
    links.media.clear();
    const auto media = programMedia->media();
    if (!media) {
        return;
    }
    // The layer reports look the layer up by the program media, as the dispatcher knows it.
    const uint64_t programMediaId = programMedia->id();
    links.media.emplace_back(media->playStateChanged.connect(
        [this, programMediaId](std::shared_ptr<IMedia> changed, int32_t state, int32_t) {
            const auto playState = static_cast<MediaPlayState>(state);
            // Only Playing and Paused trigger a report; other states are ignored.
            if (changed &&
                (playState == MediaPlayState::Playing || playState == MediaPlayState::Paused)) {
                mediaStateChangedNotify(programMediaId, kMediaPlayStateChanged);
            }
        }));
    const auto mediaChanged = [this, programMediaId](std::weak_ptr<IMedia> changed) {
        if (changed.lock()) {
            mediaStateChangedNotify(programMediaId, kMediaChanged);
        }
    };
    links.media.emplace_back(media->propertyChanged.connect(mediaChanged));
    links.media.emplace_back(media->audioChanged.connect(mediaChanged));
}

// --- The layout manager and the global control ---

void HostNotifications::editingModeChanged(int32_t editingMode) const {
    // Both editing-mode notices carry the number -1 and an empty server name.
    broadcast(editingMode == kStageMode ? answers::kEditingModeStage : answers::kEditingModePreview,
              wire::encode(wire::TargetedNumber{{}, -1}));
}

void HostNotifications::blockScreenChanged(bool on) const {
    // Request codes are reused as notice types here, with an empty payload.
    broadcast(on ? wire::requests::kOpenBlockScreen : wire::requests::kCloseBlockScreen, {});
}

void HostNotifications::globalVolumeChanged() const {
    const auto global = _context.globalCtrl();
    if (!global) {
        TK_WARN("globalCtrl is null");
        return;
    }
    orla::mediaoutput::GlobalOutputState state;
    global->getGlobalState(state);
    // Only the low 8 bits of the volume are sent; a volume of 300 goes out as 44.
    broadcast(answers::kGlobalVolume, wire::encode(wire::GlobalVolumeNotice{
                                          static_cast<uint8_t>(state.volume & 0xFF), state.mute}));
}

// --- Refreshes and layer reports ---

void HostNotifications::sendInsertColumn2AppBuffer(int32_t delayMs, RefreshProgType kind,
                                                   uint64_t programId) {
    // Only a tern controller reads lists again on request; the others ask when they want.
    if (!_context.state().ternSwitchMode) {
        return;
    }
    POST_TO_HOST(_context, "sendInsertColumn2AppBuffer", [this, delayMs, kind, programId] {
        // One refresh at a time: the burst's last event says what to read again.
        if (_refreshTimerId != -1) {
            _context.cancelTimer(_refreshTimerId);
        }
        _refreshTimerId =
            _context.runLater("sendInsertColumn2AppBuffer", delayMs, [this, kind, programId] {
                // The id is reset before sending, so a later call does not cancel a timer that has
                // already fired.
                _refreshTimerId = -1;
                sendRefresh(kind, programId);
            });
    });
}

void HostNotifications::sendRefresh(RefreshProgType kind, uint64_t programId) const {
    if (kind == RefreshProgType::ProgramMediasChanged) {
        // The program number is looked up when the timer fires, not when the edit happened.
        broadcast(answers::kProgramMediasChanged,
                  wire::encode(wire::TargetedNumber{kMediasChangedServer,
                                                    _lookups.getProgramZkId(programId)}));
        return;
    }
    broadcast(answers::kProgramListChanged,
              wire::encode(wire::ServerNameNotice{kListChangedServer}));
}

void HostNotifications::mediaStateChangedNotify(uint64_t programMediaId, int32_t kind) {
    // The report is deferred through POST_TO_HOST rather than run inside the media's signal.
    POST_TO_HOST(_context, "mediaStateChangedNotify",
                 [this, programMediaId, kind] { reportLayers(programMediaId, kind); });
}

void HostNotifications::reportLayers(uint64_t programMediaId, int32_t kind) const {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    // The current program comes from the dispatcher's present editing mode, while the program
    // media is always looked up in stage mode.
    const auto current = dispatch->currentProgram(dispatch->editingMode());
    if (!current) {
        TK_WARN("curProgram is null");
        return;
    }
    const auto programMedia = dispatch->programMedia(programMediaId, kStageMode);
    if (!programMedia) {
        TK_WARN("programMedia is null");
        return;
    }
    const auto layouts = _context.outputLayoutMgr();
    if (!layouts) {
        TK_WARN("outputLayoutMgr is null");
        return;
    }
    const auto layout = layouts->layout(current->id());
    if (!layout) {
        TK_WARN("layoutShared is null");
        return;
    }
    const auto patches = layout->patchManager();
    if (!patches) {
        TK_WARN("outputPatchMgrShared is null");
        return;
    }
    // Each patch showing the program media gets its own notice, with the patch index truncated to
    // 16 bits as the layer. A null patch ends the loop for all remaining patches.
    for (const auto& patch : patches->patchesShowing(programMediaId)) {
        if (!patch) {
            TK_WARN("outputPatch is null");
            return;
        }
        const auto layer = static_cast<uint16_t>(patches->indexOf(patch->id()));
        if (kind == kMediaChanged) {
            // The audio notice carries the mute flag and whether the volume is nonzero.
            broadcast(answers::kLayerAudio,
                      wire::encode(wire::LayerAudioNotice{layer, programMedia->isMuted(),
                                                          programMedia->volume() != 0}));
        } else if (kind == kMediaPlayStateChanged) {
            const auto media = programMedia->media();
            if (!media) {
                TK_WARN("media is null");
                // This return also skips any remaining patches.
                return;
            }
            // The state now, not the one reported: a media that moved on sends nothing.
            const auto state = static_cast<MediaPlayState>(media->playState());
            if (state == MediaPlayState::Playing || state == MediaPlayState::Paused) {
                broadcast(state == MediaPlayState::Playing ? answers::kLayerPlaying
                                                           : answers::kLayerPaused,
                          wire::encode(wire::TargetedShort{{}, layer}));
            }
        }
    }
}

void HostNotifications::broadcast(uint16_t type, const std::string& payload) const {
    // Every notice that goes through broadcast() is sent over TCP.
    _context.broadcastOnTcp(type, payload);
}

}  // namespace orla::centralcontrol
