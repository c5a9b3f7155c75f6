#pragma once

#include <vireo/ivxruntime.h>

namespace orla::centralcontrol::testing {

// A runtime whose only job here is to say which instance this is; tasks run
// at once on the caller's thread.
class FakeRuntime final : public vireo::IVXRuntime {
public:
    explicit FakeRuntime(bool primary = true) : _primary(primary) {}

    void post(Task task, const char*, int, const char*) override { task(); }
    int32_t startTimer(int32_t, Task, int32_t) override { return -1; }
    void stopTimer(int32_t) override {}
    bool isPrimaryInstance() const override { return _primary; }
    bool isHostThread() const override { return true; }
    bool mayRun(const char*, int, const char*) const override { return true; }

private:
    bool _primary;
};

}  // namespace orla::centralcontrol::testing
