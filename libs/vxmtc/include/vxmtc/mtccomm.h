#pragma once

// MIDI time code reader: selects a MIDI input by name through the device manager, assembles
// the quarter-frame messages that arrive on it and publishes every completed time.

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sigslot/signal.hpp>

#include "vxmtc/vxmtc_export.h"

namespace vx::mtc {

struct SMTCTimeCodeInfo {
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t frames = 0;
};

class VXMTC_EXPORT MTCComm {
public:
    MTCComm();
    // Waits for a message that is being parsed on the MIDI thread (so do not destroy the reader
    // from one of its own slots), ends the connections to the manager, then asks the manager to
    // close the device this reader selected, if any.
    ~MTCComm();

    MTCComm(const MTCComm&) = delete;
    MTCComm& operator=(const MTCComm&) = delete;

    // (time, frame rate 24, 25 or 30); emitted on the manager's MIDI thread.
    sigslot::signal_base<std::mutex, SMTCTimeCodeInfo, int> signalTimeCode;
    // The manager's device notification, repeated: (port, device name, appeared).
    sigslot::signal_base<std::mutex, int, std::string, bool> signalDeviceChanged;

    std::list<std::string> getDeviceInfo();
    // Selects `name` (even when opening fails) and asks the manager to open it.
    bool connectDevice(std::string name);
    // Deselects whatever was selected and asks the manager to close the named device.
    bool disconnectDevice(std::string name);
    // The manager's received bytes; parsed when `port` carries the selected device's name.
    void slotRecieveSignal(std::vector<unsigned char>* data, int port);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vx::mtc
