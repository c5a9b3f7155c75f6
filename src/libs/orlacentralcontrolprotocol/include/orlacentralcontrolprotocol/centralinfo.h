#pragma once

// The service's settings as they are stored in the host's INI files, and the names of the
// host settings component's actions that change the channels.

namespace orla::centralcontrol::centralinfo {

inline constexpr const char* kSection = "CentralInfo";

// Integer: numbering compatibility with older controllers when above 0 (default 0).
inline constexpr const char* kCompatibilityOldR5 = "CompatibilityOldR5";
// The channels: open flags and ports.
inline constexpr const char* kTcpOpen = "TcpOpen";
inline constexpr const char* kTcpPort = "TcpPort";
inline constexpr const char* kUdpOpen = "UdpOpen";
inline constexpr const char* kUdpPort = "UdpPort";

// Actions of the host's settings component.
inline constexpr const char* kOpenTcpPortAction = "openTcpPort";
inline constexpr const char* kOpenUdpPortAction = "openUdpPort";
inline constexpr const char* kSetTcpPortAction = "setTcpPort";
inline constexpr const char* kSetUdpPortAction = "setUdpPort";

}  // namespace orla::centralcontrol::centralinfo
