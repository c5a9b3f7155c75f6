#pragma once

#include <QString>
#include <QStringList>

namespace orla::core::testing {

// Every Qt warning or critical message fails the running test unless an ExpectedQtWarning
// in scope expects it. Installed once, by the test program's main.
void failOnUnexpectedQtWarnings();

// While it lives, warnings containing `part` are expected rather than failures; at its end
// it fails the test unless at least one such warning came. A warning goes to the first
// expectation (in order of making) it fits.
class ExpectedQtWarning {
public:
    explicit ExpectedQtWarning(QString part);
    ~ExpectedQtWarning();
    ExpectedQtWarning(const ExpectedQtWarning&) = delete;
    ExpectedQtWarning& operator=(const ExpectedQtWarning&) = delete;

    // The expected warnings that came so far.
    const QStringList& seen() const { return _seen; }

private:
    friend struct WarningsHandler;
    QString _part;
    QStringList _seen;
};

}  // namespace orla::core::testing
