#pragma once

#include <cstdint>
#include <string>

namespace orla::centralcontrol {

// Stacking level as controllers count it: from the top while the host level
// lies within the patch count, the host level itself otherwise.
int32_t controllerLevel(int32_t patchCount, int32_t hostLevel);

// Geometry, aspect-ratio or lock report of one output patch, handed to the
// patch notification.
struct PatchGeometryPropertyInfo {
    enum Kind : int32_t { Geometry = 1, AspectRatio = 2, Lock = 3 };

    int32_t kind = Geometry;
    uint64_t patchId = 0;
    float x = 0.0f;
    float y = 0.0f;
    float width = 1920.0f;
    float height = 1080.0f;
    float rotation = 0.0f;  // Geometry: rotation as received; AspectRatio: width / height
    int32_t level = 0;      // as controllers count it
    bool flag = false;      // Geometry: forces the notification's selection byte to 255
    bool ratioLocked = false;
    uint64_t programId = 0;
    std::string name;  // Geometry: layer name from the request, or empty
};

}  // namespace orla::centralcontrol
