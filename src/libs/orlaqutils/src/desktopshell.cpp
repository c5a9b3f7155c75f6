/*
 * Builds the platform-neutral request that shows a path in the file manager, and holds the
 * process-wide pointer to the desktop backend. buildExplorerRequest walks up from a missing path
 * to the nearest existing folder. desktopShell() hands out the swapped-in backend when one is set
 * and the system backend otherwise.
 */
#include "desktopshell.h"

#include <QFileInfo>

namespace orla::qutils {

namespace {

DesktopShell* gShell = nullptr;

// A drive root such as "C:/" (or "/" on Linux): the walk upwards stops there.
bool isDriveRoot(const QString& path) {
    // "C:/" and "/" have at most one slash and end with it; "/srv" does not end with one, and
    // "/srv/" has two slashes.
    return path.count(QLatin1Char('/')) <= 1 && path.endsWith(QLatin1Char('/'));
}

}  // namespace

DesktopShell::~DesktopShell() = default;

ExplorerRequest buildExplorerRequest(const QString& path) {
    QString target = path;
    QString option = QString::fromLatin1(kExplorerSelectOption);
    QFileInfo info(target);
    if (!info.exists()) {
        option.clear();
        // Example: for a missing "/a/b/c.txt" where "/a" exists, the parent "/a/b" is missing, so
        // the walk goes on to "/a", which exists; the target becomes "/a" with no select option.
        for (;;) {
            const QString parent = info.absolutePath();
            if (isDriveRoot(parent)) {
                target.clear();
                break;
            }
            target = parent;
            info = QFileInfo(parent);
            if (info.exists()) {
                break;
            }
        }
    }

    QString quoted = target;
    // Only the quoted Windows parameter gets backslashes; the target keeps "/" for the other
    // backends.
    quoted.replace(QLatin1Char('/'), QLatin1Char('\\'));

    ExplorerRequest request;
    request.verb = QString::fromLatin1(kExplorerVerb);
    request.program = QString::fromLatin1(kExplorerProgram);
    request.parameters = option + QLatin1Char('"') + quoted + QLatin1Char('"');
    request.showMode = kShowDefault;
    request.target = target;
    // The option is cleared only for a missing path, so select is true exactly when the original
    // path exists.
    request.select = !option.isEmpty();
    return request;
}

DesktopShell& desktopShell() {
    return gShell != nullptr ? *gShell : systemDesktopShell();
}

DesktopShell* setDesktopShell(DesktopShell* shell) {
    DesktopShell* previous = gShell;
    gShell = shell;
    return previous;
}

}  // namespace orla::qutils
