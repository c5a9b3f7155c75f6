/*
 * Turns a path into an ordered list of candidate files and decodes the first one that yields a
 * picture, stopping early once the budget is spent.
 */
#include "collection.h"

#include <QDir>
#include <QFileInfo>

#include <tkspdlog/tklog.h>

#include "stilldecoder.h"
#include "videodecoder.h"

namespace lumo {

QStringList mediaFilesOf(const QString& path, int skip) {
    const QFileInfo info(path);
    if (info.isDir()) {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::Files | QDir::Readable, QDir::Name | QDir::IgnoreCase);
        QStringList files;
        // A negative skip counts as zero, and a skip past the end gives an empty list; only
        // readable regular files are listed, sorted by name ignoring case.
        for (int i = std::max(0, skip); i < entries.size(); ++i) {
            files << entries[i].filePath();
        }
        return files;
    }
    // A single file stands only for index 0; a positive skip, or a path that is neither file nor
    // folder, gives no files.
    if (info.isFile() && skip <= 0) {
        return {path};
    }
    return {};
}

std::optional<Picture> decodeFirstPicture(const QString& path, int skip,
                                          const PictureRequest& request, const Budget& budget,
                                          QString* chosen) {
    for (const QString& file : mediaFilesOf(path, skip)) {
        // Checked before each file, so a long folder stops once time runs out; only videos also
        // get the budget while decoding.
        if (budget.exhausted()) {
            TK_DEBUG("gave up on {} in time", path.toStdString());
            break;
        }
        std::optional<Picture> picture =
            isStill(file) ? decodeStill(file, request) : decodeVideo(file, request, budget);
        if (picture) {
            if (chosen) {
                *chosen = file;
            }
            return picture;
        }
    }
    return std::nullopt;
}

}  // namespace lumo
