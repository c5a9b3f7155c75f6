#pragma once

#include <QObject>

#include <xqtheme/theme.h>

namespace orla::core {

// The plug-in's own part of the application's style, registered as "orlaCoreTheme": the theme
// the user chose in the settings, from the plug-in's folder of the themes folder.
class Theme final : public XQ::Theme {
    Q_OBJECT

public:
    static constexpr char kName[] = "core.theme";

    explicit Theme(QObject* parent = nullptr);

    // Applies the chosen theme ("General/OverrideTheme", empty for the folder's own) of
    // "<themes folder>/core"; read again on every call. Without the core nothing changes.
    void init();
};

}  // namespace orla::core
