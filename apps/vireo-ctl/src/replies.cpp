#include "vireoctl/replies.h"

#include <algorithm>
#include <array>
#include <cstdio>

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

// Little-endian reads at fixed offsets; the decoder table guarantees the size beforehand.
class PayloadView {
public:
    explicit PayloadView(const Bytes& bytes) : _bytes(bytes) {}

    std::size_t size() const { return _bytes.size(); }

    std::uint8_t u8(std::size_t offset) const { return _bytes[offset]; }
    std::uint16_t u16(std::size_t offset) const {
        return static_cast<std::uint16_t>(u8(offset) | (u8(offset + 1) << 8));
    }
    std::int32_t i32(std::size_t offset) const {
        const std::uint32_t value = static_cast<std::uint32_t>(u8(offset)) |
                                    (static_cast<std::uint32_t>(u8(offset + 1)) << 8) |
                                    (static_cast<std::uint32_t>(u8(offset + 2)) << 16) |
                                    (static_cast<std::uint32_t>(u8(offset + 3)) << 24);
        return static_cast<std::int32_t>(value);
    }
    // A NUL-terminated text inside a fixed area; an unterminated area is taken whole.
    std::string text(std::size_t offset, std::size_t size) const {
        const auto begin = _bytes.begin() + static_cast<std::ptrdiff_t>(offset);
        const auto end = begin + static_cast<std::ptrdiff_t>(size);
        return std::string(begin, std::find(begin, end, std::uint8_t{0}));
    }

private:
    const Bytes& _bytes;
};

struct ReplyDecoder;
using DecodeFn = void (*)(const PayloadView&, const ReplyDecoder&, std::vector<Field>&);

struct ReplyDecoder {
    std::uint16_t type;
    std::string_view name;
    std::size_t size;  // exact payload size; the size of one record when `repeated`
    bool repeated;
    std::string_view word;  // what the type itself says (state, mode), for shared decoders
    DecodeFn decode;
};

void decodeIdentity(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("address", p.text(64, 16)));
    out.push_back(Field::text("name", p.text(80, 32), "serverName"));
    out.push_back(Field::word("version", p.text(112, 32)));
}

void decodeProgram(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("group", p.i32(0)));
    out.push_back(Field::integer("position", p.i32(4)));
    out.push_back(Field::integer("number", p.i32(8)));
    out.push_back(Field::text("name", p.text(12, 128), "programName"));
    out.push_back(Field::flag("hasMedia", p.u8(140) != 0));
}

void decodeNumber(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("number", p.i32(0)));
}

void decodeModeChange(const PayloadView&, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(Field::word("mode", std::string(row.word)));
}

std::string controllerPlayState(std::int32_t state) {
    static constexpr std::array<std::string_view, 3> kStates = {"playing", "paused", "stopped"};
    if (state < 0 || state >= static_cast<std::int32_t>(kStates.size())) {
        return "unknown";
    }
    return std::string(kStates[static_cast<std::size_t>(state)]);
}

void decodeStageProgram(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", p.u8(0)));
    out.push_back(Field::integer("number", p.i32(1)));
    out.push_back(Field::integer("state", p.i32(5)));
    out.push_back(Field::word("play", controllerPlayState(p.i32(5))));
}

void decodeProgramState(const PayloadView& p, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(Field::word("state", std::string(row.word)));
    out.push_back(Field::integer("number", p.i32(kTargetBlockSize)));
}

void decodeGlobalVolume(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("volume", p.u8(kTargetBlockSize)));
    out.push_back(Field::flag("muted", p.u8(kTargetBlockSize + 1) != 0));
}

void decodeLayerState(const PayloadView& p, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", p.u16(kTargetBlockSize)));
    out.push_back(Field::word("state", std::string(row.word)));
}

void decodeServerName(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::text("server", p.text(0, kTargetBlockSize)));
}

void decodeProgramMedias(const PayloadView& p, const ReplyDecoder& row, std::vector<Field>& out) {
    decodeServerName(p, row, out);
    out.push_back(Field::integer("number", p.i32(kTargetBlockSize)));
}

void decodeLayerAudio(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("layer", p.u16(kTargetBlockSize)));
    out.push_back(Field::flag("muted", p.u8(kTargetBlockSize + 2) != 0));
    out.push_back(Field::flag("audible", p.u8(kTargetBlockSize + 3) != 0));
}

void decodePresence(const PayloadView& p, const ReplyDecoder& row, std::vector<Field>& out) {
    decodeIdentity(p, row, out);
}

void decodeStatus(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", p.u8(0)));
    out.push_back(Field::integer("value", p.i32(1)));
}

void decodeProgramLock(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", p.u8(0)));
    out.push_back(Field::integer("number", p.i32(1)));
    out.push_back(Field::flag("locked", p.u8(5) != 0));
}

