#pragma once

#include <orla/mediaoutput/iglobalctrl.h>

namespace vireo::host {

// IGlobalCtrl of the in-memory engine. For now it only carries the interface's signals; the
// engine listens to generalCommand and logs what it receives. The signals may be emitted from
// any thread; slots run on the emitting thread.
class GlobalCtrl final : public orla::mediaoutput::IGlobalCtrl {};

}  // namespace vireo::host
