// SPDX-License-Identifier: MIT
// What the plan says of an address no single device can hold, as a device's or as a new one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets/sockets.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// Whether a plan takes an address outside the machine's own subnets that ends in .0 or .255,
// which behind a router may be a subnet's broadcast, as one device's.
enum class TEdgeOctet { Refused, Allowed };

// The option that lets a plan take them, named in the message that refuses one.
inline constexpr std::string_view AllowEdgeOctetOption = "--allow-edge-octet";

// Why a line's request to this address would reach other devices than one, or none, given the
// machine's own subnets; nothing when it reaches one. shown names the device in the message.
std::optional<std::string> MultipleDeviceReason(TIPv4Address device, const std::string& shown,
                                                std::span<const TLocalNetwork> networks,
                                                TEdgeOctet edge);

// Why a device moved to this new address could not be reached there, given the machine's own
// subnets: the ranges above, the machine's own addresses, 127.0.0.0/8 and 169.254.0.0/16;
// nothing for an address a device can hold.
std::optional<std::string> UnreachableNewReason(TIPv4Address address,
                                                std::span<const TLocalNetwork> networks,
                                                TEdgeOctet edge);

// Both of the above for one line, device first: a line may be wrong at either end.
std::vector<std::string> LineEndFaults(TIPv4Address device, const std::string& shown,
                                       TIPv4Address newAddress,
                                       std::span<const TLocalNetwork> networks, TEdgeOctet edge);

}  // namespace krt40
