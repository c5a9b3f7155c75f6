// The fields of decoded frames and their rendering: a text line or a JSON object per frame,
// or per record.

#include "vireoctl/replies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace vireo::ctl {

// Each factory sets the key, the kind and the one value member that its kind renders.
Field Field::integer(std::string key, std::int64_t value) {
    Field field;
    field.key = std::move(key);
    field.kind = Kind::Integer;
    field.number = value;
    return field;
}

// A non-empty jsonKey replaces key in JSON output only; text lines always use key.
Field Field::text(std::string key, std::string value, std::string jsonKey) {
    Field field;
    field.key = std::move(key);
    field.jsonKey = std::move(jsonKey);
    field.kind = Kind::Text;
    field.string = std::move(value);
    return field;
}

// In text lines a word prints bare when isBareWord allows it and quoted otherwise; in JSON it is a
// string like any text.
Field Field::word(std::string key, std::string value) {
    Field field = text(std::move(key), std::move(value));
    field.kind = Kind::Word;
    return field;
}

// Stored as integer 1 or 0; only the renderers turn it into yes/no or true/false.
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

Field Field::real(std::string key, double value) {
    Field field;
    field.key = std::move(key);
    field.kind = Kind::Real;
    field.realNumber = value;
    return field;
}

namespace {

// Length of the valid UTF-8 sequence at `i`, or 0 when the byte there does not start one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Leads C0 and C1 are rejected because they could only encode code points below 0x80 in two
    // bytes.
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
    // A sequence cut off by the end of the text is invalid. Example: E0 A0 80 passes because its
    // second byte lies in A0–BF, while E0 80 80 fails as overlong.
    if (i + length > s.size()) {
        return 0;
    }
    // Only the second byte has the narrowed range; any later byte must be a plain continuation
    // byte, 80–BF.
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
            // A byte that starts no valid sequence is escaped on its own, and the walk resumes at
            // the next byte.
            escape(quoted, c);
        } else if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
            // Control bytes, DEL, the quote and the backslash are always escaped.
            escape(quoted, c);
        } else {
            quoted.push_back(static_cast<char>(c));
        }
        ++i;
    }
    quoted.push_back('"');
    return quoted;
}

// An empty result means the byte has no short form, and escapeAs then falls back to its numeric
// format.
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

// True when the text can stand unquoted in a text line. It must hold no space, control or
// non-ASCII byte, and none of the characters the line uses for structure. Empty text is quoted so
// that key= never appears bare.
bool isBareWord(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c > ' ' && c < 0x7F && c != '"' && c != '\\' && c != '=' && c != '[' && c != ']' &&
               c != '{' && c != '}';
    });
}

// Six significant digits; what is not a number has no JSON form.
std::string realText(double value, bool json) {
    if (!std::isfinite(value)) {
        return json ? "null" : std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    }
    char buffer[32];
    // Example: 0.5625 prints as 0.5625 and 1234567 as 1.23457e+06.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Appends space-separated key=value pairs, and a list becomes [{...} {...}] with each item
// rendered recursively, as in layers=[{index=1 name="a"}].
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
            case Field::Kind::Real:
                line += realText(field.realNumber, false);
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

// leadingComma says whether the object already holds a member, so the first field needs a comma.
// List items pass false because each opens a fresh object.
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
            case Field::Kind::Real:
                json += realText(field.realNumber, true);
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

// Escapes in text lines are \x with two hex digits when the byte has no short form.
std::string quoteText(std::string_view text) {
    return quoteWith(text, escapeAs("\\x%02x"));
}

// A byte that is not UTF-8 is taken as the Latin-1 character of the same value.
std::string quoteJson(std::string_view text) {
    return quoteWith(text, escapeAs("\\u%04x"));
}

namespace {

// A frame of records prints a line per record; any other frame one line of its fields.
template <typename RenderLine>
std::string renderLines(const DecodedFrame& decoded, RenderLine renderLine) {
    // Record lines are joined by newlines with no trailing one, and the frame's own fields are not
    // printed when it has records.
    if (decoded.records.empty()) {
        return renderLine(decoded.fields);
    }
    std::string lines;
    for (const std::vector<Field>& record : decoded.records) {
        if (!lines.empty()) {
            lines.push_back('\n');
        }
        lines += renderLine(record);
    }
    return lines;
}

}  // namespace

std::string renderText(const DecodedFrame& decoded) {
    return renderLines(decoded, [&decoded](const std::vector<Field>& fields) {
        // A frame of unknown type opens with type=N instead of a name, for example type=42 len=3
        // hex=...
        std::string line = decoded.known ? decoded.name : "type=" + std::to_string(decoded.type);
        if (!fields.empty()) {
            line.push_back(' ');
            renderTextFields(fields, line);
        }
        return line;
    });
}

std::string renderJson(const DecodedFrame& decoded) {
    return renderLines(decoded, [&decoded](const std::vector<Field>& fields) {
        // Every object starts with the numeric type and the name, including unknown types, and its
        // fields follow, each after a comma.
        std::string json = "{\"type\":" + std::to_string(decoded.type) + ",\"name\":";
        json += quoteJson(decoded.name);
        renderJsonFields(fields, json, true);
        json.push_back('}');
        return json;
    });
}

}  // namespace vireo::ctl
