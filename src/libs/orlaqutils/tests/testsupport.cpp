/*
 * Implements the test helpers. MessageRecorder routes Qt messages through a static handler into
 * the one live recorder, ScopedEnv saves and restores an environment variable, and writeFile
 * creates a file together with its folders.
 */
#include "testsupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orla::qutils::test {

namespace {

// The recorder the static handler appends to; it is null while no recorder exists.
MessageRecorder* gRecorder = nullptr;

}  // namespace

MessageRecorder::MessageRecorder() {
    gRecorder = this;
    _previous = qInstallMessageHandler(&MessageRecorder::handle);
}

MessageRecorder::~MessageRecorder() {
    qInstallMessageHandler(_previous);
    gRecorder = nullptr;
}

QStringList MessageRecorder::texts(QtMsgType type) const {
    QStringList result;
    for (const LoggedMessage& message : _messages) {
        if (message.type == type) {
            result << message.text;
        }
    }
    return result;
}

void MessageRecorder::handle(QtMsgType type, const QMessageLogContext& context,
                             const QString& text) {
    // Messages that arrive after the recorder is gone are dropped.
    if (gRecorder != nullptr) {
        gRecorder->_messages.push_back(
            {type, text, QString::fromUtf8(context.file), QString::fromUtf8(context.function)});
    }
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : _name(name), _wasSet(qEnvironmentVariableIsSet(name)), _oldValue(qgetenv(name)) {
    qputenv(name, value);
}

ScopedEnv::~ScopedEnv() {
    // A variable that was set is restored, even if empty; one that was unset is removed again.
    if (_wasSet) {
        qputenv(_name, _oldValue);
    } else {
        qunsetenv(_name);
    }
}

void writeFile(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    // The whole content must be written; a short write fails the test.
    ASSERT_EQ(file.write(content), content.size()) << path.toStdString();
}

}  // namespace orla::qutils::test
