/*
 * Fills and reads the request table. add checks each handler against its catalogue row before
 * keeping it, and counts every refusal so complete() can report a faulty setup.
 */
#include "dispatch/requesttable.h"

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

void RequestTable::add(uint16_t code, std::string_view name, RequestHandler handler) {
    const wire::CatalogueEntry* entry = wire::findCatalogueEntry(code);
    if (!entry) {
        TK_ERROR("request table: {} has no catalogue row for code {}; not served", name, code);
    } else if (entry->name != name) {
        TK_ERROR("request table: code {} belongs to {}, not {}; not served", code, entry->name,
                 name);
    } else if (!handler) {
        TK_ERROR("request table: {} has no handler for code {}; not served", name, code);
    } else if (!_rows.emplace(code, Row{entry, std::move(handler)}).second) {
        TK_ERROR("request table: code {} is served twice; the second {} is refused", code, name);
    } else {
        return;
    }
    ++_refused;
}

const RequestTable::Row* RequestTable::find(uint16_t code) const {
    const auto it = _rows.find(code);
    return it == _rows.end() ? nullptr : &it->second;
}

}  // namespace orla::centralcontrol
