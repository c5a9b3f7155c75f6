#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vireo::host::detail {

// The signals a change queues while it holds the engine's lock, emitted in order once the lock
// is released: slots may then call back into the engine, even from other threads.
class PendingSignals {
public:
    PendingSignals() = default;
    PendingSignals(const PendingSignals&) = delete;
    PendingSignals& operator=(const PendingSignals&) = delete;

    template <typename Emission>
    void add(Emission&& emission) {
        _emissions.emplace_back(std::forward<Emission>(emission));
    }

    // Lock released.
    void emit() {
        for (const auto& emission : std::exchange(_emissions, {})) {
            emission();
        }
    }

private:
    std::vector<std::function<void()>> _emissions;
};

// Queues emit(target) for when the lock is released, if the target still exists then: the
// engine holds the objects carrying its signals weakly, as they hold the engine.
template <typename Target, typename Emit>
void queueOn(PendingSignals& signals, std::weak_ptr<Target> target, Emit emit) {
    signals.add([target = std::move(target), emit = std::move(emit)] {
        if (const auto alive = target.lock()) {
            emit(*alive);
        }
    });
}

}  // namespace vireo::host::detail
