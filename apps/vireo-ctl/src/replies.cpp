/*
 * Turns received frames into named fields for the renderers. kDecoders holds a row per known frame
 * type: its display name, an optional word for types that share one layout, a decode function and,
 * for list headers, the type of the record frames that follow. decodeFrame finds the row by type
 * and runs its decode function. The decode functions are built from generic templates (decodeAs,
 * decodeRecords, decodeList, decodeEither) joined with small render functions, each mapping one
 * wire record to fields. A stage picture reports only its size, an unknown type shows its raw
 * bytes, and a payload that fits no layout of its type is marked malformed and also shows its raw
 * bytes.
 */
#include "vireoctl/replies.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/layers.h>
#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/output.h>
#include <orlacentralcontrolwire/patches.h>
#include <orlacentralcontrolwire/records.h>
#include <orlacentralcontrolwire/resources.h>

#include "vireoctl/requests.h"

namespace vireo::ctl {

namespace {

namespace an = wire::answers;
namespace rq = wire::requests;

// Declared ahead so that DecodeFn and RenderFn can take it by reference.
struct ReplyDecoder;
// Adds the payload's fields; false when the payload is not of the type's layout.
using DecodeFn = bool (*)(wire::ByteView, const ReplyDecoder&, DecodedFrame&);
// Maps one decoded record to fields; the row is passed so that layouts shared by several types can
// add the row's word.
template <typename Record>
using RenderFn = void (*)(const Record&, const ReplyDecoder&, std::vector<Field>&);

// One row of kDecoders. Most rows leave word empty and recordType at 0.
struct ReplyDecoder {
    std::uint16_t type;
    // The frame's printed name; several types may share it, as the three program-state rows do.
    std::string_view name;
    std::string_view word;  // what the type itself says (state, mode), for shared layouts
    // Called with the payload, this row and the frame being built; a false result makes
    // decodeFrame mark the frame malformed.
    DecodeFn decode;
    std::uint16_t recordType = 0;  // list headers: the type of the frames of records that follow
};

// The heads of the lists whose records follow in frames of their own.
template <typename Record>
constexpr bool kListHeader =
    std::is_same_v<Record, wire::ProgramDetailsHeader> || std::is_same_v<Record, wire::ListHeader>;

// Decodes the payload as `Record` and hands it to `Render`.
template <typename Record, RenderFn<Record> Render>
bool decodeAs(wire::ByteView payload, const ReplyDecoder& row, DecodedFrame& out) {
    // Fields are added only after the whole record has decoded.
    const auto record = wire::decode<Record>(payload);
    if (!record) {
        return false;
    }
    Render(*record, row, out.fields);
    // For a list header, announced takes its count and recordType the row's record type. Example:
    // a program-details header with count 3 gives announced 3 and recordType
    // kProgramDetailRecords.
    if constexpr (kListHeader<Record>) {
        out.announced = record->count;
        out.recordType = row.recordType;
    }
    return true;
}

// The fields of each record of one layout back to back; false when the payload does not
// split into whole records.
template <typename Record, RenderFn<Record> Render>
bool renderEach(wire::ByteView payload, const ReplyDecoder& row,
                std::vector<std::vector<Field>>& out) {
    // Example: with 8-byte records, a 24-byte payload gives three entries, while 20 bytes do not
    // split evenly and the payload is rejected.
    constexpr std::size_t kSize = wire::kSizeOf<Record>;
    if (payload.size() % kSize != 0) {
        return false;
    }
    for (std::size_t at = 0; at < payload.size(); at += kSize) {
        out.emplace_back();
        Render(*wire::decode<Record>(*payload.sub(at, kSize)), row, out.back());
    }
    return true;
}

// Records of one layout back to back, at least one: a line each.
template <typename Record, RenderFn<Record> Render>
bool decodeRecords(wire::ByteView payload, const ReplyDecoder& row, DecodedFrame& out) {
    // An empty payload is rejected, so a record frame must hold at least one record.
    return !payload.empty() && renderEach<Record, Render>(payload, row, out.records);
}

// Entries of one layout back to back, as many as the server has (maybe none): one line with
// their count and the list under `Key`.
template <typename Record, RenderFn<Record> Render, const char* Key>
bool decodeList(wire::ByteView payload, const ReplyDecoder& row, DecodedFrame& out) {
    // Items are gathered first so their count is known before the list field goes in; an empty
    // payload gives count=0 and an empty list.
    std::vector<std::vector<Field>> items;
    if (!renderEach<Record, Render>(payload, row, items)) {
        return false;
    }
    out.fields.push_back(Field::integer("count", static_cast<std::int64_t>(items.size())));
    out.fields.push_back(Field::list(Key, std::move(items)));
    return true;
}

// Two layouts under one type, told apart by their size.
template <DecodeFn First, DecodeFn Second>
bool decodeEither(wire::ByteView payload, const ReplyDecoder& row, DecodedFrame& out) {
    // decodeAs adds fields only after a successful decode, so a First that refuses leaves out
    // unchanged for Second.
    return First(payload, row, out) || Second(payload, row, out);
}

// Uses the row's word, which is how rows sharing one layout differ: the kProgramPlaying and
// kProgramPaused rows decode the same record yet print state=playing and state=paused.
Field typeWord(std::string key, const ReplyDecoder& row) {
    return Field::word(std::move(key), std::string(row.word));
}

// A state code as a word, from a table of known codes.
template <std::size_t N>
Field stateWord(std::string key, std::int64_t code,
                const std::array<std::pair<std::int64_t, std::string_view>, N>& states) {
    // A linear search; a code not in the table prints as unknown.
    const auto it = std::find_if(states.begin(), states.end(),
                                 [code](const auto& state) { return state.first == code; });
    return Field::word(std::move(key), std::string(it == states.end() ? "unknown" : it->second));
}

// Programs and layers use different codes for stopped, 2 here and 3 in kLayerStates, so a layer
// code of 2 prints as unknown.
constexpr std::array<std::pair<std::int64_t, std::string_view>, 3> kProgramStates = {
    {{0, "playing"}, {1, "paused"}, {2, "stopped"}}};
constexpr std::array<std::pair<std::int64_t, std::string_view>, 3> kLayerStates = {
    {{0, "playing"}, {1, "paused"}, {3, "stopped"}}};

// Shared by layerDetail and geometry so that both print the box in the same order.
void appendRectangle(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     std::vector<Field>& out) {
    out.push_back(Field::integer("x", x));
    out.push_back(Field::integer("y", y));
    out.push_back(Field::integer("width", width));
    out.push_back(Field::integer("height", height));
}

// The name goes to JSON as serverName, while address and version are words that print bare when
// they can.
void identity(const wire::Identity& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("address", r.address));
    out.push_back(Field::text("name", r.displayName, "serverName"));
    out.push_back(Field::word("version", r.version));
}

void presence(const wire::Presence& r, const ReplyDecoder& row, std::vector<Field>& out) {
    // A presence prints exactly like an identity built from its address, display name and version.
    identity({r.address, r.displayName, r.version}, row, out);
}

void program(const wire::ProgramRecord& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("group", r.group));
    out.push_back(Field::integer("position", r.position));
    out.push_back(Field::integer("number", r.number));
    out.push_back(Field::text("name", r.name, "programName"));
    out.push_back(Field::flag("hasMedia", r.hasMedia));
}

