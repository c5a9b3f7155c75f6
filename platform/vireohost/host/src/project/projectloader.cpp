#include <vireohost/projectloader.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringList>

#include <orla/mediadispatch/editingmode.h>
#include <tkspdlog/tklog.h>
#include <vireohost/mediaengine.h>
#include <vireohost/programdispatch.h>

namespace vireo::host {

namespace {

using namespace orla::mediadispatch;

struct LayerKindName {
    const char* name;
    int32_t kind;
};

constexpr LayerKindName kLayerKinds[] = {
    {"video", kProgramMediaVideo},
    {"image", kProgramMediaImage},
    {"presentation", kProgramMediaPresentation},
    {"liveInput", kProgramMediaLiveInput},
};

// Beyond this a double no longer holds every whole number.
constexpr int64_t kMaxWholeNumber = int64_t{1} << 53;

struct ProgramDraft {
    ProgramSpec details;
    std::vector<LayerSpec> layers;
};

struct GroupDraft {
    std::string name;
    std::vector<ProgramDraft> programs;
};

struct ProjectDraft {
    std::vector<GroupDraft> groups;
    std::optional<std::pair<int64_t, int64_t>> current;
    std::optional<int32_t> editingMode;
};

QString member(const QString& where, const char* key) {
    return where.isEmpty() ? QString::fromLatin1(key) : where + QLatin1Char('.') + key;
}

QString element(const QString& where, int index) {
    return QStringLiteral("%1[%2]").arg(where).arg(index);
}

// Reads the whole document into drafts before anything is built, so a bad file changes
// nothing. Every failure leaves one message: "<place>: <what is wrong>".
class ProjectParser {
public:
    std::optional<ProjectDraft> parse(const QByteArray& json) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            fail({}, QStringLiteral("not valid JSON: %1 at offset %2")
                         .arg(parseError.errorString())
                         .arg(parseError.offset));
            return std::nullopt;
        }
        if (!document.isObject()) {
            fail({}, QStringLiteral("the top level must be a JSON object"));
            return std::nullopt;
        }
        ProjectDraft draft;
        if (!parseProject(document.object(), draft)) {
            return std::nullopt;
        }
        return draft;
    }

    const QString& problem() const { return _problem; }

private:
    bool fail(const QString& where, const QString& what) {
        _problem = where.isEmpty() ? what : where + QStringLiteral(": ") + what;
        return false;
    }

    // Unknown keys are refused: a misspelt optional key would otherwise be silently ignored.
    bool onlyKeys(const QJsonObject& object, const QString& where,
                  std::initializer_list<const char*> keys) {
        for (const QString& key : object.keys()) {
            bool known = false;
            for (const char* allowed : keys) {
                known = known || key == QLatin1String(allowed);
            }
            if (!known) {
                return fail(where, QStringLiteral("unknown key \"%1\"").arg(key));
            }
        }
        return true;
    }

    bool missing(const QString& where, const char* key) {
        return fail(where, QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
    }

    bool readObject(const QJsonValue& value, const QString& where, QJsonObject& out) {
        if (!value.isObject()) {
            return fail(where, QStringLiteral("expected an object"));
        }
        out = value.toObject();
        return true;
    }

    bool readArray(const QJsonObject& object, const QString& where, const char* key, bool required,
                   QJsonArray& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return !required || missing(where, key);
        }
        if (!value.isArray()) {
            return fail(member(where, key), QStringLiteral("expected an array"));
        }
        out = value.toArray();
        return true;
    }

