/*
 * Parses and carries out the operator's console lines against the media engine. execute hands a
 * line beginning "ai " to the assistant as raw text; any other line is split into words, its first
 * word looked up in kCommands and the word count checked against that row's bounds before any
 * argument is read, so later indexing into words stays in range. Ids are parsed as whole decimal
 * numbers and checked to exist before the engine is asked to change anything. Every outcome comes
 * back as text, failures prefixed "error: ", and names are printed quoted the way split reads them
 * back.
 */
#include "consolecommands.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <vireohost/assistant.h>
#include <vireohost/mediaengine.h>

namespace vireo::server {

namespace {

using orla::mediadispatch::kPreviewMode;
using orla::mediadispatch::kStageMode;

// The table serves both directions: kindName turns a layer's kind into its word for list,
// kindNamed turns add-layer's KIND word into the value.
constexpr std::array<std::pair<std::string_view, int32_t>, 4> kKinds = {{
    {"video", orla::mediadispatch::kProgramMediaVideo},
    {"image", orla::mediadispatch::kProgramMediaImage},
    {"presentation", orla::mediadispatch::kProgramMediaPresentation},
    {"liveInput", orla::mediadispatch::kProgramMediaLiveInput},
}};

std::string_view kindName(int32_t kind) {
    for (const auto& [name, value] : kKinds) {
        if (value == kind) {
            return name;
        }
    }
    // A kind missing from the table prints as "unknown" instead of failing the listing.
    return "unknown";
}

std::optional<int32_t> kindNamed(const std::string& word) {
    for (const auto& [name, value] : kKinds) {
        if (name == word) {
            return value;
        }
    }
    return std::nullopt;
}

std::string_view stateName(int32_t state) {
    // The cast accepts any value; one outside the three states falls out of the switch to
    // "unknown".
    switch (static_cast<orla::mediadispatch::ProgramPlayState>(state)) {
        case orla::mediadispatch::ProgramPlayState::Playing:
            return "playing";
        case orla::mediadispatch::ProgramPlayState::Paused:
            return "paused";
        case orla::mediadispatch::ProgramPlayState::Stopped:
            return "stopped";
    }
    return "unknown";
}

// A whole decimal number that fits, nothing else.
template <typename Number>
std::optional<Number> numberIn(const std::string& word) {
    Number value{};
    const char* end = word.data() + word.size();
    const auto [at, error] = std::from_chars(word.data(), end, value);
    // from_chars takes no leading blanks or '+', reports a value outside Number's range as an
    // error, and for an unsigned Number also refuses '-'; at != end rejects trailing text, so "12"
    // passes but "12a" and " 12" do not.
    if (word.empty() || error != std::errc() || at != end) {
        return std::nullopt;
    }
    return value;
}

// Names in the listing are quoted as they are split, so a listed name can be pasted back.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // Only '"' and '\\' are escaped because they are the only characters split unescapes
        // inside quotes, e.g. a"b prints as "a\"b" and splits back to a"b.
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

std::string error(const std::string& text) {
    return "error: " + text + "\n";
}

// One row of the command table: name, arguments and meaning make up the help line, and least and
// most bound the words after the name, e.g. add-layer takes 3 or 4.
struct Command {
    std::string_view name;
    std::string_view arguments;
    std::string_view meaning;
    // How many words may follow the name.
    std::size_t least;
    std::size_t most;
};

constexpr Command kCommands[] = {
    {"list", "", "the groups, programs and layers with their ids", 0, 0},
    {"add-group", "NAME", "adds a group at the end", 1, 1},
    {"remove-group", "GROUP", "removes a group and its programs", 1, 1},
    {"add-program", "GROUP NAME", "adds a program at the end of the group", 2, 2},
    {"remove-program", "PROGRAM", "removes a program (stopped first when it runs)", 1, 1},
    {"add-layer", "PROGRAM NAME KIND [DURATION_MS]",
     "adds a layer on top: KIND is video, image, presentation or liveInput", 3, 4},
    {"remove-layer", "LAYER", "removes a layer (not from a locked program)", 1, 1},
    {"ai", "JSON", "gives the assistant agent commands (docs/vireo-server.md)", 1, SIZE_MAX},
    {"ai-open", "", "opens the assistant: it asks for the resource list", 0, 0},
    {"ai-resources", "", "the resources the assistant was told of", 0, 0},
    {"help", "", "this text", 0, 0},
};

// Names match exactly, case included; nullptr means an unknown command.
const Command* commandNamed(const std::string& name) {
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return &command;
        }
    }
    return nullptr;
}

std::string usageOf(const Command& command) {
    return command.arguments.empty() ? std::string(command.name)
                                     : fmt::format("{} {}", command.name, command.arguments);
}

}  // namespace

