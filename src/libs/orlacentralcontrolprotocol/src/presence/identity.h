#pragma once

#include <string>
#include <string_view>

#include <orlacentralcontrolwire/records.h>

namespace orla::centralcontrol {

// Identity the service announces in the handshake and the presence broadcast.
inline constexpr std::string_view kVersionA = "4.0.0";
inline constexpr int kVersionBMajor = 2;
inline constexpr int kVersionBMinor = 3;
inline constexpr int kVersionBPatch = 0;
inline constexpr std::string_view kProductName = "Vireo_DU4_Max";
inline constexpr std::string_view kPeerModelPrefix = "[P]_";

std::string versionB();
// The product name with blanks for underscores.
std::string productDisplayName();
std::string peerModelDisplayName();

// Where controllers can reach this service: the address the channels listen on when it is a
// specific one, else the machine's own address.
std::string announcedAddress();

// The identity block: `peerModel` picks version B, else version A; `displayName` as given.
wire::Identity identity(std::string displayName, bool peerModel);

}  // namespace orla::centralcontrol
