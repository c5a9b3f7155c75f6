// MIDI time code messages per second: through the parser alone, and through the reader as the
// manager delivers them (port name check and publication included).

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <vxextdevmgr/midicommmgr.h>
#include <vxextdevmgr/testing/fakemidisystem.h>

#include "mtcparser.h"
#include "vxmtc/mtccomm.h"

namespace {

// 25 frames of quarter frames, two bytes per message.
std::vector<std::vector<unsigned char>> oneSecond() {
    std::vector<std::vector<unsigned char>> messages;
    for (int frame = 0; frame < 25; ++frame) {
        // The pieces carry 01:02:03 plus the frame, with frames split into a low nibble and a high
        // one (0 or 1 below 25). Piece 7 value 2 gives rate code (2>>1)&3 = 1, which is 25 fps.
        const int nibbles[8] = {frame & 0x0F, frame >> 4, 3, 0, 2, 0, 1, 2};
        for (int piece = 0; piece < 8; ++piece) {
            // Data byte is piece<<4 | nibble. Frames 0 and 16 make piece 0's byte 0x00, and frame
            // 16's piece 1 gives 0x11.
            messages.push_back({0xF1, static_cast<unsigned char>(piece << 4 | nibbles[piece])});
        }
    }
    return messages;
}

void parserMessages(benchmark::State& state) {
    const auto messages = oneSecond();
    vx::mtc::MtcParser parser;
    int64_t cycles = 0;
    for (auto _ : state) {
        for (const auto& message : messages) {
            // `parse` is true once per completed cycle, so this counts 25 per iteration.
            cycles += parser.parse(message.data(), message.size()) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(cycles);
    // Each iteration processes 200 messages: 25 frames of 8 pieces.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
}
BENCHMARK(parserMessages);

void readerMessages(benchmark::State& state) {
    // A fresh fake backend with one device, so `getPort` and `getDevName` resolve the reader's
    // name.
    auto system = vx::midi::testing::FakeMidiSystem::create();
    system->addDevice("Clock:mtc");
    auto& manager = vx::midi::MidiCommMgr::getInstance();
    manager.setBackend(system->makeBackend());
    auto messages = oneSecond();
    int64_t published = 0;
    {
        // The scope destroys the reader before the backend is replaced, so it closes its device
        // and drops its slots on this backend.
        vx::mtc::MTCComm reader;
        reader.signalTimeCode.connect([&](vx::mtc::SMTCTimeCodeInfo, int) { ++published; });
        reader.connectDevice("Clock:mtc");
        const int port = manager.getPort("Clock:mtc");
        for (auto _ : state) {
            for (auto& message : messages) {
                // Emitting the manager's signal runs the reader's slot: port name lookup, name
                // comparison under the lock, then parsing.
                manager.signalReceived(&message, port);
            }
        }
    }
    benchmark::DoNotOptimize(published);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(messages.size()));
    // Leaves the singleton manager on a fresh fake system with no devices.
    manager.setBackend(vx::midi::testing::FakeMidiSystem::create()->makeBackend());
}
BENCHMARK(readerMessages);

}  // namespace
