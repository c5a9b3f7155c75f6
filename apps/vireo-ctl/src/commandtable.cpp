// The command table: one row per command (and word), with the request it sends, how its
// payload is built and what it waits for.

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/output.h>
#include <orlacentralcontrolwire/patches.h>
#include <orlacentralcontrolwire/presentation.h>
#include <orlacentralcontrolwire/resources.h>

#include "vireoctl/commands.h"
#include "vireoctl/requests.h"

namespace vireo::ctl {

namespace {

// Serializes a wire record with wire::encode and turns the result into Bytes. Every builder below
// that sends a structured record goes through this helper, so the byte layout and field order are
// whatever wire::encode produces for the fields in the order each initializer lists them.
template <typename Record>
Bytes encoded(const Record& record) {
    return bytesOf(wire::encode(record));
}

// Every builder has the same signature so any of them can sit in a row's build slot or in a
// FollowUp. This one serves requests whose type alone carries the meaning, such as list,
// delete-all, the master volume mute rows, and the volume and block-screen follow-up queries.
Bytes buildEmpty(const CommandRow&, const CommandArgs&) {
    return {};
}
// Sends args.number as 32 bits. Several kinds of rows use it: program positions (play, pause,
// stop), controller numbers, timeline milliseconds, and the program number for details, locks,
// ratios and prog-thumb.
Bytes buildNumber(const CommandRow&, const CommandArgs& args) {
    return u32Payload(args.number);
}
// Narrows args.number to 16 bits for the master volume rows, so a number above 65535 does not
// reach the server as typed. The help text asks for 0 to 100.
Bytes buildShort(const CommandRow&, const CommandArgs& args) {
    return u16Payload(static_cast<std::uint16_t>(args.number));
}
// Ignores the arguments and sends the row's constant as one byte, so one request type can serve
// several rows. For the neighbour request, next sends 1 and prev sends 0. Global play, pause and
// stop send 0, 1 and 2. Timeline play, pause, stop and rewind send 0 to 3.
Bytes buildConstantByte(const CommandRow& row, const CommandArgs&) {
    return u8Payload(static_cast<std::uint8_t>(row.constant));
}
// Passes the text straight to identifyPayload. The identify row carries its own default text and
// text limit in separate columns, and neither column is read here.
Bytes buildIdentify(const CommandRow&, const CommandArgs& args) {
    return identifyPayload(args.text);
}
// Takes nothing from the command or the row; the stage-scale query sends whatever
// stageScalePayload produces on its own.
Bytes buildStageScale(const CommandRow&, const CommandArgs&) {
    return stageScalePayload();
}
// Passes the text to ternSwitchPayload. As with identify, the row's default text and limit columns
// are not read here.
Bytes buildTernSwitch(const CommandRow&, const CommandArgs& args) {
    return ternSwitchPayload(args.text);
}
// The resource id as the decimal text the server reads.
Bytes buildResourceId(const CommandRow&, const CommandArgs& args) {
    // Copies the characters as they stand, with no terminator and no length prefix. For example,
    // resource 42 goes out as the two bytes '4' and '2'.
    return Bytes(args.text.begin(), args.text.end());
}
// One network media: the head names this tool as the sender.
Bytes buildNetMedia(const CommandRow&, const CommandArgs& args) {
    // The header is encoded first and carries this tool's name and args.source. The location
    // (args.text), name, target and volume go into the single entry that follows.
    Bytes payload = encoded(wire::NetMediaHeader{"vireo-ctl", args.source});
    const Bytes entry =
        encoded(wire::NetMediaEntry{args.text, args.name, args.target, args.volume});
    // Appending the entry after the header makes the payload the two encoded records back to back,
    // header first.
    payload.insert(payload.end(), entry.begin(), entry.end());
    return payload;
}
// Returns the user's bytes untouched. buildRequest recognises this builder by its address and
// takes the frame type from args.rawType instead of from the row, whose type is 0 for raw.
Bytes buildRaw(const CommandRow&, const CommandArgs& args) {
    return args.raw;
}

// The layer index alone, in the 16 bits the queries read or the 32 bits the mute and
// play-alone commands read.
Bytes buildLayer(const CommandRow&, const CommandArgs& args) {
    // This is also the builder for every layer-keyed follow-up query. So "mute 3" goes out with a
    // 32-bit 3, and the volume query that follows it carries a 16-bit 3.
    return u16Payload(args.layer);
}
Bytes buildLayerWord(const CommandRow&, const CommandArgs& args) {
    return u32Payload(args.layer);
}
// A zero target block, then the layer index or the step.
Bytes buildTargetedLayer(const CommandRow&, const CommandArgs& args) {
    // Used by delete, fullscreen and the four level rows. Those rows differ only in request type
    // and in the answer code they wait for.
    return encoded(wire::TargetedShort{"", args.layer});
}
// Stage-scale up and down reuse the targeted layout with the step in the 16-bit slot. Like
// buildShort, it narrows args.number, so values above 65535 do not arrive as typed.
Bytes buildTargetedStep(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::TargetedShort{"", static_cast<std::uint16_t>(args.number)});
}
// The target is left empty, as in the targeted builders. The layer index is followed by x, y,
// width, height and then rotation; rotation is whatever args holds when --rotation is not given.
Bytes buildMove(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::ChangeLayerRequest{"", args.layer, args.x, args.y, args.width, args.height,
                                            args.rotation});
}
// Unlike buildMove, this record has no target block and no geometry: only the layer index and the
// angle.
Bytes buildRotate(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::RotateLayerRequest{args.layer, args.rotation});
}
// The seconds come before the layer index in this record, the reverse of most layer records in
// this file.
Bytes buildSeek(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::SeekLayerRequest{args.number, args.layer});
}
// The two numbers after the layer index mean something to the host only; we send zeros.
Bytes buildReplace(const CommandRow&, const CommandArgs& args) {
    // args.newLayer selects between showing the resource on the given layer and adding a new one.
    // The resource id travels as text inside the record.
    return encoded(wire::ReplaceMediaRequest{args.layer, 0, 0, args.newLayer, args.text});
}
// Narrows the volume to one byte. The 0 to 100 range from the help text fits, but a number above
// 255 does not arrive as typed.
Bytes buildLayerVolume(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::LayerVolumeRequest{args.layer, static_cast<std::uint8_t>(args.number)});
}
// The direction comes from the row (up holds 1, down holds 0) and the step from args, both as
// single bytes. Both brightness rows send the same kSetGlobalBrightness type, so this byte is the
// only thing that tells them apart.
Bytes buildBrightness(const CommandRow& row, const CommandArgs& args) {
    return encoded(wire::BrightnessStepRequest{static_cast<std::uint8_t>(row.constant),
                                               static_cast<std::uint8_t>(args.number)});
}
// Program comes first, then layer. The only user is aspect-ratio, whose usage requires --program.
Bytes buildProgramLayer(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::ProgramLayerRequest{args.program, args.layer});
}
// Shared by lock and ratio-lock, whose frames differ only in request type. The third field is
// always 1 here, and args.on carries the on or off choice.
Bytes buildLock(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::LayerLockRecord{args.layer, args.program, 1, args.on});
}
// Sends the angle as a 32-bit float. The 0 to 360 range named in the help text is not checked
// here.
Bytes buildAngle(const CommandRow&, const CommandArgs& args) {
    return f32Payload(args.angle);
}
// Page up and down carry their direction too, though only the page turn acts on it.
Bytes buildPageStep(const CommandRow& row, const CommandArgs& args) {
    // The page up row holds 1 and the page down row holds 0. That is the same byte buildPageTurn
    // sends for up and for down respectively.
    return encoded(wire::PageTurnRequest{args.layer, static_cast<std::uint8_t>(row.constant)});
}
// args.up maps to 1 and anything else to 0, so "turn up" (previous page) carries the same byte as
// page up.
Bytes buildPageTurn(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::PageTurnRequest{args.layer, static_cast<std::uint8_t>(args.up ? 1 : 0)});
}
// The page number, cast to signed 32 bits, comes before the layer index. Its cast is separate from
// the 16-bit and 8-bit narrowing used elsewhere.
Bytes buildJumpPage(const CommandRow&, const CommandArgs& args) {
    return encoded(wire::JumpPageRequest{static_cast<std::int32_t>(args.number), args.layer});
}

