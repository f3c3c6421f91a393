// SPDX-License-Identifier: MIT
// Czech texts of krt40-setip that the single device and the plan share.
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

// After "Zařízení se nehlásí.": the requests went out, and only the acknowledgement may have
// been lost on the way back.
inline std::string MayHaveArrivedMessage(int sent, TIPv4Address newAddress) {
    return "Požadavky odešly (" + std::to_string(sent) +
           "×) a mohly dojít: zařízení už může mít novou IP adresu " + FormatIPAddress(newAddress) +
           ".";
}
// After "Zařízení se nehlásí.": the device is on a link of ours and never answered ARP, so that
// none of the requests left for it.
inline std::string NoRequestReachedMessage(TIPv4Address device) {
    return "Na adrese " + FormatIPAddress(device) +
           " nic neodpovídá na ARP: žádný požadavek nedošel k žádnému zařízení.";
}

inline constexpr std::string_view MsgSilentMayHaveArrived =
    "U zařízení, která se nehlásí, požadavky odešly a mohly dojít: tato zařízení už mohou mít "
    "novou IP adresu.";

// With --check, after "Zařízení se nehlásí.": the new address was free before the requests and
// answers now.
inline std::string MostLikelyChangedMessage(TIPv4Address newAddress) {
    return "Na nové IP adrese " + FormatIPAddress(newAddress) +
           " teď něco odpovídá, před změnou neodpovídalo nic: zařízení ji nejspíš převzalo, "
           "ztratilo se jen potvrzení.";
}
inline std::string MostLikelyChangedCount(std::size_t devices) {
    return "U " + std::to_string(devices) +
           " zařízení se potvrzení ztratilo, na nových IP adresách ale odpovídají: změnu "
           "nejspíš provedla.";
}

inline constexpr std::string_view MsgPlanNotRun = "Plán nebyl proveden, nic nebylo odesláno.";

inline constexpr std::string_view MsgOutputFailed = "Výsledek nelze zapsat na standardní výstup.";
inline constexpr std::string_view MsgReportFailed = "Zprávu nelze zapsat: ";
inline constexpr std::string_view MsgUndoFailed = "Plán zpět nelze zapsat: ";

}  // namespace krt40
