#pragma once

#include <QByteArray>
#include <QString>

namespace vireo::host {

class MediaEngine;

// Show loading from a JSON project file (format: docs/project-format.md). The whole file is
// checked before the engine is touched: on failure nothing is added, the error is logged, and
// false is returned with *error (when given) naming the file, the place and what is wrong.
// Groups are appended to what the engine already holds; resources and outputs join the
// engine's, and an id the engine has already refuses the file.
bool loadProject(MediaEngine& engine, const QString& path, QString* error);
// The same from JSON text; sourceName stands for the file in messages.
bool loadProjectJson(MediaEngine& engine, const QByteArray& json, const QString& sourceName,
                     QString* error);

// The built-in demo show, loaded through the same parser: "Main show" (4 programs) and
// "Breaks" (2 programs), with every layer kind, presentations with pages, locked and
// ratio-locked layers, a library of resources (ids 5001 to 5006) to replace media with, a
// timeline and three outputs.
void loadDemoShow(MediaEngine& engine);
QByteArray demoShowJson();

}  // namespace vireo::host
