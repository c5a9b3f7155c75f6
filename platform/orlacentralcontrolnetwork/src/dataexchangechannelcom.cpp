/*
 * Serves serial ports, each a StreamPeer over an asio serial_port whose input is reassembled into
 * whole units and emitted through receivedData. openCom() posts the open to the I/O thread, where
 * open() parses the settings, opens and configures the device, enters it in the ports map and
 * starts reading. send() and closeCom() find ports through that map, which caller threads and the
 * I/O thread share under portsMutex. init() must come before openCom(). stop() clears acceptOpens,
 * so a late open cannot leave a port reading, then closes and reports every port.
 */
#include "orlacentralcontrolnetwork/dataexchangechannelcom.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include <tkspdlog/tklog.h>
#include <asio/post.hpp>
#include <asio/serial_port.hpp>

#include "boundary.h"
#include "channellifecycle.h"
#include "iothread.h"
#include "serialsettings.h"
#include "streampeer.h"

namespace orla::centralcontrolnetwork {

namespace {

constexpr const char* kSerialName = "serial channel";
// Bytes requested per read from one port.
constexpr std::size_t kSerialReadChunkSize = 4096;

// Uses the Refuse policy: a send that would exceed kMaxPendingBytes is refused, and the port stays
// open. The name is both the map key and the host of received messages.
struct Port : detail::StreamPeer<asio::serial_port, kSerialReadChunkSize> {
    Port(asio::io_context& context, std::string portName)
        : StreamPeer(DataExchangeChannelCOM::kMaxPendingBytes,
                     detail::OutboundQueue::WhenFull::Refuse, context),
          name(std::move(portName)) {}

    const std::string name;
};

using PortPtr = std::shared_ptr<Port>;

// Sets baud, data bits, parity, stop bits and flow control in that order and returns the first
// error, leaving the later options unset. Any parity other than 'E' or 'O' becomes none, and any
// stop-bit count other than 2 becomes one.
asio::error_code applySettings(asio::serial_port& device, const detail::SerialSettings& settings) {
    using base = asio::serial_port_base;
    asio::error_code ec;
    device.set_option(base::baud_rate(settings.baudRate), ec);
    if (!ec) {
        device.set_option(base::character_size(settings.dataBits), ec);
    }
    if (!ec) {
        const auto parity = settings.parity == 'E'   ? base::parity::even
                            : settings.parity == 'O' ? base::parity::odd
                                                     : base::parity::none;
        device.set_option(base::parity(parity), ec);
    }
    if (!ec) {
        device.set_option(
            base::stop_bits(settings.stopBits == 2 ? base::stop_bits::two : base::stop_bits::one),
            ec);
    }
    if (!ec) {
        device.set_option(base::flow_control(base::flow_control::none), ec);
    }
    return ec;
}

}  // namespace

// Holds references to the public signals, so it must not outlive the channel that owns them.
struct DataExchangeChannelCOM::Impl {
    Impl(sigslot::signal<const RecvMsg&>& receivedSignal,
         sigslot::signal<const std::string&, bool>& stateSignal)
        : received(receivedSignal), stateChanged(stateSignal) {}

    void open(const std::string& name, const std::string& settings);
    void read(const PortPtr& port);
    void writeFailed(const PortPtr& port, const asio::error_code& ec);
    void close(const PortPtr& port, const std::string& why, bool report);
    PortPtr find(const std::string& name) const;
    void reportState(const std::string& name, bool open) {
        detail::emitGuarded("serial channel portStateChanged slot", stateChanged, name, open);
    }

    sigslot::signal<const RecvMsg&>& received;
    sigslot::signal<const std::string&, bool>& stateChanged;
    // Declared first so that it is destroyed last: the ports belong to its context.
    detail::IoThread io{"ocn-com"};
    // Refers to io, which is declared before it and so already constructed.
    detail::ChannelLifecycle lifecycle{kSerialName, io};
    // I/O thread only, except while the thread is not running: once stopping has begun, a
    // late open must not leave a port reading, or the thread would never end.
    bool acceptOpens = false;

