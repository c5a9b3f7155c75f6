#pragma once

#include <memory>

#include <vavcore/vavcore_export.h>
#include <vxmediacore/iframe.h>

namespace vx::avcore {

// The plain frame: plane pointers, line sizes, format and size as they were set. It owns
// none of the planes.
class VAVCORE_EXPORT Frame : public mediacore::IFrame {
public:
    Frame();
    ~Frame() override;

    void setData(unsigned char** data, int* linesize) override;
    void setFormat(int format) override;
    void setWidth(int width) override;
    void setHeight(int height) override;

    unsigned char* const* data() const override;
    const int* linesize() const override;
    int format() const override;
    int width() const override;
    int height() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vx::avcore
