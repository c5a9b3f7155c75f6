/*
 * Accepts requests for network media and, after a fixed delay, adds each as a library entry with a
 * fresh UUID in the network group, then reports it through resourceExtracted. The delay runs on a
 * single-shot QTimer whose context object is owned here, so destroying InputSources cancels
 * fetches still waiting.
 */
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <tkspdlog/tklog.h>
#include <vireohost/medialibrary.h>
#include <vxidgenerator/idgenerator.h>

namespace vireo::host {

namespace {

// The file of a local media, empty for one that only the network has.
std::string localPathOf(const std::string& location) {
    const QUrl url(QString::fromStdString(location));
    if (url.isLocalFile()) {
        return url.toLocalFile().toStdString();
    }
    return url.scheme().isEmpty() ? location : std::string();
}

}  // namespace

struct InputSources::Fetches {
    std::chrono::milliseconds delay;
    // The timers' context: gone with the keeper, so no fetch ends after it.
    QObject context;
};

InputSources::InputSources(std::chrono::milliseconds fetchDelay)
    : _fetches(std::make_unique<Fetches>()) {
    _fetches->delay = fetchDelay;
}

InputSources::~InputSources() = default;

bool InputSources::createNetworkMedia(const vireo::resource::NetworkMediaRequest& request) {
    if (request.url.empty() || request.name.empty()) {
        TK_WARN("network media without {}: not fetched", request.url.empty() ? "URL" : "name");
        return false;
    }
    TK_INFO("fetching network media '{}' from {}", request.name, request.url);
    // The request is captured by value, since the lambda runs after this call returns.
    QTimer::singleShot(_fetches->delay, &_fetches->context, [this, request] {
        ResourceEntry entry;
        entry.id = IdGenerator::getUuid();
        entry.name = request.name;
        entry.kind = vireo::resource::kResourceNetworkMedia;
        entry.group = kNetworkGroup;
        entry.path = localPathOf(request.url);
        // resourceExtracted is only called when the library accepted the entry.
        if (add(entry)) {
            resourceExtracted(entry.id, entry.name);
        }
    });
    // True means the fetch was scheduled, not that the media was added.
    return true;
}

}  // namespace vireo::host
