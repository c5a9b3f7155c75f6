/*
 * Mirrors a folder on disk into a MediaLibrary. watch lists the files of the folder and of its
 * direct sub-folders, adds each as an entry with an id counted up from firstId, and connects a
 * QFileSystemWatcher whose change signal triggers a full rescan. The path-to-id map is the only
 * record of what was added, so each rescan removes entries whose files are gone and adds only
 * paths it has not seen. demoFolder writes a fixed set of generated pictures into a cache folder,
 * ready to be watched.
 */
#include "vireohost/mediafolder.h"

#include <map>

#include <QDir>
#include <QFileSystemWatcher>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>

#include <tkspdlog/tklog.h>

namespace vireo::host {

namespace {

// Paths of the files a folder holds: its own and those of its sub-folders, one level down,
// hidden ones left out.
QStringList filesOf(const QDir& root) {
    QStringList files;
    const auto add = [&files](const QDir& folder) {
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
            files << file.absoluteFilePath();
        }
    };
    add(root);
    // Only one level down: files in deeper folders are never listed.
    for (const QFileInfo& sub : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        add(QDir(sub.absoluteFilePath()));
    }
    return files;
}

// A gradient with a disc: pictures to show without fonts (no GUI application is needed).
QImage demoPicture(const QColor& from, const QColor& to, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(255, 255, 255, 160));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(width / 2, height / 2), height / 4, height / 4);
    return image;
}

}  // namespace

struct MediaFolder::Impl {
    std::shared_ptr<MediaLibrary> library;
    uint64_t nextId;
    QDir root;
    // The library's id of each file, by path.
    std::map<QString, uint64_t> ids;
    std::unique_ptr<QFileSystemWatcher> watcher;

    // Brings the library in step with the folder as it is now.
    void rescan() {
        const QStringList files = filesOf(root);
        // Removals come first, so a renamed file is removed under its old path and added under its
        // new one with a new id.
        const QSet<QString> present(files.begin(), files.end());
        for (auto it = ids.begin(); it != ids.end();) {
            if (!present.contains(it->first)) {
                library->remove(it->second);
                it = ids.erase(it);
            } else {
                ++it;
            }
        }
        for (const QString& path : files) {
            if (ids.count(path) != 0) {
                continue;
            }
            ResourceEntry entry;
            // Ids only count up and are consumed even when the library refuses the entry, so no id
            // is handed out twice.
            entry.id = nextId++;
            entry.name = QFileInfo(path).fileName().toStdString();
            const QString folder = QFileInfo(path).absolutePath();
            // A file in the root has an empty group; one in a sub-folder is grouped by that
            // folder's name, so Stills/Ocean.jpg lands in Stills.
            entry.group = folder == root.absolutePath()
                              ? std::string()
                              : QFileInfo(folder).fileName().toStdString();
            entry.path = path.toStdString();
            if (library->add(entry)) {
                // Only accepted entries are recorded, so a refused file is offered again on the
                // next rescan.
                ids.emplace(path, entry.id);
            }
        }
        // Re-run on every scan so that sub-folders created since the last one are watched as well.
        watchFolders();
    }

    // The root and every sub-folder, also those that just appeared.
    void watchFolders() {
        QStringList folders{root.absolutePath()};
        for (const QFileInfo& sub :
             root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            folders << sub.absoluteFilePath();
        }
        const QStringList watched = watcher->directories();
        for (const QString& folder : folders) {
            // Folders already watched are skipped, so each is added once.
            if (!watched.contains(folder)) {
                watcher->addPath(folder);
            }
        }
    }
};

MediaFolder::MediaFolder(std::shared_ptr<MediaLibrary> library, uint64_t firstId)
    : _impl(std::make_unique<Impl>()) {
    _impl->library = std::move(library);
    _impl->nextId = firstId;
}

MediaFolder::~MediaFolder() = default;

bool MediaFolder::watch(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir()) {
        TK_ERROR("media folder {} is not a folder", folder.toStdString());
        return false;
    }
    _impl->root = QDir(info.absoluteFilePath());
    // A second call replaces the watcher, but the id map is kept, so the first rescan of the new
    // root removes any files of the old one that it does not hold.
    _impl->watcher = std::make_unique<QFileSystemWatcher>();
    // The raw pointer stays valid for the connection, since the watcher belongs to Impl and dies
    // with it.
    Impl* impl = _impl.get();
    QObject::connect(_impl->watcher.get(), &QFileSystemWatcher::directoryChanged,
                     [impl](const QString&) { impl->rescan(); });
    _impl->rescan();
    TK_INFO("media folder {}: {} files", _impl->root.absolutePath().toStdString(),
            _impl->ids.size());
    return true;
}

std::size_t MediaFolder::size() const {
    return _impl->ids.size();
}

QString MediaFolder::demoFolder() {
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                      "/vireo-server/demo-media");
    const struct {
        const char* path;
        QColor from;
        QColor to;
        int width;
        int height;
    } pictures[] = {
        {"Stills/Sunrise.jpg", QColor(255, 140, 0), QColor(120, 0, 80), 1920, 1080},
        {"Stills/Ocean.jpg", QColor(0, 60, 140), QColor(0, 200, 200), 1920, 1080},
        {"Stills/Forest.png", QColor(20, 90, 30), QColor(180, 220, 90), 1280, 720},
        {"Logos/Vireo.png", QColor(40, 40, 40), QColor(230, 230, 230), 800, 800},
        {"Welcome.png", QColor(60, 0, 120), QColor(0, 120, 255), 3840, 1080},
    };
    for (const auto& picture : pictures) {
        const QString path = folder.filePath(picture.path);
        // Existing files are kept, so a second call only fills in what is missing.
        if (QFileInfo::exists(path)) {
            continue;
        }
        // Written aside and renamed into place: servers starting together each see whole files.
        QSaveFile file(path);
        // The format follows the suffix, so the jpg entries are saved as JPEG and the png entries
        // as PNG.
        const QByteArray format = QFileInfo(path).suffix().toLatin1();
        if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
            !demoPicture(picture.from, picture.to, picture.width, picture.height)
                 .save(&file, format.constData()) ||
            !file.commit()) {
            TK_WARN("cannot write the demo media {}", path.toStdString());
            // The first failure stops the loop and gives an empty result; pictures already written
            // remain.
            return {};
        }
    }
    return folder.absolutePath();
}

}  // namespace vireo::host
