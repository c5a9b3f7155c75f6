#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtGlobal>

#include "desktopshell.h"

namespace orla::qutils::test {

struct LoggedMessage {
    QtMsgType type;
    QString text;
    QString file;
    QString function;
};

// Captures Qt messages while it lives; one at a time.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<LoggedMessage>& messages() const { return _messages; }
    QStringList texts(QtMsgType type) const;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text);

    std::vector<LoggedMessage> _messages;
    QtMessageHandler _previous = nullptr;
};

// Records what the helpers ask of the desktop and answers from its settings.
class FakeDesktopShell final : public DesktopShell {
public:
    bool openUrl(const QUrl& url) override {
        _openedUrls.push_back(url);
        return _openUrlAnswer;
    }
    void showInFileManager(const ExplorerRequest& request) override {
        _explorerRequests.push_back(request);
    }
    DriveKind driveKind(const QString& path) override {
        _driveQueries << path;
        return _driveAnswer;
    }

    bool _openUrlAnswer = true;
    DriveKind _driveAnswer = DriveKind::Fixed;
    std::vector<QUrl> _openedUrls;
    std::vector<ExplorerRequest> _explorerRequests;
    QStringList _driveQueries;
};

// Puts a fake backend in place for one scope.
class ScopedDesktopShell {
public:
    explicit ScopedDesktopShell(DesktopShell& shell) : _previous(setDesktopShell(&shell)) {}
    ~ScopedDesktopShell() { setDesktopShell(_previous); }
    ScopedDesktopShell(const ScopedDesktopShell&) = delete;
    ScopedDesktopShell& operator=(const ScopedDesktopShell&) = delete;

private:
    DesktopShell* _previous;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* _name;
    bool _wasSet;
    QByteArray _oldValue;
};

// Writes a file (creating its folder); fails the test on error.
void writeFile(const QString& path, const QByteArray& content = QByteArray("x"));

}  // namespace orla::qutils::test
