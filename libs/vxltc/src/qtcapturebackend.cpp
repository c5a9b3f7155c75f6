/*
 * Implements the capture interface over Qt Multimedia's QAudioDeviceInfo and QAudioInput. Each
 * listing wraps the currently available input devices afresh, so names may repeat and earlier
 * wrappers are separate objects. start builds a QAudioInput for the given format and a stream that
 * starts it at once, holding the returned stream device in a QPointer so teardown can tell whether
 * the input already freed it.
 */
#include "qtcapturebackend.h"

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QIODevice>
#include <QPointer>

namespace vx::ltc {
namespace {

class QtCaptureStream final : public CaptureStream {
public:
    explicit QtCaptureStream(std::unique_ptr<QAudioInput> input)
        : _input(std::move(input)), _device(_input->start()) {}

    ~QtCaptureStream() override {
        // Stopping first ends delivery before the input is destroyed.
        _input->stop();
        _input.reset();
        // Some back ends (PulseAudio) free the stream device with the input, others (ALSA,
        // Windows) leave it to the caller; the guarded pointer tells which happened.
        delete _device.data();
    }

    QIODevice* device() const override { return _device.data(); }
    // Asks the input, so the caller sees the format Qt actually uses.
    QAudioFormat format() const override { return _input->format(); }

private:
    std::unique_ptr<QAudioInput> _input;
    QPointer<QIODevice> _device;
};

class QtCaptureDevice final : public CaptureDevice {
public:
    explicit QtCaptureDevice(QAudioDeviceInfo info) : _info(std::move(info)) {}

    std::string name() const override { return _info.deviceName().toStdString(); }
    bool isNull() const override { return _info.isNull(); }
    bool isFormatSupported(const QAudioFormat& format) const override {
        return _info.isFormatSupported(format);
    }
    QAudioFormat nearestFormat(const QAudioFormat& format) const override {
        return _info.nearestFormat(format);
    }
    std::unique_ptr<CaptureStream> start(const QAudioFormat& format) override {
        return std::make_unique<QtCaptureStream>(std::make_unique<QAudioInput>(_info, format));
    }

private:
    QAudioDeviceInfo _info;
};

}  // namespace

std::vector<std::shared_ptr<CaptureDevice>> QtCaptureBackend::inputDevices() {
    std::vector<std::shared_ptr<CaptureDevice>> devices;
    for (const QAudioDeviceInfo& info : QAudioDeviceInfo::availableDevices(QAudio::AudioInput)) {
        devices.push_back(std::make_shared<QtCaptureDevice>(info));
    }
    return devices;
}

std::shared_ptr<CaptureDevice> QtCaptureBackend::nullDevice() {
    // A default-constructed QAudioDeviceInfo reports isNull, which audioInit uses to skip format
    // negotiation.
    return std::make_shared<QtCaptureDevice>(QAudioDeviceInfo());
}

}  // namespace vx::ltc
