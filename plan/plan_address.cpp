// SPDX-License-Identifier: MIT
// The plan's sentences on addresses no single device can hold, built on their ranges.
#include "plan/plan_address.h"

#include "protocol/address_range.h"

namespace krt40 {

std::optional<std::string> MultipleDeviceReason(TIPv4Address device, const std::string& shown,
                                                std::span<const TLocalNetwork> networks) {
    const std::optional<TRangeFault> fault = FindRangeFault(device, networks);
    if (!fault) {
        return std::nullopt;
    }
    const std::string subject = "ZAŘÍZENÍ " + shown;
    switch (fault->Kind) {
        case TRangeKind::LimitedBroadcast:
            return subject + " by v plánu oslovilo všechna zařízení v síti.";
        case TRangeKind::Group:
        case TRangeKind::SubnetBroadcast:
            return subject + " je " + RangeFaultText(*fault) +
                   " a oslovilo by všechna zařízení v ní.";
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
                                                std::span<const TLocalNetwork> networks) {
    const std::optional<TRangeFault> fault = FindRangeFault(address, networks);
    if (!fault) {
        return std::nullopt;
    }
    return "NOVÁ " + FormatIPAddress(address) + " je " + RangeFaultText(*fault) +
           "; zařízení by na ní nebylo k zastižení.";
}

}  // namespace krt40
