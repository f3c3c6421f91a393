// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "protocol/ipaddress.h"

namespace krt40 {

// Texts that the single-device form and the plan share.
inline constexpr std::string_view MsgNewAddressForm =
    "Nová IP adresa musí být ve tvaru a.b.c.d a jiná než 0.0.0.0: ";

inline std::string AcknowledgedMessage(TIPv4Address newAddress) {
    return "Zařízení potvrdilo novou IP adresu " + FormatIPAddress(newAddress) + ".";
}

}  // namespace krt40
