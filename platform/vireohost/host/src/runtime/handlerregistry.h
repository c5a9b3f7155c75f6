#pragma once

#include <map>
#include <mutex>
#include <vector>

namespace vireo::host::detail {

// Handlers registered under unique keys, safe to use from any thread. Handlers are handed out
// as copies and destroyed outside the lock, so a handler's captures may call back in.
template <typename Key, typename Handler>
class HandlerRegistry {
public:
    // False when the key is taken or the handler is empty.
    bool add(Key key, Handler handler) {
        if (!handler) {
            return false;
        }
        const std::lock_guard lock(_mutex);
        return _handlers.emplace(std::move(key), std::move(handler)).second;
    }

    void remove(const Key& key) {
        Handler removed;
        const std::lock_guard lock(_mutex);
        const auto it = _handlers.find(key);
        if (it != _handlers.end()) {
            removed = std::move(it->second);
            _handlers.erase(it);
        }
    }

    // The handlers whose keys run from `first` on, in key order, for as long as within(key).
    template <typename Within>
    std::vector<Handler> range(const Key& first, Within within) const {
        std::vector<Handler> out;
        const std::lock_guard lock(_mutex);
        for (auto it = _handlers.lower_bound(first); it != _handlers.end() && within(it->first);
             ++it) {
            out.push_back(it->second);
        }
        return out;
    }

private:
    mutable std::mutex _mutex;
    std::map<Key, Handler> _handlers;
};

}  // namespace vireo::host::detail
