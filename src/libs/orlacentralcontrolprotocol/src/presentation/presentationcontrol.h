#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include <orla/mediadispatch/iprogram.h>
#include <vireo/mediadispatch/ipptmedia.h>

#include "core/servicecontext.h"
#include "dispatch/requesttable.h"
#include "layers/layeraddressing.h"

namespace orla::centralcontrol {

// The pages of presentations shown on layers: turning them, jumping to one, asking for the
// current one, and telling every controller when a presentation shows another slide.
class PresentationControl {
public:
    explicit PresentationControl(const ServiceContext& context)
        : _context(context), _layers(context) {}

    void registerRequests(RequestTable& table);

    // A presentation of the program on stage shows another slide: (program media id, a value
    // not used here, page count, current page). Posts a task that sends every TCP controller a
    // page report for each layer showing that program media. May be called from any thread.
    void pptCurrentSlideChangedToZk(uint64_t programMediaId, uint64_t unused, int32_t pageCount,
                                    int32_t currentPage);

    enum class Page : uint8_t { Previous, Next };
    struct PageTurn {
        Page page;
        // Tell the presentation's page-up or page-down observers first.
        bool notify;
    };

private:
    struct ShownPresentation {
        std::shared_ptr<orla::mediadispatch::IProgramMedia> programMedia;
        uint64_t mediaId;
        std::shared_ptr<vireo::mediadispatch::IPPTMedia> pages;
    };

    void pptPageTurning(const Request& request);
    void turnPagesOfLayer(const Request& request, PageTurn turn);
    void pptPageInfoMsg(const Request& request);
    void pptJumpPage(const Request& request);

    // Host thread. The page report of the slide change, for each patch showing the program media.
    void reportSlide(uint64_t programMediaId, int32_t pageCount, int32_t currentPage) const;
    // Host thread. Through the dispatcher's numbering of the current program's layers.
    void turnDispatcherLayer(uint16_t layer, PageTurn turn) const;
    // Host thread. Through the output patch at the index, as tern controllers count layers.
    void turnPatchLayer(uint16_t layer, PageTurn turn) const;
    // Host thread. The presentation the patch at the index shows, when it shows one.
    std::optional<ShownPresentation> presentationOnLayer(uint16_t layer) const;

    const ServiceContext& _context;
    const LayerAddressing _layers;
};

}  // namespace orla::centralcontrol
