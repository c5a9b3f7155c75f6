/*
 * Handles the tern switch request and the restore that follows it. The request is decoded on the
 * receiving thread and its text is compared with a fixed value on the host thread. A match sets
 * tern switch mode and announces the switch; the sender's local address is then stored and the
 * request answered as accepted. restore later reads that mode and address, so it acts only after a
 * matching request has set the mode, and it points every TCP controller at the stored address.
 */
#include "presence/ternswitch.h"

#include <tkspdlog/tklog.h>

#include <orlacentralcontrolwire/codes.h>
#include <orlacentralcontrolwire/frame.h>
#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

namespace {

constexpr std::string_view kTernSwitchText = "ZELK";

}  // namespace

void TernSwitch::registerRequests(RequestTable& table) {
    table.add(wire::requests::kTernSwitch, "ternCentralControlSwitch",
              [this](const Request& r) { ternCentralControlSwitch(r); });
}

void TernSwitch::ternCentralControlSwitch(const Request& request) {
    // The table let exactly the layout's bytes through.
    const auto switchRequest = wire::decode<wire::TernSwitchRequest>(request.payload);
    POST_TO_HOST(_context, request.name(),
                 [this, text = switchRequest->text, sender = request.sender] {
                     // A text that does not match still stores the sender's address and gets the
                     // accepted reply below; a match without a program dispatch returns before
                     // either.
                     if (text == kTernSwitchText) {
                         if (!_context.programDispatch()) {
                             TK_WARN("programDispatch is null");
                             return;
                         }
                         _context.state().ternSwitchMode = true;
                         announce();
                     }
                     _context.state().ternLocalAddress.set(sender.localHost);
                     _context.reply(sender, wire::kAccepted);
                 });
}

void TernSwitch::restore() {
    if (!_context.state().ternSwitchMode) {
        return;
    }
    const std::string localAddress = _context.state().ternLocalAddress.get();
    TK_INFO("onSystemRestor_ _localIpFromtern {}", localAddress);
    POST_TO_HOST(_context, "onSystemRestor", [this, localAddress] {
        // With no stored address there is nowhere to send controllers, so the switch is not
        // announced again either.
        if (localAddress.empty()) {
            return;
        }
        announce();
        // The port is always the fixed tern switch port, the same one switchToTernController opens
        // the TCP channel on, whatever the settings say.
        const wire::SystemRestore reconnect{localAddress, wire::kTernSwitchTcpPort};
        _context.broadcastOnTcp(wire::answers::kSystemRestore, wire::encode(reconnect));
    });
}

void TernSwitch::announce() const {
    _context.proxy().ternCentralControlSwitched(0);
    if (const auto global = _context.globalCtrl()) {
        orla::mediaoutput::GlobalCommonInfo info;
        info.type = orla::mediaoutput::GlobalCommonInfo::TernSwitch;
        info.patchId = UINT64_MAX;
        global->generalCommand(info);
    }
}

}  // namespace orla::centralcontrol
