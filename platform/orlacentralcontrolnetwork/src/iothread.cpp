#include "iothread.h"

#include <exception>
#include <system_error>

#include <pthread.h>

#include <tkspdlog/tklog.h>
#include <asio/post.hpp>

namespace orla::centralcontrolnetwork::detail {

IoThread::~IoThread() {
    stop([] {});
}

bool IoThread::start() {
    if (running()) {
        return true;
    }
    _context.restart();
    _guard.emplace(_context.get_executor());
    try {
        _thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        _guard.reset();
        TK_ERROR("cannot start the {} I/O thread: {}", _name, e.what());
        return false;
    }
    // Names show up in debuggers and top; Linux allows 15 characters.
    pthread_setname_np(_thread.native_handle(), _name);
    return true;
}

void IoThread::stop(std::function<void()> closeAll) {
    if (!running()) {
        return;
    }
    asio::post(_context, std::move(closeAll));
    _guard.reset();
    _thread.join();
}

void IoThread::run() {
    // A handler that throws must not end the thread silently: report and keep serving.
    for (;;) {
        try {
            _context.run();
            return;
        } catch (const std::exception& e) {
            TK_ERROR("{} I/O thread: unexpected exception: {}", _name, e.what());
        } catch (...) {
            TK_ERROR("{} I/O thread: unexpected exception", _name);
        }
    }
}

}  // namespace orla::centralcontrolnetwork::detail
