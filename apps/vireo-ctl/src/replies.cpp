#include "vireoctl/replies.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/notices.h>
#include <orlacentralcontrolwire/records.h>

#include "vireoctl/requests.h"

namespace vireo::ctl {

Field Field::integer(std::string key, std::int64_t value) {
    Field field;
    field.key = std::move(key);
    field.kind = Kind::Integer;
    field.number = value;
    return field;
}

Field Field::text(std::string key, std::string value, std::string jsonKey) {
    Field field;
    field.key = std::move(key);
    field.jsonKey = std::move(jsonKey);
    field.kind = Kind::Text;
    field.string = std::move(value);
    return field;
}

Field Field::word(std::string key, std::string value) {
    Field field = text(std::move(key), std::move(value));
    field.kind = Kind::Word;
    return field;
}

Field Field::flag(std::string key, bool value) {
    Field field = integer(std::move(key), value ? 1 : 0);
    field.kind = Kind::Flag;
    return field;
}

Field Field::list(std::string key, std::vector<std::vector<Field>> items) {
    Field field;
    field.key = std::move(key);
    field.kind = Kind::List;
    field.items = std::move(items);
    return field;
}

namespace {

namespace an = wire::answers;
namespace rq = wire::requests;

struct ReplyDecoder;
// Adds the payload's fields; false when the payload is not of the type's layout.
using DecodeFn = bool (*)(wire::ByteView, const ReplyDecoder&, std::vector<Field>&);

struct ReplyDecoder {
    std::uint16_t type;
    std::string_view name;
    std::string_view word;  // what the type itself says (state, mode), for shared layouts
    DecodeFn decode;
};

// Decodes the payload as `Record` and hands it to `Render`.
template <typename Record, void (*Render)(const Record&, const ReplyDecoder&, std::vector<Field>&)>
bool decodeAs(wire::ByteView payload, const ReplyDecoder& row, std::vector<Field>& out) {
    const auto record = wire::decode<Record>(payload);
    if (record) {
        Render(*record, row, out);
    }
    return record.has_value();
}

Field typeWord(std::string key, const ReplyDecoder& row) {
    return Field::word(std::move(key), std::string(row.word));
}

void identity(const wire::Identity& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("address", r.address));
    out.push_back(Field::text("name", r.displayName, "serverName"));
    out.push_back(Field::word("version", r.version));
}

void presence(const wire::Presence& r, const ReplyDecoder& row, std::vector<Field>& out) {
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

void modeChanged(const wire::TargetedNumber&, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(typeWord("mode", row));
}

std::string controllerPlayState(std::int32_t state) {
    static constexpr std::array<std::string_view, 3> kStates = {"playing", "paused", "stopped"};
    if (state < 0 || state >= static_cast<std::int32_t>(kStates.size())) {
        return "unknown";
    }
    return std::string(kStates[static_cast<std::size_t>(state)]);
}

void stageProgram(const wire::FlagTwoNumbers& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::integer("number", r.first));
    out.push_back(Field::integer("state", r.second));
    out.push_back(Field::word("play", controllerPlayState(r.second)));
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

void wordState(const wire::Empty&, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(typeWord("state", row));
}

void ok(const wire::Flag& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
}

void okMode(const wire::Flag& r, const ReplyDecoder& row, std::vector<Field>& out) {
    ok(r, row, out);
    out.push_back(typeWord("mode", row));
}

void editingMode(const wire::EditingModeAnswer& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", r.flag));
    out.push_back(Field::word("mode", r.notStage ? "preview" : "stage"));
}

void stageScale(const wire::StageScaleAnswer& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("percent", r.percent));
}

void systemRestore(const wire::SystemRestore& r, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("address", r.address));
    out.push_back(Field::integer("port", r.port));
}

// The layer list is entries back to back, as many as the server has.
bool decodeLayers(wire::ByteView payload, const ReplyDecoder&, std::vector<Field>& out) {
    constexpr std::size_t kEntry = wire::kSizeOf<wire::LayerEntry>;
    if (payload.size() % kEntry != 0) {
        return false;
    }
    std::vector<std::vector<Field>> items;
    for (std::size_t at = 0; at < payload.size(); at += kEntry) {
        const auto entry = wire::decode<wire::LayerEntry>(*payload.sub(at, kEntry));
        items.push_back({Field::integer("index", entry->index), Field::text("name", entry->name)});
    }
    out.push_back(Field::integer("count", static_cast<std::int64_t>(items.size())));
    out.push_back(Field::list("layers", std::move(items)));
    return true;
}

