#pragma once

#include <string>
#include <vector>

// What the test plug-in did, in order; the test registers it as the host object "log".
struct TestLog {
    std::vector<std::string> events;
};
