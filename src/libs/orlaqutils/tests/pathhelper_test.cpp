/*
 * Tests the path helpers: fixed application paths, standardPath, opening share-folder files and
 * folders, clearing folders, creating suffixed folders, file listings and drive classification.
 * Tests that reach the desktop install a FakeDesktopShell through ScopedDesktopShell and check the
 * URLs or queries it recorded. Tests that check warnings create a MessageRecorder and compare the
 * captured Qt message texts. Environment changes go through ScopedEnv, and the expected paths
 * contain the organisation and application names orgtest and apptest.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "orlaqutils/pathhelper.h"
#include "testsupport.h"

namespace orla::qutils {
namespace {

using test::FakeDesktopShell;
using test::MessageRecorder;
using test::ScopedDesktopShell;
using test::ScopedEnv;
using test::writeFile;

// Takes a copy and sorts it, so results can be compared without depending on listing order.
std::vector<QString> sorted(std::vector<QString> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A temporary folder for the test's files.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(_temp.isValid()); }
    QString path(const QString& relative) const { return _temp.filePath(relative); }

    QTemporaryDir _temp;
};

// ---- fixed paths --------------------------------------------------------------------------

TEST(FixedPaths, AreBuiltFromTheApplicationFolderAndName) {
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    // Points Qt's data location at a temporary folder, so settingPath's answer can be predicted
    // and nothing real is touched.
    ScopedEnv env("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    // sharePath returns only the relative part; documentPath puts the application folder in front
    // of it.
    EXPECT_STREQ(sharePath(), "/../share");
    EXPECT_EQ(documentPath(), QCoreApplication::applicationDirPath() + "/../share/document");
    EXPECT_EQ(settingPath(), dataHome.path() + "/orgtest/apptest/apptest.ini");
    // settingPath only builds the path; the folder it names must not appear.
    EXPECT_FALSE(QFileInfo::exists(dataHome.path() + "/orgtest")) << "settingPath creates nothing";
}

// ---- standardPath ------------------------------------------------------------------------

struct StandardPathCase {
    const char* name;
    const char* organization;
    // The path expected under XDG_DATA_HOME, starting with a slash.
    QString expectedBelowDataHome;
};

// Lets gtest name a failing case by its name field rather than by raw bytes.
void PrintTo(const StandardPathCase& c, std::ostream* out) {
    *out << c.name;
}

class StandardPathTest : public ::testing::TestWithParam<StandardPathCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dataHome.isValid());
        // The organisation name is process-wide, so it is saved here and restored in TearDown for
        // later tests.
        _organization = QCoreApplication::organizationName();
        QCoreApplication::setOrganizationName(QString::fromLatin1(GetParam().organization));
    }
    void TearDown() override { QCoreApplication::setOrganizationName(_organization); }

    QTemporaryDir _dataHome;
    // Declared after _dataHome, so that folder exists when its path is read. It is destroyed
    // before _dataHome, which puts the variable back first.
    ScopedEnv _env{"XDG_DATA_HOME", QFile::encodeName(_dataHome.path())};
    QString _organization;
};

TEST_P(StandardPathTest, StripsOrganizationAndApplicationFoldersAndCreatesTheFolder) {
    // Both cases end in /data/logs below the data home. The organisation and application folders
    // Qt would add are left out, and "data" then "logs" are appended.
    const QString expected = _dataHome.path() + GetParam().expectedBelowDataHome;
    ASSERT_FALSE(QFileInfo::exists(expected));

    EXPECT_EQ(standardPath("logs", "data", QStandardPaths::AppDataLocation), expected);
    // standardPath also creates the folder.
    EXPECT_TRUE(QFileInfo(expected).isDir());
    // The location argument does not change the answer, and an existing folder is fine.
    EXPECT_EQ(standardPath("logs", "data", QStandardPaths::DocumentsLocation), expected);
}

// Without an organisation only the application folder ends the location.
INSTANTIATE_TEST_SUITE_P(Organization, StandardPathTest,
                         ::testing::Values(StandardPathCase{"Set", "orgtest", "/data/logs"},
                                           StandardPathCase{"Empty", "", "/data/logs"}),
                         [](const ::testing::TestParamInfo<StandardPathCase>& info) {
                             return info.param.name;
                         });

// ---- openShareDirFile ----------------------------------------------------------------------

class ShareDirFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps parallel runs from sharing a folder.
        _group = QStringLiteral("qutils-test-%1").arg(QCoreApplication::applicationPid());
        _folder = QCoreApplication::applicationDirPath() + "/../share/" + _group;
    }
    void TearDown() override {
        QDir(_folder).removeRecursively();
        // rmdir removes share only when it is empty, so anything else already there stays.
        QDir().rmdir(QCoreApplication::applicationDirPath() + "/../share");
    }
    static QUrl shareUrl(const QString& listedPath) {
        return QUrl("file:///" + listedPath, QUrl::TolerantMode);
    }

    FakeDesktopShell _shell;
    ScopedDesktopShell _scope{_shell};
    MessageRecorder _messages;
    QString _group;
    QString _folder;
};

TEST_F(ShareDirFileTest, EmptyFilePathOpensTheFirstListedFile) {
    writeFile(_folder + "/b.pdf");
    writeFile(_folder + "/a.pdf");
    writeFile(_folder + "/0.txt");
    _shell._openUrlAnswer = false;  // the desktop's answer does not matter

    // With no file given, the listing is sorted and filtered by suffix, so a.pdf comes first and
    // 0.txt is skipped. The call returns true even though the desktop refused.
    EXPECT_TRUE(openShareDirFile(_group, "pdf", QString()));
    ASSERT_EQ(_shell._openedUrls.size(), 1u);
    EXPECT_EQ(_shell._openedUrls[0], shareUrl(_folder + "/a.pdf"));
    // The prefix gives four slashes before an absolute Linux path; it still names the file.
    EXPECT_TRUE(QFileInfo(_shell._openedUrls[0].toLocalFile()).isFile())
        << _shell._openedUrls[0].toString().toStdString();
    EXPECT_TRUE(_messages.messages().empty());
}

TEST_F(ShareDirFileTest, ListedPathOpensThatFile) {
    writeFile(_folder + "/a.pdf");
    writeFile(_folder + "/b.pdf");

    EXPECT_TRUE(openShareDirFile(_group, "pdf", _folder + "/b.pdf"));
    ASSERT_EQ(_shell._openedUrls.size(), 1u);
    EXPECT_EQ(_shell._openedUrls[0], shareUrl(_folder + "/b.pdf"));
}

TEST_F(ShareDirFileTest, FileNotListedInThatFormIsNotFound) {
    writeFile(_folder + "/a.pdf");
    // The listed path contains "/../", so its canonical form differs. That form, the relative
    // name, a case variant and an absent file must all miss, because only the listed form matches.
    const QString canonicalForm = QFileInfo(_folder + "/a.pdf").canonicalFilePath();
    for (const QString& filePath : {QStringLiteral("a.pdf"), canonicalForm,
                                    QString(_folder + "/A.pdf"), QString(_folder + "/c.pdf")}) {
        SCOPED_TRACE(filePath.toStdString());
        MessageRecorder messages;
        EXPECT_FALSE(openShareDirFile(_group, "pdf", filePath));
        EXPECT_EQ(messages.texts(QtWarningMsg), QStringList{"Not find that file!"});
    }
    EXPECT_TRUE(_shell._openedUrls.empty());
}

TEST_F(ShareDirFileTest, FolderWithoutSuchFilesIsReported) {
    // The same warning covers a missing folder and a folder with no file of that suffix.
    const QString expected = "share dir not exist " + _folder;
    {
        SCOPED_TRACE("missing folder");
        MessageRecorder messages;
        EXPECT_FALSE(openShareDirFile(_group, "pdf", QString()));
        EXPECT_EQ(messages.texts(QtWarningMsg), QStringList{expected});
    }
    writeFile(_folder + "/a.txt");
    {
        SCOPED_TRACE("no file with the suffix");
        MessageRecorder messages;
        EXPECT_FALSE(openShareDirFile(_group, "pdf", QString()));
        ASSERT_EQ(messages.messages().size(), 1u);
        EXPECT_EQ(messages.messages()[0].text, expected);
        // The warning names its origin.
        EXPECT_TRUE(messages.messages()[0].file.endsWith("pathhelper.cpp"));
        EXPECT_TRUE(messages.messages()[0].function.contains("openShareDirFile"));
    }
    EXPECT_TRUE(_shell._openedUrls.empty());
}

// ---- openFolder --------------------------------------------------------------------------

TEST(OpenFolder, OpensTheLocalFileUrlAndWarnsOnlyWhenTheDesktopRefuses) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        FakeDesktopShell shell;
        ScopedDesktopShell scope(shell);
        shell._openUrlAnswer = answer;
        MessageRecorder messages;

        // Only a false answer from the desktop produces the warning; the URL is always opened
        // once.
        openFolder("/some where/ü");

        ASSERT_EQ(shell._openedUrls.size(), 1u);
        EXPECT_EQ(shell._openedUrls[0], QUrl::fromLocalFile("/some where/ü"));
        const QStringList expected =
            answer ? QStringList{} : QStringList{"open current Folder path failure!"};
        EXPECT_EQ(messages.texts(QtWarningMsg), expected);
    }
}

// ---- clearFolder -------------------------------------------------------------------------

class ClearFolderTest : public TempFolderTest {
protected:
    // Undoes the lock so that QTemporaryDir can delete the tree afterwards.
    void TearDown() override {
        if (_immutable) {
            runChattr("-i", _locked);
        }
        if (!_readOnlyFolder.isEmpty()) {
            QFile::setPermissions(_readOnlyFolder,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // Returns false when chattr is absent or fails, for example without privileges or on a file
    // system without the flag; lock then falls back to folder permissions.
    static bool runChattr(const char* flag, const QString& file) {
        if (QStandardPaths::findExecutable("chattr").isEmpty()) {
            return false;
        }
        QProcess chattr;
        chattr.start("chattr", {QString::fromLatin1(flag), file});
        return chattr.waitForFinished(-1) && chattr.exitStatus() == QProcess::NormalExit &&
               chattr.exitCode() == 0;
    }

    // Makes the file undeletable: immutable where chattr can do it, else by an unwritable
    // folder (which does not stop root).
    void lock(const QString& file) {
        _locked = file;
        _immutable = runChattr("+i", file);
        if (!_immutable) {
            _readOnlyFolder = QFileInfo(file).absolutePath();
            // Owner read and execute without write, so entries in that folder cannot be removed.
            ASSERT_TRUE(QFile::setPermissions(_readOnlyFolder, QFile::ReadOwner | QFile::ExeOwner));
        }
    }

    MessageRecorder _messages;
    QString _locked;
    bool _immutable = false;
    QString _readOnlyFolder;
};

TEST_F(ClearFolderTest, RemovesNestedContentAndKeepsTheFolder) {
    writeFile(path("root/a.txt"));
    writeFile(path("root/sub/b.txt"));
    writeFile(path("root/sub/deeper/c.bin"));
    ASSERT_TRUE(QDir().mkpath(path("root/empty")));

    clearFolder(path("root"));

    EXPECT_TRUE(QFileInfo(path("root")).isDir());
    // Hidden and system entries count too: nothing at all may remain, and the folder itself stays.
    EXPECT_TRUE(
        QDir(path("root"))
            .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(_messages.messages().empty());
}

TEST_F(ClearFolderTest, MissingFolderIsLeftAlone) {
    // A missing folder is neither created nor reported.
    clearFolder(path("missing"));
    EXPECT_FALSE(QFileInfo::exists(path("missing")));
    EXPECT_TRUE(_messages.messages().empty());
}

TEST_F(ClearFolderTest, HiddenEntriesAreNotListedSoTheyAndTheirFolderStay) {
    writeFile(path("root/.hidden"));
    writeFile(path("root/sub/.hidden"));
    writeFile(path("root/sub/shown.txt"));

    clearFolder(path("root"));

    // Hidden entries are not listed, so they survive, and sub stays because it is not empty, even
    // though shown.txt went.
    EXPECT_TRUE(QFileInfo::exists(path("root/.hidden")));
    EXPECT_TRUE(QFileInfo::exists(path("root/sub/.hidden")));
    EXPECT_FALSE(QFileInfo::exists(path("root/sub/shown.txt")));
}

TEST_F(ClearFolderTest, LinkToAFolderIsRemovedWithoutClearingItsTarget) {
    writeFile(path("outside/keep.txt"));
    ASSERT_TRUE(QDir().mkpath(path("root")));
    ASSERT_TRUE(QFile::link(path("outside"), path("root/link")));

    clearFolder(path("root"));

    // The link itself is removed as an entry; the folder it points to is not entered.
    EXPECT_FALSE(QFileInfo(path("root/link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(path("outside/keep.txt")));
}

TEST_F(ClearFolderTest, UndeletableFileIsNamedAndStaysWithTheFoldersAboveIt) {
    writeFile(path("root/a.txt"));
    writeFile(path("root/sub/deeper/b.txt"));
    writeFile(path("root/held/inner/locked.txt"));
    lock(path("root/held/inner/locked.txt"));

    clearFolder(path("root"));

    // Root ignores folder permissions, so without chattr the file may be gone; the test then has
    // nothing to check.
    if (!QFileInfo::exists(_locked) && geteuid() == 0) {
        GTEST_SKIP() << "running as root without chattr: permissions did not stop deletion";
    }
    EXPECT_TRUE(QFileInfo::exists(_locked));
    // The folders holding the locked file stay, while sub, which held only deletable files, is
    // removed.
    EXPECT_TRUE(QFileInfo(path("root/held/inner")).isDir());
    EXPECT_FALSE(QFileInfo::exists(path("root/a.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("root/sub")));
    EXPECT_EQ(_messages.texts(QtWarningMsg),
              QStringList{"--ProjectSetting--The file is occupied and cannot be deleted::"
                          "locked.txt"});
}

// ---- addFolderSuffix -----------------------------------------------------------------------

TEST_F(TempFolderTest, AddFolderSuffixCreatesTheFolderOrReportsFailure) {
    struct Case {
        const char* name;
        QString base;
        QString suffix;
        bool result;
        QStringList warnings;
    };
    writeFile(path("plainfile"));
    const Case cases[] = {
        {"new nested folder", path("a"), "/b/c", true, {}},
        {"existing folder", path("a"), "/b", true, {}},
        {"below a file",
         path("plainfile"),
         "/sub",
         false,
         {"--ProjectSetting--Create dir failure!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        QString folder = c.base;

        EXPECT_EQ(addFolderSuffix(folder, c.suffix), c.result);
        // The suffix is appended to the caller's string even when creating the folder fails.
        EXPECT_EQ(folder, c.base + c.suffix) << "the caller's path changes either way";
        EXPECT_EQ(QFileInfo(folder).isDir(), c.result);
        EXPECT_EQ(messages.texts(QtWarningMsg), c.warnings);
    }
}

// ---- listings ------------------------------------------------------------------------------

class ListingTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        _folder = path("list");
        // Mixed case, a name with no suffix and a hidden file, plus a folder named folder.txt and
        // a link to a.txt, check which entries each listing counts.
        for (const char* name : {"b.txt", "a.txt", "C.TXT", "d.log", "notxt", ".hidden.txt"}) {
            writeFile(_folder + "/" + name);
        }
        ASSERT_TRUE(QDir().mkpath(_folder + "/folder.txt"));
        ASSERT_TRUE(QFile::link(_folder + "/a.txt", _folder + "/link.txt"));
    }

    QString _folder;
};

TEST_F(ListingTest, FolderAllFilePathsListsVisibleFilesAndLinksToFiles) {
    const std::vector<QString> expected{_folder + "/C.TXT",    _folder + "/a.txt",
                                        _folder + "/b.txt",    _folder + "/d.log",
                                        _folder + "/link.txt", _folder + "/notxt"};
    // The hidden file and the folder are left out; the link to a file is included.
    EXPECT_EQ(sorted(folderAllFilePaths(_folder)), expected);
}

TEST_F(ListingTest, GetAllFilesFiltersBySuffixAndLeavesOutLinks) {
    struct Case {
        QString suffix;
        QStringList expected;
    };
    const Case cases[] = {
        // Sorted by name ignoring case; the suffix matches ignoring case too.
        {"txt", {_folder + "/a.txt", _folder + "/b.txt", _folder + "/C.TXT"}},
        {"log", {_folder + "/d.log"}},
        {"pdf", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix.toStdString());
        // link.txt ends in .txt but is not returned. a, b, C is the order when case is ignored.
        EXPECT_EQ(getAllFiles(_folder, c.suffix), c.expected);
    }
}

TEST_F(TempFolderTest, ListingsOfMissingOrEmptyFoldersAreEmpty) {
    // empty holds only a subfolder, and the listings count files only.
    ASSERT_TRUE(QDir().mkpath(path("empty/sub")));
    for (const QString& folder : {path("missing"), path("empty")}) {
        SCOPED_TRACE(folder.toStdString());
        EXPECT_TRUE(folderAllFilePaths(folder).empty());
        EXPECT_TRUE(getAllFiles(folder, "txt").isEmpty());
    }
}

// ---- isBelongToMobile ----------------------------------------------------------------------

TEST(IsBelongToMobile, OnlyAFixedDiskIsNotMobile) {
    // Every DriveKind except Fixed counts as mobile.
    const std::pair<DriveKind, bool> cases[] = {
        {DriveKind::Fixed, false}, {DriveKind::Removable, true}, {DriveKind::Remote, true},
        {DriveKind::CdRom, true},  {DriveKind::RamDisk, true},   {DriveKind::Unknown, true},
        {DriveKind::NoRoot, true},
    };
    for (const auto& [kind, mobile] : cases) {
        SCOPED_TRACE(static_cast<int>(kind));
        FakeDesktopShell shell;
        ScopedDesktopShell scope(shell);
        shell._driveAnswer = kind;

        EXPECT_EQ(isBelongToMobile("/mnt/stick/file.txt"), mobile);
        // Each call makes exactly one query, with the path passed through unchanged.
        EXPECT_EQ(shell._driveQueries, QStringList{"/mnt/stick/file.txt"});
    }
}

}  // namespace
}  // namespace orla::qutils
