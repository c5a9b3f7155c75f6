/*
 * Turns a project document into a ProjectDraft, checking it against a strict schema. Unknown keys,
 * wrong types, out-of-range numbers, repeated resource or output ids and layer resources that do
 * not match are refused. ProjectParser reads top-down: resources first so layers can be matched
 * against them, groups before current so its indices can be checked, then the remaining optional
 * sections. Every read returns false on failure and the chain stops there, so the message from
 * JsonReader describes one problem, which parseProject hands back instead of a draft.
 */
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <set>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include <orla/mediadispatch/editingmode.h>

#include "project/jsonreader.h"
#include "project/projectdraft.h"

namespace vireo::host::detail {

namespace {

using namespace orla::mediadispatch;

struct LayerKindName {
    const char* name;
    int32_t kind;
};

// These are the four names accepted for "kind" by resources and layers, also used to print kinds
// back in messages; an unknown kind lists them in this order.
constexpr LayerKindName kLayerKinds[] = {
    {"video", kProgramMediaVideo},
    {"image", kProgramMediaImage},
    {"presentation", kProgramMediaPresentation},
    {"liveInput", kProgramMediaLiveInput},
};

// pageCount is stored in an int32_t, so this bound keeps the narrowing in parseMedia exact.
constexpr int64_t kMaxPages = std::numeric_limits<int32_t>::max();
// The largest output angle accepted; angles run from 0 to 360 inclusive.
constexpr float kFullTurn = 360.0f;

// A kind not in the table is printed as its number.
QString kindName(int32_t kind) {
    for (const auto& known : kLayerKinds) {
        if (known.kind == kind) {
            return QLatin1String(known.name);
        }
    }
    return QString::number(kind);
}

// Reads the show's schema into a draft, top-down; the first problem ends the reading.
class ProjectParser : private JsonReader {
public:
    using JsonReader::problem;