// clang-format off
constexpr std::array<ReplyDecoder, 28> kDecoders = {{
    {an::kIdentity,              "identity",               "",        decodeAs<wire::Identity, identity>},
    {an::kProgramAdded,          "program-added",          "",        decodeAs<wire::ProgramRecord, program>},
    {an::kProgramRemoved,        "program-removed",        "",        decodeAs<wire::ProgramRemovedNotice, programRemoved>},
    {an::kEditingModeStage,      "editing-mode-changed",   "stage",   decodeAs<wire::TargetedNumber, modeChanged>},
    {an::kEditingModePreview,    "editing-mode-changed",   "preview", decodeAs<wire::TargetedNumber, modeChanged>},
    {an::kStageProgram,          "stage-program",          "",        decodeAs<wire::FlagTwoNumbers, stageProgram>},
    {an::kProgramPlaying,        "program-state",          "playing", decodeAs<wire::TargetedNumber, programState>},
    {an::kProgramPaused,         "program-state",          "paused",  decodeAs<wire::TargetedNumber, programState>},
    {an::kProgramStopped,        "program-state",          "stopped", decodeAs<wire::TargetedNumber, programState>},
    {an::kGlobalVolume,          "global-volume",          "",        decodeAs<wire::GlobalVolumeNotice, globalVolume>},
    {an::kLayerPlaying,          "layer-state",            "playing", decodeAs<wire::TargetedShort, layerState>},
    {an::kLayerPaused,           "layer-state",            "paused",  decodeAs<wire::TargetedShort, layerState>},
    {an::kProgramMediasChanged,  "program-medias-changed", "",        decodeAs<wire::TargetedNumber, programMedias>},
    {an::kProgramListChanged,    "program-list-changed",   "",        decodeAs<wire::ServerNameNotice, programList>},
    {an::kLayerAudio,            "layer-audio",            "",        decodeAs<wire::LayerAudioNotice, layerAudio>},
    {an::kPresence,              "presence",               "",        decodeAs<wire::Presence, presence>},
    {an::kStatus,                "status",                 "",        decodeAs<wire::FlagNumber, status>},
    {an::kProgramLock,           "program-lock",           "",        decodeAs<wire::ProgramLockNotice, programLock>},
    {rq::kGetProgramList,        "program",                "",        decodeAs<wire::ProgramRecord, program>},
    {an::kBlockScreenOn,         "block-screen",           "on",      decodeAs<wire::Empty, wordState>},
    {an::kBlockScreenOff,        "block-screen",           "off",     decodeAs<wire::Empty, wordState>},
    {rq::kGetLayerList,          "layers",                 "",        decodeLayers},
    {rq::kSwitchToStageMode,     "editing-mode-switched",  "stage",   decodeAs<wire::Flag, okMode>},
    {rq::kSwitchToPreviewMode,   "editing-mode-switched",  "preview", decodeAs<wire::Flag, okMode>},
    {rq::kQueryEditingMode,      "editing-mode",           "",        decodeAs<wire::EditingModeAnswer, editingMode>},
    {rq::kTernSwitch,            "tern-switch",            "",        decodeAs<wire::Flag, ok>},
    {rq::kQueryStageScale,       "stage-scale",            "",        decodeAs<wire::StageScaleAnswer, stageScale>},
    {an::kSystemRestore,         "system-restore",         "",        decodeAs<wire::SystemRestore, systemRestore>},
}};
// clang-format on

const ReplyDecoder* findDecoder(std::uint16_t type) {
    const auto it = std::find_if(kDecoders.begin(), kDecoders.end(),
                                 [type](const ReplyDecoder& row) { return row.type == type; });
    return it == kDecoders.end() ? nullptr : &*it;
}

void appendRaw(const Frame& frame, std::vector<Field>& out) {
    out.push_back(Field::integer("len", static_cast<std::int64_t>(frame.payload.size())));
    out.push_back(Field::word("hex", toHex(frame.payload)));
}

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there does not start one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;  // overlong
        } else if (lead == 0xED) {
            high = 0x9F;  // surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;  // beyond U+10FFFF
        }
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    if (byte(i + 1) < low || byte(i + 1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

// Shared walk of both escapers: plain ASCII and valid UTF-8 pass, the rest goes to `escape`.
template <typename Escape>
std::string quoteWith(std::string_view text, Escape escape) {
    std::string quoted = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = utf8Length(text, i);
            if (length > 0) {
                quoted.append(text.substr(i, length));
                i += length;
                continue;
            }
            escape(quoted, c);
        } else if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            escape(quoted, c);
        } else {
            quoted.push_back(static_cast<char>(c));
        }
        ++i;
    }
    quoted.push_back('"');
    return quoted;
}

