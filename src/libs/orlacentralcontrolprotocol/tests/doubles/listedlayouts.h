#pragma once

// Output layouts a test lays out itself, for what the in-memory engine does not do: one
// program's layout whose patches show the listed program medias, in index order. The engine
// shows a program media on one patch only, where a host may show it on several; and the
// engine refuses some geometries that a host may still hand out. The patches keep whatever
// geometry they are given, so a test can read back exactly what the service wrote.

#include <cstdint>
#include <memory>
#include <vector>

#include <orla/mediadispatch/editingmode.h>
#include <orla/mediaoutput/imediaoutputlayoutmgr.h>

namespace orla::centralcontrol::testing {

class ListedLayouts final : public orla::mediaoutput::IMediaOutputLayoutMgr {
public:
    class Patch final : public orla::mediaoutput::IOutputPatch {
    public:
        Patch(uint64_t id, uint64_t programMediaId,
              const orla::mediaoutput::PatchGeometry& geometry)
            : _id(id), _programMediaId(programMediaId), _geometry(geometry) {}
        uint64_t id() const override { return _id; }
        uint64_t programMediaId() const override { return _programMediaId; }
        orla::mediaoutput::PatchGeometry geometry() const override { return _geometry; }
        void setGeometry(const orla::mediaoutput::PatchGeometry& geometry) override {
            _geometry = geometry;
        }
        int32_t level() const override { return 0; }
        bool isLocked() const override { return false; }

    private:
        const uint64_t _id;
        const uint64_t _programMediaId;
        orla::mediaoutput::PatchGeometry _geometry;
    };

    // Patch i (id 9000 + i) shows shown[i] and starts at `geometry`.
    ListedLayouts(uint64_t programId, const std::vector<uint64_t>& shown,
                  const orla::mediaoutput::PatchGeometry& geometry = {})
        : _layout(std::make_shared<Layout>(programId, shown, geometry)) {}

    int32_t editingMode() const override { return orla::mediadispatch::kStageMode; }
    void switchEditingMode(int32_t) override {}
    std::shared_ptr<orla::mediaoutput::IOutputLayout> layout(uint64_t programId) const override {
        return programId == _layout->programId() ? _layout : nullptr;
    }
    bool followsCurrentProgram(uint64_t) const override { return false; }
    void setPatchesLocked(const std::vector<uint64_t>&, bool) override {}

    std::shared_ptr<Patch> patch(std::size_t index) const { return _layout->patches->at(index); }

private:
    class Patches final : public orla::mediaoutput::IOutputPatchManager {
    public:
        Patches(const std::vector<uint64_t>& shown,
                const orla::mediaoutput::PatchGeometry& geometry) {
            for (const uint64_t programMediaId : shown) {
                _patches.push_back(
                    std::make_shared<Patch>(9000 + _patches.size(), programMediaId, geometry));
            }
        }
        int32_t patchCount() const override { return static_cast<int32_t>(_patches.size()); }
        std::shared_ptr<orla::mediaoutput::IOutputPatch> patchAt(int32_t index) const override {
            return index >= 0 && index < patchCount() ? _patches[index] : nullptr;
        }
        int32_t indexOf(uint64_t patchId) const override {
            for (int32_t i = 0; i < patchCount(); ++i) {
                if (_patches[i]->id() == patchId) {
                    return i;
                }
            }
            return -1;
        }
        std::vector<std::shared_ptr<orla::mediaoutput::IOutputPatch>> patches() const override {
            return {_patches.begin(), _patches.end()};
        }
        std::vector<std::shared_ptr<orla::mediaoutput::IOutputPatch>> patchesShowing(
            uint64_t programMediaId) const override {
            std::vector<std::shared_ptr<orla::mediaoutput::IOutputPatch>> showing;
            for (const auto& patch : _patches) {
                if (patch->programMediaId() == programMediaId) {
                    showing.push_back(patch);
                }
            }
            return showing;
        }
        int32_t firstSelectedIndex() const override { return -1; }
        void applyLevel(uint64_t, int32_t) override {}

        std::shared_ptr<Patch> at(std::size_t index) const { return _patches.at(index); }

    private:
        std::vector<std::shared_ptr<Patch>> _patches;
    };

    class Layout final : public orla::mediaoutput::IOutputLayout {
    public:
        Layout(uint64_t programId, const std::vector<uint64_t>& shown,
               const orla::mediaoutput::PatchGeometry& geometry)
            : patches(std::make_shared<Patches>(shown, geometry)), _programId(programId) {}
        uint64_t programId() const override { return _programId; }
        std::shared_ptr<orla::mediaoutput::IOutputPatchManager> patchManager() const override {
            return patches;
        }

        const std::shared_ptr<Patches> patches;

    private:
        const uint64_t _programId;
    };

    const std::shared_ptr<Layout> _layout;
};

}  // namespace orla::centralcontrol::testing
