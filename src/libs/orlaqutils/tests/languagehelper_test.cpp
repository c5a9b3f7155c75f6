/*
 * Tests installLanguage, which looks for a compiled translation named prefix_language in a list of
 * folders, installs it into the given QTranslator and reports failures as critical Qt messages.
 * The suite runs lrelease once to build three .qm files into a shared temporary folder. Each test
 * copies the files it needs into its own folders with put, then reads greeting(), which returns
 * whichever translation of "Hello" is installed. TearDown removes the translator, so the next
 * test's SetUp sees the untranslated text again.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>

#include "orlaqutils/languagehelper.h"
#include "testsupport.h"

namespace orla::qutils {
namespace {

using test::MessageRecorder;
using test::writeFile;

// These are the exact texts the helper logs; the tests expect them followed by the names and
// folders it tried.
constexpr const char* kNotFound = "The specified language resource could not be found.";
constexpr const char* kInstallFailed = "An error occurred while installing the specified language.";

// A translation source with one message, so an installed file shows which one it was.
QByteArray translationSource(const char* language, const char* translation) {
    return QByteArray(
               "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
               "<TS version=\"2.1\" language=\"") +
           language +
           "\">\n<context>\n<name>Greeting</name>\n<message>\n<source>Hello</source>\n"
           "<translation>" +
           translation + "</translation>\n</message>\n</context>\n</TS>\n";
}

QString greeting() {
    // Looks up the same context and source text that translationSource writes, so the result shows
    // which compiled file is active.
    return QCoreApplication::translate("Greeting", "Hello");
}

// Builds the .qm files once with lrelease; each test copies the ones it needs into its folders.
class InstallLanguageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        _built = std::make_unique<QTemporaryDir>();
        // The dotted prefix my.app gets its own file, so a later test can tell it apart from
        // app_zh_CN.
        for (const auto& [name, language, translation] :
             {std::tuple{"app_zh_CN", "zh_CN", "Ni hao"}, std::tuple{"app_en", "en", "Hello (en)"},
              std::tuple{"my.app_zh_CN", "zh_CN", "Ni hao (dotted)"}}) {
            compile(name, translationSource(language, translation));
        }
    }
    static void TearDownTestSuite() { _built.reset(); }

    static void compile(const QString& name, const QByteArray& source) {
        const QString ts = _built->filePath(name + ".ts");
        writeFile(ts, source);
        QProcess lrelease;
        lrelease.setProcessChannelMode(QProcess::MergedChannels);
        // ORLAQUTILS_LRELEASE is the lrelease path fixed at configure time. Merged channels put
        // lrelease's errors into the output kept for the failure message.
        lrelease.start(ORLAQUTILS_LRELEASE, {"-silent", ts, "-qm", _built->filePath(name + ".qm")});
        // Success needs a normal exit with code 0 and the .qm file actually present;
        // waitForFinished(-1) waits with no timeout.
        _lreleaseWorked = lrelease.waitForFinished(-1) &&
                          lrelease.exitStatus() == QProcess::NormalExit &&
                          lrelease.exitCode() == 0 && QFile::exists(_built->filePath(name + ".qm"));
        if (!_lreleaseWorked) {
            _lreleaseOutput = QString::fromLocal8Bit(lrelease.readAll()) + lrelease.errorString();
        }
    }

    void SetUp() override {
        // Configure found no lrelease, so the test is skipped rather than failed.
        if (QString(ORLAQUTILS_LRELEASE).isEmpty()) {
            GTEST_SKIP() << "lrelease was not found at configure time";
        }
        ASSERT_TRUE(_lreleaseWorked) << _lreleaseOutput.toStdString();
        ASSERT_TRUE(_temp.isValid());
        // A translator left installed would make every greeting() check below meaningless.
        ASSERT_EQ(greeting(), "Hello") << "a translation from an earlier test is still installed";
    }
    void TearDown() override { QCoreApplication::removeTranslator(&_translator); }

    QString folder(const char* name) const { return _temp.filePath(name); }
    // Creates the folder first because QFile::copy does not create missing folders.
    void put(const char* folderName, const QString& qmName) {
        ASSERT_TRUE(QDir().mkpath(folder(folderName)));
        ASSERT_TRUE(QFile::copy(_built->filePath(qmName), folder(folderName) + "/" + qmName));
    }

    // Shared by all tests: created in SetUpTestSuite and deleted in TearDownTestSuite.
    static inline std::unique_ptr<QTemporaryDir> _built;
    static inline bool _lreleaseWorked = false;
    static inline QString _lreleaseOutput;
    QTemporaryDir _temp;
    QTranslator _translator;
    MessageRecorder _messages;
};

TEST_F(InstallLanguageTest, FirstChoiceInALaterFolderBeatsSecondChoiceInAnEarlierOne) {
    put("A", "app_en.qm");
    put("B", "app_zh_CN.qm");

    // zh_CN exists only in the later folder B, yet it wins over en in A. Every folder is searched
    // for the first choice before the second choice is tried.
    EXPECT_TRUE(installLanguage("app", "zh_CN", "en", {folder("A"), folder("B")}, _translator));
    EXPECT_EQ(greeting(), "Ni hao");
    EXPECT_TRUE(_messages.messages().empty());
}

TEST_F(InstallLanguageTest, SecondChoiceAloneIsInstalledAfterTheCriticalMessage) {
    put("A", "app_en.qm");
    ASSERT_TRUE(QDir().mkpath(folder("B")));

    // zh_CN fails in both folders, so en from A is installed, but only after the failure message.
    EXPECT_TRUE(installLanguage("app", "zh_CN", "en", {folder("A"), folder("B")}, _translator));
    EXPECT_EQ(greeting(), "Hello (en)");
    // The message names the last first-choice candidate tried.
    EXPECT_EQ(_messages.texts(QtCriticalMsg),
              QStringList{QString(kInstallFailed) + " app_zh_CN " + folder("B")});
    ASSERT_EQ(_messages.messages().size(), 1u);
    EXPECT_TRUE(_messages.messages()[0].file.endsWith("languagehelper.cpp"));
}

TEST_F(InstallLanguageTest, NoTranslationAnywhereIsReportedWithTheFolderList) {
    struct Case {
        const char* name;
        QStringList folders;
        QString listed;
    };
    ASSERT_TRUE(QDir().mkpath(folder("A")));
    const Case cases[] = {
        {"no folders", {}, "()"},
        {"folders without files",
         {folder("A"), folder("missing")},
         "(" + folder("A") + ", " + folder("missing") + ")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder messages;
        // The message lists the prefix, both languages and the folders in parentheses; an empty
        // list prints as "()".
        EXPECT_FALSE(installLanguage("app", "zh_CN", "en", c.folders, _translator));
        EXPECT_EQ(messages.texts(QtCriticalMsg),
                  QStringList{QString(kNotFound) + " app zh_CN en " + c.listed});
        EXPECT_EQ(greeting(), "Hello");
    }
}

TEST_F(InstallLanguageTest, InvalidFirstChoiceIsNotReplacedByTheSecond) {
    // A first-choice file that exists but cannot be loaded stops the search. The en file in the
    // same folder is not used, and the call returns false.
    writeFile(folder("A") + "/app_zh_CN.qm", "not a translation file");
    put("A", "app_en.qm");
    // Installed before, and taken out by the attempt.
    put("old", "app_en.qm");
    // The earlier translation must also be gone afterwards, which the untranslated greeting below
    // confirms.
    ASSERT_TRUE(_translator.load("app_en", folder("old")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&_translator));

    EXPECT_FALSE(installLanguage("app", "zh_CN", "en", {folder("A")}, _translator));
    EXPECT_EQ(greeting(), "Hello");
    EXPECT_EQ(_messages.texts(QtCriticalMsg),
              QStringList{QString(kInstallFailed) + " app_zh_CN " + folder("A")});
}

TEST_F(InstallLanguageTest, PrefixWithDotsLoadsItsOwnFile) {
    put("A", "my.app_zh_CN.qm");
    put("A", "app_zh_CN.qm");

    // app_zh_CN.qm sits in the same folder; the greeting shows that the full prefix, dots
    // included, picked the file.
    EXPECT_TRUE(installLanguage("my.app", "zh_CN", "en", {folder("A")}, _translator));
    EXPECT_EQ(greeting(), "Ni hao (dotted)");
}

}  // namespace
}  // namespace orla::qutils
