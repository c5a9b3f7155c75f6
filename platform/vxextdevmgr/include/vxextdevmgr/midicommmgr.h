#pragma once

// Process-wide MIDI device manager: lists MIDI sources, opens and closes them by port number
// and delivers every received message of every open port through one signal.
//
// Port numbers are the manager's own: a source gets the next free number the first time the
// manager sees its name and keeps it for the manager's lifetime (also while it is away), so a
// number stays valid while devices come and go. Numbers start at 0; -1 means "no such device".

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sigslot/signal.hpp>

#include "vxextdevmgr/midibackend.h"
#include "vxextdevmgr/vxextdevmgr_export.h"

namespace vx::midi {

struct SMidiDeviceInfo {
    std::string systemName;  // MIDI system the device is reached through ("ALSA", "JACK")
    int systemIndex = -1;    // position in the system's current source list
    std::string devName;     // full source name, the key for getPort()
    std::string clientName;  // the part of the name before the first ':' (the owning program)
    int port = -1;           // the manager's port number
};

class VXEXTDEVMGR_EXPORT MidiCommMgr {
public:
    static MidiCommMgr& getInstance();

    MidiCommMgr(const MidiCommMgr&) = delete;
    MidiCommMgr& operator=(const MidiCommMgr&) = delete;

    // Every received MIDI message of every open port, with the port number. Emitted on the MIDI
    // system's thread, one message at a time; the vector is only valid during the call.
    sigslot::signal_base<std::mutex, std::vector<unsigned char>*, int> signalReceived;
    // (port, device name, true when the device appeared / false when it went). Emitted on the
    // manager's polling thread, which looks at the source list about every 500 ms; devices
    // present at start are announced as appeared. An open device that goes is closed.
    sigslot::signal_base<std::mutex, int, std::string, bool> signalDeviceChanged;

    // The sources present now, in the system's order.
    std::list<SMidiDeviceInfo> getDeviceInfo();
    // Port number of the source called `name` if it is present now, else -1.
    int getPort(std::string name);
    // Opens `name` as `port`; false if the port number is not the one of that name, the device
    // is absent or opening fails. Connecting an open port again succeeds without reopening.
    bool connectDevice(int port, std::string name);
    // Closes the port; false if it was not open. After the call returns, no message of this
    // port is emitted any more (call it outside a signalReceived slot of that port).
    bool disconnectDevice(int port);
    // Name of the port (open or not); empty for unknown or negative numbers.
    std::string getDevName(int port);
    bool isConnected(int port);

    // Puts another MIDI system in place (tests use an in-memory one): closes every open port,
    // announces the known devices as gone, forgets port numbers and polls the new system at
    // once. nullptr restores the default RtMidi system.
    void setBackend(std::unique_ptr<MidiBackend> backend);

private:
    MidiCommMgr();
    ~MidiCommMgr();

    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vx::midi
