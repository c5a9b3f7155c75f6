/*
 * Turns the slides of presentations that controllers address by layer, reports the current page,
 * jumps to a page, and broadcasts page reports when a slide changes. Request handlers run on the
 * receiving thread: they decode the payload, then post the work to the host thread, where
 * LayerAddressing resolves the layer either through the dispatcher's layer numbering or through
 * the output patch index. Pages are reached through the media's IPPTMedia interface, found by a
 * dynamic cast, so media without it are skipped without a log.
 */
#include "presentation/presentationcontrol.h"

#include <string>
#include <string_view>

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/presentation.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

using orla::mediadispatch::IProgramMedia;
using vireo::mediadispatch::IPPTMedia;
namespace requests = wire::requests;

using Page = PresentationControl::Page;
using PageTurn = PresentationControl::PageTurn;

// Only a direction byte of 1 turns back; any other value, 0 or 2 alike, turns forward.
constexpr uint8_t kPageUp = 1;

// The dedicated page commands take the dispatcher's layer and turn without telling anyone;
// their direction byte only reaches the log.
struct FixedTurn {
    uint16_t code;
    std::string_view name;
    Page page;
};
constexpr FixedTurn kFixedTurns[] = {
    {requests::kPptPageUp, "pptPageTurningUp", Page::Previous},
    {requests::kPptPageDown, "pptPageTurningDown", Page::Next},
};

// The layer and direction of a page turn, whose direction byte is logged as the character it
// is, under the handler's name. The table let at least the layout's bytes through.
wire::PageTurnRequest readPageTurn(const Request& request) {
    const auto turn = wire::decodeLeading<wire::PageTurnRequest>(request.payload).value();
    const TK::LogScope scope(request.name());
    [&turn] { TK_INFO("isup value is {}", std::string(1, static_cast<char>(turn.direction))); }();
    return turn;
}

void turnPage(const IProgramMedia& programMedia, PageTurn turn) {
    const auto media = programMedia.media();
    const auto pages = std::dynamic_pointer_cast<IPPTMedia>(media);
    if (!pages) {
        return;
    }
    // Observers get the program media id and the media's own id before the page moves, so they run
    // while the old page is still current.
    if (turn.notify) {
        auto& observers = turn.page == Page::Previous ? pages->pageUp : pages->pageDown;
        observers(programMedia.id(), media->id());
    }
    if (turn.page == Page::Previous) {
        pages->previousPage();
    } else {
        pages->nextPage();
    }
}

// The current page goes before the page count, the reverse of the order pptCurrentSlideChangedToZk
// receives them; both are cast to unsigned as they stand, with a fixed 1 as the record's flag.
std::string pageReport(uint16_t layer, int32_t currentPage, int32_t pageCount) {
    return wire::encode(wire::FlagLayerTwoNumbers{1, layer, static_cast<uint32_t>(currentPage),
                                                  static_cast<uint32_t>(pageCount)});
}

}  // namespace

void PresentationControl::registerRequests(RequestTable& table) {
    table.add(requests::kPptPageTurn, "pptPageTurning",
              [this](const Request& r) { pptPageTurning(r); });
    // Each fixed command registers under its own code and name, capturing only its direction, with
    // notify false so observers are not told.
    for (const auto& fixed : kFixedTurns) {
        table.add(fixed.code, fixed.name, [this, page = fixed.page](const Request& r) {
            turnPagesOfLayer(r, {page, false});
        });
    }
    table.add(requests::kPptPageInfo, "pptPageInfoMsg",
              [this](const Request& r) { pptPageInfoMsg(r); });
    table.add(requests::kPptJumpPage, "pptJumpPage", [this](const Request& r) { pptJumpPage(r); });
}

void PresentationControl::pptPageTurning(const Request& request) {
    const auto turnRequest = readPageTurn(request);
    // For example a direction byte of 1 becomes Page::Previous and 0 becomes Page::Next; notify is
    // true here, unlike the fixed commands.
    const PageTurn turn{turnRequest.direction == kPageUp ? Page::Previous : Page::Next, true};
    // Decided on the receiving thread from the sender and captured, so the host task uses the
    // numbering that applies to this controller: patch indices when it counts patches, else the
    // dispatcher's layers.
    const bool byPatch = _layers.countsPatches(request.sender);
    POST_TO_HOST(_context, request.name(), [this, byPatch, layer = turnRequest.layer, turn] {
        if (byPatch) {
            turnPatchLayer(layer, turn);
        } else {
            turnDispatcherLayer(layer, turn);
        }
    });
}

