#pragma once

// The service started as its tests start it, on recording channels and a runtime this thread
// drives, with every host keeper of resources set (the given library, no inputs or outputs).

#include <memory>

#include <QObject>

#include <tkspdlog/spdlogapplication.h>
#include <vireohost/medialibrary.h>

#include "doubles/servicefixture.h"

namespace orla::centralcontrol::bench {

class StartedService final : public testing::ServiceFixture {
public:
    explicit StartedService(std::shared_ptr<vireo::host::MediaLibrary> library) {
        // The fixture's log capture records every level; a benchmark keeps to warnings.
        TK::SpdlogApplication::instance().setupLogger("bench", spdlog::level::warn);
        start();
        proxy->setResourceMgr(std::move(library));
        proxy->setInputSourceMgr(_inputs);
        proxy->setOutputCtrlMgr(_outputs);
    }
    ~StartedService() override {
        proxy->unsetResourceMgr();
        proxy->unsetInputSourceMgr();
        proxy->unsetOutputCtrlMgr();
    }

    // One request on TCP, then the host thread's work (not the worker pool's).
    using ServiceFixture::clearChannelLogs;
    using ServiceFixture::request;
    using ServiceFixture::runtime;

    // How many sends the TCP channel made to the requester.
    std::size_t answerCount() const { return tcp->log.calls("send").size(); }

private:
    void TestBody() override {}

    // Qt takes the first thread that makes a QObject for its main thread: this one, not a
    // worker that encodes a JPEG (its buffer is a QObject).
    const QObject _first;
    const std::shared_ptr<vireo::host::InputSources> _inputs =
        std::make_shared<vireo::host::InputSources>();
    const std::shared_ptr<vireo::host::OutputSources> _outputs =
        std::make_shared<vireo::host::OutputSources>();
};

}  // namespace orla::centralcontrol::bench
