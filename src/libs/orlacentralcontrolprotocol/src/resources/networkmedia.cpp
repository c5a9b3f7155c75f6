/*
 * Handles addMediaFromNet requests, whose payload is one NetMediaHeader followed by whole
 * NetMediaEntry records. Each entry with a location becomes a fetch at a fixed canvas and picture
 * size, and the fetches are posted to the host thread. There the input source manager creates each
 * network media, and every accepted one is kept as a Pending entry under _mutex. follow connects
 * to the manager's resourceExtracted signal, whose reports are posted to the host thread. There
 * the pending entries of the reported name are taken out and served, which today means adding the
 * resource to the current program at the entry's volume. Entries wait indefinitely unless follow
 * has connected a manager.
 */
#include "resources/networkmedia.h"

#include <algorithm>

#include <QUrl>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/resources.h>

namespace orla::centralcontrol {

namespace {

using wire::NetMediaEntry;
using wire::NetMediaHeader;

// The wire sizes of the header and of one entry, used both to check the payload length and to step
// through it.
constexpr std::size_t kHeaderSize = wire::kSizeOf<NetMediaHeader>;
constexpr std::size_t kEntrySize = wire::kSizeOf<NetMediaEntry>;

// The canvas a network media is laid out on, and its picture there.
constexpr int32_t kCanvasWidth = 1920;
constexpr int32_t kCanvasHeight = 1080;
constexpr int32_t kPictureWidth = 1600;
constexpr int32_t kPictureHeight = 900;

// What the host is asked to fetch, and what waits for it.
struct Fetch {
    vireo::resource::NetworkMediaRequest request;
    NetworkMedia::Pending pending;
};

// An entry's location, relative ones taken from the head's source; its name, the location's
// file name when the entry has none. Nothing to fetch without a location.
std::optional<Fetch> fetchOf(const NetMediaHeader& header, const NetMediaEntry& entry) {
    if (entry.location.empty()) {
        TK_WARN("addMediaFromNet: an entry without a location is passed over");
        return std::nullopt;
    }
    QUrl location(QString::fromStdString(entry.location));
    if (location.isRelative() && !header.source.empty()) {
        location = QUrl(QString::fromStdString(header.source)).resolved(location);
    }
    Fetch fetch;
    fetch.request.url = location.toString().toStdString();
    // The name falls back from the entry's name to the URL's file name and then to the whole URL.
    // It is the key resourceExtracted matches on, so entries with the same name are all served by
    // one extraction.
    fetch.request.name = entry.name.empty() ? location.fileName().toStdString() : entry.name;
    if (fetch.request.name.empty()) {
        fetch.request.name = fetch.request.url;
    }
    fetch.request.canvasWidth = kCanvasWidth;
    fetch.request.canvasHeight = kCanvasHeight;
    fetch.request.pictureWidth = kPictureWidth;
    fetch.request.pictureHeight = kPictureHeight;
    // An out-of-range volume is clamped and logged: 150 becomes 100, and -5 becomes 0.
    const int32_t volume = std::clamp(entry.volume, 0, 100);
    if (volume != entry.volume) {
        TK_WARN("addMediaFromNet: volume {} of '{}' taken as {}", entry.volume, fetch.request.name,
                volume);
    }
    fetch.pending = {fetch.request.name, entry.target, volume};
    return fetch;
}

}  // namespace

void NetworkMedia::registerRequests(RequestTable& table) {
    table.add(wire::requests::kAddMediaFromNet, "addMediaFromNet",
              [this](const Request& r) { addMediaFromNet(r); });
}

void NetworkMedia::follow(const std::shared_ptr<vireo::resource::IInputSourceMgr>& inputs) {
    // Any earlier connection is dropped first, so at most one manager is followed; a null manager
    // only stops following.
    _extracted.disconnect();
    if (!inputs) {
        return;
    }
    _extracted = inputs->resourceExtracted.connect([this](uint64_t id, const std::string& name) {
        // The signal may fire off the host thread, so the work is posted. id and name are captured
        // by value because the signal's reference may not outlive the post.
        POST_TO_HOST(_context, "resourceExtracted",
                     [this, id, name] { resourceExtracted(id, name); });
    });
}

void NetworkMedia::addMediaFromNet(const Request& request) {
    const std::size_t length = request.payload.size();
    // The payload must hold at least one entry and only whole entries. With header size H and
    // entry size E, H + 2E passes, while H and H + 2E + 1 are refused.
    if (length < kHeaderSize + kEntrySize || (length - kHeaderSize) % kEntrySize != 0) {
        TK_WARN("addMediaFromNet len error, msgS.len {}", request.sender.len);
        return;
    }
    // value() relies on the length check above, which leaves at least one header's worth of bytes.
    const auto header = wire::decodeLeading<NetMediaHeader>(request.payload).value();
    std::vector<Fetch> fetches;
    for (std::size_t at = kHeaderSize; at < length; at += kEntrySize) {
        // Each entry is decoded from its own window of exactly kEntrySize bytes, starting right
        // after the header.
        const auto entry =
            wire::decode<NetMediaEntry>(wire::ByteView(request.payload.data() + at, kEntrySize))
                .value();
        if (auto fetch = fetchOf(header, entry)) {
            fetches.push_back(std::move(*fetch));
        }
    }
    TK_INFO("addMediaFromNet: {} media from '{}' ({})", fetches.size(), header.sender,
            header.source);
    // The fetches are moved into the task, so the host thread works on its own vector and the
    // request's payload is not needed there.
    POST_TO_HOST(_context, "addMediaFromNetFunc", [this, fetches = std::move(fetches)] {
        const auto inputs = _context.inputSourceMgr();
        if (!inputs) {
            TK_WARN("inputSourceMgr is null");
            return;
        }
        for (const Fetch& fetch : fetches) {
            // Only a request the manager accepts becomes pending; a refused one is dropped without
            // any reply.
            if (inputs->createNetworkMedia(fetch.request)) {
                addPending(fetch.pending);
            }
        }
    });
}

void NetworkMedia::addPending(Pending pending) {
    // The mutex lets addPending run on any thread while resourceExtracted takes entries out on the
    // host thread.
    const std::lock_guard lock(_mutex);
    _pending.push_back(std::move(pending));
}

void NetworkMedia::resourceExtracted(uint64_t resourceId, const std::string& name) {
    std::vector<Pending> served;
    {
        const std::lock_guard lock(_mutex);
        // stable_partition moves the entries named `name` to the tail, keeping their order; the
        // tail is copied out and then erased. Serving runs after the lock is released, so host
        // calls are made without holding _mutex.
        const auto waiting = std::stable_partition(
            _pending.begin(), _pending.end(), [&name](const Pending& p) { return p.name != name; });
        served.assign(waiting, _pending.end());
        _pending.erase(waiting, _pending.end());
    }
    for (const Pending& entry : served) {
        serve(entry, resourceId);
    }
}

void NetworkMedia::serve(const Pending& entry, uint64_t resourceId) const {
    // A served entry has already been removed, so a timeline or unknown target is only logged and
    // never retried.
    switch (entry.target) {
        case wire::kNetMediaToProgram:
            addToProgram(entry, resourceId);
            break;
        case wire::kNetMediaToTimeline:
            TK_WARN("timeline Not currently supported");
            break;
        default:
            TK_WARN("{} Not currently supported ", entry.target);
            break;
    }
}

void NetworkMedia::addToProgram(const Pending& entry, uint64_t resourceId) const {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    // The extracted id is looked up again as decimal text. A resource without meta is not added.
    const auto resource = _lookup.findResource(std::to_string(resourceId));
    if (!resource || !resource->meta()) {
        TK_WARN("meta is null");
        return;
    }
    // The media goes into the program current in the dispatch's editing mode, with the stage
    // origin.
    const auto program = dispatch->currentProgram(dispatch->editingMode());
    if (!program) {
        TK_WARN("program is null");
        return;
    }
    const auto programMedia = dispatch->addMedia(program->id(), program->editingMode(), resource,
                                                 orla::mediadispatch::kOriginStage);
    if (!programMedia) {
        TK_WARN("programMedia is null");
        return;
    }
    const auto media = programMedia->media();
    if (!media) {
        TK_WARN("media is null");
        return;
    }
    // The entry's clamped volume is applied to the media created for the program.
    media->setVolume(entry.volume);
}

}  // namespace orla::centralcontrol
