#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace vireo::timecode {

// "HH:MM:SS:FF @ RATE fps".
std::string formatTimecode(int hours, int minutes, int seconds, int frames, int frameRate);

// Prints published times from any thread: one line per frame, or, on a terminal, one line
// rewritten in place so a person can watch it run.
class TimecodePrinter {
public:
    TimecodePrinter(std::FILE* out, bool refreshInPlace) : _out(out), _refresh(refreshInPlace) {}
    ~TimecodePrinter();

    void print(int hours, int minutes, int seconds, int frames, int frameRate);
    int printed() const;

private:
    std::FILE* _out;
    const bool _refresh;
    mutable std::mutex _mutex;
    int _printed = 0;
};

}  // namespace vireo::timecode
