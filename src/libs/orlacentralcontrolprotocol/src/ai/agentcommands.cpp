/*
 * Carries out the AI assistant's agent commands with the host's services. process takes the
 * commands in the order given: the four screen-flag types are found in kOutputSwitches and applied
 * through the global output, and every other type goes to its handler (import, play, the external
 * window, layers and volume, or waiting for a network media). Each handler fetches the service it
 * needs from the context and stops with a warning when that service is not set. Unknown types are
 * logged and skipped.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <tkspdlog/tklog.h>
#include <vxidgenerator/idgenerator.h>

#include "ai/aibridge.h"
#include "programs/programlookups.h"

namespace orla::centralcontrol {

namespace {

using orla::mediaoutput::GlobalOutputState;
using vireo::aiassistant::AgentCmd;

// The commands that switch one flag of the output as a whole.
struct OutputSwitch {
    int32_t type;
    const char* logName;  // the host's set operation, named by the task's lines
    // Member pointer to the flag of the output state that the command writes.
    bool GlobalOutputState::*field;
    bool value;
};
// One row per command type, so process can handle these four with a table lookup instead of switch
// cases.
constexpr OutputSwitch kOutputSwitches[] = {
    {kAgentBlockScreenOn, "setFtbState", &GlobalOutputState::ftb, true},
    {kAgentBlockScreenOff, "setFtbState", &GlobalOutputState::ftb, false},
    {kAgentTestScreenOn, "setTestState", &GlobalOutputState::testScreen, true},
    {kAgentTestScreenOff, "setTestState", &GlobalOutputState::testScreen, false},
};

}  // namespace

void AiBridge::process(const std::vector<AgentCmd>& cmds) {
    // Without the library the whole batch is dropped, even commands that only touch the output.
    if (!_context.resourceMgr()) {
        TK_WARN("sharedMgr is null");
        return;
    }
    for (const AgentCmd& cmd : cmds) {
        const auto outputSwitch =
            std::find_if(std::begin(kOutputSwitches), std::end(kOutputSwitches),
                         [&cmd](const OutputSwitch& s) { return s.type == cmd.type; });
        if (outputSwitch != std::end(kOutputSwitches)) {
            // The setter writes the row's value into the row's member. For example,
            // kAgentTestScreenOff sets testScreen to false under the name "setTestState".
            _globalOutput.change(outputSwitch->logName, [outputSwitch](GlobalOutputState& state) {
                state.*outputSwitch->field = outputSwitch->value;
            });
            // The type is handled, so the switch below is skipped.
            continue;
        }
        switch (cmd.type) {
            case kAgentImport:
                import(cmd);
                break;
            case kAgentPlay:
                play(cmd);
                break;
            case kAgentExWindowHide:
            case kAgentExWindowShow:
                // The external window is shown or hidden only when a global control is set.
                if (!_context.globalCtrl()) {
                    TK_WARN("globalCtrl is null");
                    break;
                }
                _globalOutput.setExWindowVisible("controlExWindowIsVisible",
                                                 cmd.type == kAgentExWindowShow);
                break;
            case kAgentLayerPlay:
            case kAgentLayerStop:
            case kAgentLayerRemove:
            case kAgentVolume:
                aicontrollerControlProg(cmd);
                break;
            case kAgentAwaitMedia:
                awaitMedia(cmd);
                break;
            default:
                TK_DEBUG("agent command type {} ignored", cmd.type);
                break;
        }
    }
}

void AiBridge::import(const AgentCmd& cmd) const {
    // A name already in the library is not imported again, so repeating the command adds nothing.
    // A new import gets a fresh id from the generator.
    if (_lookup.findNamed(cmd.text)) {
        TK_DEBUG("'{}' is in the media library already", cmd.text);
        return;
    }
    const auto library = _context.resourceMgr();
    if (!library) {
        TK_WARN("sharedMgr is null");
        return;
    }
    if (!library->importResource(vireo::IdGenerator::getUuid(), cmd.text)) {
        TK_WARN("cannot import '{}'", cmd.text);
    }
}

// The resource named goes on top of the current program unless a layer shows it already;
// then the program plays.
void AiBridge::play(const AgentCmd& cmd) const {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    const auto program = dispatch->currentProgram(dispatch->editingMode());
    if (!program) {
        TK_WARN("curProgram is null");
        return;
    }
    // With empty text nothing is added, and the current program just plays.
    if (!cmd.text.empty()) {
        const auto resource = _lookup.findNamed(cmd.text);
        if (!resource) {
            TK_WARN("no resource '{}' to play", cmd.text);
            return;
        }
        const auto medias = program->medias();
        const bool shown = std::any_of(medias.begin(), medias.end(), [&resource](const auto& m) {
            return m->resourceId() == resource->id();
        });
        // If adding the media fails, the program is not played.
        if (!shown && !dispatch->addMedia(program->id(), program->editingMode(), resource,
                                          orla::mediadispatch::kOriginStage)) {
            return;
        }
    }
    // The play request names the current program by its group, id and editing mode.
    orla::mediadispatch::ProgramRequest request;
    request.groupId = program->groupId();
    request.programId = program->id();
    request.editingMode = program->editingMode();
    dispatch->play(request);
}

void AiBridge::awaitMedia(const AgentCmd& cmd) {
    // For example, 150 becomes 100 and -5 becomes 0.
    const int32_t volume = std::clamp(cmd.volume, 0, 100);
    _networkMedia.addPending({cmd.text, cmd.targetKind, volume});
    // The pending entry is recorded first. A name that is already in the library is then handed
    // straight to resourceExtracted with its id.
    if (const auto resource = _lookup.findNamed(cmd.text)) {
        // There already: served as if it had just been extracted.
        _networkMedia.resourceExtracted(resource->id(), cmd.text);
    }
}

void AiBridge::aicontrollerControlProg(const AgentCmd& cmd) const {
    // A volume must be more than -1 and at most 1; below 0 it is silence.
    if (cmd.type == kAgentVolume && !(cmd.value > -1 && cmd.value * 100 <= 100)) {
        TK_WARN("volume {} is out of range", cmd.value);
        return;
    }
    // Negative values map to 0. For example, 0.37 gives 37, -0.4 gives 0 and 1 gives 100. The
    // layer commands compute this value but do not use it.
    const auto volume = static_cast<int32_t>(std::lround(std::max(cmd.value, 0.0) * 100));
    // A volume command with program number 0 or below sets the master volume instead of a layer's.
    if (cmd.type == kAgentVolume && cmd.programNumber < 1) {
        setMasterVolume(volume);
        return;
    }
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    // Program numbers start at 1, so program 3 is looked up at index 2.
    const auto program = ProgramLookups(_context).getProgram(cmd.programNumber - 1);
    if (!program) {
        TK_WARN("program is null");
        return;
    }
    const auto medias = program->medias();
    // Layer numbers start at 1, and 0 or below is taken as the first layer. For example, layer 1
    // gives index 0, and a layer past the last one is rejected.
    const auto index = static_cast<std::size_t>(std::max(cmd.layerNumber - 1, 0));
    if (index >= medias.size()) {
        TK_WARN("layer is null");
        return;
    }
    const auto& layer = medias[index];
    orla::mediadispatch::ProgramMediaRequest request;
    request.ownerKey = layer->ownerKey();
    request.programId = program->id();
    request.programMediaId = layer->id();
    request.editingMode = program->editingMode();
    switch (cmd.type) {
        case kAgentLayerPlay:
            dispatch->playAlone(request);
            break;
        case kAgentLayerStop:
            dispatch->stopAlone(request);
            break;
        case kAgentLayerRemove:
            dispatch->deleteProgramMedia(request, orla::mediadispatch::kOriginStage);
            break;
        // Only kAgentVolume reaches this branch, because process routes just these four types
        // here.
        default: {
            const auto media = layer->media();
            if (!media) {
                TK_WARN("media is null");
                break;
            }
            media->setVolume(volume);
            break;
        }
    }
}

void AiBridge::setMasterVolume(int32_t volume) const {
    // The master volume changes only when a global control is set.
    if (!_context.globalCtrl()) {
        TK_WARN("globalCtrl is null");
        return;
    }
    _globalOutput.change("setGlobalVolume",
                         [volume](GlobalOutputState& state) { state.volume = volume; });
}

}  // namespace orla::centralcontrol
