#pragma once

#include "capturebackend.h"

namespace vx::ltc {

// Capture through Qt Multimedia's audio inputs.
class QtCaptureBackend final : public CaptureBackend {
public:
    std::vector<std::shared_ptr<CaptureDevice>> inputDevices() override;
    std::shared_ptr<CaptureDevice> nullDevice() override;
};

}  // namespace vx::ltc
