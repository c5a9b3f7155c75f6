#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "recvmsgstru.h"

namespace orla::centralcontrol {

// Raw handlers see the payload bytes; msgS.len says how many belong to the frame.
using MessageHandler = std::function<void(const uint8_t* payload, RecvMsgStru msgS)>;
// Text handlers see the payload up to its first zero byte, never past the frame.
using TextMessageHandler = std::function<void(const std::string& text, RecvMsgStru msgS)>;

// Maps request codes to handlers. Filled once before any channel starts and
// only read afterwards, so lookups from channel threads need no lock.
class MessageHandlerTable {
public:
    void addRaw(uint16_t code, MessageHandler handler);
    void addText(uint16_t code, TextMessageHandler handler);

    // Handlers that are members of the service's objects. `holder` is a plain
    // pointer for an object that outlives the table, or a shared_ptr that the
    // table then keeps alive.
    template <typename Holder, typename Object>
    void addRaw(uint16_t code, Holder holder, void (Object::*method)(const uint8_t*, RecvMsgStru)) {
        addRaw(code, [holder, method](const uint8_t* payload, RecvMsgStru msgS) {
            ((*holder).*method)(payload, std::move(msgS));
        });
    }
    template <typename Holder, typename Object>
    void addText(uint16_t code, Holder holder,
                 void (Object::*method)(const std::string&, RecvMsgStru)) {
        addText(code, [holder, method](const std::string& text, RecvMsgStru msgS) {
            ((*holder).*method)(text, std::move(msgS));
        });
    }

    const MessageHandler* find(uint16_t code) const;
    std::size_t size() const { return _handlers.size(); }
    void clear() { _handlers.clear(); }

private:
    std::unordered_map<int32_t, MessageHandler> _handlers;
};

}  // namespace orla::centralcontrol