void PresentationControl::turnPagesOfLayer(const Request& request, PageTurn turn) {
    const uint16_t layer = readPageTurn(request).layer;
    POST_TO_HOST(_context, request.name(),
                 [this, layer, turn] { turnDispatcherLayer(layer, turn); });
}

void PresentationControl::pptPageInfoMsg(const Request& request) {
    const uint16_t layer = request.payload.u16(0).value();
    POST_TO_HOST(_context, request.name(), [this, layer, sender = request.sender] {
        // When the patch at that index shows no presentation, no reply is sent at all.
        if (const auto shown = presentationOnLayer(layer)) {
            _context.replyAs(
                wire::answers::kPageReport, sender,
                pageReport(layer, shown->pages->currentPage(), shown->pages->pageCount()));
        }
    });
}

void PresentationControl::pptJumpPage(const Request& request) {
    const auto jump = wire::decode<wire::JumpPageRequest>(request.payload).value();
    POST_TO_HOST(_context, request.name(), [this, jump] {
        // Jumps and page queries always go through the patch-index numbering, whatever numbering
        // the sender's page turns use.
        if (const auto shown = presentationOnLayer(jump.layer)) {
            shown->pages->jumpToPage(shown->programMedia->id(), shown->mediaId, jump.page);
        }
    });
}

void PresentationControl::pptCurrentSlideChangedToZk(uint64_t programMediaId, uint64_t,
                                                     int32_t pageCount, int32_t currentPage) {
    // Only the ids and numbers are captured; the second id is dropped, and the program and patches
    // are read on the host thread.
    POST_TO_HOST(_context, "pptCurrentSlideChangedToZk",
                 [this, programMediaId, pageCount, currentPage] {
                     reportSlide(programMediaId, pageCount, currentPage);
                 });
}

void PresentationControl::reportSlide(uint64_t programMediaId, int32_t pageCount,
                                      int32_t currentPage) const {
    const auto dispatch = _context.programDispatch();
    if (!dispatch) {
        TK_WARN("programDispatch is null");
        return;
    }
    // Only the current program of the dispatcher's editing mode is checked; a program media of any
    // other program is logged and ignored.
    const auto program = dispatch->currentProgram(dispatch->editingMode());
    if (!program) {
        TK_WARN("curProgram is null");
        return;
    }
    if (!program->programMedia(programMediaId)) {
        TK_WARN("programMedia is null");
        return;
    }
    // A program with no output site is shown nowhere, so no report goes out and nothing is logged.
    const auto site = _layers.outputSiteOf(program->id());
    if (!site) {
        return;
    }
    // One report per patch showing the media, each with that patch's index as the layer; a media
    // on patches at indices 0 and 3 gives two broadcasts, with layers 0 and 3.
    for (const auto& patch : site->patches->patchesShowing(programMediaId)) {
        const auto layer = static_cast<uint16_t>(site->patches->indexOf(patch->id()));
        _context.broadcastOnTcp(wire::answers::kPageReport,
                                pageReport(layer, currentPage, pageCount));
    }
}

void PresentationControl::turnDispatcherLayer(uint16_t layer, PageTurn turn) const {
    // Every media the dispatcher lists for the layer is turned, so one request can turn several
    // presentations.
    for (const auto& programMedia : _layers.dispatcherLayerMedias(layer)) {
        turnPage(*programMedia, turn);
    }
}

void PresentationControl::turnPatchLayer(uint16_t layer, PageTurn turn) const {
    if (const auto programMedia = _layers.stageMediaAt(layer)) {
        turnPage(*programMedia, turn);
    }
}

std::optional<PresentationControl::ShownPresentation> PresentationControl::presentationOnLayer(
    uint16_t layer) const {
    auto programMedia = _layers.stageMediaAt(layer);
    // The kind is checked before the cast, so a media that implements IPPTMedia but is not of
    // presentation kind is still refused.
    if (!programMedia || programMedia->kind() != orla::mediadispatch::kProgramMediaPresentation) {
        return std::nullopt;
    }
    const auto media = programMedia->media();
    auto pages = std::dynamic_pointer_cast<IPPTMedia>(media);
    if (!pages) {
        return std::nullopt;
    }
    return ShownPresentation{std::move(programMedia), media->id(), std::move(pages)};
}

}  // namespace orla::centralcontrol
