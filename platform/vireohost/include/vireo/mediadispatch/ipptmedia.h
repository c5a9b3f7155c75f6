#pragma once

#include <cstdint>

#include <sigslot/signal.hpp>

namespace vireo::mediadispatch {

// What a presentation media offers besides being a media: its pages. A media of kind
// kMediaPresentation implements it too. Operations may be called from any thread.
class IPPTMedia {
public:
    virtual ~IPPTMedia() = default;

    virtual void previousPage() = 0;
    virtual void nextPage() = 0;
    // Counted from 1; 0 before the presentation shows a page.
    virtual int32_t currentPage() const = 0;
    virtual int32_t pageCount() const = 0;

    // A client is about to turn a page: (program media id, media id).
    sigslot::signal<uint64_t, uint64_t> pageUp;
    sigslot::signal<uint64_t, uint64_t> pageDown;
    // A client asks for a page: (program media id, media id, page counted from 1).
    sigslot::signal<uint64_t, uint64_t, int32_t> jumpToPage;
};

}  // namespace vireo::mediadispatch
