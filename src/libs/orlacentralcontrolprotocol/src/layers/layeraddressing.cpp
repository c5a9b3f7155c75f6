/*
 * Resolves controller addresses in steps. programOf turns a program number into a program id,
 * outputSiteOf fetches that program's layout and patch manager, and lookup joins both with the
 * patch at the layer index, reporting which step failed. The public finders build on lookup or
 * findOutputSite and share its logging. dispatcherLayerMedias reads the dispatcher's own layers
 * instead, and countsPatches tells which of the two numberings a sender uses.
 */
#include "layers/layeraddressing.h"

#include <algorithm>

#include <tkspdlog/tklog.h>

#include "programs/programlookups.h"

namespace orla::centralcontrol {

// With 4 patches, host level 1 becomes 3, while host level 6 stays 6.
int32_t controllerLevel(int32_t patchCount, int32_t hostLevel) {
    return patchCount >= hostLevel ? patchCount - hostLevel : hostLevel;
}

std::optional<uint64_t> LayerAddressing::programOf(int32_t programNumber) const {
    // Every negative number means the program on stage, asked of ProgramLookups as -1.
    if (programNumber < 0) {
        return ProgramLookups(_context).getProgramId(-1);
    }
    return _context.programNumbers().programIdOf(programNumber);
}

std::optional<OutputSite> LayerAddressing::outputSiteOf(uint64_t programId) const {
    const auto layoutMgr = _context.outputLayoutMgr();
    if (!layoutMgr) {
        TK_WARN("outputLayoutMgr is null");
        return std::nullopt;
    }
    auto layout = layoutMgr->layout(programId);
    if (!layout) {
        TK_WARN("layoutShared is null");
        return std::nullopt;
    }
    auto patches = layout->patchManager();
    if (!patches) {
        TK_WARN("outputPatchMgrShared is null");
        return std::nullopt;
    }
    return OutputSite{programId, std::move(layout), std::move(patches)};
}

std::optional<OutputSite> LayerAddressing::findOutputSite(int32_t programNumber) const {
    const auto program = programOf(programNumber);
    // A program number no program holds yields nullopt without a log line. Only outputSiteOf logs.
    return program ? outputSiteOf(*program) : std::nullopt;
}

std::optional<SitedPatch> LayerAddressing::stagePatchAt(int32_t layerIndex) const {
    auto site = findOutputSite(-1);
    if (!site) {
        return std::nullopt;
    }
    auto patch = site->patches->patchAt(layerIndex);
    if (!patch) {
        TK_WARN("outPatch is null");
        return std::nullopt;
    }
    return SitedPatch{std::move(*site), std::move(patch)};
}

LayerAddressing::PatchLookup LayerAddressing::lookup(
    int32_t programNumber, uint64_t& programId, int32_t layerIndex,
    std::shared_ptr<orla::mediaoutput::IOutputPatch>& patch) const {
    const auto program = programOf(programNumber);
    if (!program) {
        return PatchLookup::Unnumbered;
    }
    // programId is written only once the number resolves, so on Unnumbered the caller's value
    // stays as it was.
    programId = *program;
    const auto site = outputSiteOf(programId);
    if (!site) {
        return PatchLookup::Reported;
    }
    patch = site->patches->patchAt(layerIndex);
    // Reported covers a missing layout manager, layout or patch manager, each already logged by
    // outputSiteOf.
    return patch ? PatchLookup::Found : PatchLookup::NoPatch;
}

std::shared_ptr<orla::mediaoutput::IOutputPatch> LayerAddressing::findOutputPatch(
    int32_t programNumber, uint64_t& programId, int32_t layerIndex) const {
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patch;
    // The lookup outcome is dropped, so a missing patch is not logged here, unlike in
    // findProgramMedia.
    lookup(programNumber, programId, layerIndex, patch);
    return patch;
}

std::shared_ptr<orla::mediadispatch::IProgramMedia> LayerAddressing::findProgramMedia(
    int32_t programNumber, uint64_t& programId, int32_t layerIndex) const {
    std::shared_ptr<orla::mediaoutput::IOutputPatch> patch;
    switch (lookup(programNumber, programId, layerIndex, patch)) {
        case PatchLookup::Found:
            break;
        // Only NoPatch is logged here. The other failures were either logged already or are not
        // worth a line.
        case PatchLookup::NoPatch:
            TK_WARN("outputPatch is null");
            return nullptr;
        case PatchLookup::Unnumbered:
        case PatchLookup::Reported:
            return nullptr;
    }
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return nullptr;
    }
    // The media is fetched by the patch's program media id in the dispatcher's current editing
    // mode.
    auto media = dispatch->programMedia(patch->programMediaId(), dispatch->editingMode());
    if (!media) {
        TK_WARN("programMedia is null");
    }
    return media;
}

std::shared_ptr<orla::mediadispatch::IProgramMedia> LayerAddressing::stageMediaAt(
    int32_t layerIndex) const {
    uint64_t programId = 0;
    // The stage program's id goes to a local, since callers of stageMediaAt get only the media.
    return findProgramMedia(-1, programId, layerIndex);
}

std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>>
LayerAddressing::dispatcherLayerMedias(int32_t layerIndex) const {
    std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>> medias;
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return medias;
    }
    const auto layer = dispatch->layerAt(layerIndex);
    if (!layer) {
        TK_WARN("sharedLayer is null");
        return medias;
    }
    layer->programMedias(medias, dispatch->editingMode());
    // Null entries left by the layer are removed, so callers see only real medias.
    medias.erase(std::remove(medias.begin(), medias.end(), nullptr), medias.end());
    return medias;
}

bool LayerAddressing::countsPatches(const RecvMsgStru& sender) const {
    // Both conditions must hold. A UDP or serial sender, or a TCP sender with the tern switch off,
    // counts the dispatcher's layers.
    return sender.channel() == ChannelType::Tcp && _context.state().ternSwitchMode;
}

}  // namespace orla::centralcontrol
