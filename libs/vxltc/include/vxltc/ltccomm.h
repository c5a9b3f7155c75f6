#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>

#include <QObject>
#include <sigslot/signal.hpp>

#include "vxltc/vxltc_export.h"

namespace vx::ltc {

// A decoded time of day, as published to the host.
struct SLTCTimeCodeInfo {
    std::int32_t hours = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t frames = 0;
};

class CaptureBackend;

// Captures linear timecode from an audio input and publishes every decoded time of day.
// All operations belong to the thread that created the reader; slots of signalTimeCode run
// synchronously in that thread.
class VXLTC_EXPORT LTCComm : public QObject {
    Q_OBJECT

public:
    LTCComm();
    ~LTCComm() override;

    LTCComm(const LTCComm&) = delete;
    LTCComm& operator=(const LTCComm&) = delete;

    // Emitted with each decoded time in 00:00:00:00..23:59:59:29 and the frame rate (always 30).
    sigslot::signal_base<std::mutex, SLTCTimeCodeInfo, int> signalTimeCode;

    // Names of the audio capture devices, in the order the audio stack lists them.
    std::list<std::string> getDeviceInfo();
    // Selects the device with exactly this name (or keeps the previous one) and starts capturing.
    bool connectDevice(std::string name);
    // Stops capturing; the name is not used.
    bool disconnectDevice(std::string name);
    // Restarts capture on the selected device; false when there is no capture device at all.
    bool audioInit();

protected:
    // Captures through another audio stack than Qt Multimedia (tests feed recorded audio so).
    explicit LTCComm(std::unique_ptr<CaptureBackend> backend);

private Q_SLOTS:
    void audioReadyRead();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vx::ltc
