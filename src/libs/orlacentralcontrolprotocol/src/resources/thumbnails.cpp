/*
 * Serves resource and program thumbnails. The handlers post to the host thread, which finds the
 * resource and copies its thumbnail pixels out of the frame. A worker then encodes them as JPEG,
 * or the placeholder when there are none, cuts that into chunks, and replies with one numbered
 * frame per chunk, each ending with owner bytes. For a resource the owner is its id text; for a
 * program it is the program number. An unknown resource gets a zeroed reply. The placeholder path
 * is asked of the renderer once and kept, under _placeholderMutex.
 */
#include "resources/thumbnails.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/resources.h>

namespace orla::centralcontrol {

namespace {

// One frame per chunk, numbered from 1, each ending with its owner's bytes.
std::string thumbnailChunk(int32_t count, int32_t number, const std::string& data,
                           const std::string& owner) {
    wire::ByteWriter out;
    // The header is flag 1, the chunk count and this chunk's number, followed by the chunk data
    // and then the owner.
    out.raw(wire::encode(wire::ThumbnailChunkHeader{1, count, number})).raw(data).raw(owner);
    return std::move(out).bytes();
}

std::string resourceOwner(const std::string& idText) {
    wire::ByteWriter out;
    // The id text is written as a text field of kResourceIdSize bytes.
    out.text(idText, wire::kResourceIdSize);
    return std::move(out).bytes();
}

std::string programOwner(int32_t number) {
    wire::ByteWriter out;
    out.i32(number);
    return std::move(out).bytes();
}

// The program number is read from as many of its four bytes as came, low byte first; a longer
// payload is read as program 0.
int32_t requestedProgram(wire::ByteView payload) {
    if (payload.size() > wire::kProgramThumbnailRequestMax) {
        return 0;
    }
    uint32_t number = 0;
    for (std::size_t i = 0; i < payload.size(); ++i) {
        // Bytes are taken low first, so {0x02, 0x01} reads as 258, and an empty payload reads as
        // program 0.
        number |= uint32_t{payload.u8(i).value()} << (8 * i);
    }
    return static_cast<int32_t>(number);
}

}  // namespace

void Thumbnails::registerRequests(RequestTable& table) {
    table.add(wire::requests::kGetResourceThumbnail, "getResourceThumbNail",
              [this](const Request& r) { getResourceThumbNail(r); });
    table.add(wire::requests::kGetProgramThumbnail, "getProgThumbNailCmd",
              [this](const Request& r) { getProgThumbNailCmd(r); });
}

void Thumbnails::getResourceThumbNail(const Request& request) {
    const std::size_t length = request.payload.size();
    // The id payload must be 1 to kResourceIdSize bytes.
    if (length < 1 || length > wire::kResourceIdSize) {
        TK_WARN("getResourceThumbNail len error, msgS.len {}", request.sender.len);
        return;
    }
    // The id text ends at its first NUL, if any.
    const std::string idText = request.payload.leadingText();
    POST_TO_HOST(_context, "getResourceThumbNail", [this, idText, to = request.sender] {
        const auto resource = _lookup.findResource(idText);
        if (!resource) {
            // An unknown resource gets a single reply of kResourceThumbnailChunkSize zero bytes,
            // not a chunk frame.
            _context.replyAs(wire::answers::kResourceThumbnail, to,
                             std::string(wire::kResourceThumbnailChunkSize, '\0'));
            return;
        }
        sendThumbnail("getResourceThumbNail", *resource, wire::answers::kResourceThumbnail, to,
                      resourceOwner(idText));
    });
}

void Thumbnails::getProgThumbNailCmd(const Request& request) {
    const int32_t number = requestedProgram(request.payload);
    POST_TO_HOST(_context, "getProgThumbNailCmd", [this, number, to = request.sender] {
        // An unknown program number gets no reply at all, only a debug log.
        const auto programId = _context.programNumbers().programIdOf(number);
        if (!programId) {
            TK_DEBUG("program number {} is not known", number);
            return;
        }
        const auto dispatch = _context.programDispatch();
        if (!dispatch) {
            TK_WARN("programDispatch is null");
            return;
        }
        const auto resource =
            dispatch->programResource(orla::mediadispatch::kProgramThumbnailResource, *programId);
        if (!resource) {
            // A program without a picture: one chunk of none.
            _context.replyAs(wire::answers::kProgramThumbnail, to,
                             thumbnailChunk(0, 0, std::string(wire::kThumbnailChunkData, '\0'),
                                            programOwner(number)));
            return;
        }
        sendThumbnail("getProgThumbNailCmd", *resource, wire::answers::kProgramThumbnail, to,
                      programOwner(number));
    });
}

void Thumbnails::sendThumbnail(const char* name, const vireo::resource::IResource& resource,
                               uint16_t type, const RecvMsgStru& to, std::string owner) const {
    // The pixels are copied on the host thread, so the worker works only on its own copy and never
    // touches the resource's frame.
    RgbaPixels pixels = thumbnailPixels(resource);
    RUN_ON_WORKER(
        _context, name,
        [this, pixels = std::move(pixels), type, to, owner = std::move(owner), id = resource.id()] {
            const std::string jpeg = encodeJpeg(pixels, placeholderPath());
            const auto chunks = chunksOf(jpeg, wire::kThumbnailChunkData);
            // No chunks means both the pixels and the placeholder failed to encode; count is then
            // 0 and nothing is sent.
            if (chunks.empty()) {
                TK_WARN("resource {} has no picture to send", id);
            }
            const auto count = static_cast<int32_t>(chunks.size());
            for (int32_t i = 0; i < count; ++i) {
                // Chunks are numbered from 1 to count, and each carries the same owner bytes.
                _context.replyAs(type, to, thumbnailChunk(count, i + 1, chunks[i], owner));
            }
        });
}

RgbaPixels Thumbnails::thumbnailPixels(const vireo::resource::IResource& resource) const {
    const auto meta = resource.meta();
    if (!meta) {
        TK_WARN("meta is null");
        return {};
    }
    // A lost media with a renderer set gets empty pixels, so encodeJpeg sends the placeholder.
    // Without a renderer, its thumb frame is still tried.
    if (meta->getLost() && _context.renderFacade()) {
        return {};
    }
    const vx::cutils::STSize size = meta->thumbInfo();
    const vx::mediacore::IFrame* frame = meta->thumbFrame();
    // Plane 0 must exist, the size must be positive, and each line must hold at least width * 4
    // bytes; otherwise the placeholder is used.
    if (!frame || !frame->data()[0] || size.width <= 0 || size.height <= 0 ||
        frame->linesize()[0] < size.width * 4) {
        return {};
    }
    RgbaPixels pixels{size.width, size.height, {}};
    const std::size_t rowBytes = static_cast<std::size_t>(size.width) * 4;
    pixels.bytes.reserve(rowBytes * size.height);
    // Rows are copied one by one to drop the stride padding, so the bytes end up packed as
    // RgbaPixels needs. For example, width 100 with a linesize of 416 keeps 400 bytes of each row
    // and skips 16.
    for (int32_t y = 0; y < size.height; ++y) {
        const uint8_t* row = frame->data()[0] + static_cast<std::size_t>(y) * frame->linesize()[0];
        pixels.bytes.insert(pixels.bytes.end(), row, row + rowBytes);
    }
    return pixels;
}

std::string Thumbnails::placeholderPath() const {
    const std::lock_guard lock(_placeholderMutex);
    // Once a renderer is set, its path is kept even when empty. With no renderer, the next call
    // asks again.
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
