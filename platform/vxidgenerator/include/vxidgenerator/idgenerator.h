#pragma once

#include <cstdint>

namespace vireo {

// Hands out identifiers for things made while the host runs.
class IdGenerator {
public:
    // A 64-bit identifier no earlier call of this process returned, and far above the small
    // numbers shows and media folders use; any thread. Identifiers of a later run start above
    // those of an earlier one (they begin at the clock's milliseconds times 2^20).
    static uint64_t getUuid();
};

}  // namespace vireo