// Worked example: add-program 1001 "Late show" gives three words. A quote may open inside a word,
// so ab"c d"e is one word, abc de, and "" gives an empty word, which the name checks in execute
// refuse. Outside quotes a backslash is an ordinary character.
bool ConsoleCommands::split(const std::string& line, std::vector<std::string>* words,
                            std::string* problem) {
    words->clear();
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < line.size()) {
        if (blank(line[i])) {
            ++i;
            continue;
        }
        std::string word;
        while (i < line.size() && !blank(line[i])) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            // Skips the opening quote; the word goes on after the closing one until a blank.
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    word += line[i++];
                } else {
                    word += c;
                }
            }
            if (!closed) {
                *problem = "a quote is not closed";
                return false;
            }
        }
        words->push_back(std::move(word));
    }
    return true;
}

std::string ConsoleCommands::helpText() {
    std::string text = "commands (ids as list shows them; quote names with blanks):\n";
    for (const Command& command : kCommands) {
        // Usages are padded to 42 columns so the meanings line up.
        text += fmt::format("  {:<42} {}\n", usageOf(command), command.meaning);
    }
    return text;
}

std::string ConsoleCommands::execute(const std::string& line) {
    // JSON keeps its quotes and blanks: the assistant's line is not split into words.
    const std::size_t start = line.find_first_not_of(" \t");
    // Only spaces and tabs are skipped before the prefix, and the prefix needs a space after it;
    // everything after that space, blanks and quotes included, goes to the assistant's parser.
    if (start != std::string::npos && line.compare(start, 3, "ai ") == 0) {
        return giveAssistant(line.substr(start + 3));
    }
    std::vector<std::string> words;
    std::string problem;
    if (!split(line, &words, &problem)) {
        return error(problem);
    }
    if (words.empty()) {
        return {};
    }
    const Command* command = commandNamed(words.front());
    if (!command) {
        return error(fmt::format("unknown command {} (help lists them)", quoted(words.front())));
    }
    // given leaves out the command's own name; once it lies within the row's bounds, words[1] up
    // to words[least] exist, which the branches below rely on without further checks.
    const std::size_t given = words.size() - 1;
    if (given < command->least || given > command->most) {
        return error(fmt::format("usage: {}", usageOf(*command)));
    }

    const auto dispatch = _engine.programDispatch();
    // An id the engine may know, as the argument's name says what it should be.
    const auto idIn = [](const std::string& word) { return numberIn<uint64_t>(word); };
    // A program counts as present when either the stage or the preview mode knows it.
    const auto hasProgram = [this](uint64_t id) {
        return _engine.program(id, kStageMode) || _engine.program(id, kPreviewMode);
    };
    // Likewise a layer counts when its media is found in either mode.
    const auto hasLayer = [&dispatch](uint64_t id) {
        return dispatch->programMedia(id, kStageMode) || dispatch->programMedia(id, kPreviewMode);
    };
    const std::string& name = words.front();

    // The commands that take no id, and add-group whose word is a name, are handled first, because
    // every command after them reads words[1] as an id.
    if (name == "help") {
        return helpText();
    }
    if (name == "list") {
        return list();
    }
    if (name == "ai-open" || name == "ai-resources") {
        if (!_assistant) {
            return error("this server has no assistant");
        }
        if (name == "ai-resources") {
            return assistantResources();
        }
        _assistant->open();
        return "opened the assistant\n";
    }
    if (name == "add-group") {
        if (words[1].empty()) {
            return error("a group needs a name");
        }
        const uint64_t id = _engine.addGroup(words[1]);
        return fmt::format("added group {} {}\n", id, quoted(words[1]));
    }
    // Each remaining command has least of at least 1, so words[1] exists here.
    const auto id = idIn(words[1]);
    if (!id) {
        return error(fmt::format("{} is not an id", quoted(words[1])));
    }
    if (name == "remove-group") {
        if (!dispatch->programGroup(*id)) {
            return error(fmt::format("no group {}", *id));
        }
        _engine.removeGroup(*id);
        return fmt::format("removed group {}\n", *id);
    }
    if (name == "add-program") {
        if (!dispatch->programGroup(*id)) {
            return error(fmt::format("no group {}", *id));
        }
        if (words[2].empty()) {
            return error("a program needs a name");
        }
        // The engine returns 0 when it does not add the program, which is reported as a failure.
        const uint64_t added = _engine.addProgram(*id, {words[2], false, false});
        if (added == 0) {
            return error(fmt::format("program {} was not added", quoted(words[2])));
        }
        return fmt::format("added program {} {} to group {}\n", added, quoted(words[2]), *id);
    }
    if (name == "remove-program") {
        if (!hasProgram(*id)) {
            return error(fmt::format("no program {}", *id));
        }
        _engine.removeProgram(*id);
        return fmt::format("removed program {}\n", *id);
    }
    if (name == "add-layer") {
        if (!hasProgram(*id)) {
            return error(fmt::format("no program {}", *id));
        }
        if (words[2].empty()) {
            return error("a layer needs a name");
        }
        const auto kind = kindNamed(words[3]);
        if (!kind) {
            return error(fmt::format(
                "unknown layer kind {} (video, image, presentation, liveInput)", quoted(words[3])));
        }
        host::LayerSpec layer;
        layer.name = words[2];
        layer.kind = *kind;
        // A fifth word is the optional duration; without one the layer keeps LayerSpec's own
        // default.
        if (words.size() > 4) {
            const auto duration = numberIn<int64_t>(words[4]);
            // numberIn<int64_t> accepts a '-', so "-5" parses and the sign has to be checked
            // separately.
            if (!duration || *duration < 0) {
                return error(fmt::format("DURATION_MS must be a whole number of 0 or more, not {}",
                                         quoted(words[4])));
            }
            layer.durationMs = *duration;
        }
        // As with programs, an id of 0 means the engine refused the layer.
        const uint64_t added = _engine.addLayer(*id, layer, host::Copies::Both,
                                                orla::mediadispatch::ProgramMediaOrigin::Edit);
        if (added == 0) {
            return error(fmt::format("layer {} was not added", quoted(words[2])));
        }
        return fmt::format("added layer {} {} to program {}\n", added, quoted(words[2]), *id);
    }
    if (name == "remove-layer") {
        if (!hasLayer(*id)) {
            return error(fmt::format("no layer {}", *id));
        }
        // Only the stage mode's owner is asked about a lock; with no owner found the removal goes
        // ahead.
        const auto owner = dispatch->programOwning(*id, kStageMode);
        if (owner && owner->isLocked()) {
            return error(fmt::format("layer {} belongs to locked program {}", *id, owner->id()));
        }
        if (!_engine.removeLayer(*id)) {
            return error(fmt::format("layer {} was not removed", *id));
        }
        return fmt::format("removed layer {}\n", *id);
    }
    // Reached only by a name in kCommands that none of the branches above handles.
    return error(fmt::format("unknown command {} (help lists them)", quoted(name)));
}

