#include "vxmtc/mtccomm.h"

#include <memory>
#include <utility>

#include <vxextdevmgr/midicommmgr.h>

#include "callgate.h"
#include "mtcparser.h"

namespace vx::mtc {

using vx::midi::MidiCommMgr;

struct MTCComm::Impl {
    MtcParser _parser;  // used by one MIDI delivery at a time, so it needs no lock

    // Written by the caller's thread (connectDevice/disconnectDevice), read on the MIDI thread.
    std::mutex _nameMutex;
    std::string _deviceName;

    // Shared with the slots held by the manager's signals, which may outlive this reader.
    std::shared_ptr<CallGate> _gate = std::make_shared<CallGate>();
    sigslot::scoped_connection _deviceChanged;
    sigslot::scoped_connection _received;
};

MTCComm::MTCComm() : _impl(std::make_unique<Impl>()) {
    auto& manager = MidiCommMgr::getInstance();
    auto gate = _impl->_gate;
    _impl->_deviceChanged = manager.signalDeviceChanged.connect(
        [this, gate](int port, const std::string& name, bool appeared) {
            if (CallGate::Pass pass{*gate}) {
                signalDeviceChanged(port, name, appeared);
            }
        });
    _impl->_received =
        manager.signalReceived.connect([this, gate](std::vector<unsigned char>* data, int port) {
            if (CallGate::Pass pass{*gate}) {
                slotRecieveSignal(data, port);
            }
        });
}

MTCComm::~MTCComm() {
    _impl->_gate->close();
    _impl->_deviceChanged.disconnect();
    _impl->_received.disconnect();
    // Only the device this reader selected: closing a fixed port would take another user's
    // device away and leave this reader's own open.
    std::string selected;
    {
        std::lock_guard lock(_impl->_nameMutex);
        selected = _impl->_deviceName;
    }
    if (!selected.empty()) {
        auto& manager = MidiCommMgr::getInstance();
        manager.disconnectDevice(manager.getPort(selected));
    }
}

std::list<std::string> MTCComm::getDeviceInfo() {
    std::list<std::string> names;
    for (const auto& device : MidiCommMgr::getInstance().getDeviceInfo()) {
        names.push_back(device.devName);
    }
    return names;
}

bool MTCComm::connectDevice(std::string name) {
    {
        std::lock_guard lock(_impl->_nameMutex);
        _impl->_deviceName = name;
    }
    auto& manager = MidiCommMgr::getInstance();
    const int port = manager.getPort(name);
    return manager.connectDevice(port, std::move(name));
}

bool MTCComm::disconnectDevice(std::string name) {
    auto& manager = MidiCommMgr::getInstance();
    const int port = manager.getPort(std::move(name));
    {
        std::lock_guard lock(_impl->_nameMutex);
        _impl->_deviceName.clear();
    }
    return manager.disconnectDevice(port);
}

void MTCComm::slotRecieveSignal(std::vector<unsigned char>* data, int port) {
    const std::string portName = MidiCommMgr::getInstance().getDevName(port);
    if (port < 0 || data == nullptr) {
        return;
    }
    {
        std::lock_guard lock(_impl->_nameMutex);
        if (_impl->_deviceName.empty() || portName != _impl->_deviceName) {
            return;
        }
    }
    if (!_impl->_parser.parse(data->data(), data->size())) {
        return;
    }
    const MtcTime time = _impl->_parser.time();
    signalTimeCode(SMTCTimeCodeInfo{time.hours, time.minutes, time.seconds, time.frames},
                   time.frameRate);
}

}  // namespace vx::mtc
