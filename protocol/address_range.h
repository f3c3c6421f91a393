// SPDX-License-Identifier: MIT
// Addresses that no single device can hold, and the forms an address is read in.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/sockets/sockets.h"
#include "protocol/ipv4_address.h"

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

// Whether the address is in none of the machine's own subnets and ends in .0 or .255: behind a
// router it may be a subnet's broadcast, or its network address, which some hosts also take for
// one; in a subnet larger than /24 it may as well be one device's.
bool MayBeRemoteBroadcast(TIPv4Address address, std::span<const TLocalNetwork> networks);

// Addresses where a host answers only for this machine or its own link: 127.0.0.0/8,
// 169.254.0.0/16, and the machine's own addresses.
enum class TLocalOnlyKind { Loopback, LinkLocal, ThisMachine };

// Which of them the address is, in that order, given the machine's own subnets.
std::optional<TLocalOnlyKind> FindLocalOnly(TIPv4Address address,
                                            std::span<const TLocalNetwork> networks);

}  // namespace krt40