std::string ConsoleCommands::giveAssistant(const std::string& json) {
    if (!_assistant) {
        return error("this server has no assistant");
    }
    std::string problem;
    // When parsing fails nothing is issued and the parser's own problem text is printed.
    const auto cmds = host::Assistant::parseCommands(json, &problem);
    if (!cmds) {
        return error(problem);
    }
    _assistant->issue(*cmds);
    // Adds an "s" unless exactly one command was given, e.g. "gave the assistant 2 commands".
    return fmt::format("gave the assistant {} command{}\n", cmds->size(),
                       cmds->size() == 1 ? "" : "s");
}

std::string ConsoleCommands::assistantResources() const {
    // execute checks for an assistant before calling this, so _assistant is not tested here.
    const auto resources = _assistant->resources();
    if (resources.empty()) {
        return "the assistant knows no resources\n";
    }
    std::string text;
    for (const auto& [name, id] : resources) {
        // Each resource prints id first, then its quoted name, matching how list prints objects.
        text += fmt::format("resource {} {}\n", id, quoted(name));
    }
    return text;
}

std::string ConsoleCommands::list() const {
    const auto dispatch = _engine.programDispatch();
    std::vector<std::weak_ptr<orla::mediadispatch::IProgramGroup>> groups;
    dispatch->programGroups(groups);
    if (groups.empty()) {
        return "no groups\n";
    }
    std::string text;
    for (const auto& weakGroup : groups) {
        // Groups, programs and layers are held weakly; one already gone is skipped instead of
        // stopping the listing.
        const auto group = weakGroup.lock();
        if (!group) {
            continue;
        }
        text += fmt::format("group {} {}\n", group->id(), quoted(group->name()));
        std::vector<std::weak_ptr<orla::mediadispatch::IProgram>> programs;
        // Programs are listed as the stage mode holds them; preview-only programs do not appear.
        group->programs(programs, kStageMode);
        for (const auto& weakProgram : programs) {
            const auto program = weakProgram.lock();
            if (!program) {
                continue;
            }
            // Indents of two and four spaces nest programs under their group and layers under
            // their program; " locked" is appended only for a locked program.
            text +=
                fmt::format("  program {} {} {}{}\n", program->id(), quoted(program->name()),
                            stateName(program->playState()), program->isLocked() ? " locked" : "");
            for (const auto& programMedia : program->medias()) {
                text += fmt::format("    layer {} {} {}\n", programMedia->id(),
                                    quoted(programMedia->name()), kindName(programMedia->kind()));
            }
        }
    }
    return text;
}

}  // namespace vireo::server
