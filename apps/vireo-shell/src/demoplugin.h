#pragma once

#include <tkp/plugin.h>

namespace vireo::shell {

// A plug-in of the shell itself that offers the panels the default layouts name (resources,
// outputs, preview, programs, time code): on systemReady it makes one of each, named as the
// layouts name them ("orla.programwidget": "programwidget").
const tkp::PluginInfo* demoPluginInfo();
void demoPluginInit(tkp::IPluginContext* context);

}  // namespace vireo::shell
