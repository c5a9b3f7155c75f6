/*
 * Gives every request code a fixed entry: its handler name, how its payload length is judged, and
 * how a length break is reported. Entries are built at compile time by the detail helpers, which
 * fill the unused fields with zeros. They sit in one array that a static_assert checks for
 * strictly rising codes. findCatalogueEntry finds an entry by binary search, and judgePayload
 * turns an entry and a received length into a verdict the caller acts on.
 */
#pragma once

// Every request code the service knows, with the name of the handler serving it and what its
// payload must look like. Ordered by code.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "orlacentralcontrolwire/codes.h"

namespace orla::centralcontrol::wire {

// Picks which length fields judgePayload consults. Exact and Range break into WrongLength, ReadAt
// into TooShort, and NotRead and HandlerDefined never fail.
enum class PayloadRule : uint8_t {
    Exact,           // exactly `length` bytes
    Range,           // `minLength` to `length` bytes
    // Any payload at least `length` bytes long is accepted; a longer one is not cut.
    ReadAt,          // the handler reads `length` bytes from the start, whatever the frame says
    NotRead,         // the payload is ignored
    HandlerDefined,  // the handler judges the payload itself
};

// How a request that breaks its Exact or Range rule is reported before it is dropped.
enum class LengthErrorReport : uint8_t {
    Logged,    // "<logName> len error, msgS.len {}" at warning level
    Silent,    // no log line
    Tolerated  // not dropped: handed to the handler anyway
};

// For Exact, length and minLength are equal. For Range, length is the maximum. For ReadAt, length
// is the read size and minLength is 0. NotRead and HandlerDefined keep both at 0.
struct CatalogueEntry {
    uint16_t code;
    std::string_view name;  // the handler serving the code
    PayloadRule rule;
    // Exact size, Range maximum, or ReadAt read size, depending on rule.
    uint16_t length;
    // Read only by the Range check.
    uint16_t minLength;
    LengthErrorReport lengthError;
    std::string_view logName;  // name in the length warning; `name` when empty

