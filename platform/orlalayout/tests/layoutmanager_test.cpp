/*
 * Exercises LayoutManager over a temporary folder. Custom layouts live in custom/, the start-up
 * layout in startup.json, and per-language defaults in default/<language>/default.json and
 * alternative.json. Tests check that saving what was loaded gives byte-identical files, and that
 * refused files fall back with a reason in lastError(). They also cover default and start-up
 * behaviour, language codes, custom layout names, entry lookup for a panel type, and the folder
 * used when none is given. Test panel types are registered once for the whole suite.
 */
#include "orlalayout/layoutmanager.h"

#include <gtest/gtest.h>

#include "qtprinters.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "builtindefaults.h"
#include "orlalayout/widgettypes.h"

namespace {

using orla::layout::GeometryRatio;
using orla::layout::LayoutInfo;
using orla::layout::LayoutManager;
using Layout = QList<LayoutInfo>;

// Panel types that the built-in default layouts use, so these two need no registering.
const QString kTimecode = QStringLiteral("orla.timecodewidget");
const QString kOutput = QStringLiteral("orla.outputwidget");

// Names a test panel, e.g. panel(3) gives "test.manager.3". Indices 0 to 19 are registered.
QString panel(int index) {
    return QStringLiteral("test.manager.%1").arg(index);
}

// Gives an empty array when the file cannot be opened, so a missing file never matches written
// bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    // Creates the parent folders first, so a test can write to a role's file before the manager
    // has made its folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // ASSERT in a void helper only leaves the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Layouts of one to six tab widgets with one to three panels each, with ratios that take
// many digits, some awkward values among them; the same every run.
QList<Layout> generatedLayouts() {
    // A fixed seed makes the 40 layouts the same on every run.
    QRandomGenerator random(20250822);
    // Values that take many digits to print exactly, including the smallest subnormal double, and
    // one negative.
    const double awkward[] = {1.0 / 3.0, 0.1 + 0.2, 1e-9, 4.9406564584124654e-324, -0.25, 123.5};
    QList<Layout> layouts;
    for (int n = 0; n < 40; ++n) {
        Layout layout;
        int nextPanel = 0;
        // A layout has 1 to 6 entries of 1 to 3 panels. nextPanel keeps each panel unique within
        // the layout and never passes 17, inside the 20 registered.
        const int entries = 1 + random.bounded(6);
        for (int e = 0; e < entries; ++e) {
            LayoutInfo entry;
            // Widths and heights start at 0.01, so no entry has zero size.
            entry.geometryRatio = {random.generateDouble(), random.generateDouble(),
                                   0.01 + random.generateDouble(), 0.01 + random.generateDouble()};
            const int panels = 1 + random.bounded(3);
            for (int p = 0; p < panels; ++p) {
                entry.typeList.append(panel(nextPanel++));
            }
            layout.append(entry);
        }
        const double value = awkward[n % std::size(awkward)];
        (n % 2 == 0 ? layout.first().geometryRatio.x : layout.last().geometryRatio.width) =
            value > 0.0 ? value : 0.5 + value;
        layouts.append(layout);
    }
    return layouts;
}

class LayoutManagerTest : public ::testing::Test {
protected:
    // The type registry lasts for the whole process, so registering once per suite is enough.
    static void SetUpTestSuite() {
        for (int i = 0; i < 20; ++i) {
            orla::layout::registerWidgetType(panel(i));
        }
    }

    void SetUp() override { ASSERT_TRUE(_dir.isValid()); }

    QString path(const QString& relative) const { return _dir.filePath(relative); }

