// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Why a line's request to this address would reach other devices than one, or none, given the
// machine's own subnets; nothing when it reaches one. shown names the device in the message.
std::optional<std::string> MultipleDeviceReason(TIPv4Address device, const std::string& shown,
                                                std::span<const TLocalNetwork> networks);

}  // namespace krt40
