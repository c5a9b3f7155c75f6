#pragma once

#include <functional>

namespace vireo {
class IVXRuntime;
}

namespace orla::centralcontrol {

// What to do when the runtime refuses to run work because it is shutting down.
enum class WhenRefused : bool {
    Skip,     // setting something up: leave it undone
    RunHere,  // taking something back: do it on the caller's thread, it must not be kept
};

// Runs `work` on the host thread and returns once it has run: at once when the caller is on
// the host thread, else posted and waited for. The wait ends in every case: when the work ran,
// threw (logged) or was dropped unrun by the runtime (logged). Without a runtime there is no
// host thread to race with and the work runs here. False when the work did not run to its end.
bool runOnHostThread(vireo::IVXRuntime* runtime, const char* file, int line, const char* name,
                     const std::function<void()>& work, WhenRefused refused);

}  // namespace orla::centralcontrol
