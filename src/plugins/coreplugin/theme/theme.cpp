/*
 * Applies the core plug-in's theme by looking up the "orlaCore" component, reading the chosen
 * theme name from its settings, and handing both to XQ::changeTheme along with the plug-in's theme
 * folder.
 */
#include "theme/theme.h"

#include <QDebug>

#include "icore.h"
#include "plugincontext.h"

namespace orla::core {

namespace {

constexpr char kThemeKey[] = "General/OverrideTheme";

}  // namespace

Theme::Theme(QObject* parent) : XQ::Theme(kName, parent) {}

void Theme::init() {
    auto* core = PluginContext::instance().find<ICore>("orlaCore");
    if (!core) {
        qWarning() << "CorePlugin's Core comp is invalid.";
        return;
    }
    const QString theme = core->settings()->value(kThemeKey).toString();
    // The folder is the core's theme path followed by "/core", so each call reads the plug-in's
    // own subfolder.
    const QString folder = QStringLiteral("%1/%2").arg(core->themePath(), QStringLiteral("core"));
    XQ::changeTheme(this, theme, folder);
}

}  // namespace orla::core
