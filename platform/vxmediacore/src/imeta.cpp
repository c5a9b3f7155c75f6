/*
 * Default IMeta behaviour: stored facts live in Impl and the setters write them, while duration,
 * resolution and the original-thumbnail calls return fixed empty results for derived kinds to
 * override.
 */
#include "vxmediacore/imeta.h"

namespace vx::mediacore {

IFrame::~IFrame() = default;

struct IMeta::Impl {
    // Owns the thumbnail; reset() in setThumbFrame deletes the previous frame.
    std::unique_ptr<IFrame> thumbFrame;
    cutils::STSize thumbInfo;
    cutils::STSize mediaSize;
    bool lost = false;
    std::string thumbnailPath;
    bool supportsAccurateSeek = false;
};

IMeta::IMeta() : _impl(std::make_unique<Impl>()) {}

IMeta::~IMeta() = default;

IFrame* IMeta::thumbFrame() const {
    return _impl->thumbFrame.get();
}

cutils::STSize IMeta::thumbInfo() const {
    return _impl->thumbInfo;
}

// Empty, so isOrgThumbnailExists is false and destroyOrgThumbnail has nothing to give back.
std::shared_ptr<IFrame> IMeta::orgthumbnail() {
    return {};
}

void IMeta::destroyOrgThumbnail() {}

bool IMeta::isOrgThumbnailExists() {
    return false;
}

// The flag is ignored here.
void IMeta::setthumbnailPath(const std::string& path, bool) {
    _impl->thumbnailPath = path;
}

std::string IMeta::thumbnailPath() const {
    return _impl->thumbnailPath;
}

bool IMeta::isSupportAccuratSeek() const {
    return _impl->supportsAccurateSeek;
}

double IMeta::duration() const {
    return 0.0;
}

std::string IMeta::resolution() const {
    return {};
}

cutils::STSize IMeta::mediaSize() const {
    return _impl->mediaSize;
}

bool IMeta::getLost() const {
    return _impl->lost;
}

void IMeta::setMediaSize(const cutils::STSize& size) {
    _impl->mediaSize = size;
}

void IMeta::setLost(bool lost) {
    _impl->lost = lost;
}

void IMeta::setIsSupportAccuratSeek(bool support) {
    _impl->supportsAccurateSeek = support;
}

void IMeta::setThumbInfo(const cutils::STSize& size) {
    _impl->thumbInfo = size;
}

void IMeta::setThumbFrame(IFrame* frame) {
    _impl->thumbFrame.reset(frame);
}

}  // namespace vx::mediacore
