#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace orla::centralcontrol {

// The controller numbers: the small integers under which controllers know the host's
// programs, each mapped to a program id. Safe from any thread; a caller that must keep the
// map still across several calls (a list request renumbering, a removal looking up and
// erasing) holds it with hold().
class ProgramNumbers {
public:
    std::unique_lock<std::recursive_mutex> hold() const {
        return std::unique_lock<std::recursive_mutex>(_mutex);
    }

    void clear();
    // Gives the program a number no other program holds (one past the highest in use) and
    // returns it.
    int32_t assign(uint64_t programId);
    bool erase(int32_t number);
    std::optional<uint64_t> programIdOf(int32_t number) const;
    // The number the program is known by, when it has one.
    std::optional<int32_t> numberOf(uint64_t programId) const;
    std::size_t size() const;

private:
    mutable std::recursive_mutex _mutex;
    std::map<int32_t, uint64_t> _numbers;
};

}  // namespace orla::centralcontrol
