#pragma once

#include <memory>

#include <QWidget>

#include <vireo/render/irenderfacade.h>
#include <sigslot/signal.hpp>

namespace vireo::host {
class ProgramDispatch;
class RenderFacade;
}  // namespace vireo::host

namespace vireo::server {

// A window showing the stage picture live, scaled to fit at 16:9 on black, titled with the
// server and the stage's current program. While it is shown it watches the stage: each
// drawing is fetched, which keeps the renderer drawing. Closing it only hides it; the server
// runs on.
class StagePreview final : public QWidget {
public:
    StagePreview(std::shared_ptr<host::RenderFacade> renderer,
                 std::shared_ptr<host::ProgramDispatch> dispatch);
    ~StagePreview() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Host thread, after each drawing of the stage.
    void fetchStage();

    const std::shared_ptr<host::RenderFacade> _renderer;
    const std::shared_ptr<host::ProgramDispatch> _dispatch;
    vireo::render::StagePicture _picture;
    sigslot::scoped_connection _redrawn;
};

}  // namespace vireo::server
