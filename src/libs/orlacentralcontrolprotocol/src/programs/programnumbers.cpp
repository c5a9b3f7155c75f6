#include "programs/programnumbers.h"

namespace orla::centralcontrol {

void ProgramNumbers::clear() {
    std::lock_guard lock(_mutex);
    _numbers.clear();
}

int32_t ProgramNumbers::assign(uint64_t programId) {
    std::lock_guard lock(_mutex);
    // The count of numbers while they are contiguous, and never a number a program still
    // holds after a removal left a gap.
    const int32_t number = _numbers.empty() ? 0 : _numbers.rbegin()->first + 1;
    _numbers[number] = programId;
    return number;
}

bool ProgramNumbers::erase(int32_t number) {
    std::lock_guard lock(_mutex);
    return _numbers.erase(number) > 0;
}

std::optional<uint64_t> ProgramNumbers::programIdOf(int32_t number) const {
    std::lock_guard lock(_mutex);
    const auto entry = _numbers.find(number);
    return entry == _numbers.end() ? std::nullopt : std::optional<uint64_t>(entry->second);
}

std::optional<int32_t> ProgramNumbers::numberOf(uint64_t programId) const {
    std::lock_guard lock(_mutex);
    for (const auto& [number, id] : _numbers) {
        if (id == programId && number >= 0) {
            return number;
        }
    }
    return std::nullopt;
}

std::size_t ProgramNumbers::size() const {
    std::lock_guard lock(_mutex);
    return _numbers.size();
}

}  // namespace orla::centralcontrol
