/*
 * Builds and runs the main window's layout controls. initActions makes the save and manager
 * dialogs and wires them to the MainLayout set earlier by setLayoutMgr. It adds a "Window" menu
 * button if none is registered yet, inserts a separator and three push buttons into the tool
 * manager, and keeps the buttons in Impl. A click, or a shortcut whose text matches a button's,
 * restores the default layout or opens a dialog. setShortCutMgr hands the buttons' shortcut covers
 * to the settings manager, and translateLanguage rewrites the texts through the layout translator.
 */
#include "actions/actionmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTimer>

#include <orlalayout/layoutmanagerdlg.h>
#include <orlalayout/layoutsavedlg.h>
#include <orlalayout/layouttranslatemanager.h>
#include <orlaqutils/pathhelper.h>
#include <orlasettingswidgets/shortcutmgr.h>
#include <orlawidgets/framelessmainwindow.h>
#include <orlawidgets/menubutton.h>
#include <orlawidgets/pushbutton.h>
#include <orlawidgets/shortcutcover.h>
#include <vxtranslate/translator.h>

#include "mainlayout/mainlayout.h"
#include "mainwindow/imainwindow.h"
#include "managers/imanagers.h"
#include "plugincontext.h"

namespace orla::core {

namespace {

using widgets::EnumShortCutType;
using widgets::PushButton;

// Name the menu button is registered under; initActions looks it up first so the button is made
// only once, and translateLanguage finds the button by it.
constexpr char kWindowButtonName[] = "windowmenubtn";
constexpr int kWindowButtonIndex = 55;
constexpr QSize kButtonSize(28, 28);

// The tool bar's layout buttons, in the order they go in.
struct ButtonRow {
    const char* image;
    int index;
    EnumShortCutType shortCut;
    const char* toolTipKey;
};
// Rows are read by Button value, so they must stay in the enum's order: kButtons[kSave] is the
// save row, for example.
constexpr ButtonRow kButtons[] = {
    {"layoutDefault", 16, EnumShortCutType::RecoverDefaultLayout, "RecoveryLayout"},
    {"layoutSave", 17, EnumShortCutType::SaveLayout, "LayoutSave"},
    {"lyoutManager", 18, EnumShortCutType::ManageLayouts, "LayoutManager"},
};
// kButtonCount sizes Impl's button array and bounds every loop over the rows.
enum Button { kRestore, kSave, kManage, kButtonCount };

// Looks the key up in the Layout/Widget context of the layout translator.
QString layoutText(const char* key) {
    return layout::LayoutTranslateManager::instance().translator().translate(
        QStringLiteral("Layout"), QStringLiteral("Widget"), QString::fromLatin1(key));
}

}  // namespace

struct ActionManager::Impl {
    // Disables the button, asks MainLayout to restore its default arrangement, then re-enables the
    // button after kRestoreLockMs. The flag passed on is true when any entry of the window's
    // current layout lists MainLayout::kTimecodeType: entries typed [A] and [A, timecode] give
    // true. Without a main window nothing is restored, but the button is still re-enabled.
    void recoverDefaultLayout() {
        PushButton* restore = buttons[kRestore];
        restore->setEnabled(false);
        if (auto* window = PluginContext::instance().find<IMainWindow>("orlaMainWindow")) {
            bool timecode = false;
            for (const auto& entry : window->currentLayoutInfo()) {
                timecode = timecode || entry.typeList.contains(MainLayout::kTimecodeType);
            }
            if (mainLayout) {
                mainLayout->recoverDefaultLayout(timecode);
            }
        }
        // The button is the timer's context, so the re-enable is dropped if the button is
        // destroyed first.
        QTimer::singleShot(kRestoreLockMs, restore, [restore] { restore->setEnabled(true); });
    }

    // Fires the click of the first button whose shortcut text equals keyText and passes its
    // checked state; later matches are ignored and unset slots are skipped.
    void onShortCutCome(const QString& keyText) {
        for (PushButton* button : buttons) {
            if (button && button->getShortCutText() == keyText) {
                Q_EMIT button->clicked(button->isChecked());
                return;
            }
        }
    }

