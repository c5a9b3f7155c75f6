#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <orla/mediadispatch/iprogram.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>
#include <vireo/mediadispatch/imedia.h>
#include <vireo/mediadispatch/ipptmedia.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

namespace detail {
struct MediaSetup;
struct ProgramSetup;
}  // namespace detail

// Threading of the objects below (as of everything the engine hands out): every operation may
// be called from any thread, as they share the engine's lock. A change emits its signals on the
// calling thread once the lock is released, so slots may call back into the engine.

// A media of the in-memory engine, in one program copy. Made by MediaEngine::addLayer, and
// anew when a layer's media is replaced. Its position is computed on demand from the engine
// clock: what it had played when it last stopped advancing, plus the time since it started
// playing, clamped to its duration.
class EngineMedia : public vireo::mediadispatch::IMedia,
                    public std::enable_shared_from_this<EngineMedia> {
public:
    // Only the engine can provide a setup.
    explicit EngineMedia(const detail::MediaSetup& setup);
    ~EngineMedia() override;
    EngineMedia(const EngineMedia&) = delete;
    EngineMedia& operator=(const EngineMedia&) = delete;

    uint64_t id() const override;
    // A vireo::mediadispatch::MediaPlayState value.
    int32_t playState() const override;

    std::string name() const;
    int32_t kind() const override;
    // The editing mode of the program copy the media belongs to.
    int32_t editingMode() const;
    int64_t durationMs() const override;
    // 0 for a media without duration.
    int64_t positionMs() const override;
    int32_t volume() const override;
    bool isMuted() const;

    // Emit propertyChanged when the value changes. The position is clamped to the duration.
    void setDurationMs(int64_t durationMs);
    void setPositionMs(int64_t positionMs);
    // Emit audioChanged when the value changes. The volume is clamped to 0..100.
    void setVolume(int32_t volume) override;
    void setMuted(bool muted);

protected:
    // The lock its state, and a subclass's, is guarded by.
    std::mutex& engineMutex() const;

private:
    friend class detail::EngineCore;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// A media of kind presentation: its pages. The current page starts at 1 and belongs to this
// copy of the layer. A page change emits the owning program media's slideChanged (program media
// id, media id, page count, current page). Requests clients emit on jumpToPage are carried out
// (goToPage); pageUp and pageDown only announce a turn the client then asks for.
class EnginePresentation final : public EngineMedia, public vireo::mediadispatch::IPPTMedia {
public:
    // Only the engine can provide a setup.
    explicit EnginePresentation(const detail::MediaSetup& setup);
    ~EnginePresentation() override;

    // One page back or on, staying within 1..pageCount().
    void previousPage() override;
    void nextPage() override;
    int32_t currentPage() const override;
    int32_t pageCount() const override;
    // Shows the page, clamped to 1..pageCount().
    void goToPage(int32_t page);

private:
    // To the page `value` on from the current one, or to page `value` when not relative.
    void showPage(bool relative, int32_t value);

    friend class detail::EngineCore;
    struct Pages;
    std::unique_ptr<Pages> _pages;
};

// One editing mode's copy of a program (playlist) of the in-memory engine. Made by
// MediaEngine::addProgram.
class EngineProgram final : public orla::mediadispatch::IProgram,
                            public std::enable_shared_from_this<EngineProgram> {
public:
    // Only the engine can provide a setup.
    explicit EngineProgram(const detail::ProgramSetup& setup);
    ~EngineProgram() override;
    EngineProgram(const EngineProgram&) = delete;
    EngineProgram& operator=(const EngineProgram&) = delete;

    uint64_t id() const override;
    uint64_t groupId() const override;
    std::string name() const override;
    // An orla::mediadispatch::ProgramPlayState value.
    int32_t playState() const override;
    // The mode of this copy: kStageMode or kPreviewMode.
    int32_t editingMode() const override;
    // In layer order: the order they were added, as the patches of its layout.
    std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>> medias() const override;
    std::shared_ptr<orla::mediadispatch::IProgramMedia> programMedia(
        uint64_t programMediaId) const override;
    bool isLocked() const override;

    bool followsStage() const;
    // This copy's output layout.
    std::shared_ptr<orla::mediaoutput::IOutputLayout> layout() const;
    // The media of each layer, in layer order.
    std::vector<std::shared_ptr<EngineMedia>> layerMedias() const;

private:
    friend class detail::EngineCore;
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
