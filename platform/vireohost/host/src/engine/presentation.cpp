/*
 * Implements page navigation for a presentation media; relative steps, absolute jumps and its own
 * jumpToPage signal all go through showPage. Under the engine's lock, showPage clamps the wanted
 * page to the range 1 to count, stores it, and takes the owning program media from a weak
 * reference. It then calls slideChanged on that owner after the lock is released.
 */
#include <vireohost/engineobjects.h>

#include <algorithm>

#include <tkspdlog/tklog.h>

#include "engine/editingcopies.h"
#include "engine/enginestate.h"

namespace vireo::host {

EnginePresentation::EnginePresentation(const detail::MediaSetup& setup)
    : EngineMedia(setup), _pages(std::make_unique<Pages>()) {
    // A setup with zero or negative pages still gets one page, so the clamp in showPage always has
    // a valid range.
    _pages->count = std::max(setup.pageCount, 1);
    // The signal is this object's own, so the connection ends with it.
    jumpToPage.connect([this](uint64_t, uint64_t, int32_t page) { goToPage(page); });
}

EnginePresentation::~EnginePresentation() = default;

void EnginePresentation::previousPage() {
    showPage(true, -1);
}

void EnginePresentation::nextPage() {
    showPage(true, +1);
}

void EnginePresentation::goToPage(int32_t page) {
    showPage(false, page);
}

int32_t EnginePresentation::currentPage() const {
    const std::lock_guard lock(engineMutex());
    return _pages->current;
}

int32_t EnginePresentation::pageCount() const {
    return _pages->count;
}

void EnginePresentation::showPage(bool relative, int32_t value) {
    std::shared_ptr<orla::mediadispatch::IProgramMedia> owner;
    int32_t page = 0;
    {
        const std::lock_guard lock(engineMutex());
        // Computed in 64 bits so the current page plus a step cannot overflow. For example, a jump
        // to 40 in a 12-page deck clamps to 12.
        const int64_t wanted = relative ? int64_t{_pages->current} + value : value;
        page = static_cast<int32_t>(std::clamp<int64_t>(wanted, 1, _pages->count));
        if (page == _pages->current) {
            TK_DEBUG("presentation '{}' ({}) stays at page {}", name(), id(), page);
            return;
        }
        _pages->current = page;
        owner = _pages->owner.lock();
        TK_INFO("presentation '{}' ({}) page {} of {}{}", name(), id(), page, _pages->count,
                detail::copySuffix(editingMode()));
    }
    // The owner is notified outside the lock; if it is gone, the page still changes but nobody
    // hears of it.
    if (owner) {
        owner->slideChanged(owner->id(), id(), _pages->count, page);
    }
}

}  // namespace vireo::host
