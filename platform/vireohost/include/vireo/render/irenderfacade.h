#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vireo::render {

// A picture of the stage as the outputs show it.
struct StagePicture {
    int32_t width = 0;
    int32_t height = 0;
    // Bytes from one row to the next.
    int32_t stride = 0;
    // RGBA, 8 bits a channel; at least stride x height bytes. Shared with the renderer, which
    // never changes a drawing it handed out, so a grab copies nothing.
    std::shared_ptr<const std::vector<uint8_t>> pixels;
};

// What the renderer offers beside drawing: the stage picture and the image shown for media
// without a picture. Callable from any thread.
class IRenderFacade {
public:
    virtual ~IRenderFacade() = default;

    // The image file shown in place of a media's picture when it has none (its file is lost).
    virtual std::string placeholderImagePath() const = 0;
    // The stage as it is now. False when there is nothing to show yet.
    virtual bool grabStage(StagePicture& out) const = 0;
};

}  // namespace vireo::render
