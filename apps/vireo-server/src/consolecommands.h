#pragma once

#include <string>
#include <vector>

namespace vireo::host {
class Assistant;
class MediaEngine;
}  // namespace vireo::host

namespace vireo::server {

// The operator's commands that change the show while the server runs, one line each:
// "add-program 1001 \"Late show\"". Objects are named by the ids `list` prints. A command either
// is carried out whole or changes nothing and says why; the engine then tells the controllers
// through its signals, as for any other change.
class ConsoleCommands {
public:
    // Without an assistant the assistant's commands are refused.
    explicit ConsoleCommands(host::MediaEngine& engine, host::Assistant* assistant = nullptr)
        : _engine(engine), _assistant(assistant) {}

    // Carries out one line and returns what to print: one or more lines, each ending in "\n";
    // failures start with "error: ". An empty or blank line prints nothing.
    std::string execute(const std::string& line);

    // The words of a line: separated by blanks; "..." keeps blanks in a word, and inside it a
    // backslash keeps a quote or a backslash. False, with *problem set, for a quote left open.
    static bool split(const std::string& line, std::vector<std::string>* words,
                      std::string* problem);

    static std::string helpText();

private:
    std::string list() const;
    // "ai JSON": the rest of the line is the assistant's commands.
    std::string giveAssistant(const std::string& json);
    std::string assistantResources() const;

    host::MediaEngine& _engine;
    host::Assistant* _assistant;
};

}  // namespace vireo::server
