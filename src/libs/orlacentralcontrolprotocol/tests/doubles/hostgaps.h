/*
 * Wraps an engine dispatcher and forwards every call to it, except two that a test bends through
 * the four public tables. The test fills those tables first, since each lookup reads them at call
 * time. programMedia() asks the engine first, then wraps what it finds in a GappedMedia that may
 * carry a replacement media, no media, or another id. programOwning() answers null for ids listed
 * as unowned. StillMedia gives a test a fixed timeline to put into the `medias` table.
 */
#pragma once

// The engine's program dispatcher with the gaps a real host may show and the in-memory engine
// never does: a program media that has lost its media (while a replacement loads), a program
// media whose owning program is gone, a program media the dispatcher hands out under another
// id than its program knows it by (after the host swapped the object behind a layer), and a
// media whose timeline says what the engine never would (a position past its end).
// Everything else goes to the engine's dispatcher unchanged. Its own signals never fire.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <vireo/mediadispatch/imedia.h>

namespace orla::centralcontrol::testing {

// A media that stands still where it is put.
class StillMedia final : public vireo::mediadispatch::IMedia {
public:
    // Both values are stored as given, with nothing checked between them, so StillMedia(1000,
    // 1500) reports a position 500 ms past its end.
    StillMedia(int64_t durationMs, int64_t positionMs)
        : _durationMs(durationMs), _positionMs(positionMs) {}

    // Every StillMedia answers id 1, so two of them cannot be told apart by id.
    uint64_t id() const override { return 1; }
    int32_t playState() const override { return 0; }
    int32_t kind() const override { return vireo::mediadispatch::kMediaVideo; }
    int64_t durationMs() const override { return _durationMs; }
    int64_t positionMs() const override { return _positionMs; }
    int32_t volume() const override { return 100; }
    // Calls are ignored, so volume() stays 100 whatever is set.
    void setVolume(int32_t) override {}

private:
    const int64_t _durationMs;
    const int64_t _positionMs;
};

class DispatchWithGaps final : public orla::mediadispatch::IProgramDispatch {
public:
    // Every forwarding method dereferences `_engine` unchecked, so the engine passed in must be
    // non-null.
    explicit DispatchWithGaps(std::shared_ptr<orla::mediadispatch::IProgramDispatch> engine)
        : _engine(std::move(engine)) {}

    // Program media ids whose media() is null.
    std::set<uint64_t> withoutMedia;
    // Program media ids no program owns.
    std::set<uint64_t> unowned;
    // Program media id -> the id the dispatcher's program media reports.
    std::map<uint64_t, uint64_t> reportedIds;
    // Program media id -> the media it shows instead of the engine's.
    std::map<uint64_t, std::shared_ptr<vireo::mediadispatch::IMedia>> medias;

