/*
 * Checks page handling of presentation media through IPPTMedia. A presentation layer is added to a
 * Show fixture, its media is cast to IPPTMedia, and page turns, client jump requests and media
 * replacement are compared against the page signals SignalLog records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vireo/mediadispatch/ipptmedia.h>
#include <vireohost/mediaengine.h>

#include "engineshow.h"

namespace {

namespace md = orla::mediadispatch;
using namespace vireo::host::testing;
using vireo::mediadispatch::IPPTMedia;

// The show with a five-page deck on "Empty": media 1023, program media 1024.
struct DeckShow : Show {
    // The page count set on the layer spec becomes the deck's pageCount.
    DeckShow() {
        auto deck = layer("Deck", md::kProgramMediaPresentation);
        deck.pageCount = 5;
        engine.addLayer(empty, deck);
    }
    // The cast gives null when program media 1024 no longer holds a presentation, which the
    // replacement test relies on.
    std::shared_ptr<IPPTMedia> pages(int32_t mode = kStageMode) const {
        return std::dynamic_pointer_cast<IPPTMedia>(dispatch()->programMedia(1024, mode)->media());
    }
};

// Pages are numbered from 1, and a presentation created with no page count has exactly one page.
TEST(PresentationTest, OnlyPresentationsHavePagesAndTheyStartAtTheFirst) {
    DeckShow show;
    ASSERT_NE(show.pages(), nullptr);
    EXPECT_EQ(show.pages()->pageCount(), 5);
    EXPECT_EQ(show.pages()->currentPage(), 1);
    EXPECT_EQ(std::dynamic_pointer_cast<IPPTMedia>(show.engine.mediaOfLayer(show.openingFilm)),
              nullptr);
    // Without a page count: one page.
    EXPECT_EQ(std::dynamic_pointer_cast<IPPTMedia>(show.engine.mediaOfLayer(show.keynoteSlides))
                  ->pageCount(),
              1);
}

// Turns at either end of the deck are ignored and emit nothing: eight turns produce six events.
TEST(PresentationTest, PageTurnsStayWithinTheDeckAndReportEachChange) {
    DeckShow show;
    const auto pages = show.pages();
    SignalLog signals(show.engine);
    enum class Turn { Next, Previous };
    const std::vector<std::pair<Turn, int32_t>> turns = {
        {Turn::Previous, 1}, {Turn::Next, 2}, {Turn::Next, 3}, {Turn::Previous, 2},
        {Turn::Next, 3},     {Turn::Next, 4}, {Turn::Next, 5}, {Turn::Next, 5},
    };
    for (const auto& [turn, page] : turns) {
        turn == Turn::Next ? pages->nextPage() : pages->previousPage();
        EXPECT_EQ(pages->currentPage(), page);
    }
    EXPECT_EQ(signals.take(),
              (Events{"slide 1024 1023 page 2 of 5", "slide 1024 1023 page 3 of 5",
                      "slide 1024 1023 page 2 of 5", "slide 1024 1023 page 3 of 5",
                      "slide 1024 1023 page 4 of 5", "slide 1024 1023 page 5 of 5"}));
    // Each copy turns its own pages.
    EXPECT_EQ(show.pages(kPreviewMode)->currentPage(), 1);
}

// Requests are clamped into 1..5 (9 gives 5, 0 and -3 give 1), and a request for the page already
// shown emits nothing.
TEST(PresentationTest, JumpRequestsOfClientsMoveToThePageWithinTheDeck) {
    DeckShow show;
    const auto pages = show.pages();
    SignalLog signals(show.engine);
    for (const auto& [asked, shown] :
         std::vector<std::pair<int32_t, int32_t>>{{4, 4}, {4, 4}, {9, 5}, {0, 1}, {-3, 1}}) {
        pages->jumpToPage(1024, 1023, asked);
        EXPECT_EQ(pages->currentPage(), shown) << "asked " << asked;
    }
    // Page-turn announcements leave the turning to the client.
    pages->pageUp(1024, 1023);
    pages->pageDown(1024, 1023);
    EXPECT_EQ(pages->currentPage(), 1);
    EXPECT_EQ(signals.take(), (Events{"slide 1024 1023 page 4 of 5", "slide 1024 1023 page 5 of 5",
                                      "slide 1024 1023 page 1 of 5"}));
}

// The ReplaceMedia command puts resource 9 into patch 1025, so the layer's media is no longer a
// presentation.
TEST(PresentationTest, AReplacedPresentationNoLongerSpeaksForTheLayer) {
    DeckShow show;
    vireo::host::ResourceSpec still;
    static_cast<vireo::host::MediaSpec&>(still) = layer("Still", md::kProgramMediaImage);
    still.id = 9;
    show.engine.addResource(still);
    const auto old = show.pages();
    orla::mediaoutput::GlobalCommonInfo replace;
    replace.type = orla::mediaoutput::GlobalCommonInfo::ReplaceMedia;
    replace.patchId = 1025;
    replace.resourceId = 9;
    show.engine.globalCtrl()->generalCommand(replace);
    ASSERT_EQ(show.pages(), nullptr);
    SignalLog signals(show.engine);
    // The old object still turns its own pages, but it is detached from the engine and emits
    // nothing.
    old->nextPage();
    EXPECT_EQ(old->currentPage(), 2);
    EXPECT_EQ(signals.take(), Events{});
}

}  // namespace
