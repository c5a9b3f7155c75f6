/*
 * A process-wide atomic counter, seeded once with wall-clock milliseconds shifted left 20 bits
 * (1000 ms gives 1048576000), hands out each value once.
 */
#include "vxidgenerator/idgenerator.h"

#include <atomic>
#include <chrono>

namespace vireo {

namespace {

uint64_t firstId() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count())
           << 20;
}

}  // namespace

uint64_t IdGenerator::getUuid() {
    // Initialised once, thread-safely, on the first call.
    static std::atomic<uint64_t> next{firstId()};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace vireo