    // For example, kQueryLayerVolume warns as "responseLayerVolumeAndMute_", while entries without
    // a logName warn under their handler name.
    constexpr std::string_view warningName() const { return logName.empty() ? name : logName; }
};

// What the catalogue says of a payload of a given length.
enum class PayloadVerdict : uint8_t {
    Accept,
    WrongLength,  // breaks an Exact or Range rule: report as `lengthError` says, then drop
    TooShort,     // shorter than what a ReadAt handler reads: drop, for missing bytes are absent
};

// Decides on length alone. For example, the tern switch entry (Exact 68) gives WrongLength for 67
// bytes, while identify (Exact 64, Tolerated) accepts any length. layerMediaReplace (Range 1 to
// 97) rejects 0 and 98 and accepts 50. selectProgram (ReadAt 4) gives TooShort for 3 and accepts
// 10. Silent entries still get WrongLength; only the reporting differs.
constexpr PayloadVerdict judgePayload(const CatalogueEntry& entry, std::size_t length) {
    switch (entry.rule) {
        case PayloadRule::Exact:
            return length == entry.length || entry.lengthError == LengthErrorReport::Tolerated
                       ? PayloadVerdict::Accept
                       : PayloadVerdict::WrongLength;
        case PayloadRule::Range:
            // Both ends are inclusive, so a 97-byte layerMediaReplace payload passes.
            return (length >= entry.minLength && length <= entry.length) ||
                           entry.lengthError == LengthErrorReport::Tolerated
                       ? PayloadVerdict::Accept
                       : PayloadVerdict::WrongLength;
        case PayloadRule::ReadAt:
            return length >= entry.length ? PayloadVerdict::Accept : PayloadVerdict::TooShort;
        // Any length, zero included, is accepted for these two rules.
        case PayloadRule::NotRead:
        case PayloadRule::HandlerDefined:
            break;
    }
    // Also reached by a rule value outside the enum, which is then accepted.
    return PayloadVerdict::Accept;
}

namespace detail {

// minLength is set equal to length, and an empty logName makes warningName fall back to name.
constexpr CatalogueEntry exact(uint16_t code, std::string_view name, uint16_t length,
                               LengthErrorReport report = LengthErrorReport::Logged,
                               std::string_view logName = {}) {
    return {code, name, PayloadRule::Exact, length, length, report, logName};
}
// The maximum is stored in `length`, the field judgePayload compares against as the upper end.
constexpr CatalogueEntry range(uint16_t code, std::string_view name, uint16_t minLength,
                               uint16_t maxLength) {
    return {code, name, PayloadRule::Range, maxLength, minLength, LengthErrorReport::Logged, {}};
}
// minLength is 0 because ReadAt only checks the lower end, against `length`.
constexpr CatalogueEntry readAt(uint16_t code, std::string_view name, uint16_t length) {
    return {code, name, PayloadRule::ReadAt, length, 0, LengthErrorReport::Logged, {}};
}
constexpr CatalogueEntry notRead(uint16_t code, std::string_view name) {
    return {code, name, PayloadRule::NotRead, 0, 0, LengthErrorReport::Logged, {}};
}
constexpr CatalogueEntry handlerDefined(uint16_t code, std::string_view name) {
    return {code, name, PayloadRule::HandlerDefined, 0, 0, LengthErrorReport::Logged, {}};
}

}  // namespace detail

// Must equal the number of entries. Too many initializers do not compile. Too few leave trailing
// entries with code 0 after higher codes, which sortedByCode rejects.
inline constexpr std::size_t kRequestCodeCount = 76;

// clang-format off
inline constexpr std::array<CatalogueEntry, kRequestCodeCount> kCatalogue{{
    detail::exact(requests::kIdentify, "identify", 64, LengthErrorReport::Tolerated),
    detail::notRead(requests::kGetProgramList, "onGetProgramList"),
    detail::readAt(requests::kSelectProgram, "selectProgram", 4),
    detail::readAt(requests::kPlayProgramById, "playProgramById", 4),
    detail::readAt(requests::kPlayProgramByIdAlias, "playProgramById", 4),
    detail::readAt(requests::kPauseProgramById, "pauseProgramById", 4),
    detail::notRead(requests::kShowExWindow, "controlExWindowIsVisible"),
    detail::notRead(requests::kHideExWindow, "controlExWindowIsVisible"),
    detail::notRead(requests::kOpenTestScreen, "openTestScreen"),
    detail::notRead(requests::kCloseTestScreen, "closeTestScreen"),
    detail::notRead(requests::kOpenBlockScreen, "openBlockScreen"),
    detail::notRead(requests::kCloseBlockScreen, "closeBlockScreen"),
    detail::notRead(requests::kUnmuteGlobalVolume, "openGlobalVolume"),
    detail::notRead(requests::kMuteGlobalVolume, "closeGlobalVolume"),
    detail::readAt(requests::kSetGlobalVolume, "setGlobalVolume", 2),
    detail::readAt(requests::kUnmuteLayer, "openLayerVolume", 4),
    detail::readAt(requests::kMuteLayer, "closeLayerVolume", 4),
    detail::readAt(requests::kPlayProgramByIdLegacy, "playProgramById", 4),
    detail::readAt(requests::kStopProgramById, "stopProgramById", 4),
    detail::exact(requests::kPlayLayerAlone, "programAloneMediaControl", 4),
    detail::exact(requests::kStopLayerAlone, "programAloneMediaControl", 4),
    detail::notRead(requests::kGetLayerList, "onGetLayerList"),
    detail::exact(requests::kChangeLayer, "changerLayerCommand", 56),
    detail::exact(requests::kSeekLayer, "layerProgressControl", 46),
    detail::range(requests::kReplaceLayerMedia, "layerMediaReplace", 1, 97),
    detail::readAt(requests::kPptPageUp, "pptPageTurningUp", 3),
    detail::readAt(requests::kPptPageDown, "pptPageTurningDown", 3),
    detail::notRead(requests::kSwitchToStageMode, "switchEditingMode"),
    detail::notRead(requests::kSwitchToPreviewMode, "switchEditingMode"),
    detail::exact(requests::kDeleteLayer, "delSpecifyLayer", 38),
    detail::notRead(requests::kDeleteAllLayers, "delAllLayers"),
    detail::exact(requests::kQueryLayerProgress, "queryLayerProgressControl", 2),
    detail::notRead(requests::kGetStageProgram, "getStageProgID"),
    detail::exact(requests::kQueryProgramDetails, "queryProgDetails", 4),
    detail::handlerDefined(requests::kGetProgramThumbnail, "getProgThumbNailCmd"),
    detail::exact(requests::kQueryLayerState, "layerStateControl", 2),
    detail::handlerDefined(requests::kGetResourceThumbnail, "getResourceThumbNail"),
    detail::notRead(requests::kGetCurrentVolume, "getCurrentVolumeCmd"),
    detail::notRead(requests::kQueryEditingMode, "queryEditingMode"),
    detail::notRead(requests::kQueryPhysicalResolution, "queryPhysicalResoulution"),
    detail::exact(requests::kTernSwitch, "ternCentralControlSwitch", 68),
    detail::exact(requests::kLayerFullScreen, "layerFullScreen", 38, LengthErrorReport::Silent),
    detail::exact(requests::kPatchLevel0, "contrlOutputPatchLevel", 38, LengthErrorReport::Silent),
    detail::exact(requests::kPatchLevel1, "contrlOutputPatchLevel", 38, LengthErrorReport::Silent),
    detail::exact(requests::kPatchLevel2, "contrlOutputPatchLevel", 38, LengthErrorReport::Silent),
    detail::exact(requests::kPatchLevel3, "contrlOutputPatchLevel", 38, LengthErrorReport::Silent),
    detail::exact(requests::kRotateLayer, "updateRotateCmd", 40, LengthErrorReport::Silent),
    detail::exact(requests::kSetLayerVolume, "layerVolumeChanged", 39),
    detail::exact(requests::kStageScaleUp, "controlStageScaleValue", 38, LengthErrorReport::Silent),
    detail::exact(requests::kStageScaleDown, "controlStageScaleValue", 38, LengthErrorReport::Silent),
    detail::exact(requests::kQueryStageScale, "queryStageScaleValue", 36, LengthErrorReport::Silent),
    detail::exact(requests::kQueryLayerVolume, "responseLayerVolumeAndMute", 2,
                  LengthErrorReport::Logged, "responseLayerVolumeAndMute_"),
    detail::exact(requests::kSetAspectRatioLock, "responseAspectRatio", 174),
    detail::exact(requests::kQueryAspectRatios, "queryAspectRatioResPonse", 4),
    detail::notRead(requests::kQueryBlockScreen, "responseStageFtpState"),
    detail::readAt(requests::kGlobalVolumeUp, "globalVolumeAdd", 2),
    detail::readAt(requests::kGlobalVolumeDown, "globalVolumeReduce", 2),
    detail::handlerDefined(requests::kGetResourceList, "initMediaLibraryResources"),
    detail::exact(requests::kSetLayerLock, "responseLockLayer", 174),
    detail::exact(requests::kQueryLockedLayers, "queryLockedLayerResPonse", 4),
    detail::handlerDefined(requests::kAddMediaFromNet, "addMediaFromNet"),
    detail::readAt(requests::kPptPageTurn, "pptPageTurning", 3),
    detail::readAt(requests::kPauseProgram, "pauseProgram", 4),
    detail::readAt(requests::kPlayProgram, "playProgram", 4),
    detail::readAt(requests::kStopProgram, "stopProgram", 4),
    detail::notRead(requests::kStatusProbe, "statusProbe"),
    detail::notRead(requests::kQueryAllProgramLocks, "queryAllProgLockState"),
    detail::exact(requests::kPptPageInfo, "pptPageInfoMsg", 2, LengthErrorReport::Silent),
    detail::exact(requests::kPptJumpPage, "pptJumpPage", 6, LengthErrorReport::Silent),
    detail::readAt(requests::kSetGlobalPlayState, "setGlobalPlayState", 1),
    detail::readAt(requests::kPlayNeighbourProgram, "playNextProgram", 1),
    detail::readAt(requests::kControlTimeline, "controlTimeline", 1),
    detail::readAt(requests::kSetTimelinePosition, "setTimelinePosition", 4),
    detail::readAt(requests::kSetGlobalBrightness, "setGlobalBrightness", 2),
    detail::exact(requests::kQueryPatchRatio, "outputPatchLockedRatio", 8, LengthErrorReport::Logged,
                  "outputPatchLockedRatio_"),
    detail::exact(requests::kControlOutputAngle, "controlOutputAngle", 4, LengthErrorReport::Silent),
}};
// clang-format on

namespace detail {
// The `>=` test rejects equal neighbours too, so each code has exactly one entry; aliases such as
// kPlayProgramByIdAlias share a handler name but use their own codes.
constexpr bool sortedByCode() {
    for (std::size_t i = 1; i < kCatalogue.size(); ++i) {
        if (kCatalogue[i - 1].code >= kCatalogue[i].code) {
            return false;
        }
    }
    return true;
}
}  // namespace detail
// Evaluated at compile time, so an out-of-order or duplicate entry stops the build instead of
// breaking the search.
static_assert(detail::sortedByCode(), "the catalogue is searched by halving");

// The entry of a request code, or nullptr when the code is not a request.
constexpr const CatalogueEntry* findCatalogueEntry(uint16_t code) {
    // Lower-bound search over the half-open range [low, high), ending at the first entry whose
    // code is not below the target.
    std::size_t low = 0;
    std::size_t high = kCatalogue.size();
    while (low < high) {
        // Written as low plus half the span, so middle always stays inside [low, high).
        const std::size_t middle = low + (high - low) / 2;
        // Everything up to middle is below the target and is dropped; otherwise middle may be the
        // match and becomes the new end.
        if (kCatalogue[middle].code < code) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // low equals the size when the code is above every entry, and the equality test rejects codes
    // that fall between entries. A code below the first entry stops at 0 and fails the same test.
    return low < kCatalogue.size() && kCatalogue[low].code == code ? &kCatalogue[low] : nullptr;
}

}  // namespace orla::centralcontrol::wire
