#pragma once

#include <QString>
#include <QStringList>

#include "desktopshell.h"

namespace orla::qutils {

inline constexpr const char* kMountTable = "/proc/self/mounts";
inline constexpr const char* kSysBlock = "/sys/block";

// One call to the freedesktop file manager plus the folder that xdg-open gets when no file
// manager answers.
struct FileManagerCall {
    QString method;  // "ShowItems" (selects the items) or "ShowFolders"
    QStringList uris;
    QString fallbackFolder;

    bool operator==(const FileManagerCall& other) const {
        return method == other.method && uris == other.uris &&
               fallbackFolder == other.fallbackFolder;
    }
};

// Turns an explorer request into the file-manager call. An empty target (the walk reached the
// root) opens `homeFolder`, the desktop's usual starting place.
FileManagerCall planFileManagerCall(const ExplorerRequest& request, const QString& homeFolder);

// The kind of drive holding `path`, from a mount table in /proc/self/mounts format and a
// sysfs block folder holding "<disk>/removable" (partitions as "<disk>/<partition>").
DriveKind driveKindFromTables(const QString& path, const QString& mountTable,
                              const QString& sysBlock);

}  // namespace orla::qutils
