/*
 * Keeps a list of device names, a map from each open name to a shared Input that holds its
 * callback and a count of deliveries under way, one mutex over both, and a condition variable
 * signalled when a delivery ends. Backend lists and opens devices from that state, and each
 * OpenInput it hands out removes its map entry when destroyed. send() looks the input up under the
 * lock but calls the callback outside it, so the destructor waits on the count rather than on the
 * lock. Backends and open inputs share ownership of the system, so it outlives all of them.
 */
#pragma once

// In-memory MIDI system for tests: devices are added and removed by name, and send() delivers a
// message to the open input of a device in the calling thread, the way RtMidi delivers on its
// own thread. Closing an input waits for a delivery that is under way, as RtMidi does.

#include <algorithm>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "vxextdevmgr/midibackend.h"

namespace vx::midi::testing {

class FakeMidiSystem : public std::enable_shared_from_this<FakeMidiSystem> {
public:
    // The constructor is private, so every instance is owned by a shared_ptr, which
    // shared_from_this in makeBackend requires.
    static std::shared_ptr<FakeMidiSystem> create() {
        return std::shared_ptr<FakeMidiSystem>(new FakeMidiSystem());
    }

    void addDevice(const std::string& name) {
        std::lock_guard lock(_mutex);
        // Names are not checked for duplicates; removeDevice erases every copy of a name.
        _devices.push_back(name);
    }
    void removeDevice(const std::string& name) {
        std::lock_guard lock(_mutex);
        // An input already open for the name stays in _open, so send() still reaches it until the
        // manager closes it.
        _devices.erase(std::remove(_devices.begin(), _devices.end(), name), _devices.end());
    }
    void failOpening(bool fail) {
        // Makes every later openInput return null; inputs already open are not affected.
        std::lock_guard lock(_mutex);
        _failOpening = fail;
    }

    // False when no input of that device is open.
    bool send(const std::string& name, std::vector<unsigned char> message) {
        // The copy keeps the Input alive even if its OpenInput erases it from _open during the
        // callback.
        std::shared_ptr<Input> input;
        {
            std::lock_guard lock(_mutex);
            const auto it = _open.find(name);
            if (it == _open.end()) {
                return false;
            }
            input = it->second;
            // Counted under the lock, so a closing OpenInput cannot miss this delivery; the
            // callback itself runs unlocked, so it may call back into this system without
            // deadlocking the non-recursive mutex.
            ++input->running;
        }
        // The pointer is to this call's own copy of the message and is valid only for the call.
        input->onMessage(&message);
        {
            std::lock_guard lock(_mutex);
            --input->running;
        }
        _idle.notify_all();
        return true;
    }

    bool isOpen(const std::string& name) {
        std::lock_guard lock(_mutex);
        return _open.count(name) != 0;
    }

    // The backend shares ownership of this system, so tests may drop their own pointer while the
    // backend is in use.
    std::unique_ptr<MidiBackend> makeBackend() {
        return std::make_unique<Backend>(shared_from_this());
    }

private:
    FakeMidiSystem() = default;

    struct Input {
        MidiBackend::ReceiveCallback onMessage;
        // Number of send() calls currently inside onMessage; changed only under _mutex.
        int running = 0;
    };

    class OpenInput final : public MidiInput {
    public:
        OpenInput(std::shared_ptr<FakeMidiSystem> system, std::string name)
            : _system(std::move(system)), _name(std::move(name)) {}
        // Must not run inside this input's own callback: running would never reach 0.
        ~OpenInput() override {
            std::unique_lock lock(_system->_mutex);
            const auto it = _system->_open.find(_name);
            if (it == _system->_open.end()) {
                return;
            }
            const auto input = it->second;
            // Erased before waiting so no new send() finds the input; the wait releases the mutex
            // so sends under way can decrement running and notify.
            _system->_open.erase(it);
            _system->_idle.wait(lock, [&] { return input->running == 0; });
        }

    private:
        std::shared_ptr<FakeMidiSystem> _system;
        std::string _name;
    };

    class Backend final : public MidiBackend {
    public:
        explicit Backend(std::shared_ptr<FakeMidiSystem> system) : _system(std::move(system)) {}
        std::string systemName() const override { return "FAKE"; }
        std::vector<std::string> inputNames() override {
            std::lock_guard lock(_system->_mutex);
            return _system->_devices;
        }
        std::unique_ptr<MidiInput> openInput(const std::string& name,
                                             ReceiveCallback onMessage) override {
            std::lock_guard lock(_system->_mutex);
            const auto& devices = _system->_devices;
            // Refuses when told to fail, when the name is already open (one input per name) or
            // when it is not listed.
            if (_system->_failOpening || _system->_open.count(name) != 0 ||
                std::find(devices.begin(), devices.end(), name) == devices.end()) {
                return nullptr;
            }
            auto input = std::make_shared<Input>();
            input->onMessage = std::move(onMessage);
            _system->_open.emplace(name, std::move(input));
            return std::make_unique<OpenInput>(_system, name);
        }

    private:
        std::shared_ptr<FakeMidiSystem> _system;
    };

    std::mutex _mutex;
    std::condition_variable _idle;
    std::vector<std::string> _devices;
    // Name to the input now open for it; at most one entry per name.
    std::map<std::string, std::shared_ptr<Input>> _open;
    bool _failOpening = false;
};

}  // namespace vx::midi::testing
