/*
 * Supplies a fixed demo show as JSON text and loads it into an engine through the ordinary project
 * loader, so it meets the same parsing, checking and id-clash rules as a project file. The text
 * holds two groups of programs whose layers may refer to library resources by id. It also sets the
 * current selection, editing mode, timeline length and three outputs. A failed load is only
 * logged.
 */
#include <tkspdlog/tklog.h>
#include <vireohost/projectloader.h>

namespace vireo::host {

namespace {

// Goes through the same parser as project files, so the demo also exercises the format.
constexpr char kDemoShow[] = R"json({
  "resources": [
    {"id": 5001, "name": "Opening film", "kind": "video", "durationMs": 95000},
    {"id": 5002, "name": "Keynote deck", "kind": "presentation", "pageCount": 12},
    {"id": 5003, "name": "Sponsor loop", "kind": "video", "durationMs": 30000},
    {"id": 5004, "name": "Quarterly results", "kind": "presentation", "pageCount": 24},
    {"id": 5005, "name": "Venue map", "kind": "image"},
    {"id": 5006, "name": "Stage camera", "kind": "liveInput"}
  ],
  "groups": [
    {
      "name": "Main show",
      "programs": [
        {
          "name": "Opening",
          "layers": [
            {"name": "Opening film", "kind": "video", "durationMs": 95000, "volume": 80,
             "geometry": {"x": 0, "y": 0, "width": 1920, "height": 1080}, "ratioLocked": true,
             "resource": 5001},
            {"name": "Logo", "kind": "image",
             "geometry": {"x": 1600, "y": 40, "width": 280, "height": 120}, "patchLocked": true}
          ]
        },
        {
          "name": "Keynote",
          "locked": true,
          "layers": [
            {"name": "Keynote slides", "kind": "presentation", "pageCount": 12,
             "geometry": {"x": 0, "y": 0, "width": 1440, "height": 1080}, "patchLocked": true,
             "resource": 5002},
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
             "geometry": {"x": 0, "y": 900, "width": 1920, "height": 180}},
            {"name": "Quarterly results", "kind": "presentation", "pageCount": 24,
             "geometry": {"x": 1280, "y": 60, "width": 600, "height": 338}, "resource": 5004}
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
             "geometry": {"x": 0, "y": 0, "width": 1080, "height": 1920}, "ratioLocked": true,
             "resource": 5006}
          ]
        }
      ]
    }
  ],
  "current": {"group": 0, "program": 0},
  "editingMode": 4096,
  "timeline": {"durationMs": 1800000},
  "outputs": [{"id": 1, "angle": 0}, {"id": 2, "angle": 0}, {"id": 3, "angle": 90}],
  "lockGuard": false,
  "linked": false
})json";

}  // namespace

// Copies the embedded text into a new byte array on each call, so callers may keep or change it.
QByteArray demoShowJson() {
    return QByteArray(kDemoShow);
}

// Resources and outputs belong to the engine, so loading into an engine that already holds any of
// resources 5001 to 5006 or outputs 1 to 3 is refused and leaves the engine unchanged. That
// includes an engine where the demo was loaded before.
void loadDemoShow(MediaEngine& engine) {
    QString error;
    // The text must pass every parser rule. Its editingMode must equal one of the two mode values
    // the parser accepts, each layer resource must name a resource of the same kind, and only
    // presentations may give pageCount.
    if (!loadProjectJson(engine, demoShowJson(), QStringLiteral("demo show"), &error)) {
        // The demo is ours, so this is a bug in it or in the parser; the tests catch it first.
        TK_ERROR("demo show did not load: {}", error.toStdString());
    }
}

}  // namespace vireo::host
