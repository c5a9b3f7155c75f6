/*
 * Checks changeTheme and Theme end to end on temporary theme folders, inside one QApplication on
 * the offscreen platform. ThemeFolder writes an index and its sheets, and changeTheme loads them.
 * The tests then read back colours, the resolved sheet, the application's style sheet,
 * themeChanged signals and the warnings that WarningRecorder captures. Every Theme is a local, so
 * its destructor removes its sheet and the next test starts from an empty application sheet.
 * Refusals are checked to leave the previously applied folder, colours and application sheet in
 * place.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>

#include "xqtheme/theme.h"

namespace {

using Files = std::map<QString, QByteArray>;

// Shade is in #AARRGGBB form, so it is the one translucent colour; only main.qss is listed, so the
// resolved sheet is that file alone.
const QByteArray kIndex = R"({
    "styleSheets": ["main.qss"],
    "colors": {"BackgroundColor_3": "#1f2127", "Color_Brand_6": "#1f6fd6", "Shade": "#80102030"}
})";
const QByteArray kSheet =
    "QMainWindow { background: @BackgroundColor_3; border: 1px solid @Shade; }";
// BackgroundColor_3 is opaque and keeps its hex form, Shade's alpha 0x80 = 128 turns it into
// rgba(16, 32, 48, 128), and loadTheme adds the trailing newline.
const QString kResolvedSheet = QStringLiteral(
    "QMainWindow { background: #1f2127; border: 1px solid rgba(16, 32, 48, 128); }\n");

// Captures the warnings given while it lives.
class WarningRecorder {
public:
    // The previous handler is saved here and restored in the destructor; the static list is
    // cleared, so only warnings given during this recorder's life remain.
    WarningRecorder() : _previous(qInstallMessageHandler(&WarningRecorder::handle)) {
        warnings().clear();
    }
    ~WarningRecorder() { qInstallMessageHandler(_previous); }
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;

    static QStringList& warnings() {
        static QStringList recorded;
        return recorded;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Other message types are dropped, and warnings are not passed on to the previous handler,
        // so they stay out of the test output.
        if (type == QtWarningMsg) {
            warnings() << text;
        }
    }

    QtMessageHandler _previous;
};

// A theme folder in a temporary folder, with the given files.
class ThemeFolder {
public:
    explicit ThemeFolder(const Files& files) {
        for (const auto& [name, bytes] : files) {
            // Each QFile closes when its loop iteration ends, so the bytes are on disk before any
            // theme is loaded.
            QFile file(_dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            file.write(bytes);
        }
    }
    QString path() const { return _dir.path(); }

private:
    // The folder and its files are deleted when the object is destroyed.
    QTemporaryDir _dir;
};

const Files kValidFiles = {{"theme.json", kIndex}, {"main.qss", kSheet}};

TEST(Theme, Colors_ReadFromFolder_MissingOneInvalid) {
    const ThemeFolder folder(kValidFiles);
    XQ::Theme theme(QStringLiteral("core.theme"));
    // Before any changeTheme the colour table is empty.
    EXPECT_FALSE(theme.color(QStringLiteral("Color_Brand_6")).isValid());

    ASSERT_TRUE(XQ::changeTheme(&theme, QString(), folder.path()));

    const struct {
        const char* name;
        QColor expected;
    } cases[] = {
        {"BackgroundColor_3", QColor(0x1f, 0x21, 0x27)},
        {"Color_Brand_6", QColor(0x1f, 0x6f, 0xd6)},
        {"Shade", QColor(0x10, 0x20, 0x30, 0x80)},
        {"BackgroundColor_4", QColor()},
        {"color_brand_6", QColor()},
    };
    for (const auto& c : cases) {
        // Lookup is by exact name: "color_brand_6" differs only in case and finds nothing, like
        // the absent BackgroundColor_4.
        EXPECT_EQ(theme.color(QString::fromLatin1(c.name)), c.expected) << c.name;
    }
    EXPECT_EQ(theme.name(), QStringLiteral("core.theme"));
    EXPECT_EQ(theme.folder(), QDir::cleanPath(folder.path()));
}

TEST(Theme, ChangeTheme_AppliesResolvedSheetToApplication) {
    const ThemeFolder folder(kValidFiles);
    XQ::Theme theme(QStringLiteral("core.theme"));
    QSignalSpy changed(&theme, &XQ::Theme::themeChanged);

    ASSERT_TRUE(XQ::changeTheme(&theme, QString(), folder.path()));

    EXPECT_EQ(theme.styleSheet(), kResolvedSheet);
    EXPECT_EQ(qApp->styleSheet(), kResolvedSheet);
    // A successful change emits exactly one signal.
    EXPECT_EQ(changed.count(), 1);
}

TEST(Theme, ChangeTheme_BrokenFolder_RefusedAndCurrentThemeKept) {
    // Each case breaks the folder at one step of loading, and reason is the part of the warning
    // that names it. The bad-colour case needs no sheet because the index is refused before any
    // sheet is read.
    const struct {
        const char* name;
        Files files;
        const char* reason;
    } cases[] = {
        {"no index", {{"main.qss", kSheet}}, "theme.json cannot be read"},
        {"index no JSON", {{"theme.json", "{\"colors\": "}, {"main.qss", kSheet}}, "not JSON"},
        {"index an array", {{"theme.json", "[]"}, {"main.qss", kSheet}}, "not a JSON object"},
        {"colours an array",
         {{"theme.json", R"({"colors": []})"}, {"main.qss", kSheet}},
         "\"colors\" is not an object"},
        {"bad colour",
         {{"theme.json", R"({"colors": {"Color_Brand_6": "#12345"}})"}},
         "colour \"Color_Brand_6\" has no valid value"},
        {"sheets no array",
         {{"theme.json", R"({"styleSheets": "main.qss"})"}, {"main.qss", kSheet}},
         "\"styleSheets\" is not an array"},
        {"sheet missing", {{"theme.json", kIndex}}, "main.qss cannot be read"},
        {"unknown colour",
         {{"theme.json", kIndex}, {"main.qss", "QMenu { color: @TextColor_1; }"}},
         "main.qss: unknown colour @TextColor_1"},
    };
    const ThemeFolder valid(kValidFiles);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XQ::Theme theme(QStringLiteral("core.theme"));
        // A fresh theme first gets the valid folder, so the refusal can be checked against a known
        // folder, colour and application sheet.
        ASSERT_TRUE(XQ::changeTheme(&theme, QString(), valid.path()));
        QSignalSpy changed(&theme, &XQ::Theme::themeChanged);
        const ThemeFolder broken(c.files);
        // The recorder starts after the valid apply, so only the refusal's warning is counted.
        const WarningRecorder recorder;

        EXPECT_FALSE(XQ::changeTheme(&theme, QString(), broken.path()));

        ASSERT_EQ(WarningRecorder::warnings().size(), 1);
        const QString warning = WarningRecorder::warnings().front();
        EXPECT_TRUE(warning.contains(QStringLiteral("refused, the current theme stays")))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(QString::fromUtf8(c.reason))) << warning.toStdString();
        EXPECT_EQ(theme.folder(), QDir::cleanPath(valid.path()));
        EXPECT_EQ(theme.color(QStringLiteral("Color_Brand_6")), QColor(0x1f, 0x6f, 0xd6));
        EXPECT_EQ(qApp->styleSheet(), kResolvedSheet);
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST(Theme, ChangeTheme_MissingFolderOrObject_RefusedAndCurrentThemeKept) {
    const ThemeFolder valid(kValidFiles);
    XQ::Theme theme(QStringLiteral("core.theme"));
    ASSERT_TRUE(XQ::changeTheme(&theme, QString(), valid.path()));
    const WarningRecorder recorder;

    // A non-existent folder, an empty folder path and a null object each give one warning; the
    // null check comes first, so the third call never reaches loadTheme.
    EXPECT_FALSE(XQ::changeTheme(&theme, QString(), QStringLiteral("/nonexistent/themes/core")));
    EXPECT_FALSE(XQ::changeTheme(&theme, QString(), QString()));
    EXPECT_FALSE(XQ::changeTheme(nullptr, QString(), valid.path()));

    const QStringList& warnings = WarningRecorder::warnings();
    ASSERT_EQ(warnings.size(), 3);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("\"/nonexistent/themes/core\" refused")));
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("no such folder")));
    EXPECT_TRUE(warnings[1].contains(QStringLiteral("no such folder")));
    EXPECT_TRUE(warnings[2].contains(QStringLiteral("without a theme object")));
    EXPECT_EQ(theme.folder(), QDir::cleanPath(valid.path()));
    EXPECT_EQ(qApp->styleSheet(), kResolvedSheet);
}

TEST(Theme, ChangeTheme_NameSelectsIndex_UnknownFallsBackToDefault) {
    // light.json sits beside theme.json with a different BackgroundColor_3, which shows which
    // index was read.
    Files files = kValidFiles;
    files["light.json"] = R"({"styleSheets": ["main.qss"],
        "colors": {"BackgroundColor_3": "#f0f0f0", "Color_Brand_6": "#1f6fd6", "Shade": "#000000"}})";
    const ThemeFolder folder(files);
    const struct {
        const char* themeName;
        QColor background;
        bool warned;
    } cases[] = {
        {"", QColor(0x1f, 0x21, 0x27), false},
        {"light", QColor(0xf0, 0xf0, 0xf0), false},
        {"sepia", QColor(0x1f, 0x21, 0x27), true},
        {"../core/light", QColor(0x1f, 0x21, 0x27), true},
    };
    // Each iteration's theme is destroyed at its end, taking its sheet with it. Unknown and
    // path-like names still succeed through theme.json, but each gives one warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.themeName);
        XQ::Theme theme(QStringLiteral("core.theme"));
        const WarningRecorder recorder;

        ASSERT_TRUE(XQ::changeTheme(&theme, QString::fromUtf8(c.themeName), folder.path()));

        EXPECT_EQ(theme.color(QStringLiteral("BackgroundColor_3")), c.background);
        EXPECT_EQ(WarningRecorder::warnings().size(), c.warned ? 1 : 0);
    }
}

TEST(Theme, ApplicationSheet_JoinsThemesInOrder_DestroyedThemeLeaves) {
    const ThemeFolder first(
        {{"theme.json", R"({"styleSheets": ["a.qss"]})"}, {"a.qss", "QMenu {}"}});
    const ThemeFolder second(
        {{"theme.json", R"({"styleSheets": ["b.qss"]})"}, {"b.qss", "QToolBar {}"}});
    // global is held by a unique_ptr so it can be destroyed partway through the test.
    auto global = std::make_unique<XQ::Theme>(QStringLiteral("global"));
    XQ::Theme core(QStringLiteral("core.theme"));

    ASSERT_TRUE(XQ::changeTheme(global.get(), QString(), first.path()));
    ASSERT_TRUE(XQ::changeTheme(&core, QString(), second.path()));
    // Sheets are joined in the order their objects were first applied, each ending in its own
    // newline.
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QMenu {}\nQToolBar {}\n"));

    // Applying again keeps each theme's place.
    ASSERT_TRUE(XQ::changeTheme(global.get(), QString(), second.path()));
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QToolBar {}\nQToolBar {}\n"));

    // Destroying global removes its entry, and the application sheet is rebuilt from the remaining
    // one.
    global.reset();
    EXPECT_EQ(qApp->styleSheet(), QStringLiteral("QToolBar {}\n"));
}

// The core's theme as a program finds it: <application folder>/../share/themes/core.
TEST(Theme, ShippedCoreTheme_LoadsBesideTheProgram) {
    // The path expects the test program to run where share/themes/core sits one level above its
    // folder.
    const QString folder = QCoreApplication::applicationDirPath() + "/../share/themes/core";
    XQ::Theme theme(QStringLiteral("core.theme"));
    const WarningRecorder recorder;

    ASSERT_TRUE(XQ::changeTheme(&theme, QString(), folder))
        << WarningRecorder::warnings().join('\n').toStdString();
    for (const char* name :
         {"BackgroundColor_3", "BackgroundColor_4", "BackgroundColor_5", "Color_Brand_6"}) {
        EXPECT_TRUE(theme.color(QString::fromLatin1(name)).isValid()) << name;
    }
    for (const char* selector :
         {"QMainWindow", "QMenuBar", "QMenu", "QToolBar", "QTabWidget::pane", "QTabBar::tab",
          "QDialog", "QPushButton", "QPushButton[imageBtn]", "QWidget[style=\"cutLine\"]"}) {
        EXPECT_TRUE(qApp->styleSheet().contains(QString::fromLatin1(selector))) << selector;
    }
    // No "@" left means every colour reference in the shipped sheets was resolved.
    EXPECT_FALSE(qApp->styleSheet().contains(QLatin1Char('@')));

    // Qt parses the sheet when it polishes a widget: a broken one is a warning and no style.
    QMainWindow window;
    auto* central = new QWidget(&window);
    auto* plain = new QPushButton(central);
    auto* picture = new QPushButton(central);
    picture->setProperty("imageBtn", "layoutSave");
    for (QPushButton* button : {plain, picture}) {
        button->setGeometry(0, 0, 40, 40);
    }
    picture->move(50, 0);
    window.setCentralWidget(central);
    window.resize(200, 100);
    // Grabbing renders the window, which polishes the widgets and makes Qt parse the application
    // sheet; parse problems arrive as warnings, which the recorder catches.
    const QImage shown = window.grab().toImage();
    EXPECT_TRUE(WarningRecorder::warnings().isEmpty())
        << WarningRecorder::warnings().join('\n').toStdString();
    // Both buttons are 40 by 40, so (20, 20) is each one's centre; the imageBtn property on the
    // second one makes it match the QPushButton[imageBtn] rule.
    const QPoint plainCentre = plain->mapTo(&window, QPoint(20, 20));
    const QPoint pictureCentre = picture->mapTo(&window, QPoint(20, 20));
    EXPECT_EQ(shown.pixelColor(plainCentre), theme.color(QStringLiteral("BackgroundColor_5")));
    EXPECT_EQ(shown.pixelColor(pictureCentre), theme.color(QStringLiteral("BackgroundColor_2")));
}

}  // namespace

// The themes are applied to a widget application; the offscreen platform gives one everywhere.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // An existing QT_QPA_PLATFORM is left alone, so a real display can still be chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // InitGoogleTest has already taken gtest's flags out of argv; the QApplication must exist
    // before the tests run, because changeTheme refuses without one.
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
