#pragma once

#include <memory>
#include <string>

#include <vireo/render/irenderfacade.h>
#include <vireo/resource/iresource.h>
#include <vireohost/enginetypes.h>
#include <sigslot/signal.hpp>

namespace vireo::host {

class MediaEngine;

// Draws the stage of the engine's current program into a 1920 x 1080 picture: each output
// patch of the stage copy at its place, in level order, turned by its rotation, showing the
// small thumbnail of the resource its media comes from (a colour of its own when there is
// none), its name and a frame; dimmed by the master brightness; black under the block screen;
// a test pattern while the test screen is on. Names need fonts, so a QGuiApplication must
// exist (a platform without a display will do).
//
// redraw() runs on the host thread and draws into a buffer of its own; grabStage shares the
// last finished drawing, from any thread, without copying it, and never the engine's live
// state. The placeholder image is drawn once into the user's
// cache folder.
class RenderFacade final : public vireo::render::IRenderFacade {
public:
    static constexpr int kStageWidth = 1920;
    static constexpr int kStageHeight = 1080;

    // Thumbnails come from the resources `pictures` finds; without it every patch shows its
    // colour.
    explicit RenderFacade(const MediaEngine& engine, ResourceFinder pictures = {});
    ~RenderFacade() override;

    std::string placeholderImagePath() const override;
    bool grabStage(vireo::render::StagePicture& out) const override;

    // Host thread: draws the stage as the engine has it now.
    void redraw();
    // Host thread, from a timer: redraws while someone grabs the stage (a grab within the last
    // second) and until there is a first drawing; an unwatched stage costs nothing.
    void redrawIfWatched();

    // Emitted on the host thread after each drawing. A slot that grabs the stage keeps it
    // watched, and so drawn again at the next turn.
    sigslot::signal<> redrawn;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace vireo::host