namespace rq = wire::requests;
namespace an = wire::answers;
using M = AnswerMode;

// The queries that show what a command without a telling answer changed. The server takes a
// connection's requests in order, so it answers them after it has made the change.
constexpr FollowUp kShowLayerVolume{rq::kQueryLayerVolume, buildLayer, rq::kQueryLayerVolume};
// Each follow-up reuses the builder of the matching query row, so the query reads the same layer
// index the command took. For example, "play-alone 2" is followed by a layer-state query for layer
// 2.
constexpr FollowUp kShowLayerState{rq::kQueryLayerState, buildLayer, rq::kQueryLayerState};
// The progress and page follow-ups wait for their own answer codes rather than the request code,
// matching the progress and page query rows in the table. The others wait for a reply under the
// query's own code.
constexpr FollowUp kShowProgress{rq::kQueryLayerProgress, buildLayer, an::kLayerProgress};
// The volume and block-screen queries have empty payloads, so the command's arguments play no part
// in them.
constexpr FollowUp kShowVolume{rq::kGetCurrentVolume, buildEmpty, rq::kGetCurrentVolume};
constexpr FollowUp kShowBlockScreen{rq::kQueryBlockScreen, buildEmpty, rq::kQueryBlockScreen};
constexpr FollowUp kShowPage{rq::kPptPageInfo, buildLayer, an::kPageReport};

