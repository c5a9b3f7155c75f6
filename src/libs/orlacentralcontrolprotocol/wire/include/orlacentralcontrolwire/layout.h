#pragma once

// Record layouts as tables: each record type lists its fields once, in wire order, and the
// one encoder and decoder below serve every record. The same tables name the fields for
// documentation and tools.
//
//   struct Example { uint16_t layer = 0; std::string name; };
//   template <> struct Layout<Example> {
//       static constexpr const char* name = "example";
//       static constexpr auto fields =
//           std::make_tuple(number("layer", &Example::layer), text("name", &Example::name, 32));
//   };
//
// Integers are little-endian at the width of their type (bool is one byte, float four).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "orlacentralcontrolwire/bytes.h"

namespace orla::centralcontrol::wire {

template <typename Record>
struct Layout;  // specialised per record type

template <typename Record, typename Value>
struct NumberField {
    const char* name;
    Value Record::*member;
};

enum class TextKind : uint8_t {
    Terminated,  // NUL-terminated text in a zero-filled area, at most size - 1 characters
    Padded,      // text in a zero-filled area that it may fill whole, without a terminator
    Raw,         // exactly the area's bytes, kept whole
};

template <typename Record>
struct TextField {
    const char* name;
    std::string Record::*member;
    std::size_t size;
    TextKind kind;
};

// Bytes that carry nothing: written as `bytes` (zeros when empty), skipped when read.
struct FixedField {
    const char* name;
    std::size_t size;
    std::string_view bytes;
};

template <typename Record, typename Value>
constexpr NumberField<Record, Value> number(const char* name, Value Record::*member) {
    return {name, member};
}
template <typename Record>
constexpr TextField<Record> text(const char* name, std::string Record::*member, std::size_t size) {
    return {name, member, size, TextKind::Terminated};
}
// Text that fills the area whole when it is as long as the area; cut when longer, so a writer
// that must not send a cut text checks the length itself.
template <typename Record>
constexpr TextField<Record> padded(const char* name, std::string Record::*member,
                                   std::size_t size) {
    return {name, member, size, TextKind::Padded};
}
template <typename Record>
constexpr TextField<Record> raw(const char* name, std::string Record::*member, std::size_t size) {
    return {name, member, size, TextKind::Raw};
}
constexpr FixedField zeros(const char* name, std::size_t size) {
    return {name, size, {}};
}
constexpr FixedField constant(const char* name, std::string_view bytes) {
    return {name, bytes.size(), bytes};
}

namespace detail {

template <typename Value>
constexpr std::size_t widthOf() {
    static_assert(std::is_same_v<Value, bool> || std::is_same_v<Value, uint8_t> ||
                      std::is_same_v<Value, uint16_t> || std::is_same_v<Value, uint32_t> ||
                      std::is_same_v<Value, uint64_t> || std::is_same_v<Value, int32_t> ||
                      std::is_same_v<Value, float>,
                  "a wire number is bool, u8, u16, u32, u64, i32 or float");
    return std::is_same_v<Value, bool> ? 1 : sizeof(Value);
}

template <typename Record, typename Value>
constexpr std::size_t sizeOf(const NumberField<Record, Value>&) {
    return widthOf<Value>();
}
template <typename Record>
constexpr std::size_t sizeOf(const TextField<Record>& field) {
    return field.size;
}
constexpr std::size_t sizeOf(const FixedField& field) {
    return field.size;
}

template <typename Record, typename Value>
void put(ByteWriter& out, const Record& record, const NumberField<Record, Value>& field) {
    const Value value = record.*field.member;
    if constexpr (std::is_same_v<Value, bool>) {
        out.u8(value ? 1 : 0);
    } else if constexpr (std::is_same_v<Value, uint8_t>) {
        out.u8(value);
    } else if constexpr (std::is_same_v<Value, uint16_t>) {
        out.u16(value);
    } else if constexpr (std::is_same_v<Value, uint32_t>) {
        out.u32(value);
    } else if constexpr (std::is_same_v<Value, uint64_t>) {
        out.u64(value);
    } else if constexpr (std::is_same_v<Value, int32_t>) {
        out.i32(value);
    } else {
        out.f32(value);
    }
}
template <typename Record>
void put(ByteWriter& out, const Record& record, const TextField<Record>& field) {
    if (field.kind == TextKind::Terminated) {
        out.text(record.*field.member, field.size);
    } else {
        out.unterminated(record.*field.member, field.size);
    }
}
template <typename Record>
void put(ByteWriter& out, const Record&, const FixedField& field) {
    if (field.bytes.empty()) {
        out.zeros(field.size);
    } else {
        out.raw(field.bytes);
    }
}

// Reads at `at`, which the caller has checked to lie inside `in`.
template <typename Record, typename Value>
void get(ByteView in, std::size_t at, Record& record, const NumberField<Record, Value>& field) {
    Value& value = record.*field.member;
    if constexpr (std::is_same_v<Value, bool>) {
        value = in.u8(at).value() != 0;
    } else if constexpr (std::is_same_v<Value, uint8_t>) {
        value = in.u8(at).value();
    } else if constexpr (std::is_same_v<Value, uint16_t>) {
        value = in.u16(at).value();
    } else if constexpr (std::is_same_v<Value, uint32_t>) {
        value = in.u32(at).value();
    } else if constexpr (std::is_same_v<Value, uint64_t>) {
        value = in.u64(at).value();
    } else if constexpr (std::is_same_v<Value, int32_t>) {
        value = in.i32(at).value();
    } else {
        value = in.f32(at).value();
    }
}
template <typename Record>
void get(ByteView in, std::size_t at, Record& record, const TextField<Record>& field) {
    record.*field.member = field.kind != TextKind::Raw
                               ? in.text(at, field.size).value()
                               : std::string(in.sub(at, field.size).value().bytes());
}
template <typename Record>
void get(ByteView, std::size_t, Record&, const FixedField&) {}

}  // namespace detail

// Bytes a record of this type takes on the wire.
template <typename Record>
inline constexpr std::size_t kSizeOf = std::apply(
    [](const auto&... fields) { return (std::size_t{0} + ... + detail::sizeOf(fields)); },
    Layout<Record>::fields);

template <typename Record>
std::string encode(const Record& record) {
    ByteWriter out;
    std::apply([&](const auto&... fields) { (detail::put(out, record, fields), ...); },
               Layout<Record>::fields);
    return std::move(out).bytes();
}

// The record, when `in` holds exactly its layout's bytes.
template <typename Record>
std::optional<Record> decode(ByteView in) {
    if (in.size() != kSizeOf<Record>) {
        return std::nullopt;
    }
    Record record{};
    std::size_t at = 0;
    std::apply(
        [&](const auto&... fields) {
            ((detail::get(in, at, record, fields), at += detail::sizeOf(fields)), ...);
        },
        Layout<Record>::fields);
    return record;
}

// The record at the start of `in`, when `in` holds at least its layout's bytes: requests whose
// handlers read their fields from the start, whatever else the frame carries.
template <typename Record>
std::optional<Record> decodeLeading(ByteView in) {
    const auto head = in.sub(0, kSizeOf<Record>);
    return head ? decode<Record>(*head) : std::nullopt;
}

}  // namespace orla::centralcontrol::wire
