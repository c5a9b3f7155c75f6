#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "capturebackend.h"
#include "feeddevice.h"

namespace vx::ltc::testing {

// What the fake audio stack saw, shared by its devices and streams.
struct CaptureLog {
    std::vector<std::string> startedDevices;  // "" for the null device
    std::vector<QAudioFormat> startedFormats;
    std::vector<FeedDevice*> liveStreams;
    std::multiset<int> freedStreams;  // serial numbers; a stream freed twice shows up twice
    int streamsCreated = 0;

    // The stream device of the running capture, if any.
    FeedDevice* current() const { return liveStreams.empty() ? nullptr : liveStreams.back(); }
};

class FakeCaptureStream final : public CaptureStream {
public:
    FakeCaptureStream(std::shared_ptr<CaptureLog> log, QAudioFormat format)
        : _log(std::move(log)), _format(std::move(format)), _device(new FeedDevice) {
        const int serial = ++_log->streamsCreated;
        _log->liveStreams.push_back(_device);
        QObject::connect(_device, &QObject::destroyed, [log = _log, serial](QObject* gone) {
            log->freedStreams.insert(serial);
            auto& live = log->liveStreams;
            live.erase(std::remove(live.begin(), live.end(), gone), live.end());
        });
    }
    ~FakeCaptureStream() override { delete _device; }

    QIODevice* device() const override { return _device; }
    QAudioFormat format() const override { return _format; }

private:
    std::shared_ptr<CaptureLog> _log;
    QAudioFormat _format;
    FeedDevice* _device;
};

// A device that accepts some formats and offers the first as the nearest to any other; with
// none it plays Qt's null device.
class FakeCaptureDevice final : public CaptureDevice {
public:
    FakeCaptureDevice(std::shared_ptr<CaptureLog> log, std::string name,
                      std::vector<QAudioFormat> accepted)
        : _log(std::move(log)), _name(std::move(name)), _accepted(std::move(accepted)) {}

    std::string name() const override { return _name; }
    bool isNull() const override { return _accepted.empty(); }
    bool isFormatSupported(const QAudioFormat& format) const override {
        return std::find(_accepted.begin(), _accepted.end(), format) != _accepted.end();
    }
    QAudioFormat nearestFormat(const QAudioFormat& /*format*/) const override {
        return isNull() ? QAudioFormat() : _accepted.front();
    }
    std::unique_ptr<CaptureStream> start(const QAudioFormat& format) override {
        _log->startedDevices.push_back(_name);
        _log->startedFormats.push_back(format);
        if (isNull()) {
            return std::make_unique<NoStream>();
        }
        return std::make_unique<FakeCaptureStream>(_log, format);
    }

private:
    // Like Qt's null device: starting it yields no stream device.
    class NoStream final : public CaptureStream {
    public:
        QIODevice* device() const override { return nullptr; }
        QAudioFormat format() const override { return {}; }
    };

    std::shared_ptr<CaptureLog> _log;
    std::string _name;
    std::vector<QAudioFormat> _accepted;
};

class FakeCaptureBackend final : public CaptureBackend {
public:
    explicit FakeCaptureBackend(std::shared_ptr<CaptureLog> log) : _log(std::move(log)) {}

    void addDevice(const std::string& name, std::vector<QAudioFormat> accepted) {
        _devices.push_back(std::make_shared<FakeCaptureDevice>(_log, name, std::move(accepted)));
    }
    void removeAllDevices() { _devices.clear(); }

    std::vector<std::shared_ptr<CaptureDevice>> inputDevices() override { return _devices; }
    std::shared_ptr<CaptureDevice> nullDevice() override {
        return std::make_shared<FakeCaptureDevice>(_log, "", std::vector<QAudioFormat>{});
    }

private:
    std::shared_ptr<CaptureLog> _log;
    std::vector<std::shared_ptr<CaptureDevice>> _devices;
};

}  // namespace vx::ltc::testing
