/*
 * Playback requests for the programs of one editing mode, and the switch of the editing mode, each
 * run as changes that queue their signals in PendingSignals. play is split into three changes:
 * stop the mode's other programs, make the program current, then start it. pause and stop share
 * transition(), which applies a Transition's target state only when its predicate accepts the
 * program's current state. The global requests act on the mode's current program or on all of its
 * programs.
 */
#include <tkspdlog/tklog.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

#include "engine/enginecore.h"

namespace vireo::host::detail {

using orla::mediadispatch::ProgramPlayState;

namespace {

// Where a mode's current program is, for log lines: "on stage" or "in preview".
const char* whereIs(int32_t mode) {
    return mode == orla::mediadispatch::kPreviewMode ? "in preview" : "on stage";
}

}  // namespace

void EngineCore::play(uint64_t programId, int32_t mode) {
    std::shared_ptr<EngineProgram> program;
    change([&](PendingSignals& signals) {
        // `program` is captured by reference so the later changes can use what this lookup found.
        program = findProgramLocked(programId, mode);
        if (!program) {
            TK_WARN("play: no program {}{}", programId, copySuffix(mode));
            return;
        }
        // One program of a mode plays at a time.
        for (const auto& other : programsLocked(mode)) {
            if (other != program) {
                applyPlayStateLocked(other, ProgramPlayState::Stopped, signals);
            }
        }
    });
    // When the lookup failed, the program is neither made current nor started.
    if (!program) {
        return;
    }
    // The program becomes current even when it is already playing.
    change([&](PendingSignals& signals) { setCurrentLocked(mode, programId, signals); });
    change([&](PendingSignals& signals) {
        // The already-playing check only skips the start; the other programs were stopped and this
        // one made current before it.
        if (program->_impl->playState == ProgramPlayState::Playing) {
            TK_DEBUG("play: program '{}' ({}) is already playing{}", program->_impl->name,
                     programId, copySuffix(mode));
            return;
        }
        applyPlayStateLocked(program, ProgramPlayState::Playing, signals);
    });
}

// A request that moves a program copy to another play state, when its state allows.
struct EngineCore::Transition {
    // Used as the prefix of the log lines.
    const char* operation;
    ProgramPlayState next;
    // A plain function pointer, which the captureless lambdas below convert to, so the rules can
    // be constexpr.
    bool (*applies)(ProgramPlayState current);
    // Why a copy whose state does not allow it is left alone.
    const char* refusal;
};

namespace {

// Only a playing program pauses; paused or stopped copies are refused.
constexpr EngineCore::Transition kPause{
    "pause", ProgramPlayState::Paused,
    [](ProgramPlayState current) { return current == ProgramPlayState::Playing; },
    "is not playing"};
// Any state but Stopped can stop, so a paused program stops too.
constexpr EngineCore::Transition kStop{
    "stop", ProgramPlayState::Stopped,
    [](ProgramPlayState current) { return current != ProgramPlayState::Stopped; },
    "is already stopped"};

}  // namespace

void EngineCore::pause(uint64_t programId, int32_t mode) {
    transition(kPause, programId, mode);
}

void EngineCore::stop(uint64_t programId, int32_t mode) {
    transition(kStop, programId, mode);
}

// A missing program is logged as a warning. A state that the rule refuses is logged at debug level
// and leaves everything unchanged.
void EngineCore::transition(const Transition& rule, uint64_t programId, int32_t mode) {
    change([&](PendingSignals& signals) {
        const auto program = findProgramLocked(programId, mode);
        if (!program) {
            TK_WARN("{}: no program {}{}", rule.operation, programId, copySuffix(mode));
            return;
        }
        if (!rule.applies(program->_impl->playState)) {
            TK_DEBUG("{}: program '{}' ({}) {}{}", rule.operation, program->_impl->name, programId,
                     rule.refusal, copySuffix(mode));
            return;
        }
        applyPlayStateLocked(program, rule.next, signals);
    });
}

void EngineCore::select(uint64_t groupId, uint64_t programId, int32_t mode) {
    change([&](PendingSignals& signals) {
        const auto program = findProgramLocked(programId, mode);
        // A program of another group gets the same warning as a missing one.
        if (!program || program->groupId() != groupId) {
            TK_WARN("select: no program {} in group {}{}", programId, groupId, copySuffix(mode));
            return;
        }
        // Selecting only makes the program current; its play state and the others' stay as they
        // are.
        if (currentIdOf(mode) == programId) {
            TK_DEBUG("select: program '{}' ({}) is already selected{}", program->_impl->name,
                     programId, copySuffix(mode));
            return;
        }
        TK_INFO("selected program '{}' ({}){}", program->_impl->name, programId, copySuffix(mode));
        setCurrentLocked(mode, programId, signals);
    });
}

// Goes through play(), so the mode's other programs are stopped as well.
void EngineCore::globalPlay(int32_t mode) {
    const auto program = currentProgram(mode);
    if (!program) {
        TK_WARN("globalPlay: no program {}", whereIs(mode));
        return;
    }
    play(program->id(), mode);
}

void EngineCore::globalPause(int32_t mode) {
    change([&](PendingSignals& signals) {
        for (const auto& program : programsLocked(mode)) {
            // Paused and stopped programs are left as they are.
            if (program->_impl->playState == ProgramPlayState::Playing) {
                applyPlayStateLocked(program, ProgramPlayState::Paused, signals);
            }
        }
    });
}

void EngineCore::globalStop(int32_t mode) {
    change([&](PendingSignals& signals) {
        // Unlike stop(), there is no already-stopped check: every program of the mode gets Stopped
        // applied.
        for (const auto& program : programsLocked(mode)) {
            applyPlayStateLocked(program, ProgramPlayState::Stopped, signals);
        }
    });
}

void EngineCore::switchEditingMode(int32_t mode) {
    change([&](PendingSignals& signals) {
        // The mode is not validated here. Asking for the mode that is already current does nothing
        // and notifies no layout.
        if (_editingMode == mode) {
            return;
        }
        _editingMode = mode;
        TK_INFO("editing mode {}", mode);
        toLayouts(signals, [mode](OutputLayoutMgr& layouts) { layouts.editingModeChanged(mode); });
    });
}

}  // namespace vireo::host::detail