void programRemoved(const wire::ProgramRemovedNotice& r, const ReplyDecoder&,
                    std::vector<Field>& out) {
    out.push_back(Field::integer("number", r.number));
}

// The record only has to decode; the mode printed is the row's word, stage or preview.
void modeChanged(const wire::TargetedNumber&, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(typeWord("mode", row));
}

// Prints the raw state code and, under play, its word from kProgramStates.
void stageProgram(const wire::FlagTwoNumbers& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("number", r.first));
    out.push_back(Field::integer("state", r.second));
    out.push_back(stateWord("play", r.second, kProgramStates));
}

void programState(const wire::TargetedNumber& r, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(typeWord("state", row));
    out.push_back(Field::integer("number", r.number));
}

void globalVolume(const wire::GlobalVolumeNotice& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("volume", r.volume));
    out.push_back(Field::flag("muted", r.muted));
}

void layerState(const wire::TargetedShort& r, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", r.value));
    out.push_back(typeWord("state", row));
}

void programMedias(const wire::TargetedNumber& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::text("server", r.target));
    out.push_back(Field::integer("number", r.number));
}

void programList(const wire::ServerNameNotice& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::text("server", r.server));
}

void layerAudio(const wire::LayerAudioNotice& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", r.layer));
    out.push_back(Field::flag("muted", r.muted));
    out.push_back(Field::flag("audible", r.audible));
}

