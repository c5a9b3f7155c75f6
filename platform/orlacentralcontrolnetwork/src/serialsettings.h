#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orla::centralcontrolnetwork::detail {

struct SerialSettings {
    unsigned baudRate = 9600;
    unsigned dataBits = 8;
    char parity = 'N';  // 'N', 'E' or 'O'
    unsigned stopBits = 1;
};

// Parses "baud,databits,parity,stopbits", e.g. "115200,8,N,1": baud a positive decimal number,
// data bits 5 to 8, parity N/E/O (either case), stop bits 1 or 2; blanks around fields are
// ignored. Empty text means the defaults ("9600,8,N,1"); anything else malformed gives nullopt.
// Whether the port supports the baud rate is only known when it is applied.
std::optional<SerialSettings> parseSerialSettings(std::string_view text);

// Serial device paths found in `devDir`: names starting with ttyS, ttyUSB, ttyACM or ttyAMA,
// plus every tty that `sysClassTtyDir` (normally /sys/class/tty) shows a device behind.
// Sorted with naturalLess, without duplicates. Unreadable directories give what could be read.
std::vector<std::string> listSerialPorts(const std::string& devDir,
                                         const std::string& sysClassTtyDir);

// Orders runs of digits by value, so "/dev/ttyS2" comes before "/dev/ttyS10".
bool naturalLess(std::string_view a, std::string_view b) noexcept;

}  // namespace orla::centralcontrolnetwork::detail
