// SPDX-License-Identifier: MIT
// What the plan says of an address no single device can hold, as a device's or as a new one.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "platform/sockets/sockets.h"
#include "protocol/ipaddress.h"

namespace krt40 {

// Why a line's request to this address would reach other devices than one, or none, given the
// machine's own subnets; nothing when it reaches one. shown names the device in the message.
std::optional<std::string> MultipleDeviceReason(TIPv4Address device, const std::string& shown,
                                                std::span<const TLocalNetwork> networks);

// Why a device moved to this new address could not be reached there, given the machine's own
// subnets; nothing for an address a device can hold.
std::optional<std::string> UnreachableNewReason(TIPv4Address address,
                                                std::span<const TLocalNetwork> networks);

}  // namespace krt40
