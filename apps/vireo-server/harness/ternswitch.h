#pragma once

#include <vireoctl/controlclient.h>

#include "serverprocess.h"

namespace vireo::server::testing {

// Switches the primary's controller to the tern system until the secondary follows once more.
// A switch made before the secondary's connection to the primary stands is not taken (the
// primary says so at debug level), so the controller switches until one is followed, for up
// to 10 s. False when the primary stops answering or the secondary never follows.
bool ternSwitchReachesTheSecondary(ctl::ControlClient& controller, ServerProcess& secondary);

}  // namespace vireo::server::testing
