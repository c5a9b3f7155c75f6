/*
 * Turns JSON text into agent commands and passes commands and resource lists on to whoever listens
 * to the assistant. The resource list is the only state kept; it is guarded by `_mutex`, replaced
 * whole by setResources, and read back as a copy. parseCommands accepts either one command object
 * or an array of them, and each command is checked field by field through a table of keys and
 * member pointers. The first bad element ends parsing with nothing returned and a message in
 * `problem`. issue and open only log, then hand on to agentCmds and aiWidgetShow.
 */
#include <vireohost/assistant.h>

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <tkspdlog/tklog.h>

namespace vireo::host {

using vireo::aiassistant::AgentCmd;
using vireo::aiassistant::ResourcePair;

namespace {

// A whole number that fits an i32, or nothing.
std::optional<int32_t> wholeNumber(const QJsonValue& value) {
    // A non-number gives NaN here, and NaN also fails the trunc test. Values pass only if they are
    // whole and inside the int32 range: 3.0 gives 3, while 2.5 and 3e9 give nothing.
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::trunc(number) != number ||
        number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

// Fails at the first bad field and writes its reason through `problem` without a null check, so
// callers must pass a real string. Keys that are absent leave the AgentCmd's defaults in place.
std::optional<AgentCmd> commandOf(const QJsonValue& value, std::string* problem) {
    if (!value.isObject()) {
        *problem = "a command must be an object";
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    AgentCmd cmd;
    const auto type = wholeNumber(object.value("type"));
    if (!type) {
        *problem = "a command needs a whole number \"type\"";
        return std::nullopt;
    }
    cmd.type = *type;
    struct Whole {
        const char* key;
        int32_t AgentCmd::*field;
    };
    for (const auto& [key, field] :
         {Whole{"program", &AgentCmd::programNumber}, Whole{"layer", &AgentCmd::layerNumber},
          Whole{"target", &AgentCmd::targetKind}, Whole{"volume", &AgentCmd::volume}}) {
        if (!object.contains(key)) {
            continue;
        }
        const auto number = wholeNumber(object.value(key));
        if (!number) {
            *problem = std::string("\"") + key + "\" must be a whole number";
            return std::nullopt;
        }
        cmd.*field = *number;
    }
    if (object.contains("text")) {
        if (!object.value("text").isString()) {
            *problem = "\"text\" must be a string";
            return std::nullopt;
        }
        cmd.text = object.value("text").toString().toStdString();
    }
    if (object.contains("value")) {
        // Any JSON number is accepted here, whole or not, unlike the keys above.
        if (!object.value("value").isDouble()) {
            *problem = "\"value\" must be a number";
            return std::nullopt;
        }
        cmd.value = object.value("value").toDouble();
    }
    return cmd;
}

}  // namespace

void Assistant::setResources(const std::vector<ResourcePair>& resources) {
    TK_INFO("assistant: told of {} resources", resources.size());
    // The log line comes before the lock; the list is replaced, not merged.
    const std::lock_guard lock(_mutex);
    _resources = resources;
}

std::vector<ResourcePair> Assistant::resources() const {
    const std::lock_guard lock(_mutex);
    return _resources;
}

void Assistant::issue(const std::vector<AgentCmd>& cmds) {
    TK_INFO("assistant: {} commands", cmds.size());
    agentCmds(cmds);
}

void Assistant::open() {
    TK_INFO("assistant: opened");
    aiWidgetShow();
}

std::optional<std::vector<AgentCmd>> Assistant::parseCommands(const std::string& json,
                                                              std::string* problem) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (document.isNull()) {
        *problem = "not JSON: " + error.errorString().toStdString();
        return std::nullopt;
    }
    // A single top-level object is treated as a list of one, so `{"type":1}` and `[{"type":1}]`
    // parse the same.
    const QJsonArray list = document.isArray() ? document.array() : QJsonArray{document.object()};
    std::vector<AgentCmd> cmds;
    for (const QJsonValue& value : list) {
        auto cmd = commandOf(value, problem);
        // The whole parse fails if any element fails; no partial list is returned.
        if (!cmd) {
            return std::nullopt;
        }
        cmds.push_back(std::move(*cmd));
    }
    return cmds;
}

}  // namespace vireo::host
