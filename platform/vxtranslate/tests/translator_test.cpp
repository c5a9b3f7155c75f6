/*
 * Tests a Translator that takes each .qm file's domain and language from its file name,
 * "<domain>_<language>.qm" in these cases, and answers translate(domain, context, key) for the
 * current language. A fixture loads two Sample languages and one Other language. The cases check
 * that language, domain and context each select a text, and that anything untranslated comes back
 * as its key. They also check that loading a file under a name already loaded replaces its texts,
 * and that bad or misnamed files are refused.
 */
#include "vxtranslate/translator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using vireo::trans::Translator;

// TRANSLATION_DIR must expand to a string literal, since it is pasted in front of "/" before
// QStringLiteral sees it.
QString translationFile(const char* name) {
    return QStringLiteral(TRANSLATION_DIR "/") + QLatin1String(name);
}

// A translator holding every test translation.
class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Sample_en.qm", "Sample_zh_CN.qm", "Other_zh_CN.qm"}) {
            // A fatal failure here leaves SetUp and gtest then does not run the test body; the
            // streamed name tells which file was refused.
            ASSERT_TRUE(_translator.load(translationFile(name))) << name;
        }
    }

    Translator _translator;
};

TEST_F(TranslatorTest, SwitchLanguage_TextsFollowTheLanguage) {
    struct Case {
        const char* language;
        const char* domain;
        const char* context;
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"en", "Sample", "Widget", "LayoutSave", QStringLiteral("Save layout")},
        {"zh_CN", "Sample", "Widget", "LayoutSave", QStringLiteral("保存布局")},
        // The context tells texts of one key apart, and so does the domain.
        {"zh_CN", "Sample", "Dialog", "LayoutSave", QStringLiteral("保存")},
        {"zh_CN", "Other", "Widget", "LayoutSave", QStringLiteral("另存")},
        // Whatever has no translation comes back as its key.
        {"zh_CN", "Sample", "Widget", "Window", QStringLiteral("Window")},
        {"en", "Other", "Widget", "LayoutSave", QStringLiteral("LayoutSave")},
        {"en", "Missing", "Widget", "LayoutSave", QStringLiteral("LayoutSave")},
        {"fr", "Sample", "Widget", "LayoutSave", QStringLiteral("LayoutSave")},
        {"en", "Sample", "Widget", "Unknown", QStringLiteral("Unknown")},
    };
    // All cases share one translator, so each also checks switching away from the previous case's
    // language; "fr" has no file loaded, yet it still becomes the current language.
    for (const Case& c : cases) {
        _translator.switchLanguage(QLatin1String(c.language));
        EXPECT_EQ(_translator.currentLanguage(), QLatin1String(c.language));
        EXPECT_EQ(_translator.translate(QLatin1String(c.domain), QLatin1String(c.context),
                                        QLatin1String(c.key)),
                  c.expected)
            << c.language << " " << c.domain << " " << c.context << " " << c.key;
    }
}

TEST_F(TranslatorTest, Load_SameDomainAndLanguageAgain_ReplacesTheTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The English texts under the Chinese name take the Chinese file's place.
    const QString replacement = dir.filePath(QStringLiteral("Sample_zh_CN.qm"));
    // The copy keeps the English bytes, so zh_CN answering "Save layout" afterwards shows that the
    // name picks the language and that the later file replaces the earlier one.
    ASSERT_TRUE(QFile::copy(translationFile("Sample_en.qm"), replacement));
    ASSERT_TRUE(_translator.load(replacement));

    _translator.switchLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(_translator.translate(QStringLiteral("Sample"), QStringLiteral("Widget"),
                                    QStringLiteral("LayoutSave")),
              QStringLiteral("Save layout"));
}

TEST(TranslatorLoadTest, Load_BadFiles_Refused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString notTranslation = dir.filePath(QStringLiteral("Sample_de.qm"));
    QFile file(notTranslation);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a translation");
    file.close();
    const QString withoutLanguage = dir.filePath(QStringLiteral("Sample.qm"));
    const QString withoutDomain = dir.filePath(QStringLiteral("_en.qm"));
    for (const QString& name : {withoutLanguage, withoutDomain}) {
        ASSERT_TRUE(QFile::copy(translationFile("Sample_en.qm"), name));
    }

    Translator translator;
    // Four refusals: bytes that are not a translation, a name with no language part, a name with
    // no domain part, and a file that does not exist.
    for (const QString& path : {notTranslation, withoutLanguage, withoutDomain,
                                dir.filePath(QStringLiteral("Missing_en.qm"))}) {
        EXPECT_FALSE(translator.load(path)) << path.toStdString();
    }
    // Nothing was loaded, so even a text the fixture's files translate comes back as its key.
    translator.switchLanguage(QStringLiteral("en"));
    EXPECT_EQ(translator.translate(QStringLiteral("Sample"), QStringLiteral("Widget"),
                                   QStringLiteral("LayoutSave")),
              QStringLiteral("LayoutSave"));
}

}  // namespace