// clang-format off
const std::vector<CommandRow> kCommands = {
    {"identify",      "",         "[TEXT]",                       "Talor", kIdentifyTextLimit,   0, rq::kIdentify,                buildIdentify,      an::kIdentity,                M::One,        nullptr,           0,  "handshake; prints the server identity"},
    {"list",          "",         "",                             "",      0,                    0, rq::kGetProgramList,          buildEmpty,         rq::kGetProgramList,          M::UntilQuiet, nullptr,           0,  "list all programs, one line each"},
    {"play",          "",         "INDEX",                        "",      0,                    0, rq::kPlayProgram,             buildNumber,        0,                            M::None,       nullptr,           0,  "play the program at INDEX of the current group (or `current`)"},
    {"pause",         "",         "INDEX",                        "",      0,                    0, rq::kPauseProgram,            buildNumber,        0,                            M::None,       nullptr,           0,  "pause the program at INDEX (or `current`)"},
    {"stop",          "",         "INDEX",                        "",      0,                    0, rq::kStopProgram,             buildNumber,        0,                            M::None,       nullptr,           0,  "stop the program at INDEX (or `current`)"},
    {"play-number",   "",         "N",                            "",      0,                    0, rq::kPlayProgramById,         buildNumber,        0,                            M::None,       nullptr,           0,  "play the program with controller number N"},
    {"pause-number",  "",         "N",                            "",      0,                    0, rq::kPauseProgramById,        buildNumber,        0,                            M::None,       nullptr,           0,  "pause the program with controller number N"},
    {"stop-number",   "",         "N",                            "",      0,                    0, rq::kStopProgramById,         buildNumber,        0,                            M::None,       nullptr,           0,  "stop the program with controller number N"},
    {"select",        "",         "N",                            "",      0,                    0, rq::kSelectProgram,           buildNumber,        0,                            M::None,       nullptr,           0,  "select the program with controller number N"},
    {"next",          "",         "",                             "",      0,                    1, rq::kPlayNeighbourProgram,    buildConstantByte,  0,                            M::None,       nullptr,           0,  "play the program after the current one"},
    {"prev",          "",         "",                             "",      0,                    0, rq::kPlayNeighbourProgram,    buildConstantByte,  0,                            M::None,       nullptr,           0,  "play the program before the current one"},
    {"global",        "play",     "",                             "",      0,                    0, rq::kSetGlobalPlayState,      buildConstantByte,  0,                            M::None,       nullptr,           0,  "play all programs"},
    {"global",        "pause",    "",                             "",      0,                    1, rq::kSetGlobalPlayState,      buildConstantByte,  0,                            M::None,       nullptr,           0,  "pause all programs"},
    {"global",        "stop",     "",                             "",      0,                    2, rq::kSetGlobalPlayState,      buildConstantByte,  0,                            M::None,       nullptr,           0,  "stop all programs"},
    {"layers",        "",         "",                             "",      0,                    0, rq::kGetLayerList,            buildEmpty,         rq::kGetLayerList,            M::Broadcast,  nullptr,           0,  "layers of the current program (answered by UDP broadcast)"},
    {"layer-state",   "",         "LAYER",                        "",      0,                    0, rq::kQueryLayerState,         buildLayer,         rq::kQueryLayerState,         M::One,        nullptr,           0,  "play state of a layer's media"},
    {"progress",      "",         "LAYER",                        "",      0,                    0, rq::kQueryLayerProgress,      buildLayer,         an::kLayerProgress,           M::One,        nullptr,           0,  "remaining and total seconds of a layer's media"},
    {"seek",          "",         "LAYER SECONDS",                "",      0,                    0, rq::kSeekLayer,               buildSeek,          0,                            M::None,       &kShowProgress,    0,  "move a layer's media to SECONDS from its start"},
    {"play-alone",    "",         "LAYER",                        "",      0,                    0, rq::kPlayLayerAlone,          buildLayerWord,     0,                            M::None,       &kShowLayerState,  0,  "play a layer's media on its own"},
    {"stop-alone",    "",         "LAYER",                        "",      0,                    0, rq::kStopLayerAlone,          buildLayerWord,     0,                            M::None,       &kShowLayerState,  0,  "stop a layer's media played on its own"},
    {"layer-volume",  "",         "LAYER",                        "",      0,                    0, rq::kQueryLayerVolume,        buildLayer,         rq::kQueryLayerVolume,        M::One,        nullptr,           0,  "volume and mute of a layer"},
    {"layer-volume",  "",         "LAYER VOLUME",                 "",      0,                    0, rq::kSetLayerVolume,          buildLayerVolume,   0,                            M::None,       &kShowLayerVolume, 0,  "set a layer's volume (0 to 100)"},
    {"mute",          "",         "LAYER",                        "",      0,                    0, rq::kMuteLayer,               buildLayerWord,     0,                            M::None,       &kShowLayerVolume, 0,  "mute a layer"},
    {"unmute",        "",         "LAYER",                        "",      0,                    0, rq::kUnmuteLayer,             buildLayerWord,     0,                            M::None,       &kShowLayerVolume, 0,  "unmute a layer"},
    {"move",          "",         "LAYER X Y W H [--rotation]",   "",      0,                    0, rq::kChangeLayer,             buildMove,          rq::kChangeLayer,             M::One,        nullptr,           0,  "move and resize a layer, in output pixels (rotation 0 unless given)"},
    {"rotate",        "",         "LAYER DEGREES",                "",      0,                    0, rq::kRotateLayer,             buildRotate,        rq::kRotateLayer,             M::One,        nullptr,           0,  "turn a layer, keeping its place and size"},
    {"replace",       "",         "LAYER RESOURCE [--new-layer]", "",      0,                    0, rq::kReplaceLayerMedia,       buildReplace,       an::kMediaReplaced,           M::One,        nullptr,           0,  "show the resource with id RESOURCE on a layer, or on a new one"},
    {"delete",        "",         "LAYER",                        "",      0,                    0, rq::kDeleteLayer,             buildTargetedLayer, rq::kDeleteLayer,             M::One,        nullptr,           0,  "delete a layer"},
    {"delete-all",    "",         "",                             "",      0,                    0, rq::kDeleteAllLayers,         buildEmpty,         rq::kDeleteAllLayers,         M::One,        nullptr,           0,  "delete every layer of the current program"},
    {"fullscreen",    "",         "",                             "",      0,                    0, rq::kLayerFullScreen,         buildTargetedLayer, rq::kLayerFullScreen,         M::One,        nullptr,           0,  "ask the server to go full screen"},
    {"level",         "top",      "LAYER",                        "",      0,                    0, rq::kPatchLevel0,             buildTargetedLayer, rq::kPatchLevel0,             M::One,        nullptr,           0,  "raise a layer to the top"},
    {"level",         "bottom",   "LAYER",                        "",      0,                    0, rq::kPatchLevel1,             buildTargetedLayer, rq::kPatchLevel1,             M::One,        nullptr,           0,  "lower a layer to the bottom"},
    {"level",         "up",       "LAYER",                        "",      0,                    0, rq::kPatchLevel2,             buildTargetedLayer, rq::kPatchLevel2,             M::One,        nullptr,           0,  "raise a layer by one"},
    {"level",         "down",     "LAYER",                        "",      0,                    0, rq::kPatchLevel3,             buildTargetedLayer, rq::kPatchLevel3,             M::One,        nullptr,           0,  "lower a layer by one"},
    {"lock",          "",         "LAYER on|off [--program]",     "",      0,                    0, rq::kSetLayerLock,            buildLock,          rq::kSetLayerLock,            M::One,        nullptr,           0,  "lock or unlock a layer (of the current program by default)"},
    {"ratio-lock",    "",         "LAYER on|off [--program]",     "",      0,                    0, rq::kSetAspectRatioLock,      buildLock,          rq::kSetAspectRatioLock,      M::One,        nullptr,           0,  "lock or free a layer's aspect ratio"},
    {"aspect-ratio",  "",         "LAYER --program",              "",      0,                    0, rq::kQueryPatchRatio,         buildProgramLayer,  an::kAspectRatio,             M::One,        nullptr,           0,  "aspect ratio of a layer of program PROGRAM, and whether it is locked"},
    {"details",       "",         "N",                            "",      0,                    0, rq::kQueryProgramDetails,     buildNumber,        an::kProgramDetails,          M::One,        nullptr,           0,  "program N and its layers, one line each"},
    {"locks",         "",         "N",                            "",      0,                    0, rq::kQueryLockedLayers,       buildNumber,        an::kLockList,                M::One,        nullptr,           0,  "which layers of program N are locked"},
    {"ratios",        "",         "N",                            "",      0,                    0, rq::kQueryAspectRatios,       buildNumber,        an::kRatioList,               M::One,        nullptr,           0,  "which layers of program N keep their aspect ratio"},
    {"program-locks", "",         "",                             "",      0,                    0, rq::kQueryAllProgramLocks,    buildEmpty,         an::kAllProgramLocks,         M::One,        nullptr,           0,  "lock state of every program"},
    {"page",          "",         "LAYER",                        "",      0,                    0, rq::kPptPageInfo,             buildLayer,         an::kPageReport,              M::One,        nullptr,           0,  "current page and page count of a presentation on a layer"},
    {"page",          "up",       "LAYER",                        "",      0,                    1, rq::kPptPageUp,               buildPageStep,      0,                            M::None,       &kShowPage,        0,  "previous page of a presentation"},
    {"page",          "down",     "LAYER",                        "",      0,                    0, rq::kPptPageDown,             buildPageStep,      0,                            M::None,       &kShowPage,        0,  "next page of a presentation"},
    {"page",          "turn",     "LAYER up|down",                "",      0,                    0, rq::kPptPageTurn,             buildPageTurn,      0,                            M::None,       &kShowPage,        0,  "turn a page (up: previous), telling the presentation's observers"},
    {"page",          "jump",     "LAYER PAGE",                   "",      0,                    0, rq::kPptJumpPage,             buildJumpPage,      0,                            M::None,       &kShowPage,        0,  "go to page PAGE (from 1) of a presentation"},
    {"timeline",      "play",     "",                             "",      0,                    0, rq::kControlTimeline,         buildConstantByte,  0,                            M::None,       nullptr,           0,  "play the timeline"},
    {"timeline",      "pause",    "",                             "",      0,                    1, rq::kControlTimeline,         buildConstantByte,  0,                            M::None,       nullptr,           0,  "pause the timeline"},
    {"timeline",      "stop",     "",                             "",      0,                    2, rq::kControlTimeline,         buildConstantByte,  0,                            M::None,       nullptr,           0,  "stop the timeline"},
    {"timeline",      "rewind",   "",                             "",      0,                    3, rq::kControlTimeline,         buildConstantByte,  0,                            M::None,       nullptr,           0,  "back to the start of the timeline"},
    {"timeline",      "position", "MS",                           "",      0,                    0, rq::kSetTimelinePosition,     buildNumber,        0,                            M::None,       nullptr,           0,  "move the timeline to MS milliseconds"},
    {"volume",        "",         "",                             "",      0,                    0, rq::kGetCurrentVolume,        buildEmpty,         rq::kGetCurrentVolume,        M::One,        nullptr,           0,  "master volume and mute"},
    {"volume",        "",         "VOLUME",                       "",      0,                    0, rq::kSetGlobalVolume,         buildShort,         0,                            M::None,       &kShowVolume,      0,  "set the master volume (0 to 100)"},
    {"volume",        "up",       "STEP",                         "",      0,                    0, rq::kGlobalVolumeUp,          buildShort,         0,                            M::None,       &kShowVolume,      0,  "raise the master volume by STEP"},
    {"volume",        "down",     "STEP",                         "",      0,                    0, rq::kGlobalVolumeDown,        buildShort,         0,                            M::None,       &kShowVolume,      0,  "lower the master volume by STEP"},
    {"volume",        "mute",     "",                             "",      0,                    0, rq::kMuteGlobalVolume,        buildEmpty,         0,                            M::None,       &kShowVolume,      0,  "mute the master volume"},
    {"volume",        "unmute",   "",                             "",      0,                    0, rq::kUnmuteGlobalVolume,      buildEmpty,         0,                            M::None,       &kShowVolume,      0,  "unmute the master volume"},
    {"brightness",    "up",       "STEP",                         "",      0,                    1, rq::kSetGlobalBrightness,     buildBrightness,    0,                            M::None,       nullptr,           0,  "raise the master brightness by STEP"},
    {"brightness",    "down",     "STEP",                         "",      0,                    0, rq::kSetGlobalBrightness,     buildBrightness,    0,                            M::None,       nullptr,           0,  "lower the master brightness by STEP"},
    {"ftb",           "",         "",                             "",      0,                    0, rq::kQueryBlockScreen,        buildEmpty,         rq::kQueryBlockScreen,        M::One,        nullptr,           0,  "is the block screen (fade to black) on"},
    {"ftb",           "on",       "",                             "",      0,                    0, rq::kOpenBlockScreen,         buildEmpty,         0,                            M::None,       &kShowBlockScreen, 0,  "block the screen (fade to black)"},
    {"ftb",           "off",      "",                             "",      0,                    0, rq::kCloseBlockScreen,        buildEmpty,         0,                            M::None,       &kShowBlockScreen, 0,  "unblock the screen"},
    {"test-screen",   "on",       "",                             "",      0,                    0, rq::kOpenTestScreen,          buildEmpty,         0,                            M::None,       nullptr,           0,  "show the test screen"},
    {"test-screen",   "off",      "",                             "",      0,                    0, rq::kCloseTestScreen,         buildEmpty,         0,                            M::None,       nullptr,           0,  "hide the test screen"},
    {"ex-window",     "show",     "",                             "",      0,                    0, rq::kShowExWindow,            buildEmpty,         0,                            M::None,       nullptr,           0,  "show the extension window"},
    {"ex-window",     "hide",     "",                             "",      0,                    0, rq::kHideExWindow,            buildEmpty,         0,                            M::None,       nullptr,           0,  "hide the extension window"},
    {"resources",     "",         "",                             "",      0,                    0, rq::kGetResourceList,         buildEmpty,         an::kResourceBatch,           M::One,        nullptr,           0,  "the media library, one line per resource"},
    {"thumb",         "",         "RESOURCE --out",               "",      0,                    0, rq::kGetResourceThumbnail,    buildResourceId,    an::kResourceThumbnail,       M::Chunks,     nullptr,           0,  "save the thumbnail of resource RESOURCE as the JPEG file PATH"},
    {"prog-thumb",    "",         "N --out",                      "",      0,                    0, rq::kGetProgramThumbnail,     buildNumber,        an::kProgramThumbnail,        M::Chunks,     nullptr,           0,  "save the thumbnail of program N as the JPEG file PATH"},
    {"add-net-media", "",         "LOCATION [--name] [--source] [--target] [--volume]", "", kNetMediaTextLimit, 0, rq::kAddMediaFromNet, buildNetMedia, 0,                   M::None,       nullptr,           0,  "have the server fetch a network media, then add it to the program on stage"},
    {"stage",         "",         "--out [--count] [--seconds]",  "",      0,                    0, 0,                            nullptr,            0,                            M::Pictures,   nullptr,           0,  "save the stage pictures a tern-switched server streams as JPEG files in the folder PATH"},
    {"stage-program", "",         "",                             "",      0,                    0, rq::kGetStageProgram,         buildEmpty,         an::kStageProgram,            M::One,        nullptr,           0,  "number and play state of the current program"},
    {"editing-mode",  "",         "",                             "",      0,                    0, rq::kQueryEditingMode,        buildEmpty,         rq::kQueryEditingMode,        M::One,        nullptr,           0,  "query the editing mode"},
    {"editing-mode",  "stage",    "",                             "",      0,                    0, rq::kSwitchToStageMode,       buildEmpty,         rq::kSwitchToStageMode,       M::One,        nullptr,           0,  "switch to the stage editing mode"},
    {"editing-mode",  "preview",  "",                             "",      0,                    0, rq::kSwitchToPreviewMode,     buildEmpty,         rq::kSwitchToPreviewMode,     M::One,        nullptr,           0,  "switch to the preview editing mode"},
    {"status",        "",         "",                             "",      0,                    0, rq::kStatusProbe,             buildEmpty,         an::kStatus,                  M::One,        nullptr,           0,  "is the service alive"},
    {"stage-scale",   "",         "",                             "",      0,                    0, rq::kQueryStageScale,         buildStageScale,    rq::kQueryStageScale,         M::One,        nullptr,           0,  "stage scale in percent"},
    {"stage-scale",   "up",       "STEP",                         "",      0,                    0, rq::kStageScaleUp,            buildTargetedStep,  0,                            M::None,       nullptr,           0,  "zoom the stage in by STEP (watch shows the new scale)"},
    {"stage-scale",   "down",     "STEP",                         "",      0,                    0, rq::kStageScaleDown,          buildTargetedStep,  0,                            M::None,       nullptr,           0,  "zoom the stage out by STEP"},
    {"resolution",    "",         "",                             "",      0,                    0, rq::kQueryPhysicalResolution, buildEmpty,         rq::kQueryPhysicalResolution, M::One,        nullptr,           0,  "stage resolution at the current scale"},
    {"output-angle",  "",         "ANGLE",                        "",      0,                    0, rq::kControlOutputAngle,      buildAngle,         0,                            M::None,       nullptr,           0,  "turn every physical output to ANGLE degrees (0 to 360)"},
    {"tern-switch",   "",         "[TEXT]",                       "ZELK",  kTernSwitchTextLimit, 0, rq::kTernSwitch,              buildTernSwitch,    rq::kTernSwitch,              M::One,        nullptr,           0,  "tern switch (ZELK turns the tern mode on for good)"},
    {"discover",      "",         "[--seconds]",                  "",      0,                    0, 0,                            nullptr,            an::kPresence,                M::Presence,   nullptr,           12, "print presence announcements heard on UDP 18961"},
    {"watch",         "",         "[--seconds]",                  "",      0,                    0, 0,                            nullptr,            0,                            M::Stream,     nullptr,           0,  "print every frame the server pushes (over TCP; --udp: its broadcasts)"},
    {"raw",           "",         "TYPE [HEX]",                   "",      0,                    0, 0,                            buildRaw,           0,                            M::Everything, nullptr,           0,  "send any frame; print what comes back"},
};
// clang-format on

}  // namespace

