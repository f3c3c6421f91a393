// SPDX-License-Identifier: MIT
// How the stand-in device judges a datagram, as the device does.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "protocol/ipv4_address.h"

namespace krt40 {

// How the device judges a datagram: accepted with the address it is to take, or rejected and why.
struct TRequestVerdict {
    bool Accepted = false;
    TIPv4Address NewAddress;
    std::string Reason;
};

TRequestVerdict CheckSetAddressRequest(std::span<const std::uint8_t> datagram);

}  // namespace krt40
