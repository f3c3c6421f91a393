// SPDX-License-Identifier: MIT
// IPv4 addresses: their dotted form, their bytes and their conversion from a name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sockets/sockets.h"

namespace krt40 {

// An IPv4 address with the first number of the dotted form in the lowest-addressed byte, so that
// it goes into a socket address and onto the wire unchanged. 0 is what a failed conversion gives.
using TIPv4Address = std::uint32_t;

TIPv4Address IPv4AddressFromBytes(const std::array<std::uint8_t, 4>& bytes);
std::array<std::uint8_t, 4> IPv4AddressBytes(TIPv4Address address);

// The dotted form alone: four decimal numbers of 0 to 255, any count of digits each, joined by
// single dots; whatever follows the fourth number (other than a dot) is ignored.
std::optional<TIPv4Address> ParseDottedForm(std::string_view text);

// The dotted form, else the whole text as a host name; 0 when neither gives an address. The host
// lookup answers only while the sockets layer is started.
TIPv4Address ParseIPAddress(const std::string& text, TSocketsLayer& sockets = SystemSockets());

std::string FormatIPAddress(TIPv4Address address);

}  // namespace krt40
