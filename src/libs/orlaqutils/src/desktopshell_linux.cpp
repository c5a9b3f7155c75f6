/*
 * Linux backend of the desktop seam. URLs go to QDesktopServices, and drive kinds come from the
 * mount table. planFileManagerCall turns an ExplorerRequest into a freedesktop FileManager1 call.
 * showInFileManager sends that call on the session bus and starts xdg-open on the call's fallback
 * folder only when no reply comes back.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "desktopshell_linux.h"

namespace orla::qutils {

namespace {

constexpr const char* kFileManagerService = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";
constexpr const char* kShowItems = "ShowItems";
constexpr const char* kShowFolders = "ShowFolders";
constexpr const char* kXdgOpen = "xdg-open";
// Bounds the wait for a file manager that is registered but hangs.
constexpr int kFileManagerTimeoutMs = 3000;

QString uriOf(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// True when a file manager on the session bus took the call.
bool askFileManager(const FileManagerCall& call) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(
        QString::fromLatin1(kFileManagerService), QString::fromLatin1(kFileManagerPath),
        QString::fromLatin1(kFileManagerInterface), call.method);
    // Both methods take a URI list followed by a start-up notification id, which is sent empty.
    message << call.uris << QString();  // no start-up notification id
    const QDBusMessage reply = bus.call(message, QDBus::Block, kFileManagerTimeoutMs);
    // An error reply, a missing service or the timeout all give a type other than ReplyMessage,
    // and that sends the caller to xdg-open.
    return reply.type() == QDBusMessage::ReplyMessage;
}

class LinuxDesktopShell final : public DesktopShell {
public:
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    void showInFileManager(const ExplorerRequest& request) override {
        const FileManagerCall call = planFileManagerCall(request, QDir::homePath());
        if (askFileManager(call)) {
            return;
        }
        // Like the Windows shell call, the outcome is not checked.
        QProcess::startDetached(QString::fromLatin1(kXdgOpen), {call.fallbackFolder});
    }

    DriveKind driveKind(const QString& path) override {
        return driveKindFromTables(path, QString::fromLatin1(kMountTable),
                                   QString::fromLatin1(kSysBlock));
    }
};

}  // namespace

FileManagerCall planFileManagerCall(const ExplorerRequest& request, const QString& homeFolder) {
    FileManagerCall call;
    // An empty target means the upward walk reached a drive root, so the home folder is shown
    // instead.
    if (request.target.isEmpty()) {
        call.method = QString::fromLatin1(kShowFolders);
        call.uris = QStringList{uriOf(homeFolder)};
        call.fallbackFolder = homeFolder;
        return call;
    }
    const QFileInfo info(request.target);
    // cleanPath drops a trailing slash: "/srv/show/" becomes "/srv/show", so its fallback parent
    // is "/srv".
    const QString absolute = QDir::cleanPath(info.absoluteFilePath());
    if (request.select) {
        call.method = QString::fromLatin1(kShowItems);
        call.uris = QStringList{uriOf(absolute)};
        // xdg-open gets the containing folder, because it cannot select the item itself.
        call.fallbackFolder = QFileInfo(absolute).absolutePath();
    } else {
        call.method = QString::fromLatin1(kShowFolders);
        call.uris = QStringList{uriOf(absolute)};
        call.fallbackFolder = absolute;
    }
    return call;
}

DesktopShell& systemDesktopShell() {
    // Built on first use and shared by every caller for the rest of the process.
    static LinuxDesktopShell shell;
    return shell;
}

}  // namespace orla::qutils