void decodeWordState(const PayloadView&, const ReplyDecoder& row, std::vector<Field>& out) {
    out.push_back(Field::word("state", std::string(row.word)));
}

void decodeOk(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("ok", p.u8(0)));
}

void decodeOkMode(const PayloadView& p, const ReplyDecoder& row, std::vector<Field>& out) {
    decodeOk(p, row, out);
    out.push_back(Field::word("mode", std::string(row.word)));
}

void decodeEditingMode(const PayloadView& p, const ReplyDecoder& row, std::vector<Field>& out) {
    decodeOk(p, row, out);
    // The flag is set when the engine is not in the stage mode.
    out.push_back(Field::word("mode", p.u8(1) != 0 ? "preview" : "stage"));
}

void decodeStageScale(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::integer("percent", p.u16(kTargetBlockSize)));
}

void decodeSystemRestore(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    out.push_back(Field::word("address", p.text(0, 16)));
    out.push_back(Field::integer("port", p.i32(16)));
}

constexpr std::size_t kLayerEntrySize = 36;

void decodeLayers(const PayloadView& p, const ReplyDecoder&, std::vector<Field>& out) {
    std::vector<std::vector<Field>> items;
    for (std::size_t base = 0; base + kLayerEntrySize <= p.size(); base += kLayerEntrySize) {
        items.push_back(
            {Field::integer("index", p.i32(base)), Field::text("name", p.text(base + 4, 32))});
    }
    out.push_back(Field::integer("count", static_cast<std::int64_t>(items.size())));
    out.push_back(Field::list("layers", std::move(items)));
}

const std::array<ReplyDecoder, 28>& decoderTable() {
    static const std::array<ReplyDecoder, 28> kTable = {{
        {msg::kIdentity, "identity", 144, false, "", decodeIdentity},
        {msg::kProgramAdded, "program-added", 141, false, "", decodeProgram},
        {msg::kProgramRemoved, "program-removed", 4, false, "", decodeNumber},
        {20, "editing-mode-changed", 40, false, "stage", decodeModeChange},
        {21, "editing-mode-changed", 40, false, "preview", decodeModeChange},
        {msg::kStageProgramAnswer, "stage-program", 9, false, "", decodeStageProgram},
        {36, "program-state", 40, false, "playing", decodeProgramState},
        {37, "program-state", 40, false, "paused", decodeProgramState},
        {38, "program-state", 40, false, "stopped", decodeProgramState},
        {40, "global-volume", 38, false, "", decodeGlobalVolume},
        {41, "layer-state", 38, false, "playing", decodeLayerState},
        {42, "layer-state", 38, false, "paused", decodeLayerState},
        {45, "program-medias-changed", 40, false, "", decodeProgramMedias},
        {59, "program-list-changed", 36, false, "", decodeServerName},
        {62, "layer-audio", 40, false, "", decodeLayerAudio},
        {msg::kPresence, "presence", 148, false, "", decodePresence},
        {msg::kStatus, "status", 5, false, "", decodeStatus},
        {96, "program-lock", 6, false, "", decodeProgramLock},
        {msg::kProgramList, "program", 141, false, "", decodeProgram},
        {260, "block-screen", 0, false, "on", decodeWordState},
        {261, "block-screen", 0, false, "off", decodeWordState},
        {msg::kLayerList, "layers", kLayerEntrySize, true, "", decodeLayers},
        {msg::kEditingModeStage, "editing-mode-switched", 1, false, "stage", decodeOkMode},
        {msg::kEditingModePreview, "editing-mode-switched", 1, false, "preview", decodeOkMode},
        {msg::kEditingMode, "editing-mode", 2, false, "", decodeEditingMode},
        {msg::kTernSwitch, "tern-switch", 1, false, "", decodeOk},
        {msg::kStageScale, "stage-scale", kTargetBlockSize + 2, false, "", decodeStageScale},
        {11000, "system-restore", 20, false, "", decodeSystemRestore},
    }};
    return kTable;
}

const ReplyDecoder* findDecoder(std::uint16_t type) {
    const auto& table = decoderTable();
    const auto it = std::find_if(table.begin(), table.end(),
                                 [type](const ReplyDecoder& row) { return row.type == type; });
    return it == table.end() ? nullptr : &*it;
}

bool sizeFits(const ReplyDecoder& row, std::size_t size) {
    if (row.repeated) {
        return size % row.size == 0;
    }
    return size == row.size;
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
    if (!sizeFits(*row, frame.payload.size())) {
        decoded.fields.push_back(Field::flag("malformed", true));
        appendRaw(frame, decoded.fields);
        return decoded;
    }
    row->decode(PayloadView(frame.payload), *row, decoded.fields);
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
