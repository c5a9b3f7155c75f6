/*
 * Frame stores plane pointers and line sizes copied into fixed arrays of kMaxPlanes entries, plus
 * format, width and height, behind a pimpl. Each getter returns what the matching setter last
 * stored. data() and linesize() point into those arrays: they stay valid while the frame lives and
 * see the new values after each setData.
 */
#include "vavcore/frame.h"

#include <array>

namespace vx::avcore {

struct Frame::Impl {
    std::array<unsigned char*, kMaxPlanes> data{};
    std::array<int, kMaxPlanes> linesize{};
    // Stays -1 until setFormat is called.
    int format = -1;
    int width = 0;
    int height = 0;
};

Frame::Frame() : _impl(std::make_unique<Impl>()) {}

Frame::~Frame() = default;

// Reads exactly kMaxPlanes entries from each array that is not null, so a caller must pass arrays
// at least that long. A null array clears that side: all pointers become null or all line sizes
// become 0.
void Frame::setData(unsigned char** data, int* linesize) {
    for (int i = 0; i < kMaxPlanes; ++i) {
        _impl->data[i] = data ? data[i] : nullptr;
        _impl->linesize[i] = linesize ? linesize[i] : 0;
    }
}

void Frame::setFormat(int format) {
    _impl->format = format;
}

void Frame::setWidth(int width) {
    _impl->width = width;
}

void Frame::setHeight(int height) {
    _impl->height = height;
}

unsigned char* const* Frame::data() const {
    return _impl->data.data();
}

const int* Frame::linesize() const {
    return _impl->linesize.data();
}

int Frame::format() const {
    return _impl->format;
}

int Frame::width() const {
    return _impl->width;
}

int Frame::height() const {
    return _impl->height;
}

}  // namespace vx::avcore
