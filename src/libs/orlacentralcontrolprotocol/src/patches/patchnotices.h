#pragma once

#include <cstdint>

#include "core/servicecontext.h"
#include "dispatch/recvmsgstru.h"
#include "layers/layeraddressing.h"
#include "patches/patchlists.h"
#include "programs/programlookups.h"

namespace orla::centralcontrol {

// What the geometry notification tells of a patch; `level` as controllers count it.
PatchGeometryPropertyInfo geometryInfo(uint64_t programId, uint64_t patchId,
                                       const orla::mediaoutput::PatchGeometry& geometry,
                                       int32_t level);
// The same of a patch as it stands in its site, its level counted in the site's manager.
PatchGeometryPropertyInfo geometryOf(const OutputSite& site,
                                     const orla::mediaoutput::IOutputPatch& patch);
// What the aspect-ratio notification tells of a patch.
PatchGeometryPropertyInfo aspectRatioInfo(uint64_t programId, uint64_t patchId,
                                          const orla::mediaoutput::PatchGeometry& geometry);

// What the service tells the controllers of its own accord about output patches: the patch
// lists of a program, and single-layer notifications of a patch's geometry, aspect ratio or
// lock. Used by the layer and patch requests after a change and by the host's patch signals.
// May be called from any thread: the requests call it on the host thread, but the host's
// geometry and aspect-ratio reports are passed on from whichever thread made the change.
class PatchNotices {
public:
    explicit PatchNotices(const ServiceContext& context)
        : _context(context), _layers(context), _lookups(context), _lists(context) {}

    // Sends every TCP controller the program's details, lock list and ratio list. With
    // `substitute`, a program whose output follows the stage is reported as the program on stage.
    void outPatchmgrToZk(uint64_t programId, bool substitute) const;
    // The single-layer notification of a patch: its geometry (type 13), aspect ratio (392) or
    // lock (78), to every TCP controller. A geometry notification names `sender` when it holds
    // one; an aspect ratio asked for by `sender` (392) answers it alone.
    void geometryPropertyToZk(const PatchGeometryPropertyInfo& info,
                              const RecvMsgStru& sender) const;
    // The aspect-ratio notification of a patch of the program `programNumber` names (found as
    // `programId`), as geometryPropertyToZk sends it. A locked patch, or one of a program the
    // controllers cannot name (the program on stage by a negative number), is not reported.
    void aspectRatioToZk(int32_t programNumber, uint64_t programId,
                         const orla::mediaoutput::IOutputPatch& patch,
                         const RecvMsgStru& sender) const;
    // The geometry notification of the layer at `layerIndex` on stage, after the patch lists of
    // the program on stage when `full`.
    void updateProgDetails(int32_t layerIndex, bool full) const;

private:
    const ServiceContext& _context;
    const LayerAddressing _layers;
    const ProgramLookups _lookups;
    const PatchLists _lists;
};

}  // namespace orla::centralcontrol