void status(const wire::FlagNumber& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("value", r.number));
}

void programLock(const wire::ProgramLockNotice& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("number", r.number));
    out.push_back(Field::flag("locked", r.locked));
}

// Fits an empty payload; the state printed is the row's word.
void wordState(const wire::Empty&, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(typeWord("state", row));
}

void ok(const wire::Flag& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
}

// Acknowledges a mode switch with the ok flag and the row's stage or preview.
void okMode(const wire::Flag& r, const ReplyDecoder& row, std::vector<Field>& out) {
    ok(r, row, out);
    out.push_back(typeWord("mode", row));
}

// The block-screen switch taken: its acknowledgement carries the same type as the change.
void okState(const wire::Flag& r, const ReplyDecoder& row, std::vector<Field>& out) {
    ok(r, row, out);
    out.push_back(typeWord("state", row));
}

// The four level rows share this and differ only in change: top, bottom, up or down.
void okChange(const wire::Flag& r, const ReplyDecoder& row, std::vector<Field>& out) {
    ok(r, row, out);
    out.push_back(typeWord("change", row));
}

void okLayer(const wire::FlagLayer& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("layer", r.layer));
}

// The same keys as okLayer, read from a FlagNumber record.
void okWideLayer(const wire::FlagNumber& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("layer", r.number));
}

void lockApplied(const wire::FlagNumber& r, const ReplyDecoder&, std::vector<Field>& out) {
    // The flag prints as applied=yes/no rather than as ok.
    out.push_back(Field::flag("applied", r.flag != 0));
    out.push_back(Field::integer("layer", r.number));
}

void editingMode(const wire::EditingModeAnswer& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    // A nonzero notStage prints mode=preview, and zero prints stage.
    out.push_back(Field::word("mode", r.notStage ? "preview" : "stage"));
}

void stageScale(const wire::StageScaleAnswer& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("percent", r.percent));
}

void systemRestore(const wire::SystemRestore& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("address", r.address));
    out.push_back(Field::integer("port", r.port));
}

void layerEntry(const wire::LayerEntry& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("index", r.index));
    out.push_back(Field::text("name", r.name));
}

void layerPlayState(const wire::FlagLayerNumber& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("layer", r.layer));
    out.push_back(Field::integer("code", r.value));
    out.push_back(stateWord("state", r.value, kLayerStates));
}

void progress(const wire::FlagLayerTwoNumbers& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("layer", r.layer));
    out.push_back(Field::integer("remainingSeconds", r.first));
    out.push_back(Field::integer("totalSeconds", r.second));
}

void page(const wire::FlagLayerTwoNumbers& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("layer", r.layer));
    out.push_back(Field::integer("current", static_cast<std::int32_t>(r.first)));
    out.push_back(Field::integer("count", static_cast<std::int32_t>(r.second)));
}

void layerVolume(const wire::LayerVolumeAnswer& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("layer", r.layer));
    out.push_back(Field::flag("muted", r.muted));
    out.push_back(Field::integer("volume", r.volume));
}

void mediaReplaced(const wire::ReplaceMediaResult& r, const ReplyDecoder&,
                   std::vector<Field>& out) {
    out.push_back(Field::flag("success", r.success));
    out.push_back(Field::flag("newLayer", r.newLayer));
    out.push_back(Field::integer("layer", r.layer));
}

void currentVolume(const wire::CurrentVolumeAnswer& r, const ReplyDecoder&,
                   std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("volume", r.volume));
    out.push_back(Field::flag("muted", r.muted));
}

void blockScreen(const wire::Flag& r, const ReplyDecoder&, std::vector<Field>& out) {
    // Any nonzero flag reads as on.
    out.push_back(Field::word("state", r.flag != 0 ? "on" : "off"));
}

void resolution(const wire::FlagTwoNumbers& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("width", r.first));
    out.push_back(Field::integer("height", r.second));
}

