#pragma once

#include <QString>
#include <QUrl>

namespace orla::qutils {

// What the drive holding a path is; mirrors the operating-system drive types so that each
// backend can answer in its own terms.
enum class DriveKind { Unknown, NoRoot, Removable, Fixed, Remote, CdRom, RamDisk };

// A request to the file manager, built by buildExplorerRequest() and carried out by the
// backend. The Windows shell call is fully described by verb, program, parameters and show
// mode; other backends use target and select.
struct ExplorerRequest {
    QString verb;
    QString program;
    QString parameters;  // the option followed by the quoted path with "\" separators
    int showMode = 0;
    QString target;       // the path shown or opened, "/" separators; empty at a drive root
    bool select = false;  // true when target exists and is shown selected in its folder

    bool operator==(const ExplorerRequest& other) const {
        return verb == other.verb && program == other.program && parameters == other.parameters &&
               showMode == other.showMode && target == other.target && select == other.select;
    }
};

inline constexpr const char* kExplorerVerb = "open";
inline constexpr const char* kExplorerProgram = "explorer";
inline constexpr const char* kExplorerSelectOption = "/select,";
inline constexpr int kShowDefault = 10;

// Describes how to show `path` in the file manager: an existing path is shown selected; for a
// missing one the nearest existing folder above it is opened, and nothing (an empty quoted
// path) once the walk reaches a drive root.
ExplorerRequest buildExplorerRequest(const QString& path);

// The narrow seam to the desktop: everything the helpers need from the operating system.
class DesktopShell {
public:
    virtual ~DesktopShell();
    virtual bool openUrl(const QUrl& url) = 0;
    virtual void showInFileManager(const ExplorerRequest& request) = 0;
    virtual DriveKind driveKind(const QString& path) = 0;
};

// The backend in use: the system's one unless a test has swapped it.
DesktopShell& desktopShell();

// Swaps the backend and returns the previous one; nullptr goes back to the system's backend.
DesktopShell* setDesktopShell(DesktopShell* shell);

// The backend of the operating system this library was built for (one per system, chosen by
// CMake).
DesktopShell& systemDesktopShell();

}  // namespace orla::qutils
