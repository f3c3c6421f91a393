// SPDX-License-Identifier: MIT
// Czech texts of krt40-setip that the single device and the plan share.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/stream_out.h"
#include "protocol/ipv4_address.h"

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

// A plan's line whose requests drew acknowledgements from other addresses than the device's:
// every one of them named, since each may have taken the new address.
inline std::string AnsweredElsewhereMessage(bool acknowledged, TIPv4Address newAddress,
                                            const std::vector<TIPv4Address>& from) {
    std::string addresses;
    for (const TIPv4Address address : from) {
        addresses += (addresses.empty() ? "" : ", ") + FormatIPAddress(address);
    }
    if (acknowledged) {
        return "Zařízení potvrdilo novou IP adresu " + FormatIPAddress(newAddress) +
               ", potvrzení ale přišla i z jiných adres: " + addresses +
               ". Novou IP adresu mohla převzít i tato zařízení.";
    }
    return "Zařízení nepotvrdilo, potvrzení přišla z jiných adres: " + addresses +
           ". Novou IP adresu " + FormatIPAddress(newAddress) + " mohla převzít tato zařízení.";
}
inline std::string AnsweredElsewhereCount(std::size_t lines) {
    return "U " + std::to_string(lines) +
           " řádků odpověděla jiná zařízení než to, kterému požadavky patřily: novou IP adresu "
           "mohla převzít ona.";
}

// The report's row for a line whose requests are going out names where they go, so that an undo
// plan made from a report cut short knows a named device's address too. Neither separator is in
// it, so that it needs no quotes.
inline constexpr std::string_view SendingMessagePrefix = "Odesílá se na ";
inline std::string SendingMessage(TIPv4Address device) {
    return std::string(SendingMessagePrefix) + FormatIPAddress(device) +
           ". Bez výsledku níže mohlo zařízení požadavek přijmout a už mít novou adresu.";
}

inline constexpr std::string_view MsgOutputFailed = "Výsledek nelze zapsat na standardní výstup.";
inline constexpr std::string_view MsgReportFailed = "Zprávu nelze zapsat: ";
inline constexpr std::string_view MsgUndoFailed = "Plán zpět nelze zapsat: ";

// Why an output that is a stream was given up, as the line after the one that says it could
// not be written; nothing where it was not given up, or its write failed outright.
inline std::string GivenUpLine(const std::optional<TStreamWrite>& end) {
    if (end == TStreamWrite::Stopped) {
        return "Zápis byl přerušen (Ctrl+C, SIGTERM nebo SIGHUP).\n";
    }
    if (end == TStreamWrite::Stalled) {
        return "Za " + std::to_string(StreamStallLimit.count()) +
               " s se nic nezapsalo; zápis byl vzdán.\n";
    }
    return {};
}

}  // namespace krt40