// A list header whose count is the number of layer-detail record frames announced to follow.
void programDetails(const wire::ProgramDetailsHeader& r, const ReplyDecoder&,
                    std::vector<Field>& out) {
    out.push_back(Field::flag("found", r.found));
    out.push_back(Field::integer("count", r.count));
    out.push_back(Field::integer("program", r.program));
    out.push_back(Field::text("name", r.name, "programName"));
    out.push_back(Field::integer("groupPosition", r.groupPosition));
}

void layerDetail(const wire::LayerDetail& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", r.position));
    out.push_back(Field::word("resource", r.resource));
    out.push_back(Field::text("name", r.name, "layerName"));
    appendRectangle(r.x, r.y, r.width, r.height, out);
    out.push_back(Field::integer("rotation", r.rotation));
    out.push_back(Field::integer("level", r.level));
}

// The header of both the ratio and the lock lists; the row sets which record type follows.
void listHeader(const wire::ListHeader& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::flag("found", r.found));
    out.push_back(Field::integer("count", r.count));
    out.push_back(Field::integer("program", r.program));
}

// layerFlag and programFlag read the same IndexFlag record, and only the key for its index
// differs: layer or number.
void layerFlag(const wire::IndexFlag& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", r.index));
    out.push_back(Field::flag("locked", r.flag));
}

void programFlag(const wire::IndexFlag& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("number", r.index));
    out.push_back(Field::flag("locked", r.flag));
}

void geometry(const wire::GeometryRecord& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", r.index));
    out.push_back(Field::text("name", r.name, "layerName"));
    appendRectangle(r.x, r.y, r.width, r.height, out);
    out.push_back(Field::integer("rotation", r.rotation));
    out.push_back(Field::integer("level", r.level));
    out.push_back(Field::integer("selection", r.selection));
}

void aspectRatio(const wire::AspectRatioRecord& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("program", r.program));
    out.push_back(Field::integer("layer", r.index));
    out.push_back(Field::flag("locked", r.locked));
    // The ratio prints with six significant digits and becomes null in JSON when it is not finite.
    out.push_back(Field::real("ratio", r.ratio));
}

void layerLock(const wire::LayerLockRecord& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", r.layer));
    out.push_back(Field::integer("program", r.program));
    out.push_back(Field::flag("locked", r.locked));
}

void stageResolution(const wire::TargetedSize& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::text("server", r.target));
    out.push_back(Field::integer("width", r.width));
    out.push_back(Field::integer("height", r.height));
}

void stageScaleChanged(const wire::TargetedShort& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::text("server", r.target));
    out.push_back(Field::integer("percent", r.value));
}

// A const char* template argument must point to a named object, not a string literal, so each list
// key lives in an array like this.
constexpr char kLayersKey[] = "layers";
void resource(const wire::ResourceRecord& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("id", r.id));
    out.push_back(Field::text("name", r.name, "resourceName"));
    out.push_back(Field::integer("kind", r.kind));
    out.push_back(Field::text("group", r.group));
    out.push_back(Field::integer("position", r.position));
    out.push_back(Field::integer("width", r.width));
    out.push_back(Field::integer("height", r.height));
}

// A batch of the resource list: a line per resource. The first batch announces the records
// the later ones bring; an empty library is one batch saying so.
bool resourceBatch(wire::ByteView payload, const ReplyDecoder& row, DecodedFrame& out) {
    // The payload must be exactly one batch long, and its count may exceed neither the records a
    // batch holds nor the total. Example: total 25 with count 10 gives ten record lines and
    // announced 15, to come in further frames of this same type.
    const auto header = wire::decodeLeading<wire::ResourceBatchHeader>(payload);
    if (payload.size() != wire::kResourceBatchSize || !header ||
        header->count > wire::kResourcesPerBatch || header->count > header->total) {
        return false;
    }
    // Replaces the row's name, presence, because this type also carries presences.
    out.name = "resource";
    // A zero flag ends here whatever the header's counts, and the frame prints count=0.
    if (header->flag == 0) {
        out.fields.push_back(Field::integer("count", 0));
        return true;
    }
    constexpr std::size_t kRecord = wire::kSizeOf<wire::ResourceRecord>;
    // Only the first count records of the fixed-size batch are read, and the space after them is
    // ignored.
    const auto records =
        payload.sub(wire::kSizeOf<wire::ResourceBatchHeader>, header->count * kRecord);
    if (!records || !renderEach<wire::ResourceRecord, resource>(*records, row, out.records)) {
        return false;
    }
    out.announced = header->total - header->count;
    // The frame's own type, since later batches arrive under the same type.
    out.recordType = row.type;
    return true;
}

