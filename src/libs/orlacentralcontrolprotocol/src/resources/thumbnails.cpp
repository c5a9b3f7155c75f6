#include "resources/thumbnails.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/resources.h>

namespace orla::centralcontrol {

namespace {

// One type-52 frame per chunk, numbered from 1, each ending with the resource's id text.
std::string resourceChunk(int32_t count, int32_t number, const std::string& data,
                          const std::string& idText) {
    wire::ByteWriter out;
    out.raw(wire::encode(wire::ThumbnailChunkHeader{1, count, number}))
        .raw(data)
        .text(idText, wire::kResourceIdSize);
    return std::move(out).bytes();
}

}  // namespace

void Thumbnails::registerRequests(RequestTable& table) {
    table.add(wire::requests::kGetResourceThumbnail, "getResourceThumbNail",
              [this](const Request& r) { getResourceThumbNail(r); });
}

void Thumbnails::getResourceThumbNail(const Request& request) {
    const std::size_t length = request.payload.size();
    if (length < 1 || length > wire::kResourceIdSize) {
        TK_WARN("getResourceThumbNail len error, msgS.len {}", request.sender.len);
        return;
    }
    // The id text ends at its first NUL, if any.
    const std::string idText = request.payload.leadingText();
    POST_TO_HOST(_context, "getResourceThumbNail", [this, idText, to = request.sender] {
        const auto resource = _lookup.findResource(idText);
        if (!resource) {
            _context.replyAs(wire::answers::kResourceThumbnail, to,
                             std::string(wire::kResourceThumbnailChunkSize, '\0'));
            return;
        }
        RgbaPixels pixels = thumbnailPixels(*resource);
        RUN_ON_WORKER(_context, "getResourceThumbNail",
                      [this, pixels = std::move(pixels), idText, to] {
                          const std::string jpeg = encodeJpeg(pixels, placeholderPath());
                          const auto chunks = chunksOf(jpeg, wire::kThumbnailChunkData);
                          if (chunks.empty()) {
                              TK_WARN("resource {} has no picture to send", idText);
                          }
                          const auto count = static_cast<int32_t>(chunks.size());
                          for (int32_t i = 0; i < count; ++i) {
                              _context.replyAs(wire::answers::kResourceThumbnail, to,
                                               resourceChunk(count, i + 1, chunks[i], idText));
                          }
                      });
    });
}

RgbaPixels Thumbnails::thumbnailPixels(const vireo::resource::IResource& resource) const {
    const auto meta = resource.meta();
    if (!meta) {
        TK_WARN("meta is null");
        return {};
    }
    if (meta->getLost() && _context.renderFacade()) {
        return {};
    }
    const vx::cutils::STSize size = meta->thumbInfo();
    const vx::mediacore::IFrame* frame = meta->thumbFrame();
    if (!frame || !frame->data()[0] || size.width <= 0 || size.height <= 0 ||
        frame->linesize()[0] < size.width * 4) {
        return {};
    }
    RgbaPixels pixels{size.width, size.height, {}};
    const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 4;
    pixels.bytes.reserve(rowBytes * size.height);
    for (int32_t y = 0; y < size.height; ++y) {
        const uint8_t* row = frame->data()[0] + static_cast<std::size_t>(y) * frame->linesize()[0];
        pixels.bytes.insert(pixels.bytes.end(), row, row + rowBytes);
    }
    return pixels;
}

std::string Thumbnails::placeholderPath() const {
    const std::lock_guard lock(_placeholderMutex);
    if (!_placeholderPath) {
        const auto renderer = _context.renderFacade();
        if (!renderer) {
            // Not kept: the renderer may be set later.
            return {};
        }
        _placeholderPath = renderer->placeholderImagePath();
    }
    return *_placeholderPath;
}

}  // namespace orla::centralcontrol
