/*
 * Checks the save and manager dialogs against a LayoutManager over a temporary folder. The
 * dialogs' signals are wired straight into that store, the way the main layout would receive them.
 * One test truncates a stored file to see how a refused load is reported. Another loads
 * translation files into the shared translator and switches languages, checking that the dialogs
 * and tab titles follow after translateLanguage(). A panel type is registered before each test so
 * stored layouts that use it pass the known-type check.
 */
#include <gtest/gtest.h>

#include "qtprinters.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "orlalayout/floatingitemwidget.h"
#include "orlalayout/floatingtabwidget.h"
#include "orlalayout/layoutmanager.h"
#include "orlalayout/layoutmanagerdlg.h"
#include "orlalayout/layoutsavedlg.h"
#include "orlalayout/layouttranslatemanager.h"
#include "orlalayout/widgettypes.h"

namespace {

using orla::layout::LayoutInfo;
using orla::layout::LayoutManager;
using orla::layout::LayoutManagerDlg;
using orla::layout::LayoutSaveDlg;
using orla::layout::LayoutTranslateManager;

const QString kPanel = QStringLiteral("test.dialogs.panel");

// A layout folder and the store over it, standing for the main layout that the dialogs'
// signals reach.
class LayoutDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        orla::layout::registerWidgetType(kPanel);
    }

    void TearDown() override {
        // The translator singleton outlives each test, so the language set by a test is switched
        // back here before the next one runs.
        LayoutTranslateManager::instance().translator().switchLanguage(QString());
    }

    // One entry covering the full height from the left edge with the test panel. The width alone
    // tells two stored layouts apart.
    QList<LayoutInfo> layoutOf(double width) const { return {{{0.0, 0.0, width, 1.0}, {kPanel}}}; }

    QTemporaryDir _dir;
    // Built after _dir because members start in declaration order, so the folder path exists when
    // the store is created.
    LayoutManager _store{nullptr, _dir.path()};
};

TEST_F(LayoutDialogsTest, SaveDialog_EmitsTheEnteredNameOnlyWhenNotBlank) {
    LayoutSaveDlg dialog;
    // Saving through the dialog stores a 0.5-wide layout under the entered name.
    QObject::connect(&dialog, &LayoutSaveDlg::signalLayoutSave,
                     [this](const QString& name) { _store.addCustomLayout(layoutOf(0.5), name); });
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"));
    ASSERT_NE(name, nullptr);
    QPushButton* save = nullptr;
    // The Save button is found by its translated text. If several matched, the last one found
    // would be used.
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == LayoutTranslateManager::instance().text(QStringLiteral("Save"))) {
            save = button;
        }
    }
    ASSERT_NE(save, nullptr);

    EXPECT_FALSE(save->isEnabled());
    name->setText(QStringLiteral("   "));
    // A name of only spaces counts as blank, so Save stays disabled.
    EXPECT_FALSE(save->isEnabled());
    // Accepting directly with a blank name emits no save, so the store stays empty.
    dialog.accept();
    EXPECT_TRUE(_store.customLayoutNames().isEmpty());

    dialog.setDefaultName(QStringLiteral("Evening show"));
    EXPECT_EQ(name->text(), QStringLiteral("Evening show"));
    // A default name fills the field and enables Save.
    ASSERT_TRUE(save->isEnabled());
    save->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(_store.customLayoutNames(), QStringList{QStringLiteral("Evening show")});
    EXPECT_EQ(_store.customLayout(QStringLiteral("Evening show")), layoutOf(0.5));
}