    int32_t editingMode() const override { return _engine->editingMode(); }
    uint64_t currentGroupId() const override { return _engine->currentGroupId(); }
    uint64_t programIdAt(uint64_t groupId, int32_t index) const override {
        return _engine->programIdAt(groupId, index);
    }
    std::shared_ptr<orla::mediadispatch::IProgram> currentProgram(int32_t mode) const override {
        return _engine->currentProgram(mode);
    }
    std::shared_ptr<orla::mediadispatch::IProgram> programById(uint64_t programId,
                                                               int32_t mode) const override {
        return _engine->programById(programId, mode);
    }
    std::shared_ptr<orla::mediadispatch::IProgramMedia> programMedia(uint64_t programMediaId,
                                                                     int32_t mode) const override {
        // The engine decides whether the program media exists. An id the engine does not know
        // yields null even if it appears in the tables below, so the tables can only alter program
        // medias the engine already has.
        auto found = _engine->programMedia(programMediaId, mode);
        if (!found) {
            return nullptr;
        }
        const auto reported = reportedIds.find(programMediaId);
        std::shared_ptr<vireo::mediadispatch::IMedia> media;
        // `withoutMedia` is checked before `medias`, so an id listed in both ends up with a null
        // media.
        if (withoutMedia.count(programMediaId) == 0) {
            const auto instead = medias.find(programMediaId);
            // With `medias[5]` set to StillMedia(1000, 1500), programMedia(5, mode)->media()
            // returns that still media and never the engine's own.
            media = instead == medias.end() ? found->media() : instead->second;
        }
        // A new wrapper is built on every call, so two lookups of one id give distinct objects.
        // With `reportedIds` = {5 -> 8}, programMedia(5, mode)->id() returns 8 while the engine
        // still knows the object as 5.
        return std::make_shared<GappedMedia>(
            std::move(found), std::move(media),
            reported == reportedIds.end() ? programMediaId : reported->second);
    }
    std::shared_ptr<orla::mediadispatch::IProgramGroup> programGroup(
        uint64_t groupId) const override {
        return _engine->programGroup(groupId);
    }
    void programGroups(
        std::vector<std::weak_ptr<orla::mediadispatch::IProgramGroup>>& out) const override {
        _engine->programGroups(out);
    }
    int32_t groupIndex(
        const std::shared_ptr<orla::mediadispatch::IProgramGroup>& group) const override {
        return _engine->groupIndex(group);
    }
    void play(const orla::mediadispatch::ProgramRequest& request) override {
        _engine->play(request);
    }
    void pause(const orla::mediadispatch::ProgramRequest& request) override {
        _engine->pause(request);
    }
    void stop(const orla::mediadispatch::ProgramRequest& request) override {
        _engine->stop(request);
    }
    void select(uint64_t groupId, uint64_t programId) override {
        _engine->select(groupId, programId);
    }
    std::shared_ptr<orla::mediadispatch::IProgram> nextProgram(uint64_t groupId, uint64_t programId,
                                                               int32_t mode) const override {
        return _engine->nextProgram(groupId, programId, mode);
    }
    std::shared_ptr<orla::mediadispatch::IProgram> previousProgram(uint64_t groupId,
                                                                   uint64_t programId,
                                                                   int32_t mode) const override {
        return _engine->previousProgram(groupId, programId, mode);
    }
    void globalPlay(int32_t mode, int32_t reserved) override {
        _engine->globalPlay(mode, reserved);
    }
    void globalPause(int32_t mode, int32_t reserved) override {
        _engine->globalPause(mode, reserved);
    }
    void globalStop(int32_t mode) override { _engine->globalStop(mode); }
    void layers(
        std::vector<std::shared_ptr<orla::mediadispatch::IProgramMedia>>& out) const override {
        // The layer list comes straight from the engine without wrapping, so the tables' gaps show
        // up only through programMedia(), not through layers() or layerAt().
        _engine->layers(out);
    }
    int32_t layerIndexOf(uint64_t programMediaId) const override {
        // The index is looked up under the id the caller passes, which is the engine's id and not
        // a remapped one from `reportedIds`.
        return _engine->layerIndexOf(programMediaId);
    }
    std::shared_ptr<orla::mediadispatch::ILayer> layerAt(int32_t index) const override {
        return _engine->layerAt(index);
    }
    std::shared_ptr<orla::mediadispatch::IProgram> programOwning(uint64_t programMediaId,
                                                                 int32_t mode) const override {
        // Only ownership lookups see `unowned`. A program media obtained through programMedia()
        // still reports its engine programId().
        return unowned.count(programMediaId) != 0 ? nullptr
                                                  : _engine->programOwning(programMediaId, mode);
    }
    void playAlone(const orla::mediadispatch::ProgramMediaRequest& request) override {
        _engine->playAlone(request);
    }
    void stopAlone(const orla::mediadispatch::ProgramMediaRequest& request) override {
        _engine->stopAlone(request);
    }
    void seek(const std::vector<orla::mediadispatch::SeekRequest>& requests) override {
        _engine->seek(requests);
    }
    void deleteProgramMedia(const orla::mediadispatch::ProgramMediaRequest& request,
                            int32_t origin) override {
        _engine->deleteProgramMedia(request, origin);
    }
    void removeAllMedias(uint64_t programId, int32_t mode, int32_t origin) override {
        _engine->removeAllMedias(programId, mode, origin);
    }
    std::shared_ptr<orla::mediadispatch::IProgramMedia> addMedia(
        uint64_t programId, int32_t mode,
        const std::shared_ptr<vireo::resource::IResource>& resource, int32_t origin) override {
        return _engine->addMedia(programId, mode, resource, origin);
    }
    std::shared_ptr<vireo::resource::IResource> programResource(int32_t kind,
                                                                uint64_t programId) const override {
        return _engine->programResource(kind, programId);
    }

private:
    // The engine's program media with another media (or none), or under another id.
    class GappedMedia final : public orla::mediadispatch::IProgramMedia {
    public:
        // `media` may be null and `reportedId` may differ from the engine's id. Both are fixed for
        // the wrapper's lifetime, so later table changes do not reach wrappers already handed out.
        GappedMedia(std::shared_ptr<orla::mediadispatch::IProgramMedia> engine,
                    std::shared_ptr<vireo::mediadispatch::IMedia> media, uint64_t reportedId)
            : _engine(std::move(engine)), _media(std::move(media)), _reportedId(reportedId) {}

        // Only id() and media() differ from the engine's program media; every other accessor
        // forwards to it.
        uint64_t id() const override { return _reportedId; }
        std::string name() const override { return _engine->name(); }
        // Returns what was chosen at construction, even after the engine's program media has
        // changed its own media.
        std::shared_ptr<vireo::mediadispatch::IMedia> media() const override { return _media; }
        int32_t kind() const override { return _engine->kind(); }
        int32_t editingMode() const override { return _engine->editingMode(); }
        bool isMuted() const override { return _engine->isMuted(); }
        int32_t volume() const override { return _engine->volume(); }
        // Muting passes through to the engine, so its effect is real and visible to any later
        // lookup of the same id.
        void setMuted(bool muted) override { _engine->setMuted(muted); }
        uint64_t programId() const override { return _engine->programId(); }
        uint64_t ownerKey() const override { return _engine->ownerKey(); }
        uint64_t resourceId() const override { return _engine->resourceId(); }

    private:
        const std::shared_ptr<orla::mediadispatch::IProgramMedia> _engine;
        const std::shared_ptr<vireo::mediadispatch::IMedia> _media;
        const uint64_t _reportedId;
    };

    // Shared with no other state, so the tables above are the only difference between this
    // dispatcher and the engine.
    const std::shared_ptr<orla::mediadispatch::IProgramDispatch> _engine;
};

}  // namespace orla::centralcontrol::testing
