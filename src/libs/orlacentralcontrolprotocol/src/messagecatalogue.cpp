/*
 * Keeps a compile-time table of every inbound request code, each with the payload rule its handler
 * expects, sorted by code so that findMessageSpec can binary-search it. Small builder functions
 * fill each spec's fields, and two static_asserts check the table's order and that ReadAt lengths
 * stay inside the zero padding. A caller looks up a code with findMessageSpec, then hands the spec
 * and the received message to acceptsPayloadLength. That function checks the length against the
 * rule and, on a mismatch, applies the spec's report choice. MessageCatalogue lets callers iterate
 * over the same table.
 */
#include "messagecatalogue.h"

#include <algorithm>
#include <array>

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

namespace {

// Exact stores the same value in both length fields. An empty logName makes the warning fall back
// to name.
constexpr MessageSpec exact(uint16_t code, std::string_view name, uint16_t length,
                            LengthErrorReport report = LengthErrorReport::Logged,
                            std::string_view logName = {}) {
    return {code, name, PayloadRule::Exact, length, length, report, logName};
}
// The upper bound goes into length and the lower into minLength, matching lengthFits. For example,
// range(284, ..., 1, 97) accepts payloads of 1 to 97 bytes.
constexpr MessageSpec range(uint16_t code, std::string_view name, uint16_t minLength,
                            uint16_t maxLength) {
    return {code, name, PayloadRule::Range, maxLength, minLength, LengthErrorReport::Logged, {}};
}
// length is the number of bytes the handler reads; minLength stays 0 and is unused.
// uncheckedReadsFitSlack checks length against the padding.
constexpr MessageSpec readAt(uint16_t code, std::string_view name, uint16_t length) {
    return {code, name, PayloadRule::ReadAt, length, 0, LengthErrorReport::Logged, {}};
}
// Both lengths are zero because lengthFits accepts any length for NotRead and HandlerDefined.
constexpr MessageSpec notRead(uint16_t code, std::string_view name) {
    return {code, name, PayloadRule::NotRead, 0, 0, LengthErrorReport::Logged, {}};
}
constexpr MessageSpec handlerDefined(uint16_t code, std::string_view name) {
    return {code, name, PayloadRule::HandlerDefined, 0, 0, LengthErrorReport::Logged, {}};
}

constexpr auto kSilent = LengthErrorReport::Silent;

// The entry count must equal kInboundCodeCount. Extra entries fail to compile; missing ones leave
// zeroed entries with code 0 at the end, which sortedByCode rejects.
constexpr std::array<MessageSpec, kInboundCodeCount> kCatalogue{{
    exact(128, "identify", 64, LengthErrorReport::Tolerated),
    notRead(129, "onGetProgramList"),
    readAt(130, "selectProgram", 4),
    readAt(131, "playProgramById", 4),
    readAt(132, "playProgramById", 4),
    readAt(133, "pauseProgramById", 4),
    handlerDefined(256, "controlExWindowIsVisible"),
    handlerDefined(257, "controlExWindowIsVisible"),
    handlerDefined(258, "openTestScreen"),
    handlerDefined(259, "closeTestScreen"),
    handlerDefined(260, "openBlockScreen"),
    handlerDefined(261, "closeBlockScreen"),
    handlerDefined(262, "openGlobalVolume"),
    handlerDefined(263, "closeGlobalVolume"),
    readAt(264, "setGlobalVolume", 2),
    readAt(265, "openLayerVolume", 4),
    readAt(266, "closeLayerVolume", 4),
    readAt(271, "playProgramById", 4),
    readAt(272, "stopProgramById", 4),
    exact(273, "programAloneMediaControl", 4),
    exact(274, "programAloneMediaControl", 4),
    notRead(275, "onGetLayerList"),
    exact(282, "changerLayerCommand", 56),
    exact(283, "layerProgressControl", 46),
    range(284, "layerMediaReplace", 1, 97),
    readAt(286, "pptPageTurningUp", 3),
    readAt(287, "pptPageTurningDown", 3),
    notRead(289, "switchEditingMode"),
    notRead(290, "switchEditingMode"),
    exact(291, "delSpecifyLayer", 38),
    handlerDefined(292, "delAllLayers"),
    exact(293, "queryLayerProgressControl", 2),
    notRead(294, "getStageProgID"),
    exact(295, "queryProgDetails", 4),
    handlerDefined(296, "getProgThumbNailCmd"),
    exact(301, "layerStateControl", 2),
    handlerDefined(305, "getResourceThumbNail"),
    handlerDefined(306, "getCurrentVolumeCmd"),
    notRead(307, "queryEditingMode"),
    handlerDefined(308, "queryPhysicalResoulution"),
    exact(309, "ternCentralControlSwitch", 68),
    exact(310, "layerFullScreen", 38, kSilent),
    exact(311, "contrlOutputPatchLevel", 38, kSilent),
    exact(312, "contrlOutputPatchLevel", 38, kSilent),
    exact(313, "contrlOutputPatchLevel", 38, kSilent),
    exact(314, "contrlOutputPatchLevel", 38, kSilent),
    exact(315, "updateRotateCmd", 40, kSilent),
    exact(316, "layerVolumeChanged", 39),
    exact(317, "controlStageScaleValue", 38, kSilent),
    exact(318, "controlStageScaleValue", 38, kSilent),
    exact(319, "queryStageScaleValue", 36, kSilent),
    exact(322, "responseLayerVolumeAndMute", 2, LengthErrorReport::Logged,
          "responseLayerVolumeAndMute_"),
    exact(324, "responseAspectRatio", 174),
    exact(325, "queryAspectRatioResPonse", 4),
    handlerDefined(326, "responseStageFtpState"),
    readAt(328, "globalVolumeAdd", 2),
    readAt(329, "globalVolumeReduce", 2),
    handlerDefined(330, "initMediaLibraryResources"),
    exact(331, "responseLockLayer", 174),
    exact(332, "queryLockedLayerResPonse", 4),
    handlerDefined(334, "addMediaFromNet"),
    readAt(364, "pptPageTurning", 3),
    readAt(365, "pauseProgram", 4),
    readAt(366, "playProgram", 4),
    readAt(367, "stopProgram", 4),
    notRead(370, "statusProbe"),
    handlerDefined(372, "queryAllProgLockState"),
    exact(373, "pptPageInfoMsg", 2, kSilent),
    exact(374, "pptJumpPage", 6, kSilent),
    readAt(387, "setGlobalPlayState", 1),
    readAt(388, "playNextProgram", 1),
    readAt(389, "controlTimeline", 1),
    readAt(390, "setTimelinePosition", 4),
    readAt(391, "setGlobalBrightness", 2),
    exact(392, "outputPatchLockedRatio", 8, LengthErrorReport::Logged, "outputPatchLockedRatio_"),
    exact(10000, "controlOutputAngle", 4, kSilent),
}};

// Requires strictly increasing codes, so a duplicate code also fails the static_assert.
constexpr bool sortedByCode() {
    for (std::size_t i = 1; i < kCatalogue.size(); ++i) {
        if (kCatalogue[i - 1].code >= kCatalogue[i].code) {
            return false;
        }
    }
    return true;
}
static_assert(sortedByCode(), "the catalogue is looked up by binary search");

// For example, a readAt of 4 bytes passes against a slack of 8, while one of 9 bytes would stop
// the build.
constexpr bool uncheckedReadsFitSlack() {
    for (const auto& spec : kCatalogue) {
        if (spec.rule == PayloadRule::ReadAt && spec.length > kUncheckedReadSlack) {
            return false;
        }
    }
    return true;
}
static_assert(uncheckedReadsFitSlack(), "unchecked reads must stay inside the zero padding");

// Only Exact and Range compare the length; the other rules accept any length, including zero.
bool lengthFits(const MessageSpec& spec, uint32_t length) {
    switch (spec.rule) {
        case PayloadRule::Exact:
            return length == spec.length;
        case PayloadRule::Range:
            return length >= spec.minLength && length <= spec.length;
        case PayloadRule::ReadAt:
        case PayloadRule::NotRead:
        case PayloadRule::HandlerDefined:
            return true;
    }
    // Reached only if rule holds a value outside the listed enumerators.
    return true;
}

}  // namespace