// Exposes the static table by reference. The rows and the FollowUp objects they point to have
// static storage, so the reference and any row pointer stay valid for the whole run. Rows may
// share a name and word and differ only in usage, as the two layer-volume rows and the two
// wordless volume rows do.
const std::vector<CommandRow>& commandTable() {
    return kCommands;
}

// Turns one row and its parsed arguments into one frame. Rows with no builder (stage, discover,
// watch) get only a type, and that type is 0 in each of those rows.
Request buildRequest(const CommandRow& row, const CommandArgs& args) {
    Request request;
    // The raw row is found by comparing builder addresses. Any other row that used buildRaw would
    // therefore also take its type from args.rawType.
    request.type = row.build == buildRaw ? args.rawType : row.requestType;
    // A null builder leaves the payload as Request starts it.
    if (row.build != nullptr) {
        request.payload = row.build(row, args);
    }
    return request;
}

// Produces the second request to send after the command, for rows with a confirm pointer. The same
// row and args go to the follow-up's builder, so the query targets what the command changed.
std::optional<Request> buildFollowUp(const CommandRow& row, const CommandArgs& args) {
    if (row.confirm == nullptr) {
        return std::nullopt;
    }
    // confirm->build is called without a null check; every FollowUp defined in this file has a
    // builder.
    return Request{row.confirm->requestType, row.confirm->build(row, args)};
}

// Decides what to wait for after sending. A row with a follow-up waits for exactly one answer to
// that query, which replaces its own None mode and 0 type. For example, seek waits for
// {an::kLayerProgress, One}, play waits for {0, None}, and layers waits for its list in Broadcast
// mode.
ExpectedAnswer expectedAnswer(const CommandRow& row) {
    if (row.confirm != nullptr) {
        return {row.confirm->answerType, AnswerMode::One};
    }
    // Rows without a follow-up use their own columns unchanged, including the stream modes for
    // stage, watch and raw.
    return {row.answerType, row.answer};
}

}  // namespace vireo::ctl