TEST_F(LayoutDialogsTest, ManagerDialog_LoadsAndDeletesCustomLayouts) {
    ASSERT_TRUE(_store.addCustomLayout(layoutOf(0.5), QStringLiteral("A")));
    ASSERT_TRUE(_store.addCustomLayout(layoutOf(0.7), QStringLiteral("B")));
    LayoutSaveDlg saveDialog;
    // The manager dialog reads the same folder the store writes to, so it lists A and B in name
    // order.
    LayoutManagerDlg dialog(nullptr, _dir.path());
    QStringList loaded;
    QObject::connect(&dialog, &LayoutManagerDlg::signalLayoutLoad,
                     [&loaded](const QString& name) { loaded.append(name); });
    // As the main window's actions do: a loaded layout's name is offered for the next save.
    QObject::connect(&dialog, &LayoutManagerDlg::signalLayoutLoad, &saveDialog,
                     &LayoutSaveDlg::setDefaultName);
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("layoutList"));
    auto* load = dialog.findChild<QPushButton*>(QStringLiteral("loadButton"));
    auto* remove = dialog.findChild<QPushButton*>(QStringLiteral("deleteButton"));
    ASSERT_TRUE(list && load && remove);
    EXPECT_EQ(dialog.layoutNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    // Load stays disabled until a layout is selected.
    EXPECT_FALSE(load->isEnabled());

    list->setCurrentRow(1);
    // Loading row 1 emits "B", accepts the dialog and, through the second connection, puts "B"
    // into the save dialog's name field.
    load->click();
    EXPECT_EQ(loaded, QStringList{QStringLiteral("B")});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(saveDialog.findChild<QLineEdit*>(QStringLiteral("nameEdit"))->text(),
              QStringLiteral("B"));

    list->setCurrentRow(0);
    // Deleting row 0 removes A both from the dialog's list and from the folder, and leaves no
    // message on success.
    remove->click();
    EXPECT_EQ(dialog.layoutNames(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(_store.customLayoutNames(), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(dialog.message().isEmpty());

    // A name that is already gone cannot be deleted, and the message says so.
    EXPECT_FALSE(dialog.deleteLayout(QStringLiteral("A")));
    EXPECT_TRUE(dialog.message().contains(QLatin1String("cannot be deleted")));
}

TEST_F(LayoutDialogsTest, ManagerDialog_RefusedFile_NothingLoadedAndTheReasonShown) {
    ASSERT_TRUE(_store.addCustomLayout(layoutOf(0.5), QStringLiteral("broken")));
    // The store keeps custom layouts as custom/<name>.json. Cutting the file to half its size
    // leaves incomplete JSON that is still listed by its name.
    const QString path = _dir.filePath(QStringLiteral("custom/broken.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.resize(file.size() / 2);
    file.close();

    LayoutManagerDlg dialog(nullptr, _dir.path());
    QStringList loaded;
    QObject::connect(&dialog, &LayoutManagerDlg::signalLayoutLoad,
                     [&loaded](const QString& name) { loaded.append(name); });
    EXPECT_EQ(dialog.layoutNames(), QStringList{QStringLiteral("broken")});
    EXPECT_FALSE(dialog.loadLayout(QStringLiteral("broken")));
    EXPECT_TRUE(loaded.isEmpty());
    // A refused load emits nothing and does not accept the dialog. The message starts with the
    // translated load-failed text and names the file and the parser's reason.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    const QString message = dialog.message();
    EXPECT_TRUE(message.startsWith(
        LayoutTranslateManager::instance().text(QStringLiteral("LayoutLoadFailed"))));
    EXPECT_TRUE(message.contains(path) && message.contains(QLatin1String("not complete JSON")))
        << message.toStdString();
}

TEST_F(LayoutDialogsTest, Translation_DialogsAndTabsFollowTheLanguage) {
    vireo::trans::Translator& translator = LayoutTranslateManager::instance().translator();
    // Both translation files are loaded up front from the folder that the build passes in as
    // ORLALAYOUT_TRANSLATION_DIR.
    for (const char* file : {"Layout_en.qm", "Layout_zh_CN.qm"}) {
        ASSERT_TRUE(
            translator.load(QStringLiteral(ORLALAYOUT_TRANSLATION_DIR "/") + QLatin1String(file)));
    }
    LayoutSaveDlg saveDialog;
    LayoutManagerDlg managerDialog(nullptr, _dir.path());
    orla::layout::FloatingTabWidget tabs;
    // A tab of this type gets a translated title, which the cases compare.
    tabs.addItemWidget(
        new orla::layout::FloatingItemWidget(QStringLiteral("orla.propertycontainer")));
    auto* load = managerDialog.findChild<QPushButton*>(QStringLiteral("loadButton"));
    ASSERT_NE(load, nullptr);

    struct Case {
        const char* language;
        QString saveTitle;
        QString loadText;
        QString tabText;
    };
    // For a language with no loaded file, the untranslated keys are shown. The Load button's key
    // already reads "Load", and the tab shows its type name.
    const Case cases[] = {
        {"zh_CN", QStringLiteral("保存布局"), QStringLiteral("加载"), QStringLiteral("属性")},
        {"en", QStringLiteral("Save layout"), QStringLiteral("Load"), QStringLiteral("Properties")},
        // Without files for the language the keys show.
        {"fr", QStringLiteral("LayoutSave"), QStringLiteral("Load"),
         QStringLiteral("orla.propertycontainer")},
    };
    for (const Case& c : cases) {
        // Switching the language alone is not enough. Each dialog and the tab widget is told to
        // retranslate before its texts are compared.
        translator.switchLanguage(QLatin1String(c.language));
        saveDialog.translateLanguage();
        managerDialog.translateLanguage();
        tabs.translateLanguage();
        EXPECT_EQ(saveDialog.windowTitle(), c.saveTitle) << c.language;
        EXPECT_EQ(load->text(), c.loadText) << c.language;
        EXPECT_EQ(tabs.tabText(0), c.tabText) << c.language;
    }
}

}  // namespace
