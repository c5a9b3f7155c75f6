#pragma once

#include <memory>
#include <string>

#include <vxcollectionmediaplayercore/vxcollectionmediaplayercore_export.h>
#include <vxmediacore/imeta.h>

namespace vx::vxcollectionmediaplayercore {

// The metadata of a collection: a folder of media, or one media file, whose pictures come
// from the player library. It has a small thumbnail, set with the path, and a thumbnail
// shared by every user that asked for it and given back by each of them.
//
// orgthumbnail, destroyOrgThumbnail and isOrgThumbnailExists may be called from any thread;
// setthumbnailPath and destruction only while no other thread uses the object.
class VXCOLLECTIONMEDIAPLAYERCORE_EXPORT CollectionMeta : public mediacore::IMeta {
public:
    CollectionMeta();
    ~CollectionMeta() override;

    // The shared thumbnail, made on first use; empty when the player cannot make one. Each
    // frame returned is one use: its pixels stay valid until that use is given back.
    std::shared_ptr<mediacore::IFrame> orgthumbnail() override;
    // Gives back one use; the last one frees the thumbnail.
    void destroyOrgThumbnail() override;
    bool isOrgThumbnailExists() override;

    // Stores the path and sets the small thumbnail from the player's picture of it. An empty
    // path asks the player nothing and sets the small thumbnail again from the picture it
    // gave before, if any. The flag has no effect.
    void setthumbnailPath(const std::string& path, bool flag) override;

    // A collection has no single resolution: always "--".
    std::string resolution() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vx::vxcollectionmediaplayercore
