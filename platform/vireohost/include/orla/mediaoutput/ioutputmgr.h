#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orla::mediaoutput {

// One physical output (a cable to an LED processor) as the host describes it.
struct OutputInfo {
    uint64_t id = 0;
    float angle = 0.0f;  // degrees
    // Set by a client that changed the angle, so the host applies it.
    bool angleChanged = false;
};

// The physical outputs of the machine.
class ISubOutputMgr {
public:
    virtual ~ISubOutputMgr() = default;

    virtual std::vector<uint64_t> outputs() const = 0;
    // False when there is no such output.
    virtual bool outputInfo(uint64_t outputId, OutputInfo& out) const = 0;
    virtual void setOutputInfo(const OutputInfo& info) = 0;
};

// The outputs of the engine. Operations may be called from any thread.
class IOutputMgr {
public:
    virtual ~IOutputMgr() = default;

    // Empty when the machine has no physical outputs to manage.
    virtual std::shared_ptr<ISubOutputMgr> subOutputMgr() const = 0;
};

}  // namespace orla::mediaoutput
