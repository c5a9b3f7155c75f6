#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sigslot/signal.hpp>
#include <vireo/mediadispatch/imedia.h>

namespace orla::mediadispatch {

// Kind values of a program media.
inline constexpr int32_t kProgramMediaVideo = 1;
inline constexpr int32_t kProgramMediaImage = 2;
inline constexpr int32_t kProgramMediaPresentation = 3;
inline constexpr int32_t kProgramMediaLiveInput = 4;

// A media placed in a program: one layer of it.
class IProgramMedia {
public:
    virtual ~IProgramMedia() = default;

    virtual uint64_t id() const = 0;
    virtual std::string name() const = 0;
    virtual std::shared_ptr<vireo::mediadispatch::IMedia> media() const = 0;
    virtual int32_t kind() const = 0;
    virtual int32_t editingMode() const = 0;
    virtual bool isMuted() const = 0;
    virtual int32_t volume() const = 0;
};

// A playlist of the engine.
class IProgram {
public:
    virtual ~IProgram() = default;

    virtual uint64_t id() const = 0;
    virtual uint64_t groupId() const = 0;
    virtual std::string name() const = 0;
    virtual int32_t playState() const = 0;
    virtual int32_t editingMode() const = 0;
    virtual std::vector<std::shared_ptr<IProgramMedia>> medias() const = 0;
    virtual bool isLocked() const = 0;

    sigslot::signal<> changed;
};

class IProgramGroup {
public:
    virtual ~IProgramGroup() = default;

    virtual uint64_t id() const = 0;
    virtual std::string name() const = 0;
    // The group's programs in order, as the given editing mode sees them.
    virtual void programs(std::vector<std::weak_ptr<IProgram>>& out, int32_t editingMode) const = 0;
    // Position of the program in the group, -1 when it is not there.
    virtual int32_t indexOf(uint64_t programId, int32_t editingMode) const = 0;
};

}  // namespace orla::mediadispatch
