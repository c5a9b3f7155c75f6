#pragma once

// The MIDI system under the device manager. RtMidi (ALSA sequencer or JACK) is the one in
// production; tests put an in-memory system in its place so the manager and its users can be
// driven without MIDI hardware or a running server.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vxextdevmgr/vxextdevmgr_export.h"

namespace vx::midi {

// An open MIDI input. Destroying it closes it; once the destructor has returned the receive
// callback it was opened with is not called again.
class VXEXTDEVMGR_EXPORT MidiInput {
public:
    MidiInput() = default;
    virtual ~MidiInput();
    MidiInput(const MidiInput&) = delete;
    MidiInput& operator=(const MidiInput&) = delete;
};

class VXEXTDEVMGR_EXPORT MidiBackend {
public:
    // Called on the MIDI system's own thread with one complete message; the vector is only
    // valid during the call.
    using ReceiveCallback = std::function<void(std::vector<unsigned char>* message)>;

    MidiBackend() = default;
    virtual ~MidiBackend();
    MidiBackend(const MidiBackend&) = delete;
    MidiBackend& operator=(const MidiBackend&) = delete;

    // Short name of the system, for log lines and device records ("ALSA", "JACK", ...).
    virtual std::string systemName() const = 0;
    // Names of the MIDI sources that can be opened now, in the system's order. Empty when the
    // system is not reachable. Must not throw.
    virtual std::vector<std::string> inputNames() = 0;
    // Opens the source called `name`; nullptr when that fails. Must not throw.
    virtual std::unique_ptr<MidiInput> openInput(const std::string& name,
                                                 ReceiveCallback onMessage) = 0;
};

enum class MidiSystem : uint8_t {
    kAuto,  // the ALSA sequencer where /dev/snd/seq exists, JACK otherwise
    kAlsa,
    kJack,
};

// The RtMidi system. Never throws; an unreachable system lists no sources (and says so once
// in the log).
VXEXTDEVMGR_EXPORT std::unique_ptr<MidiBackend> createRtMidiBackend(
    MidiSystem system = MidiSystem::kAuto);

}  // namespace vx::midi