    bool readString(const QJsonObject& object, const QString& where, const char* key,
                    std::string& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return missing(where, key);
        }
        if (!value.isString()) {
            return fail(member(where, key), QStringLiteral("expected a string"));
        }
        out = value.toString().toStdString();
        return true;
    }

    bool readBool(const QJsonObject& object, const QString& where, const char* key, bool& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return true;
        }
        if (!value.isBool()) {
            return fail(member(where, key), QStringLiteral("expected true or false"));
        }
        out = value.toBool();
        return true;
    }

    bool readFloat(const QJsonObject& object, const QString& where, const char* key, bool required,
                   bool positive, float& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return !required || missing(where, key);
        }
        const double number = value.toDouble();
        if (!value.isDouble() || std::fabs(number) > FLT_MAX || (positive && !(number > 0))) {
            return fail(member(where, key), positive ? QStringLiteral("expected a number above 0")
                                                     : QStringLiteral("expected a number"));
        }
        out = static_cast<float>(number);
        return true;
    }

    bool readWhole(const QJsonObject& object, const QString& where, const char* key, bool required,
                   int64_t min, int64_t max, int64_t& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined()) {
            return !required || missing(where, key);
        }
        const double number = value.toDouble();
        if (!value.isDouble() || std::floor(number) != number ||
            number < static_cast<double>(min) || number > static_cast<double>(max)) {
            const QString range = max == kMaxWholeNumber
                                      ? QStringLiteral("%1 or more").arg(min)
                                      : QStringLiteral("from %1 to %2").arg(min).arg(max);
            return fail(member(where, key),
                        QStringLiteral("expected a whole number %1").arg(range));
        }
        out = static_cast<int64_t>(number);
        return true;
    }

    bool parseProject(const QJsonObject& object, ProjectDraft& draft) {
        if (!onlyKeys(object, {}, {"groups", "current", "editingMode"})) {
            return false;
        }
        QJsonArray groups;
        if (!readArray(object, {}, "groups", true, groups)) {
            return false;
        }
        for (int i = 0; i < groups.size(); ++i) {
            GroupDraft group;
            if (!parseGroup(groups.at(i), element(QStringLiteral("groups"), i), group)) {
                return false;
            }
            draft.groups.push_back(std::move(group));
        }
        if (object.contains(QLatin1String("current")) &&
            !parseCurrent(object.value(QLatin1String("current")), draft)) {
            return false;
        }
        if (object.contains(QLatin1String("editingMode"))) {
            const QJsonValue mode = object.value(QLatin1String("editingMode"));
            if (mode != QJsonValue(kStageMode) && mode != QJsonValue(kPreviewMode)) {
                return fail(QStringLiteral("editingMode"),
                            QStringLiteral("expected %1 (stage) or %2 (preview)")
                                .arg(kStageMode)
                                .arg(kPreviewMode));
            }
            draft.editingMode = mode.toInt();
        }
        return true;
    }

    bool parseCurrent(const QJsonValue& value, ProjectDraft& draft) {
        const QString where = QStringLiteral("current");
        QJsonObject object;
        int64_t group = 0;
        int64_t program = 0;
        if (!readObject(value, where, object) || !onlyKeys(object, where, {"group", "program"}) ||
            !readWhole(object, where, "group", true, 0, kMaxWholeNumber, group) ||
            !readWhole(object, where, "program", true, 0, kMaxWholeNumber, program)) {
            return false;
        }
        if (group >= static_cast<int64_t>(draft.groups.size())) {
            return fail(member(where, "group"), QStringLiteral("no group %1 (the file has %2)")
                                                    .arg(group)
                                                    .arg(draft.groups.size()));
        }
        const auto& programs = draft.groups[static_cast<std::size_t>(group)].programs;
        if (program >= static_cast<int64_t>(programs.size())) {
            return fail(member(where, "program"),
                        QStringLiteral("group %1 has no program %2 (it has %3)")
                            .arg(group)
                            .arg(program)
                            .arg(programs.size()));
        }
        draft.current = std::make_pair(group, program);
        return true;
    }

    bool parseGroup(const QJsonValue& value, const QString& where, GroupDraft& group) {
        QJsonObject object;
        QJsonArray programs;
        if (!readObject(value, where, object) || !onlyKeys(object, where, {"name", "programs"}) ||
            !readString(object, where, "name", group.name) ||
            !readArray(object, where, "programs", false, programs)) {
            return false;
        }
        for (int i = 0; i < programs.size(); ++i) {
            ProgramDraft program;
            if (!parseProgram(programs.at(i), element(member(where, "programs"), i), program)) {
                return false;
            }
            group.programs.push_back(std::move(program));
        }
        return true;
    }

    bool parseProgram(const QJsonValue& value, const QString& where, ProgramDraft& program) {
        QJsonObject object;
        QJsonArray layers;
        if (!readObject(value, where, object) ||
            !onlyKeys(object, where, {"name", "locked", "followsStage", "layers"}) ||
            !readString(object, where, "name", program.details.name) ||
            !readBool(object, where, "locked", program.details.locked) ||
            !readBool(object, where, "followsStage", program.details.followsStage) ||
            !readArray(object, where, "layers", false, layers)) {
            return false;
        }
        for (int i = 0; i < layers.size(); ++i) {
            LayerSpec layer;
            if (!parseLayer(layers.at(i), element(member(where, "layers"), i), layer)) {
                return false;
            }
            program.layers.push_back(std::move(layer));
        }
        return true;
    }

    bool parseLayer(const QJsonValue& value, const QString& where, LayerSpec& layer) {
        QJsonObject object;
        std::string kind;
        int64_t durationMs = 0;
        int64_t volume = layer.volume;
        if (!readObject(value, where, object) ||
            !onlyKeys(object, where,
                      {"name", "kind", "durationMs", "volume", "muted", "geometry", "rotation",
                       "patchLocked", "ratioLocked"}) ||
            !readString(object, where, "name", layer.name) ||
            !readString(object, where, "kind", kind) || !parseKind(kind, where, layer) ||
            !readWhole(object, where, "durationMs", false, 0, kMaxWholeNumber, durationMs) ||
            !readWhole(object, where, "volume", false, 0, 100, volume) ||
            !readBool(object, where, "muted", layer.muted) ||
            !readFloat(object, where, "rotation", false, false, layer.rotation) ||
            !readBool(object, where, "patchLocked", layer.patchLocked) ||
            !readBool(object, where, "ratioLocked", layer.ratioLocked)) {
            return false;
        }
        layer.durationMs = durationMs;
        layer.volume = static_cast<int32_t>(volume);
        if (!object.contains(QLatin1String("geometry"))) {
            return true;
        }
        const QString geometryWhere = member(where, "geometry");
        QJsonObject geometry;
        return readObject(object.value(QLatin1String("geometry")), geometryWhere, geometry) &&
               onlyKeys(geometry, geometryWhere, {"x", "y", "width", "height"}) &&
               readFloat(geometry, geometryWhere, "x", true, false, layer.x) &&
               readFloat(geometry, geometryWhere, "y", true, false, layer.y) &&
               readFloat(geometry, geometryWhere, "width", true, true, layer.width) &&
               readFloat(geometry, geometryWhere, "height", true, true, layer.height);
    }

    bool parseKind(const std::string& kind, const QString& where, LayerSpec& layer) {
        QStringList names;
        for (const auto& known : kLayerKinds) {
            if (kind == known.name) {
                layer.kind = known.kind;
                return true;
            }
            names << QLatin1String(known.name);
        }
        return fail(member(where, "kind"),
                    QStringLiteral("unknown layer kind \"%1\" (expected %2)")
                        .arg(QString::fromStdString(kind), names.join(QStringLiteral(", "))));
    }

    QString _problem;
};

