// SPDX-License-Identifier: MIT
// The new address read and judged before anything is sent.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "protocol/ipv4_address.h"

namespace krt40 {

// How strictly a new address is read: the single device takes the dotted form as the window
// does; a plan takes exactly four decimal numbers and nothing else, since its texts come from
// files that other programs wrote.
enum class TAddressForm { Dotted, Plan };

// The new address as it will be sent, or the message that refuses it. Nobody reads the question
// in a script, so an address that would go out as 0.0.0.0 is refused before anything is sent.
struct TNewAddress {
    std::optional<TIPv4Address> Address;
    std::string Fault;
};
TNewAddress ReadNewAddress(std::string_view text, TAddressForm form);

}  // namespace krt40
