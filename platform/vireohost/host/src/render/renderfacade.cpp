/*
 * Draws the stage picture into a fresh RGBA buffer of kStageWidth by kStageHeight and shares it
 * with readers. redraw reads the engine's global output state and the current stage-mode program's
 * layout, paints that layout's patches by level, swaps the finished buffer in under a mutex, then
 * calls redrawn(). grabStage hands out the current buffer and records the time, and
 * redrawIfWatched uses that time to skip drawing when nobody has grabbed a picture in the last
 * second. placeholderImagePath writes a placeholder PNG at most once per facade and returns its
 * path.
 */
#include "vireohost/renderfacade.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>

#include <tkspdlog/tklog.h>
#include <vireohost/globalctrl.h>
#include <vireohost/mediaengine.h>
#include <vireohost/outputlayoutmgr.h>
#include <vireohost/programdispatch.h>

#include "render/patchpainter.h"

namespace vireo::host {

namespace {

// Four bytes per RGBA8888 pixel, with rows packed and no padding.
constexpr int kStageStride = RenderFacade::kStageWidth * 4;

constexpr int kPlaceholderSize = 256;
constexpr auto kWatchedFor = std::chrono::seconds(1);

// A colour of its own for each level, so stacked patches stay apart.
QColor colourOf(int level) {
    // Steps of 67 degrees around the hue circle: level 1 gives hue 67, level 6 gives 402 % 360 =
    // 42.
    return QColor::fromHsv((level * 67) % 360, 150, 210);
}

void drawTestPattern(QPainter& painter, const QRect& area) {
    const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                           Qt::magenta, Qt::red,    Qt::blue, Qt::black};
    const int width = area.width() / 8;
    for (int i = 0; i < 8; ++i) {
        painter.fillRect(QRect(i * width, 0, width, area.height()), bars[i]);
    }
}

// A copy of the resource's small thumbnail (RGBA, as the player library hands it out); null
// when the resource is unknown or has none.
QImage thumbnailOf(const ResourceFinder& pictures, uint64_t resourceId) {
    // An empty finder or a zero id counts as unknown and is never looked up.
    const auto resource = pictures && resourceId ? pictures(resourceId) : nullptr;
    const auto meta = resource ? resource->meta() : nullptr;
    if (!meta) {
        return {};
    }
    const vx::cutils::STSize size = meta->thumbInfo();
    const vx::mediacore::IFrame* frame = meta->thumbFrame();
    // Each row must hold at least width × 4 bytes, or the QImage below would read past the row.
    if (!frame || !frame->data()[0] || size.width <= 0 || size.height <= 0 ||
        frame->linesize()[0] < size.width * 4) {
        return {};
    }
    // The QImage wraps the frame's memory without owning it, so copy() takes the pixels before the
    // frame can change.
    return QImage(frame->data()[0], size.width, size.height, frame->linesize()[0],
                  QImage::Format_RGBA8888)
        .copy();
}

// A grey square crossed by two lines: the picture of a media that has none.
QString drawPlaceholder() {
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                         "/vireo-server/placeholder.png";
    // A file already there is reused and not redrawn.
    if (QFileInfo::exists(path)) {
        return path;
    }
    QImage image(kPlaceholderSize, kPlaceholderSize, QImage::Format_RGB32);
    image.fill(QColor(70, 70, 70));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(160, 160, 160), 8));
    painter.drawLine(0, 0, kPlaceholderSize, kPlaceholderSize);
    painter.drawLine(0, kPlaceholderSize, kPlaceholderSize, 0);
    painter.end();
    // Written aside and renamed into place, as servers may start together.
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        !image.save(&file, "PNG") || !file.commit()) {
        TK_WARN("cannot write the placeholder image {}", path.toStdString());
        // On failure an empty path is returned; placeholderImagePath does not retry, as call_once
        // keeps whatever came back first.
        return {};
    }
    return path;
}

}  // namespace

struct RenderFacade::Impl {
    Impl(const MediaEngine& e, ResourceFinder p) : engine(e), pictures(std::move(p)) {}

    // What the patch of the program shows: its media's thumbnail, colour and name.
    detail::PatchLook lookOf(const orla::mediadispatch::IProgram& program,
                             const orla::mediaoutput::IOutputPatch& patch) const {
        const auto programMedia = program.programMedia(patch.programMediaId());
        if (!programMedia) {
            // Without the program media the patch shows only its level colour, with no picture and
            // no name.
            return {{}, colourOf(patch.level()), {}};
        }
        return {thumbnailOf(pictures, programMedia->resourceId()), colourOf(patch.level()),
                QString::fromStdString(programMedia->name())};
    }

