#pragma once

#include <string>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include "orlaqutils/orlaqutils_export.h"

namespace orla::qutils {

// The application folder followed by "/../share/document".
ORLAQUTILS_EXPORT QString documentPath();

// The application-data location followed by "/<application name>.ini"; nothing is created.
ORLAQUTILS_EXPORT QString settingPath();

// The share folder relative to the application folder: "/../share".
ORLAQUTILS_EXPORT const char* sharePath();

// A per-user data folder "<roaming data folder>/<group>/<name>", created if missing. The roaming
// data folder is the application-data location without its organisation and application
// folders; `location` is accepted for callers' sake and does not change the result.
ORLAQUTILS_EXPORT QString standardPath(const QString& name, const QString& group,
                                       const QStandardPaths::StandardLocation& location);

// Opens a file with the given suffix from "<application folder>/../share/<group>" with the
// desktop: the first listed one when `filePath` is empty, else the listed "<folder>/<name>"
// equal to `filePath`. False when the folder lists no such file.
ORLAQUTILS_EXPORT bool openShareDirFile(const QString& group, const QString& suffix,
                                        const QString& filePath);

// Opens a folder with the desktop.
ORLAQUTILS_EXPORT void openFolder(const QString& path);

// Shows a file selected in the file manager; for a missing file the nearest existing folder
// above it is opened instead. `path` is UTF-8.
ORLAQUTILS_EXPORT void openFolderContainingFile(const std::string& path);

// Deletes the contents of a folder recursively; the folder itself stays. Hidden entries are
// not listed and so stay too.
ORLAQUTILS_EXPORT void clearFolder(const QString& path);

// Appends `suffix` to `path` (the caller's string changes even on failure) and creates that
// folder with its parents. False when it is missing and cannot be created.
ORLAQUTILS_EXPORT bool addFolderSuffix(QString& path, const QString& suffix);

// "<folder>/<name>" of every non-hidden file directly in `folder`, unsorted.
ORLAQUTILS_EXPORT std::vector<QString> folderAllFilePaths(const QString& folder);

// "<folder>/<name>" of every non-hidden file (symbolic links left out) directly in `folder`
// matching "*.<suffix>", sorted by name ignoring case.
ORLAQUTILS_EXPORT QStringList getAllFiles(const QString& folder, const QString& suffix);

// True unless the path lies on a fixed local disk: removable, network, optical, RAM and
// unknown drives all count as mobile.
ORLAQUTILS_EXPORT bool isBelongToMobile(const QString& path);

// Keeps a window inside the area that the screens cover.
class ORLAQUTILS_EXPORT PosCheckTool {
public:
    // Moves `pos` so that a square of `size` placed there stays inside the bounding rectangle
    // of all screens' available geometry. `rect` is accepted and does not change the result.
    static QPoint correctPosInMonitor(const QPoint& pos, QRect rect, int size);
};

}  // namespace orla::qutils
