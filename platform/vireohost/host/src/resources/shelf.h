#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <vireohost/medialibrary.h>

namespace vireo::host::detail {

// The storage of a ResourceShelf, without its signal.
class Shelf {
public:
    std::shared_ptr<vireo::resource::IResource> find(uint64_t id) const;
    void appendTo(vireo::resource::ResourceList& out) const;
    // The added resource, or null when the id is 0 or taken (logged).
    std::shared_ptr<vireo::resource::IResource> add(const ResourceEntry& entry);
    // The removed resource, or null when unknown.
    std::shared_ptr<vireo::resource::IResource> remove(uint64_t id);
    std::size_t size() const;

private:
    mutable std::mutex _mutex;
    std::vector<std::shared_ptr<vireo::resource::IResource>> _resources;
};

// A resource's facts and thumbnail, read from its file when it has one.
std::shared_ptr<vireo::resource::IResource> makeResource(const ResourceEntry& entry);

}  // namespace vireo::host::detail
