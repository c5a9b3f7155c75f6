/*
 * Shows the renderer's stage picture in a window. Each redrawn signal calls fetchStage, which
 * grabs the picture into _picture only while the window is visible. It then retitles the window
 * with the stage's current program and schedules paintEvent, which draws the picture fitted on
 * black. showEvent fetches at once, so a newly shown window gets a picture without waiting for a
 * redraw.
 */
#include "stagepreview.h"

#include <utility>

#include <QImage>
#include <QPainter>

#include <orla/mediadispatch/editingmode.h>
#include <tkspdlog/tklog.h>
#include <vireohost/programdispatch.h>
#include <vireohost/renderfacade.h>

namespace vireo::server {

namespace {

constexpr int kInitialWidth = 960;
constexpr int kInitialHeight = 540;

}  // namespace

StagePreview::StagePreview(std::shared_ptr<host::RenderFacade> renderer,
                           std::shared_ptr<host::ProgramDispatch> dispatch)
    : _renderer(std::move(renderer)), _dispatch(std::move(dispatch)) {
    resize(kInitialWidth, kInitialHeight);
    setWindowTitle(QStringLiteral("vireo-server"));
    // The scoped connection disconnects when the preview is destroyed, so the renderer never calls
    // into a dead window.
    _redrawn = _renderer->redrawn.connect([this] { fetchStage(); });
}

StagePreview::~StagePreview() = default;

void StagePreview::fetchStage() {
    // A hidden window watches nothing, so an unwatched stage is no longer drawn.
    if (!isVisible() || !_renderer->grabStage(_picture)) {
        return;
    }
    const auto program = _dispatch->currentProgram(orla::mediadispatch::kStageMode);
    const QString title =
        QStringLiteral("vireo-server \u2014 %1")
            .arg(program ? QString::fromStdString(program->name()) : QStringLiteral("no program"));
    // The title is set only when it differs, so a redraw with the same program does not retitle
    // the window.
    if (title != windowTitle()) {
        setWindowTitle(title);
    }
    update();
}

void StagePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // Until the first successful grab there are no pixels, and the window stays black.
    if (!_picture.pixels) {
        return;
    }
    // This QImage wraps the pixel buffer without copying, so it is only valid while _picture keeps
    // that buffer.
    const QImage stage(_picture.pixels->data(), _picture.width, _picture.height, _picture.stride,
                       QImage::Format_RGBA8888);
    // The largest 16:9 area the window holds, in its middle.
    const QSize fitted = stage.size().scaled(size(), Qt::KeepAspectRatio);
    QRect area(QPoint(), fitted);
    area.moveCenter(rect().center());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, stage);
}

void StagePreview::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    TK_INFO("preview window shown");
    // The renderer draws again at its next turn once it is watched.
    fetchStage();
}

void StagePreview::closeEvent(QCloseEvent* event) {
    TK_INFO("preview window closed; the server keeps running");
    QWidget::closeEvent(event);
}

}  // namespace vireo::server
