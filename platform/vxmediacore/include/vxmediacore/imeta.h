#pragma once

#include <memory>
#include <string>

#include <vxcutils/stsize.h>
#include <vxmediacore/iframe.h>
#include <vxmediacore/vxmediacore_export.h>

namespace vx::mediacore {

// What the media library knows of one media item: its small thumbnail, the path it comes
// from and the facts shown beside it. Kinds of media derive from it and override what they
// can tell; the defaults describe an item that knows nothing.
class VXMEDIACORE_EXPORT IMeta : public std::enable_shared_from_this<IMeta> {
public:
    IMeta();
    virtual ~IMeta();
    IMeta(const IMeta&) = delete;
    IMeta& operator=(const IMeta&) = delete;

    // The small thumbnail, owned by this object; null when there is none. Valid until the
    // next setThumbFrame or the end of this object.
    virtual IFrame* thumbFrame() const;
    // The small thumbnail's size; 0 by 0 when there is none.
    virtual cutils::STSize thumbInfo() const;

    // The picture at the media's own resolution, shared by every user that asked for it:
    // each successful call is one use, given back with destroyOrgThumbnail. Empty when the
    // kind has none.
    virtual std::shared_ptr<IFrame> orgthumbnail();
    virtual void destroyOrgThumbnail();
    virtual bool isOrgThumbnailExists();

    // Where the thumbnail comes from. The flag is the kind's own matter.
    virtual void setthumbnailPath(const std::string& path, bool flag);
    virtual std::string thumbnailPath() const;

    virtual bool isSupportAccuratSeek() const;
    // Duration in seconds; 0 for a still.
    virtual double duration() const;
    // The resolution as shown to the user, for example "1920x1080"; empty when unknown.
    virtual std::string resolution() const;
    // The picture size of the media; 0 by 0 when it does not tell.
    virtual cutils::STSize mediaSize() const;
    // Whether the media's file is lost (moved or deleted since it was added).
    virtual bool getLost() const;

    void setIsSupportAccuratSeek(bool support);
    void setMediaSize(const cutils::STSize& size);
    void setLost(bool lost);
    void setThumbInfo(const cutils::STSize& size);
    // Takes ownership of frame (null clears); the frame set before is deleted.
    void setThumbFrame(IFrame* frame);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vx::mediacore