    // Resources are read before groups because parseLayerResource looks them up in the draft, and
    // groups before current because parseCurrent checks its indices against them. The empty place
    // {} makes top-level messages name the key alone, as in: missing "groups".
    bool parseProject(const QJsonObject& object, ProjectDraft& draft) {
        QJsonArray groups;
        if (!onlyKeys(object, {},
                      {"resources", "groups", "current", "editingMode", "timeline", "outputs",
                       "lockGuard", "linked"}) ||
            !parseResources(object, draft) || !readArray(object, {}, "groups", true, groups)) {
            return false;
        }
        for (int i = 0; i < groups.size(); ++i) {
            GroupDraft group;
            // Each group's place is its element of groups, such as groups[1], and nested places
            // extend it.
            if (!parseGroup(groups.at(i), element(QStringLiteral("groups"), i), draft, group)) {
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
            // Compared as JSON values, so only those two exact numbers pass; a string, a fraction
            // or any other number is refused with both allowed values named.
            if (mode != QJsonValue(kStageMode) && mode != QJsonValue(kPreviewMode)) {
                return fail(QStringLiteral("editingMode"),
                            QStringLiteral("expected %1 (stage) or %2 (preview)")
                                .arg(kStageMode)
                                .arg(kPreviewMode));
            }
            // The value equals one of the two int constants, so toInt is exact.
            draft.editingMode = mode.toInt();
        }
        // Short-circuit evaluation stops at the first failing section, so later sections are not
        // read.
        return parseTimeline(object, draft) && parseOutputs(object, draft) &&
               readSwitch(object, "lockGuard", draft.lockGuard) &&
               readSwitch(object, "linked", draft.linked);
    }

private:
    // The contains check keeps an absent switch as nullopt, which build then leaves alone;
    // readBool alone would leave value at false and could not tell the two apart.
    bool readSwitch(const QJsonObject& object, const char* key, std::optional<bool>& out) {
        if (!object.contains(QLatin1String(key))) {
            return true;
        }
        bool value = false;
        if (!readBool(object, {}, key, value)) {
            return false;
        }
        out = value;
        return true;
    }

    // Reads each element of the optional array `key` as an object with the keys allowed and an
    // "id" of its own, a whole number from 1; read(entry, where, id) reads the rest.
    template <typename Read>
    bool readIdentified(const QJsonObject& object, const char* key,
                        std::initializer_list<const char*> keys, Read read) {
        QJsonArray entries;
        if (!readArray(object, {}, key, false, entries)) {
            return false;
        }
        // Ids must be unique within this one array only, so a resource and an output may share an
        // id; a second output with id 2 fails with "outputs[1].id: id 2 is used twice".
        std::set<int64_t> ids;
        for (int i = 0; i < entries.size(); ++i) {
            const QString where = element(QLatin1String(key), i);
            QJsonObject entry;
            int64_t id = 0;
            if (!readObject(entries.at(i), where, entry) || !onlyKeys(entry, where, keys) ||
                !readWhole(entry, where, "id", true, 1, kMaxWholeNumber, id)) {
                return false;
            }
            if (!ids.insert(id).second) {
                return fail(member(where, "id"), QStringLiteral("id %1 is used twice").arg(id));
            }
            // The callback reads the rest of the entry and appends it to the draft; a false from
            // it ends the loop.
            if (!read(entry, where, static_cast<uint64_t>(id))) {
                return false;
            }
        }
        return true;
    }

    // Resources are read as media, so they share the name, kind, duration and page rules of
    // layers.
    bool parseResources(const QJsonObject& object, ProjectDraft& draft) {
        return readIdentified(object, "resources",
                              {"id", "name", "kind", "durationMs", "pageCount"},
                              [&](const QJsonObject& entry, const QString& where, uint64_t id) {
                                  ResourceSpec resource;
                                  resource.id = id;
                                  if (!parseMedia(entry, where, resource)) {
                                      return false;
                                  }
                                  draft.resources.push_back(std::move(resource));
                                  return true;
                              });
    }

    // Linear search over the resources read so far; nullptr when the id is not among them.
    static const ResourceSpec* findResource(const ProjectDraft& draft, uint64_t id) {
        for (const auto& resource : draft.resources) {
            if (resource.id == id) {
                return &resource;
            }
        }
        return nullptr;
    }

    // Both indices count from 0. With two groups, group 2 fails with "current.group: no group 2
    // (the file has 2)", and a group with no programs accepts no program index at all.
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

    // An absent timeline leaves timelineMs empty; a present one must hold exactly durationMs, at
    // least 1.
    bool parseTimeline(const QJsonObject& object, ProjectDraft& draft) {
        if (!object.contains(QLatin1String("timeline"))) {
            return true;
        }
        const QString where = QStringLiteral("timeline");
        QJsonObject timeline;
        int64_t durationMs = 0;
        if (!readObject(object.value(QLatin1String("timeline")), where, timeline) ||
            !onlyKeys(timeline, where, {"durationMs"}) ||
            !readWhole(timeline, where, "durationMs", true, 1, kMaxWholeNumber, durationMs)) {
            return false;
        }
        draft.timelineMs = durationMs;
        return true;
    }

    bool parseOutputs(const QJsonObject& object, ProjectDraft& draft) {
        return readIdentified(
            object, "outputs", {"id", "angle"},
            [&](const QJsonObject& entry, const QString& where, uint64_t id) {
                // Angle is optional and defaults to 0, since readFloat leaves it unchanged when
                // absent.
                OutputDraft output{id, 0.0f};
                if (!readFloat(entry, where, "angle", false, false, output.angle)) {
                    return false;
                }
                // The range check comes after the read, so its message replaces the generic number
                // one; 0 and 360 themselves pass.
                if (output.angle < 0 || output.angle > kFullTurn) {
                    return fail(member(where, "angle"),
                                QStringLiteral("expected a number from 0 to 360"));
                }
                draft.outputs.push_back(output);
                return true;
            });
    }

    // Name is required and programs optional, so a group may be empty; the draft is passed down
    // only so layers can check their resources.
    bool parseGroup(const QJsonValue& value, const QString& where, const ProjectDraft& draft,
                    GroupDraft& group) {
        QJsonObject object;
        QJsonArray programs;
        if (!readObject(value, where, object) || !onlyKeys(object, where, {"name", "programs"}) ||
            !readString(object, where, "name", group.name) ||
            !readArray(object, where, "programs", false, programs)) {
            return false;
        }
        for (int i = 0; i < programs.size(); ++i) {
            ProgramDraft program;
            if (!parseProgram(programs.at(i), element(member(where, "programs"), i), draft,
                              program)) {
                return false;
            }
            group.programs.push_back(std::move(program));
        }
        return true;
    }

    // locked and followsStage are optional and keep ProgramSpec's defaults when absent.
    bool parseProgram(const QJsonValue& value, const QString& where, const ProjectDraft& draft,
                      ProgramDraft& program) {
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
            if (!parseLayer(layers.at(i), element(member(where, "layers"), i), draft, layer)) {
                return false;
            }
            program.layers.push_back(std::move(layer));
        }
        return true;
    }

