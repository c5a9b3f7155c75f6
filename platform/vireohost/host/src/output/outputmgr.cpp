/*
 * Keeps the list of outputs and their angles under the engine's lock. OutputMgr owns one
 * SubOutputMgr, adds outputs through it, and hands it out as the sub-output interface once at
 * least one output exists. An output is accepted only with a nonzero id that is not yet listed and
 * an angle from 0 to 360. Setting info changes only the angle of a known output.
 */
#include <vireohost/outputmgr.h>

#include <algorithm>
#include <vector>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"

namespace vireo::host {

using orla::mediaoutput::OutputInfo;

namespace {

// NaN is refused too.
bool isAngle(float angle) {
    // Both ends are included, so 0 and 360 are both accepted.
    return angle >= 0.0f && angle <= 360.0f;
}

// The outputs, in the order they were added; guarded by the engine's lock.
class SubOutputMgr final : public orla::mediaoutput::ISubOutputMgr {
public:
    explicit SubOutputMgr(std::shared_ptr<detail::EngineCore> core) : _core(std::move(core)) {}

    // Ids come back in the order the outputs were added.
    std::vector<uint64_t> outputs() const override {
        const std::lock_guard lock(_core->mutex());
        std::vector<uint64_t> ids;
        for (const auto& output : _outputs) {
            ids.push_back(output.id);
        }
        return ids;
    }

    // out is left untouched when the id is unknown.
    bool outputInfo(uint64_t outputId, OutputInfo& out) const override {
        const std::lock_guard lock(_core->mutex());
        const OutputInfo* found = findLocked(outputId);
        if (found) {
            out = *found;
        }
        return found != nullptr;
    }

    // Only the angle is taken from info. An unknown id or an angle outside 0..360 is logged and
    // dropped, and an equal angle is neither stored nor logged.
    void setOutputInfo(const OutputInfo& info) override {
        const std::lock_guard lock(_core->mutex());
        OutputInfo* output = findLocked(info.id);
        if (!output || !isAngle(info.angle)) {
            TK_WARN("setOutputInfo: output {} refused angle {}", info.id, info.angle);
            return;
        }
        if (output->angle != info.angle) {
            output->angle = info.angle;
            TK_INFO("output {} angle {}", info.id, info.angle);
        }
    }

    bool isEmpty() const {
        const std::lock_guard lock(_core->mutex());
        return _outputs.empty();
    }

    bool add(uint64_t outputId, float angle) {
        const std::lock_guard lock(_core->mutex());
        // The id check also keeps ids unique, so a lookup by id finds at most one output.
        if (outputId == 0 || findLocked(outputId) || !isAngle(angle)) {
            TK_WARN(
                "addOutput: output {} at angle {} refused (id 0 or taken, or angle not in "
                "0..360)",
                outputId, angle);
            return false;
        }
        _outputs.push_back({outputId, angle, false});
        TK_DEBUG("added output {} at angle {}", outputId, angle);
        return true;
    }

private:
    // Callers must hold the engine's lock. The returned pointer is valid only until _outputs
    // grows, because push_back may reallocate.
    OutputInfo* findLocked(uint64_t outputId) { return find(_outputs, outputId); }
    const OutputInfo* findLocked(uint64_t outputId) const { return find(_outputs, outputId); }

    // Serves both lookups: the return type follows the constness of outputs, giving OutputInfo* or
    // const OutputInfo*.
    template <typename Outputs>
    static auto find(Outputs& outputs, uint64_t outputId) -> decltype(&outputs.front()) {
        const auto it = std::find_if(outputs.begin(), outputs.end(),
                                     [outputId](const auto& o) { return o.id == outputId; });
        return it == outputs.end() ? nullptr : &*it;
    }

    const std::shared_ptr<detail::EngineCore> _core;
    std::vector<OutputInfo> _outputs;
};

}  // namespace

struct OutputMgr::Impl {
    std::shared_ptr<SubOutputMgr> outputs;
};

OutputMgr::OutputMgr(std::shared_ptr<detail::EngineCore> core) : _impl(std::make_unique<Impl>()) {
    _impl->outputs = std::make_shared<SubOutputMgr>(std::move(core));
}

OutputMgr::~OutputMgr() = default;

std::shared_ptr<orla::mediaoutput::ISubOutputMgr> OutputMgr::subOutputMgr() const {
    // Null until the first successful addOutput. Nothing in SubOutputMgr removes outputs, so it
    // stays non-null after that.
    return _impl->outputs->isEmpty() ? nullptr : _impl->outputs;
}

bool OutputMgr::addOutput(uint64_t outputId, float angle) {
    return _impl->outputs->add(outputId, angle);
}

}  // namespace vireo::host
