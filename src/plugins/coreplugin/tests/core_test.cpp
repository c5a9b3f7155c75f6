/*
 * Tests the application core: where its settings file and folders lie, how the override language
 * is stored and removed, the about text, and the order of added entries. Each test makes its own
 * Core, and every Core points at the same ini file on disk.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "core.h"
#include "qtwarnings.h"

namespace orla::core {
namespace {

TEST(Core, TheSettingsAreOneIniFileInTheProductsFolder) {
    Core core;
    QSettings* settings = core.settings();
    ASSERT_NE(settings, nullptr);
    // A second call returns the same object, not a new QSettings.
    EXPECT_EQ(core.settings(), settings);
    EXPECT_EQ(settings->format(), QSettings::IniFormat);
    // Checks the last three parts of the path: the file name, its folder and that folder's parent.
    const QFileInfo file(settings->fileName());
    EXPECT_EQ(file.fileName(), "vireo_du4_max.ini");
    EXPECT_EQ(QDir(file.path()).dirName(), "Vireo_DU4_Max");
    EXPECT_EQ(QFileInfo(file.path()).dir().dirName(), "Lumaris");
    EXPECT_TRUE(QFileInfo(file.path()).isDir());
}

TEST(Core, TheOverrideLanguageIsKeptAndAnEmptyOneRemoved) {
    Core core;
    core.setOverrideLanguage("zh_CN");
    EXPECT_EQ(core.overrideLanguage(), "zh_CN");
    // Syncing writes the value to disk, so a separate QSettings on the same file reads it back.
    core.syncSettings();
    EXPECT_EQ(QSettings(core.settings()->fileName(), QSettings::IniFormat)
                  .value("General/OverrideLanguage"),
              "zh_CN");
    // Both a null and an empty string count as no language; "en" is set first each time so there
    // is a key to remove.
    for (const QString& none : {QString(), QString("")}) {
        core.setOverrideLanguage("en");
        core.setOverrideLanguage(none);
        EXPECT_FALSE(core.settings()->contains("General/OverrideLanguage"));
        EXPECT_EQ(core.overrideLanguage(), "");
    }
}

// The shared folders lie beside the application's, cleaned; the user's own folder lies beside
// the settings file and is made when missing.
TEST(Core, FoldersFollowTheApplicationAndTheSettings) {
    Core core;
    // cleanPath folds "/../share" into a plain sibling folder, which is why no expected path holds
    // "..".
    const QString application = QDir::cleanPath(QCoreApplication::applicationDirPath());
    const QString share = QDir::cleanPath(application + "/../share");
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {core.applicationPath(), application},  {core.resourcePath(), share},
        {core.configPath(), share + "/config"}, {core.themePath(), share + "/themes"},
        {core.documentPath(), share + "/doc"},  {core.translationPath(), share + "/translations"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path, c.expected);
        EXPECT_FALSE(c.path.contains("..")) << c.path.toStdString();
    }
    const QString user = core.userResourcePath();
    EXPECT_EQ(user, QFileInfo(core.settings()->fileName()).path() + "/Vireo_DU4_Max");
    EXPECT_TRUE(QFileInfo(user).isDir());
}

// Three lines: the version line with its trailing blank, the build line, the build date.
TEST(Core, TheAboutTextHasTheVersionBuildAndDateLines) {
    Core core;
    EXPECT_EQ(core.versionString(), "V2.3.0 Vireo_DU4_Max ");
    // qVersion gives the Qt version loaded at run time, so the text must name that one.
    EXPECT_TRUE(core.buildInfo().startsWith(QStringLiteral("Based on Qt %1 (").arg(qVersion())));
    EXPECT_TRUE(core.buildInfo().endsWith(", 64 bit)"));
    const QStringList lines = core.aboutText().split('\n');
    ASSERT_EQ(lines.size(), 4);  // the last line feed ends the text
    EXPECT_EQ(lines[0], core.versionString());
    EXPECT_EQ(lines[1], core.buildInfo());
    // Only the prefix is checked, since the date depends on the build.
    EXPECT_TRUE(lines[2].startsWith("Built on ")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");
}

// A user folder that cannot be made is reported and named all the same.
TEST(Core, AUserFolderThatCannotBeMadeIsReported) {
    Core core;
    const QString blocker = QFileInfo(core.settings()->fileName()).path() + "/Vireo_DU4_Max";
    // Any earlier folder is removed first so that a file can take its name.
    QDir(blocker).removeRecursively();
    // A file where the folder should be.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        // The expected warning spans only the userResourcePath call.
        const testing::ExpectedQtWarning warning("could not create " + blocker);
        EXPECT_EQ(core.userResourcePath(), blocker);
    }
    // Removes the file so later runs can make the folder again.
    QFile::remove(blocker);
}

TEST(Core, EntriesAreKeptInOrder) {
    Core core;
    core.addEntry("a");
    core.addEntry("b");
    EXPECT_EQ(core.entries(), (QStringList{"a", "b"}));
}

}  // namespace
}  // namespace orla::core
