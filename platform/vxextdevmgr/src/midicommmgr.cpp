#include "vxextdevmgr/midicommmgr.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <thread>
#include <utility>

#include <tkspdlog/tklog.h>

namespace vx::midi {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(500);

std::string clientPart(const std::string& name) {
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(0, colon);
}

}  // namespace

MidiInput::~MidiInput() = default;
MidiBackend::~MidiBackend() = default;

struct MidiCommMgr::Impl {
    explicit Impl(MidiCommMgr& owner) : _owner(owner) {}

    struct Source {
        int port;
        std::string name;
    };

    // Lists the sources now and gives new names the next port numbers.
    // Lock order: _backendMutex before _mutex.
    std::vector<Source> enumerateLocked(std::string* systemName) {
        if (!_backend) {
            _backend = createRtMidiBackend();
        }
        const auto names = _backend->inputNames();
        if (systemName != nullptr) {
            *systemName = _backend->systemName();
        }
        std::vector<Source> sources;
        sources.reserve(names.size());
        std::lock_guard lock(_mutex);
        for (const auto& name : names) {
            auto it = std::find(_portNames.begin(), _portNames.end(), name);
            if (it == _portNames.end()) {
                _portNames.push_back(name);
                it = std::prev(_portNames.end());
            }
            sources.push_back({static_cast<int>(it - _portNames.begin()), name});
        }
        return sources;
    }

    std::vector<Source> enumerate(std::string* systemName = nullptr) {
        std::lock_guard lock(_backendMutex);
        return enumerateLocked(systemName);
    }

    void deliver(std::vector<unsigned char>* message, int port) {
        // One message at a time over all ports: each JACK client has a thread of its own, and
        // the slots (the timecode readers) keep unlocked parser state.
        std::lock_guard lock(_deliveryMutex);
        _owner.signalReceived(message, port);
    }

    std::unique_ptr<MidiInput> takeInput(int port) {
        std::lock_guard lock(_mutex);
        const auto it = _inputs.find(port);
        if (it == _inputs.end()) {
            return nullptr;
        }
        auto input = std::move(it->second);
        _inputs.erase(it);
        return input;
    }

    void pollOnce() {
        // Held over the comparison and the announcements, so a replacement of the system
        // (which announces the old devices gone) never interleaves with a round.
        std::lock_guard announceLock(_announceMutex);
        const auto generation = _generation.load();
        const auto sources = enumerate();
        if (generation != _generation.load()) {
            return;  // the system was replaced meanwhile; the next round sees the new one
        }
        std::map<int, std::string> now;
        std::vector<Source> appeared;
        std::vector<Source> gone;
        for (const auto& source : sources) {
            now.emplace(source.port, source.name);
            if (_present.count(source.port) == 0) {
                appeared.push_back(source);
            }
        }
        for (const auto& [port, name] : _present) {
            if (now.count(port) == 0) {
                gone.push_back({port, name});
            }
        }
        _present = std::move(now);
        for (const auto& source : gone) {
            if (takeInput(source.port) != nullptr) {
                TK_INFO("MIDI port {} '{}' went away and was closed", source.port, source.name);
            }
            _owner.signalDeviceChanged(source.port, source.name, false);
        }
        for (const auto& source : appeared) {
            _owner.signalDeviceChanged(source.port, source.name, true);
        }
    }

    void pollLoop() {
        std::unique_lock lock(_pollMutex);
        while (!_stop) {
            _pollWake.wait_for(lock, kPollInterval, [this] { return _stop || _pollNow; });
            if (_stop) {
                break;
            }
            _pollNow = false;
            lock.unlock();
            pollOnce();
            lock.lock();
        }
    }

    MidiCommMgr& _owner;

    std::mutex _backendMutex;  // backend calls: listing and opening (slow)
    std::unique_ptr<MidiBackend> _backend;

    std::mutex _mutex;                    // port names and open inputs (short sections only)
    std::vector<std::string> _portNames;  // index is the port number
    std::map<int, std::unique_ptr<MidiInput>> _inputs;
    std::atomic<std::uint64_t> _generation{0};

    std::mutex _deliveryMutex;

    std::mutex _announceMutex;
    std::map<int, std::string> _present;  // what the last announcement said is there

    std::mutex _pollMutex;
    std::condition_variable _pollWake;
    bool _stop = false;
    bool _pollNow = false;
    std::thread _poller;
};

