#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QAudioFormat>

class QIODevice;

namespace vx::ltc {

// A running capture. Destroying it stops the capture and frees its stream device exactly once.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    // Where the audio arrives; null when the capture could not start or the device is gone.
    virtual QIODevice* device() const = 0;
    // What the device really delivers, which may differ from what was asked for.
    virtual QAudioFormat format() const = 0;
};

class CaptureDevice {
public:
    virtual ~CaptureDevice() = default;
    virtual std::string name() const = 0;
    // True for the placeholder that stands selected before any name has matched.
    virtual bool isNull() const = 0;
    virtual bool isFormatSupported(const QAudioFormat& format) const = 0;
    virtual QAudioFormat nearestFormat(const QAudioFormat& format) const = 0;
    // Never null; a capture that fails to start has no device.
    virtual std::unique_ptr<CaptureStream> start(const QAudioFormat& format) = 0;
};

// The audio stack as the reader sees it: the hardware edge that tests replace.
class CaptureBackend {
public:
    virtual ~CaptureBackend() = default;
    virtual std::vector<std::shared_ptr<CaptureDevice>> inputDevices() = 0;
    virtual std::shared_ptr<CaptureDevice> nullDevice() = 0;
};

}  // namespace vx::ltc
