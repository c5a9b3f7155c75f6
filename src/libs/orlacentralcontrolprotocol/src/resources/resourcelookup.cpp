/*
 * Resolves resources against the host's keepers, which are taken from the context on every call.
 * An id must be the whole text in decimal and is looked up in the media library first, then in the
 * live inputs. A name is matched by scanning the resources that allResources gathers from the
 * library, the inputs and the output sources, with null slots removed. A missing keeper is logged
 * and skipped.
 */
#include "resources/resourcelookup.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include <tkspdlog/tklog.h>

namespace orla::centralcontrol {

namespace {

std::optional<uint64_t> idOf(std::string_view text) {
    uint64_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // from_chars takes only plain digits, so "", "12a", "+5", " 5" and anything past 64 bits all
    // give nullopt.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

std::shared_ptr<vireo::resource::IResource> ResourceLookup::findResource(
    std::string_view idText) const {
    const auto id = idOf(idText);
    if (!id) {
        TK_DEBUG("resource id '{}' is not a number", idText);
        return nullptr;
    }
    // A missing library or an id not in it falls through to the live inputs; output sources are
    // never searched by id.
    if (const auto library = _context.resourceMgr()) {
        if (auto resource = library->resource(*id)) {
            return resource;
        }
    } else {
        TK_WARN("sharedMgr is null");
    }
    if (const auto inputs = _context.inputSourceMgr()) {
        return inputs->resource(*id);
    }
    TK_WARN("inputSourceMgr is null");
    return nullptr;
}

std::shared_ptr<vireo::resource::IResource> ResourceLookup::findNamed(std::string_view text) const {
    // The id is tried first, so text such as "42" finds resource 42 even if another resource is
    // named "42".
    if (auto resource = findResource(text)) {
        return resource;
    }
    const auto all = allResources();
    const auto named = std::find_if(
        all.begin(), all.end(), [text](const auto& resource) { return resource->name() == text; });
    return named == all.end() ? nullptr : *named;
}

vireo::resource::ResourceList ResourceLookup::allResources() const {
    vireo::resource::ResourceList all;
    // The keepers append in call order, which gives allResources its library, inputs, outputs
    // order.
    const auto collect = [&all](const auto& keeper, const char* missing) {
        if (keeper) {
            keeper->resources(all);
        } else {
            TK_WARN("{} is null", missing);
        }
    };
    collect(_context.resourceMgr(), "sharedMgr");
    collect(_context.inputSourceMgr(), "inputSourceMgr");
    collect(_context.outputCtrlMgr(), "outputSourceMgr");
    // A keeper's empty slot is no resource.
    all.erase(std::remove(all.begin(), all.end(), nullptr), all.end());
    return all;
}

}  // namespace orla::centralcontrol
