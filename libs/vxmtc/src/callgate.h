#pragma once

// Lets calls from other threads into an object run until the object closes the gate; closing
// waits for the calls already inside. A signal connection alone cannot promise that: an
// emission that took its slot list before the disconnection may still call the slot once.

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::mtc {

class CallGate {
public:
    // False once closed: the caller must not touch the object.
    bool enter() {
        std::lock_guard lock(_mutex);
        if (_closed) {
            return false;
        }
        _inside.push_back(std::this_thread::get_id());
        return true;
    }

    void leave() {
        {
            std::lock_guard lock(_mutex);
            _inside.erase(std::find(_inside.begin(), _inside.end(), std::this_thread::get_id()));
        }
        _left.notify_all();
    }

    // Calls made by the closing thread itself (the object destroyed from its own slot) are not
    // waited for; they must not touch the object after it returns.
    void close() {
        std::unique_lock lock(_mutex);
        _closed = true;
        const auto self = std::this_thread::get_id();
        _left.wait(lock, [&] {
            return std::all_of(_inside.begin(), _inside.end(),
                               [&](std::thread::id id) { return id == self; });
        });
    }

    class Pass {
    public:
        explicit Pass(CallGate& gate) : _gate(gate), _open(gate.enter()) {}
        ~Pass() {
            if (_open) {
                _gate.leave();
            }
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return _open; }

    private:
        CallGate& _gate;
        const bool _open;
    };

private:
    std::mutex _mutex;
    std::condition_variable _left;
    std::vector<std::thread::id> _inside;
    bool _closed = false;
};

}  // namespace vx::mtc