struct BuildCounts {
    std::size_t programs = 0;
    std::size_t layers = 0;
};

BuildCounts build(MediaEngine& engine, const ProjectDraft& draft) {
    BuildCounts counts;
    std::vector<uint64_t> groupIds;
    std::vector<std::vector<uint64_t>> programIds;
    for (const auto& group : draft.groups) {
        groupIds.push_back(engine.addGroup(group.name));
        programIds.emplace_back();
        for (const auto& program : group.programs) {
            const uint64_t programId = engine.addProgram(groupIds.back(), program.details);
            programIds.back().push_back(programId);
            ++counts.programs;
            for (const auto& layer : program.layers) {
                engine.addLayer(programId, layer);
                ++counts.layers;
            }
        }
    }
    if (draft.current) {
        const auto group = static_cast<std::size_t>(draft.current->first);
        const auto program = static_cast<std::size_t>(draft.current->second);
        for (const int32_t mode : {kStageMode, kPreviewMode}) {
            engine.programDispatch()->select(groupIds[group], programIds[group][program], mode);
        }
    }
    if (draft.editingMode) {
        engine.outputLayoutMgr()->switchEditingMode(*draft.editingMode);
    }
    return counts;
}

bool refuse(const QString& message, QString* error) {
    TK_WARN("{}", message.toStdString());
    if (error) {
        *error = message;
    }
    return false;
}

}  // namespace

bool loadProjectJson(MediaEngine& engine, const QByteArray& json, const QString& sourceName,
                     QString* error) {
    ProjectParser parser;
    const auto draft = parser.parse(json);
    if (!draft) {
        return refuse(sourceName + QStringLiteral(": ") + parser.problem(), error);
    }
    const BuildCounts counts = build(engine, *draft);
    TK_INFO("loaded project {}: {} groups, {} programs, {} layers", sourceName.toStdString(),
            draft->groups.size(), counts.programs, counts.layers);
    if (error) {
        error->clear();
    }
    return true;
}

bool loadProject(MediaEngine& engine, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refuse(path + QStringLiteral(": cannot open: ") + file.errorString(), error);
    }
    const QByteArray json = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return refuse(path + QStringLiteral(": cannot read: ") + file.errorString(), error);
    }
    return loadProjectJson(engine, json, path, error);
}

}  // namespace vireo::host
