#pragma once

#include <memory>
#include <vector>

#include <QObject>
#include <QString>

namespace orla::settings {
class ShortCutMgr;
}

namespace orla::core {

class MainLayout;

// The layout actions of the main window: the "Window" button of the menu bar, the tool bar's
// buttons that restore the default layout, save the layout and manage the saved ones (with
// their dialogs), their configurable shortcuts, and their texts in the user's language.
class ActionManager final : public QObject {
    Q_OBJECT

public:
    explicit ActionManager(QObject* parent = nullptr);
    ~ActionManager() override;

    // Before initActions.
    void setLayoutMgr(MainLayout* mainLayout);
    // Builds the dialogs, the menu button (once per process) and the tool bar's buttons, and
    // loads the layout translations. Missing named objects are reported and their step skipped.
    void initActions();
    // Stores the manager and binds the buttons' shortcuts to it.
    void setShortCutMgr(orla::settings::ShortCutMgr* shortCutMgr);
    void getAllShortCutCover();
    void translateLanguage() const;
    void switchLanguage(const QString& language) const;
    void loadLanguageFiles(const std::vector<QString>& files) const;

    // The restore button is disabled this long after a press.
    static constexpr int kRestoreLockMs = 500;

    // The restore, save and manager buttons of the tool bar (null before initActions).
    QWidget* restoreButton() const;
    QWidget* saveButton() const;
    QWidget* managerButton() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::core
