/*
 * Drives live capture for LTCComm: Impl owns the backend, the running stream, the selected device
 * and a TimecodeReader that publishes through signalTimeCode. connectDevice stores the wanted
 * name, stops capture and calls audioInit. audioInit picks the first device with that exact name,
 * or keeps the previous selection, and replaces the stored request with the device's nearest
 * format when the device refuses it. It then starts a stream and attaches the reader to the
 * stream's device. Each readyRead of that device reaches audioReadyRead, which decodes whatever
 * has arrived. stopCapture detaches and disconnects before the stream is destroyed.
 */
#include "vxltc/ltccomm.h"

#include <QIODevice>

#include "capturebackend.h"
#include "qtcapturebackend.h"
#include "timecodereader.h"

namespace vx::ltc {
namespace {

constexpr int kRequestedChannels = 1;
constexpr int kRequestedSampleBits = 8;

// Signed 8-bit mono little-endian PCM; the sample conversion only flips the sign bit of each byte
// to reach the decoder's unsigned samples.
QAudioFormat requestedFormat() {
    QAudioFormat format;
    format.setSampleRate(TimecodeReader::kRequestedSampleRate);
    format.setChannelCount(kRequestedChannels);
    format.setSampleSize(kRequestedSampleBits);
    format.setCodec(QStringLiteral("audio/pcm"));
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    return format;
}

}  // namespace

struct LTCComm::Impl {
    // _selectedDevice is built from _backend, which is declared earlier and so already
    // initialised; starting from the null device gives audioInit a device to dereference before
    // any name has matched.
    Impl(LTCComm& owner, std::unique_ptr<CaptureBackend> backend)
        : _owner(owner),
          _reader(owner.signalTimeCode),
          _backend(std::move(backend)),
          _requestedFormat(requestedFormat()),
          _selectedDevice(_backend->nullDevice()) {}

    // Runs the ordered teardown, so readyRead is disconnected before the stream and its device are
    // freed.
    ~Impl() { stopCapture(); }

    // Stops reading before the stream goes, so the stream device is never used after its input.
    void stopCapture() {
        // Detaching even without a capture clears bytes left over from the last stream.
        _reader.detach();
        if (!_capture) {
            return;
        }
        if (QIODevice* device = _capture->device()) {
            QObject::disconnect(device, &QIODevice::readyRead, &_owner, &LTCComm::audioReadyRead);
        }
        _capture.reset();
    }

    LTCComm& _owner;
    TimecodeReader _reader;
    std::unique_ptr<CaptureBackend> _backend;
    std::unique_ptr<CaptureStream> _capture;
    // Persists across devices: once replaced by a nearest format, later devices are asked for that
    // format, not the original.
    QAudioFormat _requestedFormat;
    std::shared_ptr<CaptureDevice> _selectedDevice;
    // Only connectDevice takes this lock.
    std::mutex _connectMutex;
    std::string _deviceName;
};

LTCComm::LTCComm() : LTCComm(std::make_unique<QtCaptureBackend>()) {}

LTCComm::LTCComm(std::unique_ptr<CaptureBackend> backend)
    : _impl(std::make_unique<Impl>(*this, std::move(backend))) {}

LTCComm::~LTCComm() = default;

std::list<std::string> LTCComm::getDeviceInfo() {
    std::list<std::string> names;
    for (const auto& device : _impl->_backend->inputDevices()) {
        names.push_back(device->name());
    }
    return names;
}

bool LTCComm::connectDevice(std::string name) {
    const std::lock_guard<std::mutex> lock(_impl->_connectMutex);
    _impl->_deviceName = std::move(name);
    _impl->stopCapture();
    // The result of audioInit is dropped, so this returns true even with no devices; because
    // capture was already stopped, the old input is gone in that case.
    audioInit();
    return true;
}

bool LTCComm::disconnectDevice(std::string /*name*/) {
    _impl->stopCapture();
    return true;
}

bool LTCComm::audioInit() {
    const auto devices = _impl->_backend->inputDevices();
    // Returns before touching the selection or the running capture, so an existing stream keeps
    // running.
    if (devices.empty()) {
        return false;
    }
    // With duplicate names the first listed device wins; with no match the previous selection (at
    // first the null device) stays.
    for (const auto& device : devices) {
        if (device->name() == _impl->_deviceName) {
            _impl->_selectedDevice = device;
            break;
        }
    }
    CaptureDevice& device = *_impl->_selectedDevice;
    // The null device has no formats; its "nearest" one is invalid and would spoil the request
    // for every device selected later.
    if (!device.isNull() && !device.isFormatSupported(_impl->_requestedFormat)) {
        _impl->_requestedFormat = device.nearestFormat(_impl->_requestedFormat);
    }
    _impl->stopCapture();
    // start never returns null, but the null device yields a stream without a device, so the
    // reader then stays detached.
    _impl->_capture = device.start(_impl->_requestedFormat);
    if (QIODevice* stream = _impl->_capture->device()) {
        // The reader converts by the format the stream really delivers, which may differ from the
        // request.
        _impl->_reader.attach(stream, _impl->_capture->format());
        connect(stream, &QIODevice::readyRead, this, &LTCComm::audioReadyRead);
    }
    return true;
}

void LTCComm::audioReadyRead() {
    _impl->_reader.readAvailable();
}

}  // namespace vx::ltc
