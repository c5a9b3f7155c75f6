#pragma once

#include <initializer_list>
#include <string>

namespace orla::centralcontrol::wire::testing {

// Bytes written as numbers: bytesOf({0x01, 0xFF}).
inline std::string bytesOf(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

}  // namespace orla::centralcontrol::wire::testing