    QTemporaryDir _dir;
    // Built after _dir because members start in declaration order, so the folder exists first.
    LayoutManager _manager{nullptr, _dir.path()};
};

TEST_F(LayoutManagerTest, SaveLoadSave_GeneratedLayouts_GiveIdenticalFiles) {
    const QList<Layout> layouts = generatedLayouts();
    for (int i = 0; i < layouts.size(); ++i) {
        const QString first = QStringLiteral("first %1").arg(i);
        const QString second = QStringLiteral("second %1").arg(i);
        ASSERT_TRUE(_manager.addCustomLayout(layouts[i], first))
            << _manager.lastError().toStdString();
        const Layout loaded = _manager.customLayout(first);
        // The loaded layout must equal the saved one exactly, awkward doubles included, before its
        // second save is compared byte for byte.
        EXPECT_EQ(loaded, layouts[i]) << i;
        ASSERT_TRUE(_manager.addCustomLayout(loaded, second));
        const QByteArray firstBytes =
            fileBytes(path(QStringLiteral("custom/first%20%1.json").arg(i)));
        EXPECT_FALSE(firstBytes.isEmpty());
        EXPECT_EQ(firstBytes, fileBytes(path(QStringLiteral("custom/second%20%1.json").arg(i))))
            << i;
    }
    // The start-up layout goes through the same format.
    ASSERT_TRUE(_manager.setInitLayoutInfo(layouts.first()));
    const QByteArray written = fileBytes(path(QStringLiteral("startup.json")));
    // Saving the start-up layout that was read back must give exactly the bytes written the first
    // time.
    ASSERT_TRUE(_manager.setInitLayoutInfo(_manager.initLayoutInfo()));
    EXPECT_EQ(fileBytes(path(QStringLiteral("startup.json"))), written);
}

TEST_F(LayoutManagerTest, RefusedFiles_GiveTheirFallbackAndSayWhy) {
    const Layout stored{{{0.0, 0.0, 0.5, 1.0}, {panel(0)}}};
    ASSERT_TRUE(_manager.addCustomLayout(stored, QStringLiteral("good")));
    const QByteArray valid = fileBytes(path(QStringLiteral("custom/good.json")));
    const QByteArray unknownPanel =
        QByteArray(valid).replace("test.manager.0", "test.manager.none");
    const QByteArray newerVersion = QByteArray(valid).replace("\"version\": 1", "\"version\": 7");
    ASSERT_NE(unknownPanel, valid);
    ASSERT_NE(newerVersion, valid);

    struct Content {
        const char* label;
        QByteArray bytes;
        const char* reason;
    };
    const Content contents[] = {
        {"truncated", valid.left(valid.size() - 20), "not complete JSON"},
        {"unknown panel", unknownPanel, "unknown panel \"test.manager.none\""},
        {"newer version", newerVersion, "format version 7"},
    };
    // The start-up and default roles fall back to the built-in English default. A refused custom
    // layout gives an empty layout.
    const Layout builtinDefault =
        orla::layout::builtindefaults::layout(QStringLiteral("en"), false);
    struct Role {
        const char* file;
        std::function<Layout()> read;
        Layout fallback;
    };
    const Role roles[] = {
        {"startup.json", [this] { return _manager.initLayoutInfo(); }, builtinDefault},
        {"custom/broken.json", [this] { return _manager.customLayout(QStringLiteral("broken")); },
         Layout()},
        {"default/en/default.json", [this] { return _manager.defaultLayoutInfo(false); },
         builtinDefault},
    };
    for (const Role& role : roles) {
        for (const Content& content : contents) {
            // Each content in turn overwrites the file that role reads, and the manager is
            // expected to read it again rather than reuse an earlier result.
            writeFile(path(QLatin1String(role.file)), content.bytes);
            EXPECT_EQ(role.read(), role.fallback) << role.file << " " << content.label;
            const QString error = _manager.lastError();
            // The error must name the full path of the refused file, the word "refused" and the
            // parser's reason.
            EXPECT_TRUE(error.contains(path(QLatin1String(role.file))) &&
                        error.contains("refused") && error.contains(QLatin1String(content.reason)))
                << role.file << " " << content.label << ": " << error.toStdString();
        }
    }
    // A refused file leaves the others usable.
    EXPECT_EQ(_manager.customLayout(QStringLiteral("good")), stored);
}

TEST_F(LayoutManagerTest, StartupLayout_DefaultUntilStoredAndAfterCleared) {
    // With no startup.json the start-up layout is the default one.
    EXPECT_EQ(_manager.initLayoutInfo(), _manager.defaultLayoutInfo(false));
    const Layout layout{{{0.1, 0.2, 0.3, 0.4}, {panel(1), panel(2)}}};
    ASSERT_TRUE(_manager.setInitLayoutInfo(layout));
    EXPECT_EQ(_manager.initLayoutInfo(), layout);
    // A new manager over the same folder reads the stored start-up layout from the file.
    EXPECT_EQ(LayoutManager(nullptr, _dir.path()).initLayoutInfo(), layout);

    // Storing an empty layout removes startup.json, and the start-up layout returns to the
    // default.
    ASSERT_TRUE(_manager.setInitLayoutInfo({}));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("startup.json"))));
    EXPECT_EQ(_manager.initLayoutInfo(), _manager.defaultLayoutInfo(false));
}

