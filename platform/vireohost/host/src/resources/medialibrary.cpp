/*
 * Keeps resources in a detail::Shelf and forwards lookups, listings and counts to it unchanged. A
 * successful add or remove is logged and reported through resourceInfo with true for an add or
 * false for a removal, plus the resource's id and name. A refused add or an unknown id returns
 * false and reports nothing. MediaLibrary::importResource turns an id and a file path into an
 * entry and adds it the same way.
 */
#include "vireohost/medialibrary.h"

#include <QFileInfo>

#include <tkspdlog/tklog.h>

#include "resources/shelf.h"

namespace vireo::host {

// The shelf is created here and never replaced, so every method below may use _shelf without a
// null check.
template <typename Keeper>
ResourceShelf<Keeper>::ResourceShelf() : _shelf(std::make_unique<detail::Shelf>()) {}

template <typename Keeper>
ResourceShelf<Keeper>::~ResourceShelf() = default;

template <typename Keeper>
std::shared_ptr<vireo::resource::IResource> ResourceShelf<Keeper>::resource(uint64_t id) const {
    return _shelf->find(id);
}

template <typename Keeper>
void ResourceShelf<Keeper>::resources(vireo::resource::ResourceList& out) const {
    _shelf->appendTo(out);
}

template <typename Keeper>
bool ResourceShelf<Keeper>::add(const ResourceEntry& entry) {
    // Shelf::add returns null for id 0 or an id already present, so a refused entry is neither
    // logged nor reported.
    const auto added = _shelf->add(entry);
    if (!added) {
        return false;
    }
    TK_INFO("resource '{}' ({}) added", added->name(), added->id());
    this->resourceInfo({true, added->id(), added->name()});
    return true;
}

template <typename Keeper>
bool ResourceShelf<Keeper>::remove(uint64_t id) {
    const auto removed = _shelf->remove(id);
    if (!removed) {
        return false;
    }
    TK_INFO("resource '{}' ({}) removed", removed->name(), removed->id());
    this->resourceInfo({false, removed->id(), removed->name()});
    return true;
}

template <typename Keeper>
std::size_t ResourceShelf<Keeper>::size() const {
    return _shelf->size();
}

// The member definitions exist only in this file, so these three explicit instantiations are the
// only Keeper types that link.
template class ResourceShelf<vireo::resource::IResourceMgr>;
template class ResourceShelf<vireo::resource::IInputSourceMgr>;
template class ResourceShelf<vireo::resource::IOutputCtrlMgr>;

bool MediaLibrary::importResource(uint64_t id, const std::string& path) {
    ResourceEntry entry;
    entry.id = id;
    entry.path = path;
    // The name is the path's last component: "/media/clips/intro.mp4" gives "intro.mp4". The
    // entry's kind and group keep their defaults, so makeResource may fill the kind from the file.
    entry.name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    return add(entry);
}

}  // namespace vireo::host
