#include "vavcore/frame.h"

namespace vx::avcore {

Frame::Frame() = default;

Frame::~Frame() = default;

void Frame::setData(unsigned char** data, int* linesize) {
    for (int i = 0; i < kMaxPlanes; ++i) {
        _data[i] = data ? data[i] : nullptr;
        _linesize[i] = linesize ? linesize[i] : 0;
    }
}

void Frame::setFormat(int format) {
    _format = format;
}

void Frame::setWidth(int width) {
    _width = width;
}

void Frame::setHeight(int height) {
    _height = height;
}

unsigned char* const* Frame::data() const {
    return _data.data();
}

const int* Frame::linesize() const {
    return _linesize.data();
}

int Frame::format() const {
    return _format;
}

int Frame::width() const {
    return _width;
}

int Frame::height() const {
    return _height;
}

}  // namespace vx::avcore
