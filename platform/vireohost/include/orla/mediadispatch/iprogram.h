#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <vireo/mediadispatch/imedia.h>
#include <sigslot/signal.hpp>

namespace orla::mediadispatch {

// Kind values of a program media.
inline constexpr int32_t kProgramMediaVideo = 1;
inline constexpr int32_t kProgramMediaImage = 2;
inline constexpr int32_t kProgramMediaPresentation = 3;
inline constexpr int32_t kProgramMediaLiveInput = 4;

// Threading of the engine objects below: their getters may be called from any thread; their
// signals are emitted on the host thread.

// A media placed in a program: one layer of it. Every program exists once per editing mode, and
// so does each of its program medias: the copies share their id and are told apart by mode.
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
    virtual void setMuted(bool muted) = 0;
    // The program it belongs to, and the key the host files the program under (its group).
    virtual uint64_t programId() const = 0;
    virtual uint64_t ownerKey() const = 0;
    // The resource of the media library it shows, 0 when none.
    virtual uint64_t resourceId() const = 0;

    // The program media now shows another resource: media() is a new object, so whoever
    // follows the media's signals must connect again.
    sigslot::signal<std::weak_ptr<IProgramMedia>> mediaReplaced;
    // Its resource was loaded again (the file changed or was found elsewhere), with the same
    // consequence for media().
    sigslot::signal<std::weak_ptr<IProgramMedia>> resourceReloaded;
    // Presentations only (kProgramMediaPresentation): the slide shown changed.
    // (program media id, media id, page count, current page counted from 1)
    sigslot::signal<uint64_t, uint64_t, int32_t, int32_t> slideChanged;
};

// One layer of the program on stage as the dispatcher numbers them: the program medias stacked
// there, per editing mode.
class ILayer {
public:
    virtual ~ILayer() = default;

    virtual void programMedias(std::vector<std::shared_ptr<IProgramMedia>>& out,
                               int32_t editingMode) const = 0;
};

// A playlist of the engine, as one editing mode sees it.
class IProgram {
public:
    virtual ~IProgram() = default;

    virtual uint64_t id() const = 0;
    virtual uint64_t groupId() const = 0;
    virtual std::string name() const = 0;
    virtual int32_t playState() const = 0;
    virtual int32_t editingMode() const = 0;
    virtual std::vector<std::shared_ptr<IProgramMedia>> medias() const = 0;
    // One of medias(), nullptr when the program has no such program media.
    virtual std::shared_ptr<IProgramMedia> programMedia(uint64_t programMediaId) const = 0;
    virtual bool isLocked() const = 0;

    // Its name, lock or settings changed.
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

    // A program joined the group at its end: (group id, program, true when it is a duplicate of
    // another program).
    sigslot::signal<uint64_t, std::weak_ptr<IProgram>, bool> programAppended;
    // A program joined the group before another: (group id, id of the program now after it,
    // program).
    sigslot::signal<uint64_t, uint64_t, std::weak_ptr<IProgram>> programInserted;
    // (program id)
    sigslot::signal<uint64_t> programDeleted;
    // (group id, new name)
    sigslot::signal<uint64_t, std::string> renamed;
    // The order of the programs changed. (group id)
    sigslot::signal<uint64_t> programsReordered;
};

}  // namespace orla::mediadispatch
