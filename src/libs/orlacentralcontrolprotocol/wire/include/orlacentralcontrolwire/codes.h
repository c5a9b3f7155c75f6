/*
 * Defines the 16-bit message type codes carried in the type field of the frame header, as two
 * constant sets: the request codes controllers send, and the codes of answers and notifications
 * the service sends. The two sets overlap: kBlockScreenOn, kBlockScreenOff and kAspectRatio equal
 * kOpenBlockScreen, kCloseBlockScreen and kQueryPatchRatio. Inside the answers, kPresence and
 * kResourceBatch share one value. So the type code alone does not always identify a message.
 * Callers also need the direction, the channel or the payload length.
 */
#pragma once

// Message type codes. Requests are what controllers send; most answers reuse the request's
// own code, the rest have codes of their own, listed under `answers`.

#include <cstdint>

namespace orla::centralcontrol::wire {

namespace requests {
// Request codes start at 128 and leave gaps, for example from 133 to 256. Lookup tables keyed by
// code must be sparse maps rather than arrays indexed from zero.
inline constexpr uint16_t kIdentify = 128;
inline constexpr uint16_t kGetProgramList = 129;
inline constexpr uint16_t kSelectProgram = 130;
inline constexpr uint16_t kPlayProgramById = 131;
inline constexpr uint16_t kPlayProgramByIdAlias = 132;
inline constexpr uint16_t kPauseProgramById = 133;
inline constexpr uint16_t kShowExWindow = 256;
inline constexpr uint16_t kHideExWindow = 257;
inline constexpr uint16_t kOpenTestScreen = 258;
inline constexpr uint16_t kCloseTestScreen = 259;
inline constexpr uint16_t kOpenBlockScreen = 260;
inline constexpr uint16_t kCloseBlockScreen = 261;
inline constexpr uint16_t kUnmuteGlobalVolume = 262;
inline constexpr uint16_t kMuteGlobalVolume = 263;
inline constexpr uint16_t kSetGlobalVolume = 264;
inline constexpr uint16_t kUnmuteLayer = 265;
inline constexpr uint16_t kMuteLayer = 266;
inline constexpr uint16_t kPlayProgramByIdLegacy = 271;
inline constexpr uint16_t kStopProgramById = 272;
inline constexpr uint16_t kPlayLayerAlone = 273;
inline constexpr uint16_t kStopLayerAlone = 274;
inline constexpr uint16_t kGetLayerList = 275;
inline constexpr uint16_t kChangeLayer = 282;
inline constexpr uint16_t kSeekLayer = 283;
inline constexpr uint16_t kReplaceLayerMedia = 284;
inline constexpr uint16_t kPptPageUp = 286;
inline constexpr uint16_t kPptPageDown = 287;
inline constexpr uint16_t kSwitchToStageMode = 289;
inline constexpr uint16_t kSwitchToPreviewMode = 290;
inline constexpr uint16_t kDeleteLayer = 291;
inline constexpr uint16_t kDeleteAllLayers = 292;
inline constexpr uint16_t kQueryLayerProgress = 293;
inline constexpr uint16_t kGetStageProgram = 294;
inline constexpr uint16_t kQueryProgramDetails = 295;
inline constexpr uint16_t kGetProgramThumbnail = 296;
inline constexpr uint16_t kQueryLayerState = 301;
inline constexpr uint16_t kGetResourceThumbnail = 305;
inline constexpr uint16_t kGetCurrentVolume = 306;
inline constexpr uint16_t kQueryEditingMode = 307;
inline constexpr uint16_t kQueryPhysicalResolution = 308;
inline constexpr uint16_t kTernSwitch = 309;
inline constexpr uint16_t kLayerFullScreen = 310;
// The four level codes are consecutive, 311 to 314, so the code for level n (0 to 3) works out as
// kPatchLevel0 + n; for level 2 that is 311 + 2 = 313, which is kPatchLevel2.
inline constexpr uint16_t kPatchLevel0 = 311;
inline constexpr uint16_t kPatchLevel1 = 312;
inline constexpr uint16_t kPatchLevel2 = 313;
inline constexpr uint16_t kPatchLevel3 = 314;
inline constexpr uint16_t kRotateLayer = 315;
inline constexpr uint16_t kSetLayerVolume = 316;
inline constexpr uint16_t kStageScaleUp = 317;
inline constexpr uint16_t kStageScaleDown = 318;
inline constexpr uint16_t kQueryStageScale = 319;
inline constexpr uint16_t kQueryLayerVolume = 322;
inline constexpr uint16_t kSetAspectRatioLock = 324;
inline constexpr uint16_t kQueryAspectRatios = 325;
inline constexpr uint16_t kQueryBlockScreen = 326;
inline constexpr uint16_t kGlobalVolumeUp = 328;
inline constexpr uint16_t kGlobalVolumeDown = 329;
inline constexpr uint16_t kGetResourceList = 330;
inline constexpr uint16_t kSetLayerLock = 331;
inline constexpr uint16_t kQueryLockedLayers = 332;
inline constexpr uint16_t kAddMediaFromNet = 334;
inline constexpr uint16_t kPptPageTurn = 364;
inline constexpr uint16_t kPauseProgram = 365;
inline constexpr uint16_t kPlayProgram = 366;
inline constexpr uint16_t kStopProgram = 367;
// Both a request code and a frame type, so a controller that gets a frame of this type cannot tell
// an answer from an echoed request by the code alone.
inline constexpr uint16_t kStatusProbe = 370;
inline constexpr uint16_t kQueryAllProgramLocks = 372;
inline constexpr uint16_t kPptPageInfo = 373;
inline constexpr uint16_t kPptJumpPage = 374;
inline constexpr uint16_t kSetGlobalPlayState = 387;
inline constexpr uint16_t kPlayNeighbourProgram = 388;
inline constexpr uint16_t kControlTimeline = 389;
inline constexpr uint16_t kSetTimelinePosition = 390;
inline constexpr uint16_t kSetGlobalBrightness = 391;
inline constexpr uint16_t kQueryPatchRatio = 392;
// At 10000 this code lies far outside the 128 to 392 range of the other requests, but it still
// fits the 16-bit type field.
inline constexpr uint16_t kControlOutputAngle = 10000;
}  // namespace requests

namespace answers {
// Answer codes mostly sit below 128, apart from the last four. Those lie in the request range or
// beyond it, so a dispatcher that treats every code of 128 or more as a request misreads them.
inline constexpr uint16_t kIdentity = 1;
inline constexpr uint16_t kProgramAdded = 5;
inline constexpr uint16_t kProgramRemoved = 6;
inline constexpr uint16_t kResourceGoneId = 8;
inline constexpr uint16_t kResourcePresent = 11;
inline constexpr uint16_t kLayerGeometry = 13;
// The editing mode is reported by which of these two consecutive codes is sent, not by a field in
// the payload.
inline constexpr uint16_t kEditingModeStage = 20;
inline constexpr uint16_t kEditingModePreview = 21;
inline constexpr uint16_t kLayerProgress = 28;
inline constexpr uint16_t kStageProgram = 29;
inline constexpr uint16_t kProgramDetailRecords = 30;
inline constexpr uint16_t kProgramThumbnail = 35;
inline constexpr uint16_t kProgramPlaying = 36;
inline constexpr uint16_t kProgramPaused = 37;
inline constexpr uint16_t kProgramStopped = 38;
inline constexpr uint16_t kGlobalVolume = 40;
inline constexpr uint16_t kLayerPlaying = 41;
inline constexpr uint16_t kLayerPaused = 42;
inline constexpr uint16_t kProgramMediasChanged = 45;
inline constexpr uint16_t kMediaReplaced = 46;
inline constexpr uint16_t kProgramDetails = 50;
inline constexpr uint16_t kResourceThumbnail = 52;
inline constexpr uint16_t kStageResolution = 56;
inline constexpr uint16_t kProgramListChanged = 59;
inline constexpr uint16_t kLayerAudio = 62;
inline constexpr uint16_t kStageScalePercent = 63;
inline constexpr uint16_t kResourceGoneHead = 66;
inline constexpr uint16_t kRatioList = 75;
inline constexpr uint16_t kRatioListRecords = 76;
// The presence datagram (148 bytes, UDP) and a resource-list batch (TCP or UDP answer) share
// this type: a controller tells them apart by length and channel.
inline constexpr uint16_t kPresence = 77;
// This constant has the same value as kPresence, so the two cannot both appear as case labels in
// one switch statement. A duplicate case label does not compile, so the handler must branch on
// length and channel inside one case.
inline constexpr uint16_t kResourceBatch = 77;
inline constexpr uint16_t kLayerLock = 78;
inline constexpr uint16_t kLockList = 79;
inline constexpr uint16_t kLockListRecords = 80;
inline constexpr uint16_t kStatus = 95;
inline constexpr uint16_t kProgramLock = 96;
inline constexpr uint16_t kAllProgramLocks = 97;
inline constexpr uint16_t kPageReport = 98;
// These two reuse the codes of kOpenBlockScreen and kCloseBlockScreen, 260 and 261. The code names
// the resulting state rather than a separate answer number.
inline constexpr uint16_t kBlockScreenOn = 260;
inline constexpr uint16_t kBlockScreenOff = 261;
// This shares the value 392 with kQueryPatchRatio, so a table keyed by code alone must also know
// the direction to pick the layout.
inline constexpr uint16_t kAspectRatio = 392;
// At 11000 this code lies outside the range of every other code in either set. The u16 type field
// still holds it unchanged.
inline constexpr uint16_t kSystemRestore = 11000;
}  // namespace answers

}  // namespace orla::centralcontrol::wire
