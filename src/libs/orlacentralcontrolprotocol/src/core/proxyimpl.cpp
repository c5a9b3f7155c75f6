/*
 * Host-side helpers of the proxy's Impl: each reads the runtime pointer atomically once and acts
 * only when it is set.
 */
#include "core/proxyimpl.h"

#include <tkspdlog/guarded.h>
#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

void CentralControlProtocolProxy::Impl::post(const char* file, int line, const char* name,
                                             std::function<void()> work) const {
    // Without a runtime the work is dropped with a warning rather than kept for later.
    vireo::IVXRuntime* host = runtime.load();
    if (!host) {
        TK_WARN("runtime is null, {} dropped", name);
        return;
    }
    host->post(hostTask(name, std::move(work)), file, line, name);
}

std::function<void()> CentralControlProtocolProxy::Impl::hostTask(
    const char* name, std::function<void()> work) const {
    // The lambda holds only a weak reference, so queued work never keeps the proxy alive; keep
    // holds it for the whole call, and work that runs after the proxy died is skipped silently.
    return [alive = proxy->weak_from_this(), name, work = std::move(work)] {
        if (const auto keep = alive.lock()) {
            const TK::LogScope scope(name);
            TK::callGuarded(name, work);
        }
    };
}

bool CentralControlProtocolProxy::Impl::runOnHostThread(const char* file, int line,
                                                        const char* name,
                                                        const std::function<void()>& work,
                                                        WhenRefused refused) const {
    // Hands the runtime as read now, possibly null, to the namespace-level runOnHostThread
    // together with refused.
    return centralcontrol::runOnHostThread(runtime.load(), file, line, name, work, refused);
}

bool CentralControlProtocolProxy::Impl::isPrimaryInstance() const {
    const vireo::IVXRuntime* host = runtime.load();
    // False when no runtime is set.
    return host && host->isPrimaryInstance();
}

}  // namespace orla::centralcontrol
