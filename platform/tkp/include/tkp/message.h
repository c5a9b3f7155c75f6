#pragma once

#include <cstdint>
#include <string>

namespace tkp {

// A framework message: an identifier and an 8-bit text payload.
class IMessage {
public:
    virtual ~IMessage() = default;

    virtual int32_t id() const = 0;
    // NUL-terminated; empty for a message without payload.
    virtual const char* text() const = 0;
};

// Takes the messages the framework sends; the answer is the handler's to give (often none).
class IMessageHandler {
public:
    virtual ~IMessageHandler() = default;

    virtual const IMessage* handleMessage(const IMessage* message) = 0;
};

// The framework's own messages.
namespace messages {
inline constexpr int32_t kSystemReady = static_cast<int32_t>(0xFFFF0000);
inline constexpr int32_t kSystemRun = static_cast<int32_t>(0xFFFF0001);
inline constexpr int32_t kSystemStop = static_cast<int32_t>(0xFFFFFFFE);
inline constexpr int32_t kSystemShutdown = static_cast<int32_t>(0xFFFFFFFF);
// Payload: the language code, e.g. "zh_CN".
inline constexpr int32_t kLanguageSwitched = static_cast<int32_t>(0xF0000F10);
// Payload: the theme's name.
inline constexpr int32_t kThemeChanged = static_cast<int32_t>(0xF0000F11);
}  // namespace messages

// A message the framework or a host builds.
class Message final : public IMessage {
public:
    explicit Message(int32_t id, std::string text = {}) : _id(id), _text(std::move(text)) {}

    int32_t id() const override { return _id; }
    const char* text() const override { return _text.c_str(); }

private:
    int32_t _id;
    std::string _text;
};

}  // namespace tkp