std::string shortEscape(unsigned char c) {
    switch (c) {
        case '"':
            return "\\\"";
        case '\\':
            return "\\\\";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            return {};
    }
}

bool isBareWord(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c > ' ' && c < 0x7F && c != '"' && c != '\\' && c != '=' && c != '[' && c != ']' &&
               c != '{' && c != '}';
    });
}

void renderTextFields(const std::vector<Field>& fields, std::string& line) {
    bool first = true;
    for (const Field& field : fields) {
        if (!first) {
            line.push_back(' ');
        }
        first = false;
        line += field.key;
        line.push_back('=');
        switch (field.kind) {
            case Field::Kind::Integer:
                line += std::to_string(field.number);
                break;
            case Field::Kind::Text:
                line += quoteText(field.string);
                break;
            case Field::Kind::Word:
                line += isBareWord(field.string) ? field.string : quoteText(field.string);
                break;
            case Field::Kind::Flag:
                line += field.number != 0 ? "yes" : "no";
                break;
            case Field::Kind::List:
                line.push_back('[');
                for (std::size_t i = 0; i < field.items.size(); ++i) {
                    line += i == 0 ? "{" : " {";
                    renderTextFields(field.items[i], line);
                    line.push_back('}');
                }
                line.push_back(']');
                break;
        }
    }
}

void renderJsonFields(const std::vector<Field>& fields, std::string& json, bool leadingComma) {
    for (const Field& field : fields) {
        if (leadingComma) {
            json.push_back(',');
        }
        leadingComma = true;
        json += quoteJson(field.jsonKey.empty() ? field.key : field.jsonKey);
        json.push_back(':');
        switch (field.kind) {
            case Field::Kind::Integer:
                json += std::to_string(field.number);
                break;
            case Field::Kind::Text:
            case Field::Kind::Word:
                json += quoteJson(field.string);
                break;
            case Field::Kind::Flag:
                json += field.number != 0 ? "true" : "false";
                break;
            case Field::Kind::List:
                json.push_back('[');
                for (std::size_t i = 0; i < field.items.size(); ++i) {
                    json += i == 0 ? "{" : ",{";
                    renderJsonFields(field.items[i], json, false);
                    json.push_back('}');
                }
                json.push_back(']');
                break;
        }
    }
}

// Writes a byte that needs escaping: its short escape where it has one, else in
// `numericFormat` (one printf conversion of the byte value).
auto escapeAs(const char* numericFormat) {
    return [numericFormat](std::string& out, unsigned char c) {
        const std::string escaped = shortEscape(c);
        if (!escaped.empty()) {
            out += escaped;
            return;
        }
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, numericFormat, c);
        out += buffer;
    };
}

}  // namespace

std::string quoteText(std::string_view text) {
    return quoteWith(text, escapeAs("\\x%02x"));
}

// A byte that is not UTF-8 is taken as the Latin-1 character of the same value.
std::string quoteJson(std::string_view text) {
    return quoteWith(text, escapeAs("\\u%04x"));
}

std::string_view frameName(std::uint16_t type) {
    const ReplyDecoder* row = findDecoder(type);
    return row == nullptr ? std::string_view("unknown") : row->name;
}

DecodedFrame decodeFrame(const Frame& frame) {
    DecodedFrame decoded;
    decoded.type = frame.type;
    const ReplyDecoder* row = findDecoder(frame.type);
    if (row == nullptr) {
        decoded.name = "unknown";
        appendRaw(frame, decoded.fields);
        return decoded;
    }
    decoded.known = true;
    decoded.name = std::string(row->name);
    if (!row->decode(viewOf(frame.payload), *row, decoded.fields)) {
        decoded.fields.push_back(Field::flag("malformed", true));
        appendRaw(frame, decoded.fields);
    }
    return decoded;
}

std::string renderText(const DecodedFrame& decoded) {
    std::string line;
    if (decoded.known) {
        line = decoded.name;
    } else {
        line = "type=" + std::to_string(decoded.type);
    }
    if (!decoded.fields.empty()) {
        line.push_back(' ');
        renderTextFields(decoded.fields, line);
    }
    return line;
}

std::string renderJson(const DecodedFrame& decoded) {
    std::string json = "{\"type\":" + std::to_string(decoded.type) + ",\"name\":";
    json += quoteJson(decoded.name);
    renderJsonFields(decoded.fields, json, true);
    json.push_back('}');
    return json;
}

}  // namespace vireo::ctl
