#pragma once

// A show as read from a project file, before anything of it reaches the engine.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>

#include <vireohost/enginetypes.h>

namespace vireo::host::detail {

struct ProgramDraft {
    ProgramSpec details;
    std::vector<LayerSpec> layers;
};

struct GroupDraft {
    std::string name;
    std::vector<ProgramDraft> programs;
};

struct OutputDraft {
    uint64_t id = 0;
    float angle = 0.0f;
};

// What the file leaves out stays absent (nullopt, empty) and leaves the engine as it is.
struct ProjectDraft {
    std::vector<ResourceSpec> resources;
    std::vector<GroupDraft> groups;
    // (group, program), counted from 0 within the file.
    std::optional<std::pair<int64_t, int64_t>> current;
    std::optional<int32_t> editingMode;
    std::optional<int64_t> timelineMs;
    std::vector<OutputDraft> outputs;
    std::optional<bool> lockGuard;
    std::optional<bool> linked;
};

// Reads and checks the whole document (docs/project-format.md). nullopt with *problem set to
// "<place>: <what is wrong>" when it is not a valid show.
std::optional<ProjectDraft> parseProject(const QByteArray& json, QString* problem);

}  // namespace vireo::host::detail
