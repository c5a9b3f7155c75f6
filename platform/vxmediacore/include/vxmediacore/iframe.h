#pragma once

#include <cstdint>

#include <vxmediacore/vxmediacore_export.h>

namespace vx::mediacore {

// A decoded picture as planes of bytes. A frame describes pixels someone else owns; it never
// frees them, so it is valid only while their owner keeps them.
class VXMEDIACORE_EXPORT IFrame {
public:
    static constexpr int kMaxPlanes = 8;

    virtual ~IFrame();

    // Copies kMaxPlanes plane pointers and line sizes; either may be null, which clears them.
    virtual void setData(unsigned char** data, int* linesize) = 0;
    virtual void setFormat(int format) = 0;
    virtual void setWidth(int width) = 0;
    virtual void setHeight(int height) = 0;

    virtual unsigned char* const* data() const = 0;
    virtual const int* linesize() const = 0;
    virtual int format() const = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;

protected:
    IFrame() = default;
    IFrame(const IFrame&) = default;
    IFrame& operator=(const IFrame&) = default;
};

}  // namespace vx::mediacore
