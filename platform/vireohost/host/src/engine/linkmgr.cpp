/*
 * LinkMgr keeps a single linked flag, guarded by the engine core's mutex, and logs only when
 * setLinked actually changes it.
 */
#include <vireohost/linkmgr.h>

#include <tkspdlog/tklog.h>

#include "engine/enginecore.h"

namespace vireo::host {

struct LinkMgr::Impl {
    std::shared_ptr<detail::EngineCore> core;
    // Guarded by the engine's lock.
    bool linked = false;
};

LinkMgr::LinkMgr(std::shared_ptr<detail::EngineCore> core) : _impl(std::make_unique<Impl>()) {
    _impl->core = std::move(core);
}

LinkMgr::~LinkMgr() = default;

bool LinkMgr::isLinked() const {
    return detail::lockedRead(_impl->core->mutex(), _impl->linked);
}

void LinkMgr::setLinked(bool linked) {
    const std::lock_guard lock(_impl->core->mutex());
    if (std::exchange(_impl->linked, linked) != linked) {
        TK_INFO("show controller {}", linked ? "linked" : "unlinked");
    }
}

}  // namespace vireo::host