// A chunk of a thumbnail; the JPEG bytes are left out.
constexpr std::size_t kChunkOwnerAt =
    wire::kSizeOf<wire::ThumbnailChunkHeader> + wire::kThumbnailChunkData;

// The owner, a resource id or a program number, sits at kChunkOwnerAt, after the header and the
// fixed data area. It always returns true so it can end the && chains below, which reach it only
// once the size, header and owner are valid.
bool thumbnailChunk(const wire::ThumbnailChunkHeader& header, Field owner, DecodedFrame& out) {
    out.fields.push_back(std::move(owner));
    out.fields.push_back(Field::integer("chunk", header.number));
    out.fields.push_back(Field::integer("of", header.count));
    return true;
}
bool resourceThumbnail(wire::ByteView payload, const ReplyDecoder&, DecodedFrame& out) {
    const auto header = wire::decodeLeading<wire::ThumbnailChunkHeader>(payload);
    const auto id = payload.text(kChunkOwnerAt, wire::kResourceIdSize);
    // A chunk of any other size is malformed, even when its header and owner could be read.
    return payload.size() == wire::kResourceThumbnailChunkSize && header && id &&
           thumbnailChunk(*header, Field::word("id", *id), out);
}
bool programThumbnail(wire::ByteView payload, const ReplyDecoder&, DecodedFrame& out) {
    const auto header = wire::decodeLeading<wire::ThumbnailChunkHeader>(payload);
    const auto number = payload.i32(kChunkOwnerAt);
    return payload.size() == wire::kProgramThumbnailChunkSize && header && number &&
           thumbnailChunk(*header, Field::integer("number", *number), out);
}

void resourcePresent(const wire::ResourcePresentNotice& r, const ReplyDecoder&,
                     std::vector<Field>& out) {
    out.push_back(Field::word("id", r.id));
    out.push_back(Field::text("name", r.name, "resourceName"));
}
void resourceGone(const wire::ResourceGoneHead& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("value", r.value));
}
void resourceGoneId(const wire::ResourceGoneId& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("id", r.id));
}

constexpr char kProgramsKey[] = "programs";

