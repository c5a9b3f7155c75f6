#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <orla/mediadispatch/iprogram.h>
#include <orla/mediadispatch/iprogramdispatch.h>
#include <orla/mediaoutput/iglobalctrl.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <sigslot/signal.hpp>

#include "core/servicecontext.h"
#include "layers/layergeometry.h"
#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"
#include "patches/patchnotices.h"
#include "presentation/presentationcontrol.h"
#include "programs/programlookups.h"
#include "programs/programqueries.h"

namespace orla::centralcontrol {

// What the service tells the controllers of its own accord when the host changes: programs
// added, removed, started, paused, stopped or locked; a layer's media started, paused or heard
// differently; the editing mode, the master volume and the block screen; and, for a tern
// controller, that the program list or one program's medias must be read again.
//
// Everything here runs on the host thread: the host emits its signals there, and the follow
// operations are called there by the proxy's set and unset operations. The connections are kept
// per host object (group, program, program media) and dropped when the host reports the object
// gone, when the service is pointed at another service (or none), and with this object: no host
// signal reaches a slot of a service that is gone, and no object the host let go keeps a slot.
class HostNotifications {
public:
    HostNotifications(const ServiceContext& context, ProgramQueries& programs,
                      PresentationControl& presentations, LayerGeometry& geometry,
                      const PatchNotices& patchNotices)
        : _context(context),
          _lookups(context),
          _programs(programs),
          _presentations(presentations),
          _geometry(geometry),
          _patchNotices(patchNotices) {}

    // Host thread. Each follows its service in place of any earlier one; none follows nothing.
    // Following another dispatcher also lets go of every group, program and program media the
    // earlier one reported.
    void followDispatch(const std::shared_ptr<orla::mediadispatch::IProgramDispatch>& dispatch);
    void followLayoutMgr(const std::shared_ptr<orla::mediaoutput::IMediaOutputLayoutMgr>& layouts);
    void followGlobalCtrl(const std::shared_ptr<orla::mediaoutput::IGlobalCtrl>& global);

    // Tells a tern controller, `delayMs` after the last of a burst of host changes, to read the
    // program list or one program's medias again. Only the latest request is kept. Any thread.
    void sendInsertColumn2AppBuffer(int32_t delayMs,
                                    CentralControlProtocolProxy::RefreshProgType kind,
                                    uint64_t programId);
    // A layer's media changed (kind 0) or changed its play state (kind 1): posts the layer
    // reports of every patch showing the program media `programMediaId`. Any thread.
    void mediaStateChangedNotify(uint64_t programMediaId, int32_t kind);

private:
    // What the service follows of one program media of the stage: its slide changes (a
    // presentation), its resource changes, and the signals of the media it shows now.
    struct ProgramMediaLinks {
        std::weak_ptr<orla::mediadispatch::IProgramMedia> followed;
        uint64_t programId = 0;
        sigslot::scoped_connection slide;
        std::vector<sigslot::scoped_connection> resource;
        std::vector<sigslot::scoped_connection> media;
    };

    // The dispatcher's signals.
    void programRemoved(uint64_t programId);
    void programPlayStateChanged(const std::shared_ptr<orla::mediadispatch::IProgram>& program,
                                 int32_t state, int32_t editingMode);
    void programLockChanged(uint64_t programId, bool locked, int32_t editingMode);
    void programGroupAdded(const std::weak_ptr<orla::mediadispatch::IProgramGroup>& added);
    void programGroupAboutToBeDeleted(uint64_t groupId);
    void programMediaAdded(uint64_t programId,
                           const std::weak_ptr<orla::mediadispatch::IProgramMedia>& added,
                           orla::mediadispatch::AddedProgramMediaFrom from);
    void programMediaAboutToBeDeleted(const orla::mediadispatch::STDeleteProgramMediaInfo& info,
                                      orla::mediadispatch::DeleteProgramMediaFrom from);

    // The groups', programs' and program medias' signals.
    void programJoinedGroup(const std::weak_ptr<orla::mediadispatch::IProgram>& joined);
    void programDeletedFromProgGroup(uint64_t programId);
    void programMediaResourceChange(
        const std::weak_ptr<orla::mediadispatch::IProgramMedia>& changed);
    void followSlides(ProgramMediaLinks& links,
                      const std::shared_ptr<orla::mediadispatch::IProgramMedia>& programMedia);
    void followMedia(ProgramMediaLinks& links,
                     const std::shared_ptr<orla::mediadispatch::IProgramMedia>& programMedia);

    // The layout manager's and the global control's signals.
    void editingModeChanged(int32_t editingMode) const;
    void blockScreenChanged(bool on) const;
    void globalVolumeChanged() const;

    void sendRefresh(CentralControlProtocolProxy::RefreshProgType kind, uint64_t programId) const;
    void reportLayers(uint64_t programMediaId, int32_t kind) const;
    void broadcast(uint16_t type, const std::string& payload) const;

    const ServiceContext& _context;
    const ProgramLookups _lookups;
    ProgramQueries& _programs;
    PresentationControl& _presentations;
    LayerGeometry& _geometry;
    const PatchNotices& _patchNotices;

    // Host thread, all of them.
    std::vector<sigslot::scoped_connection> _dispatchConnections;
    std::vector<sigslot::scoped_connection> _layoutConnections;
    std::vector<sigslot::scoped_connection> _globalConnections;
    // By group id.
    std::map<uint64_t, std::vector<sigslot::scoped_connection>> _groups;
    // By program id: the change signal of each copy that joined a group, until it leaves the
    // group or the program is removed.
    std::map<uint64_t, std::vector<sigslot::scoped_connection>> _programChanges;
    // By program media id; only stage copies are followed. Entries go when the host deletes the
    // program media or removes its program.
    std::map<uint64_t, ProgramMediaLinks> _programMedias;
    // The refresh waiting for its timer, -1 when none.
    int32_t _refreshTimerId = -1;
};

}  // namespace orla::centralcontrol
