#pragma once

#include <QtGlobal>

namespace vireo::host {

// Chooses the Qt platform for drawing the stage without a display, before the application is
// made: "minimal" with fonts, as the patches' names need fonts and the "offscreen" platform
// leaves its screen behind at exit (LeakSanitizer reports it). A platform the environment
// chose is kept unless `replaceChosen`.
inline void chooseHeadlessPlatform(bool replaceChosen) {
    if (replaceChosen || !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    }
}

}  // namespace vireo::host