    const MediaEngine& engine;
    const ResourceFinder pictures;
    // The last drawing, shared with whoever grabbed it and replaced, never changed, by the
    // next one.
    mutable std::mutex mutex;
    // Null until the first redraw, so grabStage fails until then.
    std::shared_ptr<const std::vector<uint8_t>> stage;
    // When grabStage last handed out a drawing.
    mutable std::atomic<std::chrono::steady_clock::time_point> lastGrab{};
    mutable std::once_flag placeholderOnce;
    mutable std::string placeholder;
};

RenderFacade::RenderFacade(const MediaEngine& engine, ResourceFinder pictures)
    : _impl(std::make_unique<Impl>(engine, std::move(pictures))) {}

RenderFacade::~RenderFacade() = default;

std::string RenderFacade::placeholderImagePath() const {
    std::call_once(_impl->placeholderOnce,
                   [this] { _impl->placeholder = drawPlaceholder().toStdString(); });
    return _impl->placeholder;
}

bool RenderFacade::grabStage(vireo::render::StagePicture& out) const {
    const std::lock_guard lock(_impl->mutex);
    if (!_impl->stage) {
        return false;
    }
    out.width = kStageWidth;
    out.height = kStageHeight;
    out.stride = kStageStride;
    // The buffer is shared, not copied; redraw replaces the pointer and never writes into a buffer
    // it has handed out, so the grabbed picture stays intact.
    out.pixels = _impl->stage;
    _impl->lastGrab = std::chrono::steady_clock::now();
    return true;
}

void RenderFacade::redrawIfWatched() {
    bool drawn = false;
    {
        const std::lock_guard lock(_impl->mutex);
        drawn = _impl->stage != nullptr;
    }
    // Redraws when nothing is drawn yet or a grab came within kWatchedFor: a grab 300 ms ago
    // redraws, one 2 s ago skips. lastGrab starts at the clock's epoch, so before any grab it
    // counts as unwatched.
    if (!drawn || std::chrono::steady_clock::now() - _impl->lastGrab.load() < kWatchedFor) {
        redraw();
    }
}

void RenderFacade::redraw() {
    // Drawn straight into the buffer that is then handed out.
    auto pixels = std::make_shared<std::vector<uint8_t>>(static_cast<std::size_t>(kStageStride) *
                                                         kStageHeight);
    QImage stage(pixels->data(), kStageWidth, kStageHeight, kStageStride, QImage::Format_RGBA8888);
    stage.fill(Qt::black);
    orla::mediaoutput::GlobalOutputState global;
    _impl->engine.globalCtrl()->getGlobalState(global);
    QPainter painter(&stage);
    // The test pattern takes precedence; when ftb is set instead, the stage stays black.
    if (global.testScreen) {
        drawTestPattern(painter, stage.rect());
    } else if (!global.ftb) {
        const auto program =
            _impl->engine.programDispatch()->currentProgram(orla::mediadispatch::kStageMode);
        const auto layout =
            program ? _impl->engine.outputLayoutMgr()->layout(program->id()) : nullptr;
        auto patches = layout ? layout->patchManager()->patches()
                              : std::vector<std::shared_ptr<orla::mediaoutput::IOutputPatch>>();
        // Lowest level first, so higher ones cover it.
        std::stable_sort(patches.begin(), patches.end(),
                         [](const auto& a, const auto& b) { return a->level() < b->level(); });
        // The stable sort keeps patches of equal level in the layout's own order.
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        for (const auto& patch : patches) {
            const auto g = patch->geometry();
            painter.save();
            // Each patch is rotated about its own centre: x 100, y 50, width 400, height 200
            // centres the painter at (300, 150) and draws the rectangle (-200, -100, 400, 200).
            painter.translate(g.x + g.width / 2, g.y + g.height / 2);
            painter.rotate(g.rotation);
            detail::paintPatch(painter, QRectF(-g.width / 2, -g.height / 2, g.width, g.height),
                               _impl->lookOf(*program, *patch));
            // restore also undoes the font and pen that paintPatch leaves changed.
            painter.restore();
        }
        // The master brightness dims everything below full.
        const int brightness = std::clamp(global.brightness, 0, 100);
        if (brightness < 100) {
            // A black overlay with alpha 255 × (100 − brightness) / 100: brightness 60 gives 102,
            // and 0 gives fully black.
            painter.fillRect(stage.rect(), QColor(0, 0, 0, 255 * (100 - brightness) / 100));
        }
    }
    // Painting is finished before the buffer is published, so readers never see a buffer still
    // being drawn.
    painter.end();
    {
        const std::lock_guard lock(_impl->mutex);
        _impl->stage = std::move(pixels);
    }
    redrawn();
}

}  // namespace vireo::host
