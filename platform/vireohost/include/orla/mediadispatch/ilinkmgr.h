#pragma once

namespace orla::mediadispatch {

// Links the media server to an external show controller that drives presentations and web
// pages; while unlinked, those keep playing whatever the stage says.
class ILinkMgr {
public:
    virtual ~ILinkMgr() = default;

    virtual bool isLinked() const = 0;
};

}  // namespace orla::mediadispatch
