#include "rpc/switchvalue.h"

#include <msgpack.hpp>

namespace orla::externaldevice {

namespace {

// Room for any argument list the media servers exchange; one integer needs at most 9 bytes.
constexpr std::size_t kPackBufferSize = 8192;

}  // namespace

std::string packSwitchValue(uint64_t value) {
    msgpack::sbuffer buffer(kPackBufferSize);
    // msgpack-c picks the shortest form of an unsigned value: fixint, then 0xCC to 0xCF.
    msgpack::pack(buffer, value);
    return std::string(buffer.data(), buffer.size());
}

std::optional<uint64_t> unpackSwitchValue(const uint8_t* payload, std::size_t length) {
    if (!payload || length == 0) {
        return std::nullopt;
    }
    try {
        std::size_t offset = 0;
        const msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(payload), length, offset);
        // Bytes past the value mean the sender wrote something else than one value.
        if (offset != length || handle.get().type != msgpack::type::POSITIVE_INTEGER) {
            return std::nullopt;
        }
        return handle.get().via.u64;
    } catch (const msgpack::unpack_error&) {
        return std::nullopt;
    }
}

}  // namespace orla::externaldevice
