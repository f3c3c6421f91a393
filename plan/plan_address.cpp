// SPDX-License-Identifier: MIT
// The plan's sentences on addresses no single device can hold, built on their ranges.
#include "plan/plan_address.h"

#include "protocol/address_range.h"

namespace krt40 {
namespace {

// Builds the Czech sentences that refuse an address at either end of a plan line. Both checks ask
// FindRangeFault first and MayBeRemoteBroadcast last, so a definite range fault takes precedence
// over a suspicion about .0 or .255, and edge can lift only the suspicion. LineEndFaults runs both
// checks for one line, and an empty result means that the line passed. RemoteEdgeText and
// LocalOnlyText return fragments without a subject, which the callers put in front.
constexpr std::string_view Unreachable = "; zařízení by na ní nebylo k zastižení.";

// What an address that may be a remote broadcast is, to follow the address.
std::string RemoteEdgeText(TIPv4Address address) {
    const bool broadcast = address.Bytes()[3] == 0xFF;
    return "není v žádné podsíti tohoto počítače a končí na " +
           std::string(broadcast ? ".255" : ".0") + ": za routerem může být " +
           (broadcast ? "broadcastem" : "adresou") + " své podsítě";
}

std::string AllowEdgeOctetHint() {
    return " Je-li to adresa jednoho zařízení (třeba v podsíti /23), povolte ji volbou " +
           std::string(AllowEdgeOctetOption) + ".";
}

// What a new address that only this machine or its link answers for is, and why no device
// belongs there, to follow the address.
std::string LocalOnlyText(TLocalOnlyKind kind) {
    switch (kind) {
        case TLocalOnlyKind::Loopback:
            return "je z rozsahu 127.0.0.0/8, kde je jen tento počítač sám" +
                   std::string(Unreachable);
        case TLocalOnlyKind::LinkLocal:
            // Unreachable is not appended here, since a link-local device could still be reached
            // from its own network.
            return "je z rozsahu 169.254.0.0/16, jehož adresy si počítače přidělují samy a žádný "
                   "router je nepředá dál; zařízení by na ní bylo k zastižení nanejvýš ze své "
                   "sítě.";
        case TLocalOnlyKind::ThisMachine:
            break;
    }
    return "je IP adresa tohoto počítače; zařízení by na ní nebylo k zastižení, odpovídal by "
           "tento počítač.";
}

}  // namespace

std::optional<std::string> MultipleDeviceReason(TIPv4Address device, const std::string& shown,
                                                std::span<const TLocalNetwork> networks,
                                                TEdgeOctet edge) {
    const std::string subject = "ZAŘÍZENÍ " + shown;
    const std::optional<TRangeFault> fault = FindRangeFault(device, networks);
    if (!fault) {
        // No range matched, so only the ending is in doubt. With Allowed the address passes as one
        // device's.
        if (edge == TEdgeOctet::Refused && MayBeRemoteBroadcast(device, networks)) {
            return subject + " " + RemoteEdgeText(device) + " a oslovit všechna zařízení v ní." +
                   AllowEdgeOctetHint();
        }
        return std::nullopt;
    }
    switch (fault->Kind) {
        case TRangeKind::LimitedBroadcast:
            return subject + " by v plánu oslovilo všechna zařízení v síti.";
        case TRangeKind::Group:
        case TRangeKind::SubnetBroadcast:
            return subject + " je " + RangeFaultText(*fault) +
                   " a oslovilo by všechna zařízení v ní.";
        // Worded as a possibility ("mohla by"), where the group and broadcast cases above state it
        // as certain.
        case TRangeKind::SubnetAddress:
            return subject + " je " + RangeFaultText(*fault) +
                   "; mohla by oslovit všechna zařízení v ní.";
        case TRangeKind::ThisNetwork:
        case TRangeKind::Reserved:
            break;
    }
    return subject + " je " + RangeFaultText(*fault) + ".";
}

std::optional<std::string> UnreachableNewReason(TIPv4Address address,
                                                std::span<const TLocalNetwork> networks,
                                                TEdgeOctet edge) {
    const std::string subject = "NOVÁ " + FormatIPAddress(address);
    if (const std::optional<TRangeFault> fault = FindRangeFault(address, networks)) {
        return subject + " je " + RangeFaultText(*fault) + std::string(Unreachable);
    }
    // Asked of the new address only; MultipleDeviceReason makes no such check.
    if (const std::optional<TLocalOnlyKind> localOnly = FindLocalOnly(address, networks)) {
        return subject + " " + LocalOnlyText(*localOnly);
    }
    if (edge == TEdgeOctet::Refused && MayBeRemoteBroadcast(address, networks)) {
        return subject + " " + RemoteEdgeText(address) + std::string(Unreachable) +
               AllowEdgeOctetHint();
    }
    return std::nullopt;
}

std::vector<std::string> LineEndFaults(TIPv4Address device, const std::string& shown,
                                       TIPv4Address newAddress,
                                       std::span<const TLocalNetwork> networks, TEdgeOctet edge) {
    std::vector<std::string> faults;
    // Both checks run before the loop starts, so a fault in the device does not hide one in the
    // new address. The elements of a braced list are const, so each is copied into fault, and the
    // move below takes from that copy.
    for (std::optional<std::string> fault : {MultipleDeviceReason(device, shown, networks, edge),
                                             UnreachableNewReason(newAddress, networks, edge)}) {
        if (fault) {
            faults.push_back(std::move(*fault));
        }
    }
    return faults;
}

}  // namespace krt40
