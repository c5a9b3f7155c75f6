#pragma once

#include <functional>
#include <optional>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>

namespace orla::centralcontrolnetwork::detail {

// One channel's I/O thread and the io_context it runs. The context outlives every start/stop
// cycle, so other threads may post to it at any time.
class IoThread {
public:
    explicit IoThread(const char* name) : _name(name) {}
    ~IoThread();
    IoThread(const IoThread&) = delete;
    IoThread& operator=(const IoThread&) = delete;

    asio::io_context& context() noexcept { return _context; }
    // Not thread-safe against stop(): callers serialise start and stop.
    bool start();
    // Runs `closeAll` on the I/O thread, then waits until every pending operation has
    // completed and the thread has ended. `closeAll` must close everything that keeps
    // operations pending (acceptors, sockets, ports), or this never returns.
    void stop(std::function<void()> closeAll);
    bool running() const noexcept { return _thread.joinable(); }
    bool inThisThread() const noexcept { return _executor.running_in_this_thread(); }

private:
    void run();

    const char* _name;
    asio::io_context _context{1};
    const asio::io_context::executor_type _executor = _context.get_executor();
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> _guard;
    std::thread _thread;
};

}  // namespace orla::centralcontrolnetwork::detail
