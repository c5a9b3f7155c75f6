#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "orlacentralcontrolnetwork/idataexchangechannel.h"
#include "orlacentralcontrolnetwork/orlacentralcontrolnetwork_export.h"

namespace orla::centralcontrolnetwork {

// Serial ports served by one I/O thread. Several ports may be open at once.
//
// Settings text for openCom(): "baud,databits,parity,stopbits", e.g. "115200,8,N,1".
//  - baud: a rate the port supports (the standard ones, 50 to 4000000);
//  - databits: 5, 6, 7 or 8;
//  - parity: N (none), E (even) or O (odd), either case;
//  - stopbits: 1 or 2.
// Blanks around fields are ignored; an empty text means "9600,8,N,1". Ports are raw: no echo,
// no line editing, no flow control.
//
// receivedData carries whole frames only (the same layout as on TCP), with host = port name and
// ChannelType::Com. portStateChanged reports every open, close and failure to open. Both are
// emitted on the I/O thread (only openCom() before init() reports on the caller's thread).
// Every member may be called from any thread; stop() and the destructor not from a slot.
class ORLACENTRALCONTROLNETWORK_EXPORT DataExchangeChannelCOM : public IComDataExchangedChannel {
public:
    // Unwritten bytes allowed per port; a send beyond it is refused with a warning, since a
    // slow line catches up eventually while a dropped port would not come back.
    static constexpr std::size_t kMaxPendingBytes = 1024 * 1024;

    DataExchangeChannelCOM();
    ~DataExchangeChannelCOM() override;
    DataExchangeChannelCOM(const DataExchangeChannelCOM&) = delete;
    DataExchangeChannelCOM& operator=(const DataExchangeChannelCOM&) = delete;

    // Starts the I/O thread; opens nothing. True when it runs (also when it already did).
    bool init() override;
    // Writes to an open port; false when `portName` is not open or its queue is full.
    bool send(const std::string& bytes, const std::string& portName) override;
    // Device paths of the machine's serial ports, naturally sorted ("/dev/ttyS2" before
    // "/dev/ttyS10"): ttyS*, ttyUSB*, ttyACM*, ttyAMA* and any tty sysfs shows a device for.
    std::vector<std::string> searchCom() override;
    // Opens asynchronously; portStateChanged(portName, true) on success, (portName, false) on
    // failure (malformed settings, missing device, unsupported rate, or init() not called).
    // An open port is reopened with the new settings.
    void openCom(const std::string& portName, const std::string& settings) override;
    // False when the port is not open; otherwise it closes, then portStateChanged(name, false).
    bool closeCom(const std::string& portName) override;

    // Closes every open port (each reported through portStateChanged) and ends the I/O thread.
    // init() starts it again. Must not be called from a slot of this channel.
    bool stop() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::centralcontrolnetwork