TEST_F(LayoutManagerTest, DefaultLayouts_PerLanguageAndStoredInTheFolder) {
    const Layout layout = _manager.defaultLayoutInfo(false);
    const Layout alternative = _manager.defaultLayoutInfo(true);
    auto hasTimecode = [](const Layout& l) {
        return std::any_of(l.begin(), l.end(),
                           [](const LayoutInfo& e) { return e.typeList.contains(kTimecode); });
    };
    // Only the alternative default has the time-code panel. Reading each default writes it into
    // default/en/.
    EXPECT_FALSE(hasTimecode(layout));
    EXPECT_TRUE(hasTimecode(alternative));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("default/en/default.json"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("default/en/alternative.json"))));

    _manager.setCurrentLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(_manager.currentLanguage(), QStringLiteral("zh_CN"));
    // zh_CN has its own defaults. fr gives the same layouts as en, yet still gets its own
    // default/fr/ folder.
    EXPECT_NE(_manager.defaultLayoutInfo(false), layout);
    EXPECT_NE(_manager.defaultLayoutInfo(true), alternative);
    _manager.setCurrentLanguage(QStringLiteral("fr"));
    EXPECT_EQ(_manager.defaultLayoutInfo(false), layout);
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("default/fr/default.json"))));

    // A language is a folder name and may not lead out of the folder.
    _manager.setCurrentLanguage(QStringLiteral("../en"));
    // The refused code leaves the previous language in place and explains in lastError().
    EXPECT_EQ(_manager.currentLanguage(), QStringLiteral("fr"));
    EXPECT_TRUE(_manager.lastError().contains("no language code"));

    // A default layout edited in the folder is the one used.
    const Layout edited{{{0.0, 0.0, 1.0, 1.0}, {kOutput}}};
    ASSERT_TRUE(_manager.setInitLayoutInfo(edited));
    // QFile::copy does not overwrite an existing file, so the default is removed first. The copied
    // start-up file then takes the place of the built-in layout.
    QFile::remove(path(QStringLiteral("default/fr/default.json")));
    ASSERT_TRUE(QFile::copy(path(QStringLiteral("startup.json")),
                            path(QStringLiteral("default/fr/default.json"))));
    EXPECT_EQ(_manager.defaultLayoutInfo(false), edited);
}

TEST(BuiltinDefaultsTest, EveryLanguage_BothLayoutsReadWithoutComplaint) {
    for (const char* language : {"en", "zh_CN"}) {
        for (const bool alternative : {false, true}) {
            QTemporaryDir dir;
            LayoutManager manager(nullptr, dir.path());
            manager.setCurrentLanguage(QLatin1String(language));
            const Layout builtin =
                orla::layout::builtindefaults::layout(QLatin1String(language), alternative);
            EXPECT_FALSE(builtin.isEmpty()) << language << alternative;
            // The first call finds no file, returns the built-in layout and writes it into the
            // folder.
            EXPECT_EQ(manager.defaultLayoutInfo(alternative), builtin) << language << alternative;
            // Read back from the folder, checked like any stored file.
            EXPECT_EQ(manager.defaultLayoutInfo(alternative), builtin) << language << alternative;
            // An empty lastError() means the file written from the built-in layout was not
            // refused.
            EXPECT_TRUE(manager.lastError().isEmpty()) << manager.lastError().toStdString();
        }
    }
}

TEST_F(LayoutManagerTest, CustomLayouts_AnyNameSavedListedLoadedAndDeleted) {
    // Names with a path separator, wildcards, non-ASCII text, "..", and text already shaped like
    // percent-encoding. Each must be listed and loaded back as given.
    const QStringList names{QStringLiteral("Show A"), QStringLiteral("a/b: c?*"),
                            QStringLiteral("布局 2"), QStringLiteral(".."), QStringLiteral("%41")};
    for (int i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(_manager.addCustomLayout({{{0.0, 0.0, 1.0, 1.0}, {panel(i)}}}, names[i]))
            << _manager.lastError().toStdString();
    }
    QStringList sorted = names;
    sorted.sort();
    // Names are listed in sorted order.
    EXPECT_EQ(_manager.customLayoutNames(), sorted);
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(_manager.customLayout(names[i]).first().typeList, QList<QString>{panel(i)});
    }

    ASSERT_TRUE(_manager.deleteCustomLayout(names[1]));
    sorted.removeOne(names[1]);
    EXPECT_EQ(_manager.customLayoutNames(), sorted);
    // A deleted name loads as an empty layout, with "no custom layout" in lastError().
    EXPECT_TRUE(_manager.customLayout(names[1]).isEmpty());
    EXPECT_TRUE(_manager.lastError().contains("no custom layout"));
    // Deleting the same name twice fails the second time.
    EXPECT_FALSE(_manager.deleteCustomLayout(names[1]));
    EXPECT_TRUE(_manager.lastError().contains("cannot be deleted"));
}