    // Becomes null by itself when the MainLayout is destroyed, which the restore path checks.
    QPointer<MainLayout> mainLayout;
    PushButton* buttons[kButtonCount] = {};
    std::unique_ptr<layout::LayoutSaveDlg> saveDialog;
    std::unique_ptr<layout::LayoutManagerDlg> managerDialog;
    settings::ShortCutMgr* shortCutMgr = nullptr;
};

ActionManager::ActionManager(QObject* parent) : QObject(parent), _impl(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() = default;

void ActionManager::setLayoutMgr(MainLayout* mainLayout) {
    _impl->mainLayout = mainLayout;
}

// A missing main window is only reported; the dialogs and buttons are still built.
void ActionManager::initActions() {
    PluginContext& context = PluginContext::instance();
    if (!context.find<IMainWindow>("orlaMainWindow")) {
        qWarning() << "nullptr == mainWindow";
    }
    _impl->saveDialog = std::make_unique<layout::LayoutSaveDlg>();
    _impl->managerDialog = std::make_unique<layout::LayoutManagerDlg>();
    // Without a layout the dialogs exist but their signals reach nothing. Loading a saved layout
    // also makes its name the save dialog's default.
    if (MainLayout* mainLayout = _impl->mainLayout) {
        connect(_impl->saveDialog.get(), &layout::LayoutSaveDlg::signalLayoutSave, mainLayout,
                &MainLayout::addCustomLayout);
        connect(_impl->managerDialog.get(), &layout::LayoutManagerDlg::signalLayoutLoad, mainLayout,
                &MainLayout::loadCustomLayout);
        connect(_impl->managerDialog.get(), &layout::LayoutManagerDlg::signalLayoutLoad,
                _impl->saveDialog.get(), &layout::LayoutSaveDlg::setDefaultName);
    }

    if (auto* menus = context.find<IMenuManager>("menumanager"); !menus) {
        qWarning() << "nullptr == menuManager";
    } else if (!context.findObject(kWindowButtonName)) {
        // The cast holds because the orla.menubutton component hands out a MenuButton pointer.
        auto* button = static_cast<widgets::MenuButton*>(
            context.createNamedObject("orla.menubutton", kWindowButtonName));
        if (!button) {
            qWarning() << "nullptr == menuBtn";
        } else {
            button->setIndex(kWindowButtonIndex);
            button->setText(QStringLiteral("Window"));
            menus->insertMenuBtn(button);
        }
    }

    if (auto* tools = context.find<IToolManager>("toolmanager"); !tools) {
        qWarning() << "nullptr == toolManager";
    } else {
        auto* separator = new QWidget;
        separator->setProperty("style", "cutLine");
        separator->setProperty("index", 15);
        separator->setFixedSize(2, 12);
        tools->insertWidget(separator);
        for (int i = 0; i < kButtonCount; ++i) {
            auto* button = new PushButton;
            button->setProperty("imageBtn", kButtons[i].image);
            button->setProperty("index", kButtons[i].index);
            button->setFixedSize(kButtonSize);
            button->setShortCutIndex(kButtons[i].shortCut);
            tools->insertWidget(button);
            _impl->buttons[i] = button;
        }
        // The lambdas capture the raw Impl; with this as their context, they are disconnected when
        // the ActionManager, and with it the Impl, is destroyed.
        Impl* impl = _impl.get();
        // When no layout was set, the restore button is left without a handler.
        if (impl->mainLayout) {
            connect(impl->buttons[kRestore], &PushButton::clicked, this,
                    [impl] { impl->recoverDefaultLayout(); });
        }
        connect(impl->buttons[kSave], &PushButton::clicked, this,
                [impl] { impl->saveDialog->exec(); });
        connect(impl->buttons[kManage], &PushButton::clicked, this,
                [impl] { impl->managerDialog->exec(); });
        // Shortcut keys that reach the frameless main window are matched against the buttons'
        // texts.
        if (auto* window = widgets::FramelessMainWindow::getMainWindow()) {
            connect(window, &widgets::FramelessMainWindow::signalShortCutsCome, this,
                    [impl](const QString& keyText) { impl->onShortCutCome(keyText); });
        }
    }

    // Loads every file of the share folder's language/orlalayout directory into the layout
    // translator.
    loadLanguageFiles(qutils::folderAllFilePaths(QCoreApplication::applicationDirPath() +
                                                 qutils::sharePath() + "/language/orlalayout"));
}

void ActionManager::setShortCutMgr(settings::ShortCutMgr* shortCutMgr) {
    _impl->shortCutMgr = shortCutMgr;
    getAllShortCutCover();
}

// Does nothing until a manager is set; before initActions there are no buttons, so an empty list
// is passed.
void ActionManager::getAllShortCutCover() {
    if (!_impl->shortCutMgr) {
        return;
    }
    QList<QObject*> covers;
    for (PushButton* button : _impl->buttons) {
        if (button) {
            covers.append(button->getShortCutCover());
        }
    }
    _impl->shortCutMgr->setBindShortCutAndCover(covers);
}

void ActionManager::translateLanguage() const {
    PluginContext& context = PluginContext::instance();
    // The context is checked first because find goes through it.
    if (context.get()) {
        if (auto* button = context.find<widgets::MenuButton>(kWindowButtonName)) {
            button->setText(layoutText("Window"));
        }
    }
    if (_impl->saveDialog) {
        _impl->saveDialog->translateLanguage();
    }
    if (_impl->managerDialog) {
        _impl->managerDialog->translateLanguage();
    }
    for (int i = 0; i < kButtonCount; ++i) {
        if (_impl->buttons[i]) {
            _impl->buttons[i]->setToolTip(layoutText(kButtons[i].toolTipKey));
        }
    }
}

void ActionManager::switchLanguage(const QString& language) const {
    layout::LayoutTranslateManager::instance().translator().switchLanguage(language);
}

void ActionManager::loadLanguageFiles(const std::vector<QString>& files) const {
    auto& translator = layout::LayoutTranslateManager::instance().translator();
    for (const QString& file : files) {
        translator.load(file);
    }
}

// All three accessors return null before initActions has made the buttons.
QWidget* ActionManager::restoreButton() const {
    return _impl->buttons[kRestore];
}

QWidget* ActionManager::saveButton() const {
    return _impl->buttons[kSave];
}

QWidget* ActionManager::managerButton() const {
    return _impl->buttons[kManage];
}

}  // namespace orla::core
