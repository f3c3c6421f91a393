// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets.h"
#include "protocol/ipaddress.h"

namespace krt40 {

// The plan's one address form: four decimal numbers of 0 to 255 joined by single dots, with
// nothing before, between or after them.
std::optional<TIPv4Address> ParsePlanAddress(std::string_view text);

// Whether a text not in the plan's form is still made as a number is (digits, dots, x, hex
// digits, colons, with at least one digit or colon; blanks and control characters aside), so
// that it is refused rather than handed to a resolver that reads octal, hexadecimal, short and
// IPv6 forms its own way.
bool LooksNumeric(std::string_view text);

// Addresses no single device can hold: the limited broadcast, 0.0.0.0/8, groups (224.0.0.0/4),
// 240.0.0.0/4, and the network and broadcast address of the machine's own subnets.
enum class TRangeKind {
    LimitedBroadcast,
    ThisNetwork,
    Group,
    Reserved,
    SubnetBroadcast,
    SubnetAddress
};

struct TRangeFault {
    TRangeKind Kind = TRangeKind::LimitedBroadcast;
    // The subnet, as a.b.c.d/n, for the two kinds that belong to one.
    std::string Subnet;
};

// Which of them the address is, given the machine's own subnets; nothing for a device's address.
std::optional<TRangeFault> FindRangeFault(TIPv4Address address,
                                          std::span<const TLocalNetwork> networks);

// What the address is, in Czech, to follow "je": "adresa skupiny (multicast)".
std::string RangeFaultText(const TRangeFault& fault);

// Whether a plan takes an address outside the machine's own subnets that ends in .0 or .255.
// Behind a router such an address may be a subnet's broadcast, or its network address, which
// some hosts also take for one; in a subnet larger than /24 it may as well be one device's.
enum class TEdgeOctet { Refused, Allowed };

// The option that lets a plan take them, named in the message that refuses one.
inline constexpr std::string_view AllowEdgeOctetOption = "--allow-edge-octet";

// Whether the address is in none of the given subnets and ends in .0 or .255.
bool MayBeRemoteBroadcast(TIPv4Address address, std::span<const TLocalNetwork> networks);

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