    bool parseLayer(const QJsonValue& value, const QString& where, const ProjectDraft& draft,
                    LayerSpec& layer) {
        QJsonObject object;
        // Starting from the layer's default volume lets an absent volume keep it; the 0 to 100
        // range keeps the later narrowing to int32_t exact.
        int64_t volume = layer.volume;
        // 0 means no resource: a present resource must be 1 or more, so only an absent one stays
        // 0.
        int64_t resourceId = 0;
        if (!readObject(value, where, object) ||
            !onlyKeys(object, where,
                      {"name", "kind", "durationMs", "pageCount", "volume", "muted", "geometry",
                       "rotation", "patchLocked", "ratioLocked", "resource"}) ||
            !parseMedia(object, where, layer) ||
            !readWhole(object, where, "volume", false, 0, 100, volume) ||
            !readBool(object, where, "muted", layer.muted) ||
            !readFloat(object, where, "rotation", false, false, layer.rotation) ||
            !readBool(object, where, "patchLocked", layer.patchLocked) ||
            !readBool(object, where, "ratioLocked", layer.ratioLocked) ||
            !readWhole(object, where, "resource", false, 1, kMaxWholeNumber, resourceId)) {
            return false;
        }
        layer.volume = static_cast<int32_t>(volume);
        layer.resourceId = static_cast<uint64_t>(resourceId);
        // The resource is checked before the geometry, so a layer with both problems reports the
        // resource.
        return parseLayerResource(where, draft, layer) && parseGeometry(object, where, layer);
    }

    // A resource must exist in the file's own resources and have the same kind; a video layer
    // naming presentation 5002 fails with "resource 5002 is of kind presentation, the layer of
    // kind video".
    bool parseLayerResource(const QString& where, const ProjectDraft& draft,
                            const LayerSpec& layer) {
        if (layer.resourceId == 0) {
            return true;
        }
        const ResourceSpec* resource = findResource(draft, layer.resourceId);
        if (!resource) {
            return fail(member(where, "resource"),
                        QStringLiteral("no resource %1 in \"resources\"").arg(layer.resourceId));
        }
        if (resource->kind != layer.kind) {
            return fail(member(where, "resource"),
                        QStringLiteral("resource %1 is of kind %2, the layer of kind %3")
                            .arg(layer.resourceId)
                            .arg(kindName(resource->kind), kindName(layer.kind)));
        }
        return true;
    }

    // Geometry as a whole is optional, but once present all four values are required. Width and
    // height must be above 0, while x and y may be 0 or negative.
    bool parseGeometry(const QJsonObject& object, const QString& where, LayerSpec& layer) {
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

    // What layers and resources have alike: name, kind, duration and pages.
    bool parseMedia(const QJsonObject& object, const QString& where, MediaSpec& media) {
        // pageCount starts from the media's default so an absent one keeps it, whereas an absent
        // durationMs sets durationMs to 0.
        std::string kind;
        int64_t durationMs = 0;
        int64_t pageCount = media.pageCount;
        if (!readString(object, where, "name", media.name) ||
            !readString(object, where, "kind", kind) || !parseKind(kind, where, media) ||
            !readWhole(object, where, "durationMs", false, 0, kMaxWholeNumber, durationMs) ||
            !readWhole(object, where, "pageCount", false, 1, kMaxPages, pageCount)) {
            return false;
        }
        // Any pageCount, even a valid one, is refused unless the kind is presentation: a video
        // with pageCount 3 fails with "only presentations have pages".
        if (object.contains(QLatin1String("pageCount")) &&
            media.kind != kProgramMediaPresentation) {
            return fail(member(where, "pageCount"),
                        QStringLiteral("only presentations have pages"));
        }
        media.durationMs = durationMs;
        media.pageCount = static_cast<int32_t>(pageCount);
        return true;
    }

    // The names list is complete only when the loop runs to the end, which is exactly when no kind
    // matched. For example, "audio" gives: unknown layer kind "audio" (expected video, image,
    // presentation, liveInput).
    bool parseKind(const std::string& kind, const QString& where, MediaSpec& media) {
        QStringList names;
        for (const auto& known : kLayerKinds) {
            if (kind == known.name) {
                media.kind = known.kind;
                return true;
            }
            names << QLatin1String(known.name);
        }
        return fail(member(where, "kind"),
                    QStringLiteral("unknown layer kind \"%1\" (expected %2)")
                        .arg(QString::fromStdString(kind), names.join(QStringLiteral(", "))));
    }
};

}  // namespace

// problem is written without a null check, so callers must pass a valid pointer. JSON syntax
// errors report Qt's error text and byte offset, and a top-level array or scalar is refused before
// the parser runs.
std::optional<ProjectDraft> parseProject(const QByteArray& json, QString* problem) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("not valid JSON: %1 at offset %2")
                       .arg(parseError.errorString())
                       .arg(parseError.offset);
        return std::nullopt;
    }
    if (!document.isObject()) {
        *problem = QStringLiteral("the top level must be a JSON object");
        return std::nullopt;
    }
    // A fresh parser per call, so no message survives from an earlier document.
    ProjectParser parser;
    ProjectDraft draft;
    if (!parser.parseProject(document.object(), draft)) {
        *problem = parser.problem();
        return std::nullopt;
    }
    return draft;
}

}  // namespace vireo::host::detail
