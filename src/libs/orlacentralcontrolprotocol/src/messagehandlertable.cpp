/*
 * Maps request codes to handlers; addText wraps a text handler in a raw one that builds a string
 * from the payload, and find returns a pointer into the map, or null.
 */
#include "messagehandlertable.h"

#include <cstring>

namespace orla::centralcontrol {

void MessageHandlerTable::addRaw(uint16_t code, MessageHandler handler) {
    _handlers[code] = std::move(handler);
}

void MessageHandlerTable::addText(uint16_t code, TextMessageHandler handler) {
    addRaw(code, [handler = std::move(handler)](const uint8_t* payload, RecvMsgStru msgS) {
        const auto* text = reinterpret_cast<const char*>(payload);
        // strnlen is bounded by msgS.len, so the text stops at the first zero byte or after len
        // bytes, whichever comes first.
        handler(std::string(text, ::strnlen(text, msgS.len)), std::move(msgS));
    });
}

const MessageHandler* MessageHandlerTable::find(uint16_t code) const {
    const auto it = _handlers.find(code);
    return it == _handlers.end() ? nullptr : &it->second;
}

}  // namespace orla::centralcontrol
