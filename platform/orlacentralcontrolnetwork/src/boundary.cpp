#include "boundary.h"

#include <tkspdlog/tklog.h>

namespace orla::centralcontrolnetwork::detail {

void logStoppedException(const char* where, const char* what) noexcept {
    try {
        TK_ERROR("{}: unexpected exception: {}", where, what);
    } catch (...) {
        // Nothing left to report with.
    }
}

}  // namespace orla::centralcontrolnetwork::detail
