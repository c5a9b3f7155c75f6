#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include <QSize>
#include <QString>

#include "lumoplayer/lumoplayer.h"

namespace lumo {

// Every call ends within this time, whatever the files hold.
constexpr std::chrono::milliseconds kCallBudget{1800};

// The time one call may still take, and the caller's wish to stop it.
class Budget {
public:
    Budget(LPCancelCallback cancel = nullptr, void* context = nullptr)
        : _end(std::chrono::steady_clock::now() + kCallBudget),
          _cancel(cancel),
          _context(context) {}

    bool exhausted() const {
        return std::chrono::steady_clock::now() >= _end || (_cancel && _cancel(_context) != 0);
    }

private:
    std::chrono::steady_clock::time_point _end;
    LPCancelCallback _cancel;
    void* _context;
};

// What picture the caller wants.
struct PictureRequest {
    QSize box;
    // Fit inside the box keeping the proportions, or fill it.
    bool keepAspectRatio = true;
    double positionSeconds = 0.0;
    int decodeThreads = 0;
};

// An RGBA picture, rows packed.
struct Picture {
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    // The media's picture size after rotation, before scaling.
    QSize source;

    int stride() const { return width * 4; }
};

// The size a picture of `source` pixels gets for the request; at least 1 by 1.
QSize fittedSize(const QSize& source, const PictureRequest& request);

}  // namespace lumo
