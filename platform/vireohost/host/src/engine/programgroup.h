#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <orla/mediadispatch/iprogram.h>
#include <vireohost/engineobjects.h>

#include "engine/editingcopies.h"

namespace vireo::host::detail {

// A group of programs, with one program list per editing mode. The id never changes; the name
// and the lists are guarded by the engine's lock. Operations marked "lock held" are the engine's.
class EngineProgramGroup final : public orla::mediadispatch::IProgramGroup {
public:
    using Programs = std::vector<std::shared_ptr<EngineProgram>>;

    EngineProgramGroup(std::shared_ptr<std::mutex> engineMutex, uint64_t id, std::string name);

    uint64_t id() const override { return _id; }
    std::string name() const override;
    void programs(std::vector<std::weak_ptr<orla::mediadispatch::IProgram>>& out,
                  int32_t editingMode) const override;
    int32_t indexOf(uint64_t programId, int32_t editingMode) const override;

    // Lock held; mode must be an editing mode.
    Programs& list(int32_t mode) { return _programs[copyIndex(mode)]; }
    const Programs& list(int32_t mode) const { return _programs[copyIndex(mode)]; }
    int32_t position(uint64_t programId, int32_t mode) const;
    std::shared_ptr<EngineProgram> find(uint64_t programId, int32_t mode) const;
    const std::string& nameLocked() const { return _name; }
    void renameLocked(std::string name) { _name = std::move(name); }

private:
    const std::shared_ptr<std::mutex> _mutex;
    const uint64_t _id;
    std::string _name;
    std::array<Programs, kCopyCount> _programs;
};

}  // namespace vireo::host::detail