TEST_F(LayoutManagerTest, AddCustomLayout_UnstorableLayout_RefusedAndOldOneKept) {
    const Layout kept{{{0.0, 0.0, 1.0, 1.0}, {panel(0)}}};
    ASSERT_TRUE(_manager.addCustomLayout(kept, QStringLiteral("kept")));
    struct Case {
        const char* label;
        Layout layout;
        QString name;
        const char* reason;
    };
    const Case cases[] = {
        {"unknown panel",
         {{{0.0, 0.0, 1.0, 1.0}, {QStringLiteral("test.manager.none")}}},
         QStringLiteral("kept"),
         "unknown panel"},
        {"no panels", {}, QStringLiteral("kept"), "no panels"},
        {"panel twice",
         {{{0.0, 0.0, 1.0, 1.0}, {panel(0), panel(0)}}},
         QStringLiteral("kept"),
         "second time"},
        {"no name", kept, QStringLiteral("  "), "needs a name"},
    };
    for (const Case& c : cases) {
        // Every case is refused before writing, even when it reuses the name "kept". An empty
        // layout counts as having no panels, and a name of only spaces counts as none.
        EXPECT_FALSE(_manager.addCustomLayout(c.layout, c.name)) << c.label;
        EXPECT_TRUE(_manager.lastError().contains(QLatin1String(c.reason)))
            << c.label << ": " << _manager.lastError().toStdString();
    }
    EXPECT_EQ(_manager.customLayoutNames(), QStringList{QStringLiteral("kept")});
    // After all the refusals the earlier layout is still the only one and is unchanged.
    EXPECT_EQ(_manager.customLayout(QStringLiteral("kept")), kept);
}

TEST_F(LayoutManagerTest, FindSpecifiedLayoutInfo_EntryOfTheChosenDefaultLayout) {
    const QString loose = panel(19);
    struct Case {
        QString type;
        bool alternative;
        LayoutInfo expected;
    };
    // The lookup gives the whole entry that holds the type in the chosen default layout. A type
    // found in neither default gives a centred half-size entry holding only that type, e.g. {0.25,
    // 0.25, 0.5, 0.5}.
    const Case cases[] = {
        {kTimecode,
         true,
         {{0.2, 0.6, 0.55, 0.4}, {QStringLiteral("orla.programwidget"), kTimecode}}},
        // Only the alternative layout has the time-code panel.
        {kTimecode,
         false,
         {{0.2, 0.6, 0.55, 0.4}, {QStringLiteral("orla.programwidget"), kTimecode}}},
        {kOutput, false, {{0.0, 0.6, 0.2, 0.4}, {kOutput}}},
        {kOutput, true, {{0.0, 0.0, 0.2, 1.0}, {QStringLiteral("orla.resourcewidget"), kOutput}}},
        {loose, false, {{0.25, 0.25, 0.5, 0.5}, {loose}}},
    };
    for (const Case& c : cases) {
        const LayoutInfo found = _manager.findSpecifiedLayoutInfo(c.type, c.alternative);
        EXPECT_EQ(found, c.expected) << c.type.toStdString() << " " << c.alternative;
    }
}

TEST(LayoutManagerFolderTest, NoFolderGiven_LayoutsInTheUsersDataFolder) {
    // Test mode points QStandardPaths at a test location, so the user's real data folder is not
    // touched. It is turned off again at the end.
    QStandardPaths::setTestModeEnabled(true);
    const LayoutManager manager;
    EXPECT_EQ(manager.folder(),
              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/layouts");
    QStandardPaths::setTestModeEnabled(false);
}

}  // namespace
