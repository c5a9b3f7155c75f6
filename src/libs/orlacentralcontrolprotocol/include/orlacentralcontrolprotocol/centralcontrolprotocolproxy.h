#pragma once

#include <memory>

#include "orlacentralcontrolprotocol/orlacentralcontrolprotocol_export.h"

namespace orla::centralcontrol {

// Lets central controllers drive the media server over TCP, UDP and a serial
// line. The host creates one, held by shared_ptr, and hands it its runtime and
// media-engine services.
class ORLACENTRALCONTROLPROTOCOL_EXPORT CentralControlProtocolProxy
    : public std::enable_shared_from_this<CentralControlProtocolProxy> {
public:
    CentralControlProtocolProxy();
    ~CentralControlProtocolProxy();

    CentralControlProtocolProxy(const CentralControlProtocolProxy&) = delete;
    CentralControlProtocolProxy& operator=(const CentralControlProtocolProxy&) = delete;

    // Defined inside the library: the host binding (runtime, services) and the
    // protocol core (channels, handler table, send path).
    class Impl;
    class CommonImpl;

private:
    std::shared_ptr<Impl> _impl;
    std::unique_ptr<CommonImpl> _common;
};

}  // namespace orla::centralcontrol
