#include <tkspdlog/tklog.h>
#include <vireohost/projectloader.h>

namespace vireo::host {

namespace {

// Goes through the same parser as project files, so the demo also exercises the format.
constexpr char kDemoShow[] = R"json({
  "groups": [
    {
      "name": "Main show",
      "programs": [
        {
          "name": "Opening",
          "layers": [
            {"name": "Opening film", "kind": "video", "durationMs": 95000, "volume": 80,
             "geometry": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "ratioLocked": true},
            {"name": "Logo", "kind": "image",
             "geometry": {"x": 1600, "y": 40, "width": 280, "height": 120}, "patchLocked": true}
          ]
        },
        {
          "name": "Keynote",
          "locked": true,
          "layers": [
            {"name": "Keynote slides", "kind": "presentation",
             "geometry": {"x": 0, "y": 0, "width": 1440, "height": 1080}, "patchLocked": true},
            {"name": "Speaker camera", "kind": "liveInput",
             "geometry": {"x": 1440, "y": 270, "width": 480, "height": 540}}
          ]
        },
        {
          "name": "Product film",
          "layers": [
            {"name": "Product film", "kind": "video", "durationMs": 180000, "volume": 90,
             "geometry": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "ratioLocked": true},
            {"name": "Lower third", "kind": "image",
             "geometry": {"x": 0, "y": 900, "width": 1920, "height": 180}}
          ]
        },
        {
          "name": "Finale",
          "layers": [
            {"name": "Finale film", "kind": "video", "durationMs": 120000,
             "geometry": {"x": 0, "y": 0, "width": 1920, "height": 1080}},
            {"name": "Fireworks overlay", "kind": "video", "durationMs": 60000, "muted": true,
             "geometry": {"x": 0, "y": 0, "width": 1920, "height": 1080}}
          ]
        }
      ]
    },
    {
      "name": "Breaks",
      "programs": [
        {
          "name": "Countdown",
          "layers": [
            {"name": "Countdown clip", "kind": "video", "durationMs": 300000, "volume": 60,
             "geometry": {"x": 0, "y": 0, "width": 1920, "height": 1080}}
          ]
        },
        {
          "name": "Side screens",
          "followsStage": true,
          "layers": [
            {"name": "Stage camera", "kind": "liveInput", "rotation": 90,
             "geometry": {"x": 0, "y": 0, "width": 1080, "height": 1920}, "ratioLocked": true}
          ]
        }
      ]
    }
  ],
  "current": {"group": 0, "program": 0},
  "editingMode": 4096
})json";

}  // namespace

QByteArray demoShowJson() {
    return QByteArray(kDemoShow);
}

void loadDemoShow(MediaEngine& engine) {
    QString error;
    if (!loadProjectJson(engine, demoShowJson(), QStringLiteral("demo show"), &error)) {
        // The demo is ours, so this is a bug in it or in the parser; the tests catch it first.
        TK_ERROR("demo show did not load: {}", error.toStdString());
    }
}

}  // namespace vireo::host
