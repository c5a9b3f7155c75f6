/*
 * Tests page control of a presentation layer: turning pages with requests 364, 286 and 287, asking
 * for the page with 373, jumping with 374, and broadcasting the host's slide changes to TCP
 * controllers. PresentationTest builds on StageFixture and adds a five-page presentation above
 * p1's two layers. It records the presentation's pageUp, pageDown and jumpToPage signals as
 * strings in `observed`, so each step can be compared with what the observers should have heard.
 * SlideReportTest wires a CoreFixture straight to a SmallShow's program dispatch and layout
 * manager, calls the presentations area itself and collects the TCP broadcasts once pending tasks
 * have run. Captured logs are checked for warnings and, for turns, for the info line and the name
 * of the handler that wrote it.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <vireohost/mediaengine.h>

#include "core/requestareas.h"
#include "doubles/corefixture.h"
#include "doubles/listedlayouts.h"
#include "doubles/smallshow.h"
#include "doubles/stagefixture.h"

namespace orla::centralcontrol {
namespace {

using testing::bytesOf;
using testing::CoreFixture;
using testing::i32;
using testing::ListedLayouts;
using testing::SmallShow;
using testing::StageFixture;
using testing::u16;

// Three bytes: a 16-bit layer index, then the direction byte, which the turn test reads back at
// offset 2.
std::string pageTurn(uint16_t layer, uint8_t direction) {
    return u16(layer) + bytesOf({direction});
}
// Six bytes: a 32-bit page, then a 16-bit layer index. Request 374 acts only on exactly this
// length.
std::string jump(int32_t page, uint16_t layer) {
    return i32(page) + u16(layer);
}
// The page report (type 98): layer index, current page, page count.
std::string pageReport(uint8_t layer, uint8_t page, uint8_t count) {
    // Bytes 0 and 1 hold the type 98 and bytes 2 and 3 the payload length 11. The payload is a 1,
    // the layer as 16 bits, then page and count as 32 bits each, so this helper only builds values
    // up to 255.
    return bytesOf({0x62, 0x00, 11, 0, 1, layer, 0, page, 0, 0, 0, count, 0, 0, 0});
}

// Five pages shown on top of the stage program's two layers; its bottom layer is a clip.
constexpr uint16_t kSlidesLayer = 2;
// p1's bottom layer is a clip and has no pages, so requests aimed at it must neither move the
// slides nor answer.
constexpr uint16_t kClipLayer = 0;

// p1 already holds two layers, so the appended presentation lands at index 2 (kSlidesLayer). The
// returned id also serves as the program media id in signals and slide reports.
uint64_t addSlides(SmallShow& show) {
    vireo::host::LayerSpec spec;
    spec.name = "slides";
    spec.kind = orla::mediadispatch::kProgramMediaPresentation;
    spec.pageCount = 5;
    return show.engine.addLayer(show.p1, spec);
}

// The cast yields null when the layer's media is not an EnginePresentation. SetUp asserts it is
// not null before it connects the observers.
std::shared_ptr<vireo::host::EnginePresentation> presentationOf(const SmallShow& show,
                                                                uint64_t slides) {
    return std::dynamic_pointer_cast<vireo::host::EnginePresentation>(
        show.engine.mediaOfLayer(slides));
}

class PresentationTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        slides = addSlides(show);
        // The log is cleared after the layer is added, so traffic from adding it never shows up in
        // a later answers() call.
        clearChannelLogs();
        const auto presentation = presentationOf(show, slides);
        ASSERT_NE(presentation, nullptr);
        // Worked out once here; every expected observer string is built from it.
        slideIds = idsOf(slides, presentation->id());
        presentation->pageUp.connect([this](uint64_t programMedia, uint64_t media) {
            observed.push_back("up" + idsOf(programMedia, media));
        });
        presentation->pageDown.connect([this](uint64_t programMedia, uint64_t media) {
            observed.push_back("down" + idsOf(programMedia, media));
        });
        presentation->jumpToPage.connect([this](uint64_t programMedia, uint64_t media,
                                                int32_t page) {
            observed.push_back("jump" + idsOf(programMedia, media) + ' ' + std::to_string(page));
        });
    }

    static std::string idsOf(uint64_t programMedia, uint64_t media) {
        return ' ' + std::to_string(programMedia) + ' ' + std::to_string(media);
    }
    // Read afresh on every call, so a turn made by any handler shows up. The page starts at 1.
    int32_t page() const { return presentationOf(show, slides)->currentPage(); }

    uint64_t slides = 0;
    // What the presentation's observers were told, e.g. "up <program media> <media>".
    std::vector<std::string> observed;
    // " <program media> <media>" of the slides.
    std::string slideIds;
};

// 364 tells the observers which way it turns; 286 and 287 turn without a word and whatever
// their direction byte says. Every turn logs its direction byte under its handler's name.
TEST_F(PresentationTest, PageTurnsMoveThePresentation) {
    // The steps share one presentation, so the page carries over: 1 becomes 2 and then 3 on
    // direction bytes 2 and '0', then goes back to 2 on byte 1. The next two steps show that 287
    // turns down on byte 1 and 286 turns up on byte 2, ignoring the byte. 286 with 'x' then
    // reaches 1, and the clip step leaves it there.
    const struct {
        uint16_t type;
        std::string payload;
        int32_t page;
        const char* observed;  // up, down or nothing
        const char* handler;
    } steps[] = {
        {364, pageTurn(kSlidesLayer, 2), 2, "down", "pptPageTurning"},
        {364, pageTurn(kSlidesLayer, '0'), 3, "down", "pptPageTurning"},
        {364, pageTurn(kSlidesLayer, 1), 2, "up", "pptPageTurning"},
        {287, pageTurn(kSlidesLayer, 1), 3, nullptr, "pptPageTurningDown"},
        {286, pageTurn(kSlidesLayer, 2), 2, nullptr, "pptPageTurningUp"},
        {286, pageTurn(kSlidesLayer, 'x'), 1, nullptr, "pptPageTurningUp"},
        {364, pageTurn(kClipLayer, 1), 1, nullptr, "pptPageTurning"},  // the clip has no pages
    };
    for (const auto& step : steps) {
        observed.clear();
        log.clear();
        request(step.type, step.payload);
        EXPECT_EQ(page(), step.page) << step.type;
        const std::vector<std::string> expected =
            step.observed ? std::vector<std::string>{step.observed + slideIds}
                          : std::vector<std::string>{};
        EXPECT_EQ(observed, expected) << step.type;

        // The raw direction byte is put into the log line as a character, so a byte such as '0' or
        // 'x' appears as itself.
        const std::string line = "isup value is " + step.payload.substr(2, 1);
        const auto lines = log.lines();
        const auto logged = std::find_if(lines.begin(), lines.end(), [&](const auto& l) {
            return TK::testing::LogCapture::withoutLocation(l.text) == line;
        });
        ASSERT_NE(logged, lines.end()) << step.type;
        EXPECT_EQ(logged->level, spdlog::level::info);
        // The log location names the source file and function, which tells which handler took the
        // request.
        EXPECT_NE(logged->text.find(std::string("presentationcontrol.cpp:") + step.handler + "()#"),
                  std::string::npos)
            << logged->text;
        EXPECT_TRUE(log.messages(spdlog::level::warn).empty()) << step.type;
    }
}

// Tern controllers count layers as output patches, and only over TCP; everyone else, and the
// dedicated page commands always, count them as the dispatcher does.
TEST_F(PresentationTest, TernControllersTurnThroughTheOutputPatch) {
    // Before the tern switch, layer 9 is looked up through the dispatcher, and the missing layer
    // is named as sharedLayer.
    request(364, pageTurn(9, 2));
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"sharedLayer is null"});

    ternSwitch();
    // After the switch, only 364 over TCP looks the layer up as an output patch. The warning text
    // shows which lookup ran.
    const struct {
        ChannelType over;
        uint16_t type;
        const char* warning;
    } cases[] = {
        {ChannelType::Tcp, 364, "outputPatch is null"},
        {ChannelType::Udp, 364, "sharedLayer is null"},
        {ChannelType::Tcp, 286, "sharedLayer is null"},
        {ChannelType::Tcp, 287, "sharedLayer is null"},
    };
    for (const auto& c : cases) {
        log.clear();
        request(c.type, pageTurn(9, 2), c.over);
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning})
            << c.type << " over " << static_cast<int>(c.over);
    }

    // Under output patch counting, index 2 still reaches the slides, so this turn goes through and
    // is announced as down.
    request(364, pageTurn(kSlidesLayer, 2));
    EXPECT_EQ(page(), 2);
    EXPECT_EQ(observed, std::vector<std::string>{"down" + slideIds});
}

TEST_F(PresentationTest, PageQueryAnswersWithThePageReport) {
    // The steps run in order: the turn in the second step makes the next query report page 2.
    const struct {
        uint16_t type;
        std::string payload;
        std::vector<std::string> frames;
    } steps[] = {
        {373, u16(kSlidesLayer), {pageReport(kSlidesLayer, 1, 5)}},
        {364, pageTurn(kSlidesLayer, 2), {}},
        {373, u16(kSlidesLayer), {pageReport(kSlidesLayer, 2, 5)}},
        {373, u16(kClipLayer), {}},                   // a clip has no pages
        {373, u16(kSlidesLayer) + bytesOf({0}), {}},  // exactly two bytes or nothing, silently
        {373, u16(9), {}},
    };
    for (const auto& step : steps) {
        tcp->log.clear();
        request(step.type, step.payload);
        EXPECT_EQ(answers(), step.frames) << step.type << '/' << step.payload.size();
    }
    // Across all six steps exactly one warning is logged, from one failed output patch lookup.
    EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{"outputPatch is null"});
}

TEST_F(PresentationTest, JumpAsksThePresentationForThePage) {
    // A rejected step leaves the page where the first jump put it, so the expected page stays 4.
    const struct {
        std::string payload;
        int32_t page;
        std::vector<std::string> observed;
    } steps[] = {
        {jump(4, kSlidesLayer), 4, {"jump" + slideIds + " 4"}},
        {jump(2, kClipLayer), 4, {}},                   // the clip
        {jump(2, kSlidesLayer) + bytesOf({0}), 4, {}},  // exactly six bytes or nothing, silently
        {jump(2, kSlidesLayer).substr(0, 5), 4, {}},
    };
    for (const auto& step : steps) {
        observed.clear();
        request(374, step.payload);
        EXPECT_EQ(page(), step.page) << step.payload.size();
        EXPECT_EQ(observed, step.observed) << step.payload.size();
    }
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
    // A jump never answers the controller, even when it succeeds.
    EXPECT_TRUE(answers().empty());
}

// The slide change as the host reports it, straight to the area.
class SlideReportTest : public ::testing::Test {
protected:
    // The network comes up before the dispatch and the layout manager are set. Both come from the
    // show's engine, so the area can go from program media to program to layout to layer indexes.
    void SetUp() override {
        slides = addSlides(show);
        fixture.openNetwork(true, true);
        fixture.impl->programDispatch.set(show.engine.programDispatch());
        fixture.core.outputLayoutMgr.set(show.engine.outputLayoutMgr());
    }

    // What every TCP controller is sent for a change to `page` of `count`.
    std::vector<std::string> reportsOf(uint64_t programMediaId, int32_t count, int32_t page) {
        fixture.tcp->log.clear();
        fixture.core.areas->presentations.pptCurrentSlideChangedToZk(programMediaId, 0, count,
                                                                     page);
        // The report reaches controllers only through a queued task, so nothing is sent until
        // pending tasks run.
        fixture.runtime.runPending();
        std::vector<std::string> frames;
        // Each call must be a broadcast with an empty host and port 0; only its bytes are kept.
        for (const auto& call : fixture.tcp->log.calls()) {
            EXPECT_EQ(call.operation, "broadcast");
            EXPECT_EQ(call.host, "");
            EXPECT_EQ(call.port, 0);
            frames.push_back(call.bytes);
        }
        return frames;
    }

    SmallShow show;
    uint64_t slides = 0;
    CoreFixture fixture;
    TK::testing::LogCapture log;
};

TEST_F(SlideReportTest, EveryLayerShowingThePresentationIsReported) {
    // With the engine's own layouts, the slides appear only at index 2, so exactly one report goes
    // out.
    EXPECT_EQ(reportsOf(slides, 5, 3), std::vector<std::string>{pageReport(kSlidesLayer, 3, 5)});

    // This layout lists the slides at indexes 1 and 3, so two reports go out, one for each index
    // and in index order.
    fixture.core.outputLayoutMgr.set(std::make_shared<ListedLayouts>(
        show.p1, std::vector<uint64_t>{show.p1Bottom, slides, show.p1Top, slides}));
    EXPECT_EQ(reportsOf(slides, 7, 6),
              (std::vector<std::string>{pageReport(1, 6, 7), pageReport(3, 6, 7)}));
    // Slide reports go to TCP controllers only.
    EXPECT_TRUE(fixture.udp->log.calls().empty());
    EXPECT_TRUE(log.messages(spdlog::level::warn).empty());
}

// Each missing piece is named and nothing is sent.
TEST_F(SlideReportTest, MissingPiecesAreNamed) {
    // An engine with no programs, so its dispatch finds no current program.
    const vireo::host::MediaEngine emptyEngine;
    // No program media has this id, since it is far past the ids the show hands out.
    const uint64_t unknown = slides + 1000;
    // Each case takes away one more piece, from the last one looked for to the first.
    const struct {
        std::function<void()> arrange;
        uint64_t programMediaId;
        const char* warning;
    } cases[] = {
        {[] {}, unknown, "programMedia is null"},
        {[&] {
             // The listed layout belongs to another program, so p1 has no layout.
             fixture.core.outputLayoutMgr.set(
                 std::make_shared<ListedLayouts>(show.p1 + 1, std::vector<uint64_t>{}));
         },
         slides, "layoutShared is null"},
        {[&] { fixture.core.outputLayoutMgr.reset(); }, slides, "outputLayoutMgr is null"},
        {[&] { fixture.impl->programDispatch.set(emptyEngine.programDispatch()); }, slides,
         "curProgram is null"},
        {[&] { fixture.impl->programDispatch.reset(); }, slides, "programDispatch is null"},
    };
    for (const auto& c : cases) {
        // The arrangements add up: nothing is restored between cases, so each case also keeps
        // every earlier removal.
        c.arrange();
        log.clear();
        EXPECT_TRUE(reportsOf(c.programMediaId, 5, 2).empty()) << c.warning;
        EXPECT_EQ(log.messages(spdlog::level::warn), std::vector<std::string>{c.warning});
    }
}

}  // namespace
}  // namespace orla::centralcontrol
