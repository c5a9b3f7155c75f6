#pragma once

#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace orla::centralcontrol {

// A host service as the service holds it: set and taken back on the host's thread, read from
// any thread as a strong reference that stays valid for the whole call, even when the host
// takes the service back meanwhile. `Held` is std::shared_ptr<T> or std::weak_ptr<T>.
template <typename T, typename Held>
class ServiceRef {
public:
    std::shared_ptr<T> get() const {
        std::lock_guard lock(_mutex);
        if constexpr (std::is_same_v<Held, std::weak_ptr<T>>) {
            return _held.lock();
        } else {
            return _held;
        }
    }
    // The previous reference dies outside the lock: its destructor may call back.
    void set(Held held) {
        Held previous;
        std::lock_guard lock(_mutex);
        previous = std::exchange(_held, std::move(held));
    }
    void reset() { set(Held()); }

private:
    mutable std::mutex _mutex;
    Held _held;
};

template <typename T>
using SharedService = ServiceRef<T, std::shared_ptr<T>>;
template <typename T>
using WeakService = ServiceRef<T, std::weak_ptr<T>>;

}  // namespace orla::centralcontrol
