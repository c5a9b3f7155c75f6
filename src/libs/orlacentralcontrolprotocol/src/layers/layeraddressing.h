#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <orla/mediadispatch/iprogram.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>

#include "core/servicecontext.h"
#include "dispatch/recvmsgstru.h"

namespace orla::centralcontrol {

// Stacking level as controllers count it: from the top while the host level lies within the
// patch count, the host level itself otherwise.
int32_t controllerLevel(int32_t patchCount, int32_t hostLevel);

// Geometry, aspect-ratio or lock report of one output patch, handed to the patch notification.
struct PatchGeometryPropertyInfo {
    enum Kind : int32_t { Geometry = 1, AspectRatio = 2, Lock = 3 };

    int32_t kind = Geometry;
    uint64_t patchId = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 1920.0f;
    float height = 1080.0f;
    float rotation = 0.0f;  // Geometry: rotation as received; AspectRatio: width / height
    int32_t level = 0;      // as controllers count it
    bool flag = false;      // Geometry: forces the notification's selection byte to 255
    bool ratioLocked = false;
    uint64_t programId = 0;
    std::string name;  // Geometry: layer name from the request, or empty
};

// A program's output layout and the manager of its patches.
struct OutputSite {
    uint64_t programId = 0;  // the program asked for
    std::shared_ptr<orla::mediaoutput::IOutputLayout> layout;
    std::shared_ptr<orla::mediaoutput::IOutputPatchManager> patches;
};

// An output patch and where it stands.
struct SitedPatch {
    OutputSite site;
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patch;
};

// Turns a controller's layer index into the output patch at that index of a program's output
// layout, and into the program media the patch shows. Host thread. Each lookup logs the first
// missing piece it meets and yields nothing; a program number no program holds yields
// nothing without a word. Layer indexes outside the patch list, negative ones included, find
// no patch.
class LayerAddressing {
public:
    explicit LayerAddressing(const ServiceContext& context) : _context(context) {}

    // A negative program number means the program on stage; `programId` receives the program.
    std::shared_ptr<orla::mediaoutput::IOutputPatch> findOutputPatch(int32_t programNumber,
                                                                     uint64_t& programId,
                                                                     int32_t layerIndex) const;
    std::shared_ptr<orla::mediadispatch::IProgramMedia> findProgramMedia(int32_t programNumber,
                                                                         uint64_t& programId,
                                                                         int32_t layerIndex) const;
    // The program media on the layer of the program on stage, as findProgramMedia finds it.
    std::shared_ptr<orla::mediadispatch::IProgramMedia> stageMediaAt(int32_t layerIndex) const;
    // The program medias stacked on a layer as the dispatcher numbers its layers; none when the
    // dispatcher or the layer is missing (logged).
    std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>> dispatcherLayerMedias(
        int32_t layerIndex) const;
    // Whether the sender's layer indexes count output patches rather than the dispatcher's
    // layers: a tern controller on TCP is laid out by patches, everyone else by the dispatcher.
    // Any thread: a handler may decide before it posts its task.
    bool countsPatches(const RecvMsgStru& sender) const;
    // The layout and patch manager of a numbered program, as findOutputPatch finds them.
    std::optional<OutputSite> findOutputSite(int32_t programNumber) const;
    // The layout and patch manager of a program.
    std::optional<OutputSite> outputSiteOf(uint64_t programId) const;
    // The patch at the layer index of the program on stage, with its site; a layer index with
    // no patch is logged as "outPatch is null".
    std::optional<SitedPatch> stagePatchAt(int32_t layerIndex) const;

private:
    enum class PatchLookup : uint8_t {
        Found,
        Unnumbered,  // no program holds the number: not worth a line
        Reported,    // a missing piece was logged
        NoPatch,     // the layout has no patch at the index
    };
    PatchLookup lookup(int32_t programNumber, uint64_t& programId, int32_t layerIndex,
                       std::shared_ptr<orla::mediaoutput::IOutputPatch>& patch) const;
    // The program a number names, the program on stage for a negative one.
    std::optional<uint64_t> programOf(int32_t programNumber) const;

    const ServiceContext& _context;
};

}  // namespace orla::centralcontrol
