#pragma once

#include <string>

#include "vxcutils/vxcutils_export.h"

namespace vxctuils {

class VXCUTILS_EXPORT NetworkUtils {
public:
    // Address of the first interface that is up, not loopback and has IPv4, as dotted text;
    // "127.0.0.1" when there is none or the interfaces cannot be listed.
    static std::string localAddress();
};

}  // namespace vxctuils
