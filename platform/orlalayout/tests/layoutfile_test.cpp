/*
 * Tests the layout file format on its own. A file is a JSON object naming the format and version
 * and holding a list of entries, each with a geometry ratio and a widget list. parse either
 * returns every entry or none with a readable reason. serialize writes the format name and
 * version. checkEntries refuses geometry that is not finite. A local type check decides which
 * panel names count as known.
 */
#include "layoutfile.h"

#include <gtest/gtest.h>

#include "qtprinters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace {

using orla::layout::GeometryRatio;
using orla::layout::LayoutInfo;
namespace layoutfile = orla::layout::layoutfile;

// Accepts any "test.file." type except "test.file.unknown", so the unknown-panel refusal can be
// triggered.
bool isKnown(const QString& type) {
    return type.startsWith(QLatin1String("test.file.")) &&
           type != QLatin1String("test.file.unknown");
}

// Wraps raw JSON entry text in a version-1 "orla.layout" header, e.g. withEntries("[]") gives a
// valid header with an empty list.
QByteArray withEntries(const char* entries) {
    return QByteArray(R"({"format":"orla.layout","version":1,"entries":)") + entries + "}";
}

// One entry, half the width and starting a quarter in, holding two known panels.
const QByteArray kValid = withEntries(
    R"([{"geometry":{"x":0.25,"y":0,"width":0.5,"height":1},"widgets":["test.file.a","test.file.b"]}])");

TEST(LayoutFileTest, Parse_ValidFile_GivesItsEntries) {
    const layoutfile::ReadResult result = layoutfile::parse(kValid, isKnown);
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    const QList<LayoutInfo> expected{
        {{0.25, 0.0, 0.5, 1.0}, {QStringLiteral("test.file.a"), QStringLiteral("test.file.b")}}};
    EXPECT_EQ(result.entries, expected);
}

TEST(LayoutFileTest, Parse_RefusedFiles_SayWhy) {
    struct Case {
        const char* label;
        QByteArray bytes;
        const char* reason;
    };
    // Entries are counted from 1 in messages. A version given as text counts as missing, and width
    // 0 is refused as "no size". A panel repeated across entries is reported at its second entry.
    // The last case is valid JSON padded with kMaxFileBytes spaces, so it is refused for size
    // alone.
    const Case cases[] = {
        {"truncated", kValid.left(kValid.size() / 2), "not complete JSON"},
        {"empty", QByteArray(), "not complete JSON"},
        {"corrupt bytes", QByteArray("\xff\xfe\x00{]", 5), "not complete JSON"},
        {"no object", "[]", "not a layout file"},
        {"other format", R"({"format":"other","version":1,"entries":[]})", "not a layout file"},
        {"no version", R"({"format":"orla.layout","entries":[]})", "no format version"},
        {"version as text", R"({"format":"orla.layout","version":"1","entries":[]})",
         "no format version"},
        {"newer version", R"({"format":"orla.layout","version":2,"entries":[]})",
         "format version 2; this build reads 1"},
        {"no entries", R"({"format":"orla.layout","version":1})", "no entry list"},
        {"no panels at all", withEntries("[]"), "the layout has no panels"},
        {"entry no object", withEntries("[1]"), "entry 1 is not an object"},
        {"no geometry", withEntries(R"([{"widgets":["test.file.a"]}])"), "entry 1 has no geometry"},
        {"no height",
         withEntries(R"([{"geometry":{"x":0,"y":0,"width":1},"widgets":["test.file.a"]}])"),
         "entry 1 has no number for the geometry's height"},
        {"no width",
         withEntries(
             R"([{"geometry":{"x":0,"y":0,"width":0,"height":1},"widgets":["test.file.a"]}])"),
         "entry 1 has no size"},
        {"no widget list", withEntries(R"([{"geometry":{"x":0,"y":0,"width":1,"height":1}}])"),
         "entry 1 has no widget list"},
        {"empty widget list",
         withEntries(R"([{"geometry":{"x":0,"y":0,"width":1,"height":1},"widgets":[]}])"),
         "entry 1 has no panels"},
        {"widget not text",
         withEntries(R"([{"geometry":{"x":0,"y":0,"width":1,"height":1},"widgets":[5]}])"),
         "entry 1 has a widget type that is not a text"},
        {"unknown panel",
         withEntries(
             R"([{"geometry":{"x":0,"y":0,"width":1,"height":1},"widgets":["test.file.unknown"]}])"),
         "entry 1 names the unknown panel \"test.file.unknown\""},
        {"panel twice",
         withEntries(R"([{"geometry":{"x":0,"y":0,"width":1,"height":1},"widgets":["test.file.a"]},
                         {"geometry":{"x":0,"y":0,"width":1,"height":1},"widgets":["test.file.a"]}])"),
         "entry 2 names the panel \"test.file.a\" a second time"},
        {"too big", kValid + QByteArray(layoutfile::kMaxFileBytes, ' '), "larger than"},
    };
    for (const Case& c : cases) {
        const layoutfile::ReadResult result = layoutfile::parse(c.bytes, isKnown);
        // A refused file yields no entries at all, never the ones read before the fault.
        EXPECT_TRUE(result.entries.isEmpty()) << c.label;
        EXPECT_TRUE(result.error.contains(QLatin1String(c.reason)))
            << c.label << ": " << result.error.toStdString();
    }
}

TEST(LayoutFileTest, Serialize_NamesFormatAndVersion) {
    const QList<LayoutInfo> layout{{{0.0, 0.0, 1.0, 1.0}, {QStringLiteral("test.file.a")}}};
    // The serialized bytes are read back as JSON to check the header fields.
    const QJsonObject root = QJsonDocument::fromJson(layoutfile::serialize(layout)).object();
    EXPECT_EQ(root.value(QStringLiteral("format")).toString(), QStringLiteral("orla.layout"));
    EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), layoutfile::kFormatVersion);
}

TEST(LayoutFileTest, CheckEntries_NonFiniteGeometry_Refused) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const GeometryRatio& ratio :
         {GeometryRatio{nan, 0.0, 1.0, 1.0}, GeometryRatio{0.0, 0.0, infinity, 1.0}}) {
        const QString error =
            layoutfile::checkEntries({{ratio, {QStringLiteral("test.file.a")}}}, isKnown);
        EXPECT_TRUE(error.contains(QLatin1String("not finite"))) << error.toStdString();
    }
}

}  // namespace
