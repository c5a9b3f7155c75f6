/*
 * Path and folder helpers built on Qt. They derive paths from the application folder and the
 * standard locations, and they list, clear and create folders. Opening files and folders and
 * asking for drive kinds go only through desktopShell(), so a swapped-in backend sees every such
 * request. getAllFiles feeds openShareDirFile, which turns a listed file into a file URL.
 */
#include "orlaqutils/pathhelper.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

#include "desktopshell.h"

namespace orla::qutils {

namespace {

constexpr const char* kSharePath = "/../share";
constexpr const char* kDocumentPath = "%1/../share/document";
constexpr const char* kSettingFile = "/%1.ini";
constexpr const char* kShareGroupFolder = "%1%2/%3";
constexpr const char* kSuffixFilter = "*.%1";
constexpr const char* kListedFile = "%1/%2";
constexpr const char* kShareUrlPrefix = "file:///";

QString listedFile(const QString& folder, const QString& name) {
    return QString::fromLatin1(kListedFile).arg(folder, name);
}

}  // namespace

QString documentPath() {
    return QString::fromLatin1(kDocumentPath).arg(QCoreApplication::applicationDirPath());
}

QString settingPath() {
    // The application-data location already ends in the organisation and application folders; the
    // file name repeats the application name.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QString::fromLatin1(kSettingFile).arg(QCoreApplication::applicationName());
}

const char* sharePath() {
    return kSharePath;
}

QString standardPath(const QString& name, const QString& group,
                     const QStandardPaths::StandardLocation& /*location*/) {
    // cleanPath turns the native separators back into "/", so splitting on "/" finds the folders
    // on every platform.
    const QString appData = QDir::cleanPath(QDir::toNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    QStringList parts = appData.split(QLatin1Char('/'));
    if (parts.isEmpty()) {
        parts = appData.split(QLatin1Char('\\'));
    }
    // The location ends in the organisation and application folders; the roaming data folder
    // is what lies above them.
    if (!QCoreApplication::applicationName().isEmpty() && !parts.isEmpty()) {
        // Example: ".../Roaming/Org/App" with both names set loses two parts and leaves
        // ".../Roaming". A name that is empty removes no part.
        parts.removeLast();
    }
    if (!QCoreApplication::organizationName().isEmpty() && !parts.isEmpty()) {
        parts.removeLast();
    }
    const QString separator = QString(QDir::separator());
    QString path = QDir::cleanPath(parts.join(separator));
    if (!path.endsWith(separator)) {
        path += separator;
    }
    path += group + separator + name;
    QDir dir(path);
    if (!dir.exists()) {
        // The mkpath result is not checked; the path is returned either way.
        dir.mkpath(path);
    }
    return path;
}

bool openShareDirFile(const QString& group, const QString& suffix, const QString& filePath) {
    const QString folder =
        QString::fromLatin1(kShareGroupFolder)
            .arg(QCoreApplication::applicationDirPath(), QString::fromLatin1(kSharePath), group);
    const QStringList files = getAllFiles(folder, suffix);
    if (files.isEmpty()) {
        qWarning().noquote() << QStringLiteral("share dir not exist ") + folder;
        return false;
    }

    QString target;
    if (filePath.isEmpty()) {
        // The list is sorted by name ignoring case, so the first entry is the alphabetically first
        // file.
        target = QString::fromLatin1(kShareUrlPrefix) + files.first();
    } else {
        // The match is an exact string comparison against "<folder>/<name>", so `filePath` must be
        // built from the same folder text.
        for (const QString& file : files) {
            if (file == filePath) {
                target = QString::fromLatin1(kShareUrlPrefix) + file;
            }
        }
    }
    if (target.isEmpty()) {
        qWarning().noquote() << "Not find that file!";
        return false;
    }
    // The desktop's answer does not change the result.
    desktopShell().openUrl(QUrl(target, QUrl::TolerantMode));
    return true;
}

void openFolder(const QString& path) {
    if (!desktopShell().openUrl(QUrl::fromLocalFile(path))) {
        qWarning().noquote() << "open current Folder path failure!";
    }
}

void openFolderContainingFile(const std::string& path) {
    desktopShell().showInFileManager(buildExplorerRequest(QString::fromStdString(path)));
}

void clearFolder(const QString& path) {
    QDir dir(path);
    if (!dir.exists()) {
        return;
    }
    dir.setFilter(QDir::Dirs | QDir::Files | QDir::Drives | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Unsorted);
    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo& entry : entries) {
        // A link is removed itself; following one into a folder would clear the linked folder.
        if (entry.isFile() || entry.isSymLink()) {
            // Removes the entry by name from its own folder; a failure is logged and the loop goes
            // on to the next entry.
            if (!entry.dir().remove(entry.fileName())) {
                qWarning().noquote()
                    << QStringLiteral(
                           "--ProjectSetting--The file is occupied and cannot be deleted::") +
                           entry.fileName();
            }
        } else if (entry.isDir()) {
            // Depth first: the subfolder is emptied, then rmdir removes it only if nothing, such
            // as a locked file or a hidden entry, is left in it.
            clearFolder(entry.absoluteFilePath());
            QDir().rmdir(entry.absoluteFilePath());
        }
    }
}

bool addFolderSuffix(QString& path, const QString& suffix) {
    // Appended before any check, so the caller sees the longer path whether or not creation
    // succeeds.
    path += suffix;
    QDir dir(path);
    // mkpath also creates any missing parent folders; an existing folder counts as success without
    // a call.
    if (!dir.exists() && !dir.mkpath(path)) {
        qWarning().noquote() << "--ProjectSetting--Create dir failure!";
        return false;
    }
    return true;
}

std::vector<QString> folderAllFilePaths(const QString& folder) {
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::NoDotAndDotDot);
    // The order is whatever the file system lists.
    dir.setSorting(QDir::Unsorted);
    std::vector<QString> paths;
    const QStringList names = dir.entryList();
    // One path is made for each listed name, so the vector never grows past this size.
    paths.reserve(static_cast<std::size_t>(names.size()));
    for (const QString& name : names) {
        paths.push_back(listedFile(folder, name));
    }
    return paths;
}

QStringList getAllFiles(const QString& folder, const QString& suffix) {
    QDir dir(folder);
    if (!dir.exists()) {
        return {};
    }
    // Example: suffix "mp4" gives the filter "*.mp4".
    dir.setNameFilters({QString::fromLatin1(kSuffixFilter).arg(suffix)});
    dir.setFilter(QDir::Files | QDir::NoSymLinks);
    QStringList paths;
    const QStringList names = dir.entryList();
    for (const QString& name : names) {
        paths << listedFile(folder, name);
    }
    return paths;
}

bool isBelongToMobile(const QString& path) {
    // Anything but Fixed counts as mobile, including Unknown and NoRoot, for example when the
    // mount table cannot be read.
    return desktopShell().driveKind(path) != DriveKind::Fixed;
}

}  // namespace orla::qutils
