// Frame reassembly of the stream channels under arbitrary cuts. The input is
//   byte 0:            number of cuts (up to 31),
//   2 bytes per cut:   cut offsets, little-endian, taken modulo the stream length plus one,
//   the rest:          the stream.
// Pushed in the pieces between the cuts, the stream must come out as exactly the units it gives
// when pushed whole, each within the unit size limit, with no more than an incomplete unit left
// waiting.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <orlacentralcontrolwire/frame.h>

#include "frameassembler.h"

namespace {

namespace wire = orla::centralcontrol::wire;
using orla::centralcontrolnetwork::detail::FrameAssembler;

constexpr std::size_t kMaxCuts = 31;

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Splits a delivered block into its units; every byte must belong to a unit within the limit.
void appendUnits(std::string_view block, std::vector<std::string>& units) {
    while (!block.empty()) {
        const auto size = wire::unitSize(wire::ByteView(block));
        require(size.has_value() && *size <= wire::kMaxUnitSize);
        units.emplace_back(block.substr(0, *size));
        block.remove_prefix(*size);
    }
}

struct Outcome {
    std::vector<std::string> units;
    std::size_t pending = 0;
};

Outcome pushInPieces(std::string_view stream, const std::vector<std::size_t>& cuts) {
    FrameAssembler assembler;
    Outcome outcome;
    std::size_t from = 0;
    for (const std::size_t to : cuts) {
        appendUnits(assembler.push(stream.substr(from, to - from)), outcome.units);
        // Only the incomplete tail waits, and an incomplete unit is shorter than the largest.
        require(assembler.pendingBytes() < wire::kMaxUnitSize);
        from = to;
    }
    outcome.pending = assembler.pendingBytes();
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t cutCount = std::min<std::size_t>(data[0], kMaxCuts);
    const std::size_t header = 1 + 2 * cutCount;
    if (size < header) {
        return 0;
    }
    const std::string_view stream(reinterpret_cast<const char*>(data + header), size - header);
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < cutCount; ++i) {
        const std::size_t offset = data[1 + 2 * i] | (data[2 + 2 * i] << 8);
        cuts.push_back(offset % (stream.size() + 1));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(stream.size());

    const Outcome whole = pushInPieces(stream, {stream.size()});
    const Outcome cut = pushInPieces(stream, cuts);
    require(cut.units == whole.units);
    require(cut.pending == whole.pending);
    return 0;
}