MidiCommMgr& MidiCommMgr::getInstance() {
    static MidiCommMgr instance;
    return instance;
}

MidiCommMgr::MidiCommMgr() : _impl(std::make_unique<Impl>(*this)) {
    // The polling thread logs until this object is destroyed at exit; the logging front end is
    // created first so that it is destroyed after this.
    TK::SpdlogApplication::instance();
    // The first round waits one interval, so a test can put its system in place before the
    // default one is created.
    _impl->_poller = std::thread([this] { _impl->pollLoop(); });
}

MidiCommMgr::~MidiCommMgr() {
    {
        std::lock_guard lock(_impl->_pollMutex);
        _impl->_stop = true;
    }
    _impl->_pollWake.notify_all();
    _impl->_poller.join();
    std::map<int, std::unique_ptr<MidiInput>> inputs;
    {
        std::lock_guard lock(_impl->_mutex);
        inputs.swap(_impl->_inputs);
    }
    inputs.clear();  // outside the lock: closing waits for running callbacks
}

std::list<SMidiDeviceInfo> MidiCommMgr::getDeviceInfo() {
    std::string systemName;
    const auto sources = _impl->enumerate(&systemName);
    std::list<SMidiDeviceInfo> devices;
    int index = 0;
    for (const auto& source : sources) {
        devices.push_back({systemName, index++, source.name, clientPart(source.name), source.port});
    }
    return devices;
}

int MidiCommMgr::getPort(std::string name) {
    for (const auto& source : _impl->enumerate()) {
        if (source.name == name) {
            return source.port;
        }
    }
    return -1;
}

bool MidiCommMgr::connectDevice(int port, std::string name) {
    if (port < 0) {
        return false;
    }
    std::lock_guard backendLock(_impl->_backendMutex);
    const auto sources = _impl->enumerateLocked(nullptr);
    const auto found =
        std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.name == name; });
    if (found == sources.end() || found->port != port) {
        TK_WARN("MIDI device '{}' is not present as port {}", name, port);
        return false;
    }
    {
        std::lock_guard lock(_impl->_mutex);
        if (_impl->_inputs.count(port) != 0) {
            return true;
        }
    }
    Impl* impl = _impl.get();
    auto input = _impl->_backend->openInput(
        name, [impl, port](std::vector<unsigned char>* message) { impl->deliver(message, port); });
    if (!input) {
        TK_WARN("MIDI device '{}' (port {}) could not be opened", name, port);
        return false;
    }
    {
        std::lock_guard lock(_impl->_mutex);
        _impl->_inputs.emplace(port, std::move(input));
    }
    TK_INFO("MIDI port {} '{}' opened", port, name);
    return true;
}

bool MidiCommMgr::disconnectDevice(int port) {
    auto input = _impl->takeInput(port);
    if (!input) {
        return false;
    }
    input.reset();  // outside the locks: closing waits for a running callback of this port
    TK_INFO("MIDI port {} closed", port);
    return true;
}

std::string MidiCommMgr::getDevName(int port) {
    std::lock_guard lock(_impl->_mutex);
    if (port < 0 || static_cast<std::size_t>(port) >= _impl->_portNames.size()) {
        return {};
    }
    return _impl->_portNames[static_cast<std::size_t>(port)];
}

bool MidiCommMgr::isConnected(int port) {
    std::lock_guard lock(_impl->_mutex);
    return _impl->_inputs.count(port) != 0;
}

void MidiCommMgr::setBackend(std::unique_ptr<MidiBackend> backend) {
    {
        // Lock order everywhere: announcements, backend, port tables.
        std::lock_guard announceLock(_impl->_announceMutex);
        std::unique_ptr<MidiBackend> old;
        std::map<int, std::unique_ptr<MidiInput>> inputs;
        {
            std::lock_guard backendLock(_impl->_backendMutex);
            old = std::exchange(_impl->_backend, std::move(backend));
            std::lock_guard lock(_impl->_mutex);
            inputs.swap(_impl->_inputs);
            _impl->_portNames.clear();
            ++_impl->_generation;
        }
        inputs.clear();  // before the old system goes, and outside the port-table lock
        old.reset();
        const auto gone = std::exchange(_impl->_present, {});
        for (const auto& [port, name] : gone) {
            signalDeviceChanged(port, name, false);
        }
    }
    {
        std::lock_guard lock(_impl->_pollMutex);
        _impl->_pollNow = true;
    }
    _impl->_pollWake.notify_all();
}

}  // namespace vx::midi
