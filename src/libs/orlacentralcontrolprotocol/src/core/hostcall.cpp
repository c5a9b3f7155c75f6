/*
 * Runs work on the host runtime's thread and blocks the caller until it has an outcome. It runs
 * inline when there is no runtime or the caller is already on the host thread; otherwise it is
 * posted with a shared Completion that the caller waits on. A DropReporter tied to the posted task
 * turns its destruction into a Dropped outcome, so a runtime that discards work never leaves the
 * caller waiting.
 */
#include "core/hostcall.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>
#include <vireo/ivxruntime.h>

namespace orla::centralcontrol {

namespace {

enum class Outcome : uint8_t { Pending, Ran, Threw, Dropped };

// Shared by the waiter and the posted task. The task's copy reports Dropped when it is
// destroyed without having run, which is how a runtime that shuts down lets go of work.
class Completion {
public:
    void finish(Outcome outcome) {
        {
            std::lock_guard lock(_mutex);
            // First outcome wins: after a task reports Ran, its reporter's destruction still calls
            // finish(Dropped), which stops here.
            if (_outcome != Outcome::Pending) {
                return;
            }
            _outcome = outcome;
        }
        _done.notify_all();
    }
    Outcome wait() {
        std::unique_lock lock(_mutex);
        _done.wait(lock, [this] { return _outcome != Outcome::Pending; });
        return _outcome;
    }

private:
    std::mutex _mutex;
    std::condition_variable _done;
    Outcome _outcome = Outcome::Pending;
};

struct DropReporter {
    explicit DropReporter(std::shared_ptr<Completion> c) : completion(std::move(c)) {}
    ~DropReporter() { completion->finish(Outcome::Dropped); }
    DropReporter(const DropReporter&) = delete;
    DropReporter& operator=(const DropReporter&) = delete;

    std::shared_ptr<Completion> completion;
};

// ran stays false when work throws, since the guard catches before the assignment.
bool runWork(const char* name, const std::function<void()>& work) {
    bool ran = false;
    TK::callGuarded(name, [&] {
        work();
        ran = true;
    });
    return ran;
}

}  // namespace

bool runOnHostThread(vireo::IVXRuntime* runtime, const char* file, int line, const char* name,
                     const std::function<void()>& work, WhenRefused refused) {
    if (!runtime) {
        return runWork(name, work);
    }
    // Checked before the host-thread test, so a refusing runtime skips or moves work even when
    // called on the host thread.
    if (!runtime->mayRun(file, line, name)) {
        if (refused == WhenRefused::RunHere) {
            TK_DEBUG("{}: the host is shutting down; done on the caller's thread", name);
            return runWork(name, work);
        }
        TK_DEBUG("{}: the host is shutting down; not done", name);
        return false;
    }
    if (runtime->isHostThread()) {
        return runWork(name, work);
    }
    auto completion = std::make_shared<Completion>();
    // Held by shared_ptr so every copy of the posted task shares one reporter; Dropped fires only
    // when the last copy goes unrun.
    auto reporter = std::make_shared<DropReporter>(completion);
    runtime->post(
        [reporter = std::move(reporter), &work, name] {
            const bool ran = runWork(name, work);
            reporter->completion->finish(ran ? Outcome::Ran : Outcome::Threw);
        },
        file, line, name);
    switch (completion->wait()) {
        case Outcome::Ran:
            return true;
        case Outcome::Dropped:
            TK_WARN("{}: the host dropped the work before it ran; not done", name);
            return false;
        case Outcome::Threw:
        case Outcome::Pending:
            break;
    }
    return false;
}

}  // namespace orla::centralcontrol