// clang-format off
const ReplyDecoder kDecoders[] = {
    {an::kIdentity,              "identity",               "",        decodeAs<wire::Identity, identity>},
    {an::kResourceGoneId,        "resource-gone-id",       "",        decodeAs<wire::ResourceGoneId, resourceGoneId>},
    {an::kResourcePresent,       "resource-present",       "",        decodeAs<wire::ResourcePresentNotice, resourcePresent>},
    {an::kResourceThumbnail,     "resource-thumbnail",     "",        resourceThumbnail},
    {an::kProgramThumbnail,      "program-thumbnail",      "",        programThumbnail},
    {an::kResourceGoneHead,      "resource-gone",          "",        decodeAs<wire::ResourceGoneHead, resourceGone>},
    {an::kProgramAdded,          "program-added",          "",        decodeAs<wire::ProgramRecord, program>},
    {an::kProgramRemoved,        "program-removed",        "",        decodeAs<wire::ProgramRemovedNotice, programRemoved>},
    {an::kLayerGeometry,         "layer-geometry",         "",        decodeAs<wire::GeometryRecord, geometry>},
    {an::kEditingModeStage,      "editing-mode-changed",   "stage",   decodeAs<wire::TargetedNumber, modeChanged>},
    {an::kEditingModePreview,    "editing-mode-changed",   "preview", decodeAs<wire::TargetedNumber, modeChanged>},
    {an::kLayerProgress,         "progress",               "",        decodeAs<wire::FlagLayerTwoNumbers, progress>},
    {an::kStageProgram,          "stage-program",          "",        decodeAs<wire::FlagTwoNumbers, stageProgram>},
    {an::kProgramDetailRecords,  "layer-detail",           "",        decodeRecords<wire::LayerDetail, layerDetail>},
    {an::kProgramPlaying,        "program-state",          "playing", decodeAs<wire::TargetedNumber, programState>},
    {an::kProgramPaused,         "program-state",          "paused",  decodeAs<wire::TargetedNumber, programState>},
    {an::kProgramStopped,        "program-state",          "stopped", decodeAs<wire::TargetedNumber, programState>},
    {an::kGlobalVolume,          "global-volume",          "",        decodeAs<wire::GlobalVolumeNotice, globalVolume>},
    {an::kLayerPlaying,          "layer-state",            "playing", decodeAs<wire::TargetedShort, layerState>},
    {an::kLayerPaused,           "layer-state",            "paused",  decodeAs<wire::TargetedShort, layerState>},
    {an::kProgramMediasChanged,  "program-medias-changed", "",        decodeAs<wire::TargetedNumber, programMedias>},
    {an::kMediaReplaced,         "media-replaced",         "",        decodeAs<wire::ReplaceMediaResult, mediaReplaced>},
    {an::kProgramDetails,        "program-details",        "",        decodeAs<wire::ProgramDetailsHeader, programDetails>, an::kProgramDetailRecords},
    {an::kStageResolution,       "stage-resolution",       "",        decodeAs<wire::TargetedSize, stageResolution>},
    {an::kProgramListChanged,    "program-list-changed",   "",        decodeAs<wire::ServerNameNotice, programList>},
    {an::kLayerAudio,            "layer-audio",            "",        decodeAs<wire::LayerAudioNotice, layerAudio>},
    {an::kStageScalePercent,     "stage-scale-changed",    "",        decodeAs<wire::TargetedShort, stageScaleChanged>},
    {an::kRatioList,             "ratio-list",             "",        decodeAs<wire::ListHeader, listHeader>, an::kRatioListRecords},
    {an::kRatioListRecords,      "ratio-entry",            "",        decodeRecords<wire::IndexFlag, layerFlag>},
    {an::kPresence,              "presence",               "",        decodeEither<decodeAs<wire::Presence, presence>, resourceBatch>},
    {an::kLayerLock,             "layer-lock",             "",        decodeAs<wire::LayerLockRecord, layerLock>},
    {an::kLockList,              "lock-list",              "",        decodeAs<wire::ListHeader, listHeader>, an::kLockListRecords},
    {an::kLockListRecords,       "lock-entry",             "",        decodeRecords<wire::IndexFlag, layerFlag>},
    {an::kStatus,                "status",                 "",        decodeAs<wire::FlagNumber, status>},
    {an::kProgramLock,           "program-lock",           "",        decodeAs<wire::ProgramLockNotice, programLock>},
    {an::kAllProgramLocks,       "program-locks",          "",        decodeList<wire::IndexFlag, programFlag, kProgramsKey>},
    {an::kPageReport,            "page",                   "",        decodeAs<wire::FlagLayerTwoNumbers, page>},
    {rq::kGetProgramList,        "program",                "",        decodeAs<wire::ProgramRecord, program>},
    {an::kBlockScreenOn,         "block-screen",           "on",      decodeEither<decodeAs<wire::Empty, wordState>, decodeAs<wire::Flag, okState>>},
    {an::kBlockScreenOff,        "block-screen",           "off",     decodeEither<decodeAs<wire::Empty, wordState>, decodeAs<wire::Flag, okState>>},
    {rq::kGetLayerList,          "layers",                 "",        decodeList<wire::LayerEntry, layerEntry, kLayersKey>},
    {rq::kChangeLayer,           "move",                   "",        decodeAs<wire::FlagLayer, okLayer>},
    {rq::kSeekLayer,             "seek",                   "",        decodeAs<wire::FlagLayer, okLayer>},
    {rq::kSwitchToStageMode,     "editing-mode-switched",  "stage",   decodeAs<wire::Flag, okMode>},
    {rq::kSwitchToPreviewMode,   "editing-mode-switched",  "preview", decodeAs<wire::Flag, okMode>},
    {rq::kDeleteLayer,           "delete",                 "",        decodeAs<wire::FlagLayer, okLayer>},
    {rq::kDeleteAllLayers,       "delete-all",             "",        decodeAs<wire::Flag, ok>},
    {rq::kQueryLayerState,       "layer-state",            "",        decodeAs<wire::FlagLayerNumber, layerPlayState>},
    {rq::kGetCurrentVolume,      "global-volume",          "",        decodeAs<wire::CurrentVolumeAnswer, currentVolume>},
    {rq::kQueryEditingMode,      "editing-mode",           "",        decodeAs<wire::EditingModeAnswer, editingMode>},
    {rq::kQueryPhysicalResolution, "resolution",           "",        decodeAs<wire::FlagTwoNumbers, resolution>},
    {rq::kTernSwitch,            "tern-switch",            "",        decodeAs<wire::Flag, ok>},
    {rq::kLayerFullScreen,       "fullscreen",             "",        decodeAs<wire::Flag, ok>},
    {rq::kPatchLevel0,           "level",                  "top",     decodeAs<wire::Flag, okChange>},
    {rq::kPatchLevel1,           "level",                  "bottom",  decodeAs<wire::Flag, okChange>},
    {rq::kPatchLevel2,           "level",                  "up",      decodeAs<wire::Flag, okChange>},
    {rq::kPatchLevel3,           "level",                  "down",    decodeAs<wire::Flag, okChange>},
    {rq::kRotateLayer,           "rotate",                 "",        decodeAs<wire::Flag, ok>},
    {rq::kSetLayerVolume,        "layer-volume-set",       "",        decodeAs<wire::Flag, ok>},
    {rq::kQueryStageScale,       "stage-scale",            "",        decodeAs<wire::StageScaleAnswer, stageScale>},
    {rq::kQueryLayerVolume,      "layer-volume",           "",        decodeAs<wire::LayerVolumeAnswer, layerVolume>},
    {rq::kSetAspectRatioLock,    "ratio-lock",             "",        decodeAs<wire::FlagNumber, okWideLayer>},
    {rq::kQueryBlockScreen,      "block-screen",           "",        decodeAs<wire::Flag, blockScreen>},
    {rq::kSetLayerLock,          "lock",                   "",        decodeAs<wire::FlagNumber, lockApplied>},
    {an::kAspectRatio,           "aspect-ratio",           "",        decodeAs<wire::AspectRatioRecord, aspectRatio>},
    {an::kSystemRestore,         "system-restore",         "",        decodeAs<wire::SystemRestore, systemRestore>},
};
// clang-format on

