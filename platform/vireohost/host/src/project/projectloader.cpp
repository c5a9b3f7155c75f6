/*
 * Loads a show from a file or from JSON bytes into a MediaEngine in stages. parseProject reads and
 * checks the whole document into a draft, clashWithEngine checks its resource and output ids
 * against the engine, and only then does build add everything. A refused document therefore adds
 * nothing to the engine. Every refusal is logged as a warning and, when the caller passes an error
 * string, stored there prefixed with the source name or path.
 */
#include <vireohost/projectloader.h>

#include <QFile>

#include <orla/mediadispatch/editingmode.h>
#include <tkspdlog/tklog.h>
#include <vireohost/mediaengine.h>

#include "project/jsonreader.h"
#include "project/projectdraft.h"

namespace vireo::host {

namespace {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;

// Resources and outputs are the engine's, not the show's: an id the engine has already (from a
// show loaded before) refuses the file, as a mistake of the file would.
std::optional<QString> clashWithEngine(const MediaEngine& engine,
                                       const detail::ProjectDraft& draft) {
    for (std::size_t i = 0; i < draft.resources.size(); ++i) {
        if (engine.resource(draft.resources[i].id)) {
            return detail::member(detail::element(QStringLiteral("resources"), static_cast<int>(i)),
                                  "id") +
                   QStringLiteral(": resource %1 is in the library already")
                       .arg(draft.resources[i].id);
        }
    }
    const auto outputs = engine.outputMgr()->subOutputMgr();
    // Output ids are checked only when the engine has a sub-output manager; without one they all
    // pass.
    for (std::size_t i = 0; outputs && i < draft.outputs.size(); ++i) {
        orla::mediaoutput::OutputInfo known;
        if (outputs->outputInfo(draft.outputs[i].id, known)) {
            return detail::member(detail::element(QStringLiteral("outputs"), static_cast<int>(i)),
                                  "id") +
                   QStringLiteral(": output %1 exists already").arg(draft.outputs[i].id);
        }
    }
    return std::nullopt;
}

struct BuildCounts {
    std::size_t programs = 0;
    std::size_t layers = 0;
};

// Adds groups, programs and layers in file order, recording the engine's ids so the file's 0-based
// current selection can be turned into engine ids.
BuildCounts buildShow(MediaEngine& engine, const detail::ProjectDraft& draft) {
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
    // The parser has already checked both indices against the file's groups and programs, so they
    // fall within these vectors.
    if (draft.current) {
        const auto group = static_cast<std::size_t>(draft.current->first);
        const auto program = static_cast<std::size_t>(draft.current->second);
        // The current program is selected in both stage and preview modes.
        for (const int32_t mode : {kStageMode, kPreviewMode}) {
            engine.programDispatch()->select(groupIds[group], programIds[group][program], mode);
        }
    }
    if (draft.editingMode) {
        engine.outputLayoutMgr()->switchEditingMode(*draft.editingMode);
    }
    return counts;
}

// Resources go in before the show because layers name them; outputs, timeline, lock guard and link
// come after. Absent optional settings are left as the engine has them.
void build(MediaEngine& engine, const detail::ProjectDraft& draft, const QString& sourceName) {
    // The library first: layers name its resources.
    for (const auto& resource : draft.resources) {
        engine.addResource(resource);
    }
    const BuildCounts counts = buildShow(engine, draft);
    for (const auto& output : draft.outputs) {
        engine.outputMgr()->addOutput(output.id, output.angle);
    }
    if (draft.timelineMs) {
        engine.timeline()->setDurationMs(*draft.timelineMs);
    }
    if (draft.lockGuard) {
        engine.globalCtrl()->setLockGuarded(*draft.lockGuard);
    }
    if (draft.linked) {
        engine.linkMgr()->setLinked(*draft.linked);
    }
    TK_INFO("loaded project {}: {} groups, {} programs, {} layers, {} resources, {} outputs",
            sourceName.toStdString(), draft.groups.size(), counts.programs, counts.layers,
            draft.resources.size(), draft.outputs.size());
}

// Always false, so a failing load can return it; the message is logged even when error is null.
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
    QString problem;
    const auto draft = detail::parseProject(json, &problem);
    if (draft) {
        // A clash replaces the empty problem text, and no clash leaves it empty, which the check
        // below relies on.
        problem = clashWithEngine(engine, *draft).value_or(QString());
    }
    if (!draft || !problem.isEmpty()) {
        return refuse(sourceName + QStringLiteral(": ") + problem, error);
    }
    build(engine, *draft, sourceName);
    // A successful load leaves no stale message in error.
    if (error) {
        error->clear();
    }
    return true;
}

bool loadProject(MediaEngine& engine, const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file is refused before any parsing, with the path and the file's own error
        // text.
        return refuse(path + QStringLiteral(": cannot open: ") + file.errorString(), error);
    }
    const QByteArray json = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return refuse(path + QStringLiteral(": cannot read: ") + file.errorString(), error);
    }
    return loadProjectJson(engine, json, path, error);
}

}  // namespace vireo::host