const MessageSpec* MessageCatalogue::begin() const {
    return kCatalogue.data();
}
const MessageSpec* MessageCatalogue::end() const {
    return kCatalogue.data() + kCatalogue.size();
}

// MessageCatalogue holds no state, so every value returned here views the same static table.
MessageCatalogue messageCatalogue() {
    return {};
}

// lower_bound returns the first spec whose code is not below the one requested. The equality check
// turns a near miss into null: code 300 lands on 301's entry, so the result is null.
const MessageSpec* findMessageSpec(uint16_t code) {
    const auto it =
        std::lower_bound(kCatalogue.begin(), kCatalogue.end(), code,
                         [](const MessageSpec& spec, uint16_t c) { return spec.code < c; });
    return it != kCatalogue.end() && it->code == code ? &*it : nullptr;
}

bool acceptsPayloadLength(const MessageSpec& spec, const RecvMsgStru& msgS) {
    if (lengthFits(spec, msgS.len)) {
        return true;
    }
    // Worked cases: identify (128) with 60 bytes still reaches its handler because it is
    // Tolerated. layerFullScreen (310) with 37 bytes is dropped without a log line.
    // responseLayerVolumeAndMute is logged under its "_"-suffixed logName.
    switch (spec.lengthError) {
        case LengthErrorReport::Tolerated:
            return true;
        case LengthErrorReport::Silent:
            return false;
        case LengthErrorReport::Logged:
            TK_WARN("{} len error, msgS.len {}", spec.logName.empty() ? spec.name : spec.logName,
                    msgS.len);
            return false;
    }
    // Reached only for a lengthError value outside the listed enumerators.
    return false;
}

}  // namespace orla::centralcontrol