    mutable std::mutex portsMutex;
    // Keyed by device name, so there is at most one live port per name.
    std::map<std::string, PortPtr> ports;
};

// Runs on the I/O thread, posted by openCom(). Malformed settings return before any existing port
// is touched, so a port already open keeps its old settings.
void DataExchangeChannelCOM::Impl::open(const std::string& name, const std::string& settings) {
    if (!acceptOpens) {
        TK_WARN("serial channel: stopping; {} not opened", name);
        reportState(name, false);
        return;
    }
    const auto parsed = detail::parseSerialSettings(settings);
    if (!parsed) {
        TK_WARN(
            "serial channel: malformed settings '{}' for {}; expected "
            "baud,databits,parity,stopbits such as 115200,8,N,1",
            settings, name);
        reportState(name, false);
        return;
    }
    // Closes the old port without a report, so a reopen yields only the final true or false.
    if (const auto previous = find(name)) {
        close(previous, "closed to reopen with new settings", false);
    }
    auto port = std::make_shared<Port>(io.context(), name);
    asio::error_code ec;
    port->stream.open(name, ec);
    if (!ec) {
        ec = applySettings(port->stream, *parsed);
    }
    if (ec) {
        TK_ERROR("serial channel: cannot open {} with '{}': {}", name, settings, ec.message());
        asio::error_code ignored;
        // The close error is ignored because the open has already failed and is reported below.
        port->stream.close(ignored);
        reportState(name, false);
        return;
    }
    {
        // Entered only after configuration succeeds, so send() never finds a half-configured port.
        std::lock_guard lock(portsMutex);
        ports[name] = port;
    }
    TK_INFO("serial channel: {} open ({},{},{},{})", name, parsed->baudRate, parsed->dataBits,
            parsed->parity, parsed->stopBits);
    // Read handlers run on this same thread only after open() returns, so reportState(name, true)
    // precedes any receivedData for the port.
    read(port);
    reportState(name, true);
}

void DataExchangeChannelCOM::Impl::read(const PortPtr& port) {
    detail::readUnits(
        port,
        [this, port](std::string units) {
            // One message per delivered block of whole units. Only host and channelType are set;
            // port and connectionTag stay 0.
            RecvMsg message;
            message.data = std::move(units);
            message.address.host = port->name;
            message.address.channelType = static_cast<int32_t>(ChannelType::Com);
            detail::emitGuarded("serial channel receivedData slot", received, message);
        },
        [this, port](const asio::error_code& ec) {
            TK_WARN("serial channel: reading {} failed: {}", port->name, ec.message());
            close(port, "closed after a read error", true);
        });
}

void DataExchangeChannelCOM::Impl::writeFailed(const PortPtr& port, const asio::error_code& ec) {
    // Warns only while the port is still marked open. close() is called in either case and returns
    // early when shutDown reports false.
    if (port->open) {
        TK_WARN("serial channel: writing {} failed: {}", port->name, ec.message());
    }
    close(port, "closed after a write error", true);
}

void DataExchangeChannelCOM::Impl::close(const PortPtr& port, const std::string& why, bool report) {
    if (!detail::shutDown(*port, kSerialName, port->name)) {
        return;
    }
    {
        std::lock_guard lock(portsMutex);
        const auto it = ports.find(port->name);
        // Erases only if the entry is still this port: a reopen may have put a newer Port under
        // the same name, and that one must stay.
        if (it != ports.end() && it->second == port) {
            ports.erase(it);
        }
    }
    TK_INFO("serial channel: {} {}", port->name, why);
    if (report) {
        reportState(port->name, false);
    }
}

PortPtr DataExchangeChannelCOM::Impl::find(const std::string& name) const {
    std::lock_guard lock(portsMutex);
    const auto it = ports.find(name);
    // Returns a shared copy, which keeps the port alive after the lock is released.
    return it == ports.end() ? nullptr : it->second;
}

DataExchangeChannelCOM::DataExchangeChannelCOM()
    : _impl(std::make_unique<Impl>(receivedData, portStateChanged)) {}

DataExchangeChannelCOM::~DataExchangeChannelCOM() {
    // Closes the ports and ends the thread before Impl, and the context the ports belong to, are
    // destroyed.
    stop();
}

bool DataExchangeChannelCOM::init() {
    // From a slot the thread runs by definition: there is nothing to start.
    if (_impl->io.inThisThread()) {
        return true;
    }
    return _impl->lifecycle.run("init", [&] {
        if (_impl->io.running()) {
            return true;
        }
        // Set while no I/O thread runs, so nothing else reads it concurrently.
        _impl->acceptOpens = true;
        return _impl->io.start();
    });
}

bool DataExchangeChannelCOM::send(const std::string& bytes, const std::string& portName) {
    return TK::callGuarded("serial channel send", false, [&] {
        const auto port = _impl->find(portName);
        if (!port) {
            TK_DEBUG("serial channel: {} is not open; {} bytes not sent", portName, bytes.size());
            return false;
        }
        // Captures the port by shared_ptr, which keeps it alive until the queued write reports.
        const auto failed = [impl = _impl.get(), port](const asio::error_code& ec) {
            impl->writeFailed(port, ec);
        };
        // The last callback is the warning given when the queue refuses the bytes.
        return detail::queueWrite(_impl->io.context(), port, bytes, failed, [&] {
            TK_WARN(
                "serial channel: {} is not keeping up: more than {} "
                "bytes would be pending; {} bytes not sent",
                portName, kMaxPendingBytes, bytes.size());
        });
    });
}

std::vector<std::string> DataExchangeChannelCOM::searchCom() {
    // Returns an empty list if the scan throws.
    return TK::callGuarded("serial channel searchCom", std::vector<std::string>{},
                           [] { return detail::listSerialPorts("/dev", "/sys/class/tty"); });
}

void DataExchangeChannelCOM::openCom(const std::string& portName, const std::string& settings) {
    TK::callGuarded("serial channel openCom", [&] {
        const auto post = [&] {
            // Copies name and settings into the job, because the caller's strings may be gone by
            // the time it runs.
            asio::post(_impl->io.context(), [impl = _impl.get(), portName, settings] {
                impl->open(portName, settings);
            });
        };
        // From a slot the thread is running by definition, and the lifecycle lock may be held
        // by a stop() waiting for this very thread.
        if (_impl->io.inThisThread()) {
            post();
            return;
        }
        auto lock = _impl->lifecycle.lock();
        if (_impl->io.running()) {
            post();  // under the lock, so a concurrent stop() sees it before its thread ends
            return;
        }
        // Unlocks before reporting, so a portStateChanged slot that calls init() does not block on
        // the lifecycle mutex this thread still holds.
        lock.unlock();
        TK_ERROR("serial channel: init() must come before opening {}", portName);
        _impl->reportState(portName, false);
    });
}

bool DataExchangeChannelCOM::closeCom(const std::string& portName) {
    return TK::callGuarded("serial channel closeCom", false, [&] {
        PortPtr port;
        {
            std::lock_guard lock(_impl->portsMutex);
            const auto it = _impl->ports.find(portName);
            if (it == _impl->ports.end()) {
                TK_DEBUG("serial channel: {} is not open; nothing to close", portName);
                return false;
            }
            port = it->second;
            // Erased at once, so a second closeCom() for the name returns false and send() stops
            // finding the port before the posted close runs.
            _impl->ports.erase(it);
        }
        asio::post(_impl->io.context(),
                   [impl = _impl.get(), port] { impl->close(port, "closed", true); });
        return true;
    });
}

bool DataExchangeChannelCOM::stop() {
    return _impl->lifecycle.run("stop", [&] {
        _impl->io.stop([impl = _impl.get()] {
            // Cleared first, so an open handled after this job reports false instead of leaving a
            // port reading.
            impl->acceptOpens = false;
            std::vector<PortPtr> open;
            {
                // Snapshots the map, because close() takes portsMutex itself to erase each entry.
                std::lock_guard portsLock(impl->portsMutex);
                for (const auto& entry : impl->ports) {
                    open.push_back(entry.second);
                }
            }
            for (const auto& port : open) {
                impl->close(port, "closed: channel stopped", true);
            }
        });
        return true;
    });
}

}  // namespace orla::centralcontrolnetwork
