/*
 * Implements the Qt message handler behind ExpectedQtWarning. Warning, critical and fatal messages
 * are checked first against platform notes and then against live expectations in order of making.
 * A message that nothing claims fails the running test. Expectations add themselves to a static
 * list in the constructor and leave it in the destructor.
 */
#include "qtwarnings.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include <QtGlobal>

namespace orla::core::testing {

// What the display-less platform says of window operations it cannot do (raising a window):
// its own limits, not the code's.
constexpr const char* kPlatformNotes[] = {"This plugin does not support"};

struct WarningsHandler {
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Debug and info messages pass unchecked.
        if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg) {
            return;
        }
        for (const char* note : kPlatformNotes) {
            if (message.startsWith(note)) {
                return;
            }
        }
        for (ExpectedQtWarning* expected : expectations) {
            // The first expectation whose part the message contains takes it; returning keeps it
            // from counting twice.
            if (message.contains(expected->_part)) {
                expected->_seen.append(message);
                return;
            }
        }
        ADD_FAILURE() << "unexpected Qt message: " << message.toStdString();
    }

    static inline std::vector<ExpectedQtWarning*> expectations;
};

void failOnUnexpectedQtWarnings() {
    qInstallMessageHandler(&WarningsHandler::handle);
}

ExpectedQtWarning::ExpectedQtWarning(QString part) : _part(std::move(part)) {
    WarningsHandler::expectations.push_back(this);
}

ExpectedQtWarning::~ExpectedQtWarning() {
    auto& list = WarningsHandler::expectations;
    // Removed by pointer value, so only this expectation leaves the list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    EXPECT_FALSE(_seen.isEmpty()) << "no Qt warning containing '" << _part.toStdString() << "'";
}

}  // namespace orla::core::testing