const ReplyDecoder* findDecoder(std::uint16_t type) {
    // A linear scan that returns the first row with the type, so a type listed twice always uses
    // its earlier row; nullptr when no row matches.
    const auto it = std::find_if(std::begin(kDecoders), std::end(kDecoders),
                                 [type](const ReplyDecoder& row) { return row.type == type; });
    return it == std::end(kDecoders) ? nullptr : &*it;
}

// The fallback view of a payload: its length and its bytes as hex from toHex.
void appendRaw(const Frame& frame, std::vector<Field>& out) {
    out.push_back(Field::integer("len", static_cast<std::int64_t>(frame.payload.size())));
    out.push_back(Field::word("hex", toHex(frame.payload)));
}

}  // namespace

// The name of the type's row, or unknown when the table has none.
std::string_view frameName(std::uint16_t type) {
    const ReplyDecoder* row = findDecoder(type);
    return row == nullptr ? std::string_view("unknown") : row->name;
}

DecodedFrame decodeFrame(const Frame& frame) {
    DecodedFrame decoded;
    // A stage picture has no type or table row, so only its byte count is shown.
    if (frame.stagePicture) {
        decoded.name = "stage-picture";
        decoded.known = true;
        decoded.fields.push_back(
            Field::integer("bytes", static_cast<std::int64_t>(frame.payload.size())));
        return decoded;
    }
    decoded.type = frame.type;
    const ReplyDecoder* row = findDecoder(frame.type);
    // An unknown type keeps known=false and shows only its raw bytes.
    if (row == nullptr) {
        decoded.name = "unknown";
        appendRaw(frame, decoded.fields);
        return decoded;
    }
    decoded.known = true;
    decoded.name = std::string(row->name);
    // When the decoder refuses the payload, the frame keeps its name and known=true and gains
    // malformed=yes plus the raw bytes.
    if (!row->decode(viewOf(frame.payload), *row, decoded)) {
        decoded.fields.push_back(Field::flag("malformed", true));
        appendRaw(frame, decoded.fields);
    }
    return decoded;
}

}  // namespace vireo::ctl
