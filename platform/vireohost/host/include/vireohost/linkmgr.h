#pragma once

#include <memory>

#include <orla/mediadispatch/ilinkmgr.h>
#include <vireohost/enginetypes.h>

namespace vireo::host {

// ILinkMgr of the in-memory engine: whether an external show controller is linked. Unlinked at
// first; the show or the operator links it. Made by MediaEngine. Operations may be called from
// any thread.
class LinkMgr final : public orla::mediadispatch::ILinkMgr {
public:
    // Only the engine has a core to give.
    explicit LinkMgr(std::shared_ptr<detail::EngineCore> core);
    ~LinkMgr() override;
    LinkMgr(const LinkMgr&) = delete;
    LinkMgr& operator=(const LinkMgr&) = delete;

    bool isLinked() const override;
    // Logged at info when it changes.
    void setLinked(bool linked);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
