#include "orlacentralcontrolprotocol/centralcontrolprotocolproxy.h"

#include "commonimpl.h"
#include "proxyimpl.h"

namespace orla::centralcontrol {

CentralControlProtocolProxy::CentralControlProtocolProxy()
    : _impl(std::make_shared<Impl>(this)), _common(std::make_unique<CommonImpl>(_impl)) {}

CentralControlProtocolProxy::~CentralControlProtocolProxy() = default;

CentralControlProtocolProxy::CommonImpl::CommonImpl(std::shared_ptr<Impl> owner)
    : impl(std::move(owner)) {}

CentralControlProtocolProxy::CommonImpl::~CommonImpl() = default;

void CentralControlProtocolProxy::CommonImpl::setComPortName(std::string name) {
    std::lock_guard lock(_comPortMutex);
    _comPortName = std::move(name);
}

std::string CentralControlProtocolProxy::CommonImpl::comPortName() const {
    std::lock_guard lock(_comPortMutex);
    return _comPortName;
}

}  // namespace orla::centralcontrol
