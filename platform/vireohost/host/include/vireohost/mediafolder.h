#pragma once

#include <cstdint>
#include <memory>

#include <QString>

#include <vireohost/medialibrary.h>

namespace vireo::host {

// Keeps a media library in step with a folder: every file in it, and in its sub-folders one
// level down, is a resource named after the file, grouped by its sub-folder (none at the
// top), with the facts and thumbnail the player reads from it. Files added or removed while
// it watches come and go in the library, which reports them. Ids are handed out from
// `firstId` in the order files are found (by path, at the start), and a file keeps its id
// while it stays.
//
// Lives on the host thread, whose event loop delivers the folder's changes.
class MediaFolder {
public:
    MediaFolder(std::shared_ptr<MediaLibrary> library, uint64_t firstId);
    ~MediaFolder();
    MediaFolder(const MediaFolder&) = delete;
    MediaFolder& operator=(const MediaFolder&) = delete;

    // Reads the folder into the library and watches it. False, logged, when it is no folder.
    bool watch(const QString& folder);
    // Files in the library from this folder.
    std::size_t size() const;

    // A folder of a few pictures, drawn on first use under the user's cache folder, for a
    // server started without media of its own. Empty when it cannot be written.
    static QString demoFolder();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
