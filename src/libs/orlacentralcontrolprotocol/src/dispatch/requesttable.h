#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include <orlacentralcontrolwire/bytes.h>
#include <orlacentralcontrolwire/catalogue.h>

#include "dispatch/recvmsgstru.h"

namespace orla::centralcontrol {

// One received request as its handler sees it.
struct Request {
    const wire::CatalogueEntry& entry;  // code, handler name and payload rule
    wire::ByteView payload;             // exactly the frame's payload, already judged by the rule
    const RecvMsgStru& sender;          // who sent it; msgType and len from the frame header

    // The handler's name, for the log lines and tasks of the request.
    const char* name() const { return entry.name.data(); }
};

using RequestHandler = std::function<void(const Request&)>;

// The service's requests: for each code its catalogue row (name and payload rule) and the
// handler serving it. Filled once, before any channel starts, and only read afterwards, so
// lookups from the channels' threads take no lock.
class RequestTable {
public:
    struct Row {
        const wire::CatalogueEntry* entry;
        RequestHandler handler;
    };

    // Serves `code` with `handler`. Refused, with an error logged, when the catalogue has no
    // such code, names another handler for it, or the code is served already: a handler
    // never runs without its row.
    void add(uint16_t code, std::string_view name, RequestHandler handler);
    // No handler was refused.
    bool complete() const { return _refused == 0; }

    const Row* find(uint16_t code) const;
    std::size_t size() const { return _rows.size(); }

private:
    std::unordered_map<uint16_t, Row> _rows;
    std::size_t _refused = 0;
};

}  // namespace orla::centralcontrol
