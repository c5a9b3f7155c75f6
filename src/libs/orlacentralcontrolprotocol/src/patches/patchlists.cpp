/*
 * Builds the answers that describe a numbered program's output patches: a lock list, a ratio list,
 * and the program details with one layer record per patch. Each answer is a head frame followed by
 * record frames, and an empty list still carries one placeholder record. numberedSite turns the
 * controller's program number into the program's output site. mediaSourceOf chooses where program
 * medias are looked up, so each layer record can carry its media's resource and name.
 */
#include "patches/patchlists.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/patches.h>

#include "layers/truncation.h"
#include "patches/recordframes.h"

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::IProgramMedia;
using orla::mediaoutput::IOutputPatch;
using orla::mediaoutput::IOutputPatchManager;
namespace answers = wire::answers;

// The name field of a layer detail.
constexpr std::size_t kNameFieldSize = 300;

// Which list, and what each patch tells in it: (position in the list, patch, its manager).
struct ListKind {
    // Label passed to countRecords for this list.
    const char* report;
    uint16_t headType;
    uint16_t recordType;
    // The one record an empty list still carries.
    wire::IndexFlag whenEmpty;
    // A function pointer, so both list kinds can be constexpr.
    wire::IndexFlag (*entry)(int32_t, const IOutputPatch&, const IOutputPatchManager&);
};

constexpr ListKind kLockList{
    "lock list",
    answers::kLockList,
    answers::kLockListRecords,
    {0, false},
    [](int32_t position, const IOutputPatch& patch, const IOutputPatchManager&) {
        // The lock list numbers patches by their order in the manager's list.
        return wire::IndexFlag{position, patch.isLocked()};
    }};
constexpr ListKind kRatioList{
    "ratio list",
    answers::kRatioList,
    answers::kRatioListRecords,
    {0, true},
    [](int32_t, const IOutputPatch& patch, const IOutputPatchManager& patches) {
        // The ratio list numbers patches by the manager's indexOf, not by the order of iteration.
        return wire::IndexFlag{patches.indexOf(patch.id()), patch.geometry().ratioLocked};
    }};

std::string listFrames(int32_t number, const std::optional<OutputSite>& site,
                       const ListKind& kind) {
    std::vector<std::string> records;
    // Without a site the list has no records and its head reports none found.
    if (site) {
        int32_t position = 0;
        for (const auto& patch : site->patches->patches()) {
            records.push_back(wire::encode(kind.entry(position++, *patch, *site->patches)));
        }
    }
    // The head is built before the placeholder is added, so an empty list still says it found
    // nothing while carrying one record.
    const wire::ListHeader head{!records.empty(), countRecords(records, kind.report), number};
    if (records.empty()) {
        records.push_back(wire::encode(kind.whenEmpty));
    }
    return wire::encodeFrame(kind.headType, wire::encode(head)).value() +
           recordFrames(kind.recordType, records);
}

wire::LayerDetail detailOf(uint16_t position, const IOutputPatch& patch, int32_t patchCount,
                           const IProgramMedia* media) {
    const auto geometry = patch.geometry();
    wire::LayerDetail detail;
    detail.position = position;
    detail.x = truncated(geometry.x);
    detail.y = truncated(geometry.y);
    detail.width = truncated(geometry.width);
    detail.height = truncated(geometry.height);
    // The truncated rotation is narrowed to u16.
    detail.rotation = static_cast<uint16_t>(truncated(geometry.rotation));
    detail.level = static_cast<uint16_t>(controllerLevel(patchCount, patch.level()));
    // Without a media the record keeps its default resource and name.
    if (media) {
        // 0 names no resource; a u64 in decimal (20 digits at most) always fits its 38 bytes.
        // A name as long as its field fills it without a terminator; a longer one is left out
        // rather than sent cut.
        if (const uint64_t resource = media->resourceId(); resource != 0) {
            detail.resource = std::to_string(resource);
        }
        if (auto name = media->name(); name.size() <= kNameFieldSize) {
            detail.name = std::move(name);
        }
    }
    return detail;
}

}  // namespace

std::optional<OutputSite> PatchLists::numberedSite(int32_t number) const {
    const auto programId = _context.programNumbers().programIdOf(number);
    // An unknown number gives no site.
    return programId ? _layers.outputSiteOf(*programId) : std::nullopt;
}

std::optional<PatchLists::MediaSource> PatchLists::mediaSourceOf(uint64_t programId) const {
    auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return std::nullopt;
    }
    const int32_t mode = dispatch->editingMode();
    const auto current = dispatch->currentProgram(mode);
    // For the current program of the editing mode, medias are looked up through the dispatcher in
    // that mode; for any other program, through the program found by id.
    if (current && current->id() == programId) {
        return MediaSource(
            [dispatch, mode](uint64_t mediaId) { return dispatch->programMedia(mediaId, mode); });
    }
    auto program = dispatch->programById(programId, mode);
    // The id is known but the dispatcher has no program for it in this mode, so no details are
    // built.
    if (!program) {
        TK_WARN("curProgram is null");
        return std::nullopt;
    }
    return MediaSource([program](uint64_t mediaId) { return program->programMedia(mediaId); });
}

std::vector<std::string> PatchLists::layerDetails(int32_t number) const {
    const auto site = numberedSite(number);
    if (!site) {
        return {};
    }
    const auto patches = site->patches->patches();
    if (patches.empty()) {
        return {};
    }
    const auto mediaOf = mediaSourceOf(site->programId);
    if (!mediaOf) {
        return {};
    }
    const int32_t patchCount = site->patches->patchCount();
    std::vector<std::string> records;
    for (const auto& patch : patches) {
        const auto media = (*mediaOf)(patch->programMediaId());
        records.push_back(wire::encode(
            detailOf(static_cast<uint16_t>(records.size()), *patch, patchCount, media.get())));
    }
    return records;
}

std::optional<std::string> PatchLists::programDetails(int32_t number) const {
    // Layer records come first; an unknown number yields none, and the head keeps found unset but
    // is still sent.
    auto records = layerDetails(number);
    wire::ProgramDetailsHeader head;
    // For a known number, a missing program, dispatcher or group gives no answer at all, unlike an
    // unknown number, which is still answered.
    if (_context.programNumbers().programIdOf(number)) {
        const auto program = _lookups.getProgram(number);
        if (!program) {
            TK_WARN("sharedProgram is null");
            return std::nullopt;
        }
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return std::nullopt;
        }
        const auto group = dispatch->programGroup(program->groupId());
        if (!group) {
            TK_WARN("sharedProgramGroup is null");
            return std::nullopt;
        }
        head.found = true;
        head.program = number;
        head.name = program->name();
        head.groupPosition =
            static_cast<uint16_t>(group->indexOf(program->id(), program->editingMode()));
    }
    head.count = countRecords(records, "program details");
    if (records.empty()) {
        // A default layer record stands in when there are no layers.
        records.push_back(wire::encode(wire::LayerDetail{}));
    }
    return wire::encodeFrame(answers::kProgramDetails, wire::encode(head)).value() +
           recordFrames(answers::kProgramDetailRecords, records);
}

std::string PatchLists::lockList(int32_t number) const {
    // lockList and ratioList differ only in the list kind they pass.
    return listFrames(number, numberedSite(number), kLockList);
}

std::string PatchLists::ratioList(int32_t number) const {
    return listFrames(number, numberedSite(number), kRatioList);
}

}  // namespace orla::centralcontrol
