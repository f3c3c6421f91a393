// SPDX-License-Identifier: MIT
#include "protocol/address_range.h"

#include <algorithm>
#include <cstdint>

namespace krt40 {
namespace {

// Prefix arithmetic counts in host order, the first dotted number highest.
constexpr std::uint32_t LimitedBroadcast = 0xFFFFFFFF;

std::uint32_t MaskOf(int prefixLength) {
    // A prefix of 0 is answered apart, because shifting a 32-bit value by 32 is undefined. 24
    // shifts by 8 and gives 0xFFFFFF00; lengths above 32 count as 32.
    return prefixLength <= 0 ? 0 : ~std::uint32_t{0} << (32 - std::min(prefixLength, 32));
}

// start must have its host bits clear, or nothing ever matches.
bool InRange(std::uint32_t value, std::uint32_t start, int prefixLength) {
    return (value & MaskOf(prefixLength)) == start;
}

}  // namespace

std::optional<TIPv4Address> ParsePlanAddress(std::string_view text) {
    // The dotted form reader stops after the fourth number; here nothing may follow it.
    const std::optional<TIPv4Address> address = ParseDottedForm(text);
    if (!address) {
        return std::nullopt;
    }
    const bool onlyDigitsAndDots = std::all_of(
        text.begin(), text.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
    return onlyDigitsAndDots && std::count(text.begin(), text.end(), '.') == 3 ? address
                                                                               : std::nullopt;
}

bool LooksNumeric(std::string_view text) {
    // Control characters and blanks count for nothing: a resolver may skip them at the end.
    const auto isNumberCharacter = [](char c) {
        // As unsigned, bytes of 0x80 and up stay large; a signed char would make them negative and
        // pass them as control characters.
        const auto byte = static_cast<unsigned char>(c);
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
               c == 'x' || c == 'X' || c == '.' || c == ':' || byte <= 0x20 || byte == 0x7F;
    };
    // Hex letters alone do not make a number, so "cafe" stays a possible host name while "cafe1"
    // and "0x7f.1" look numeric. An empty text does not.
    const bool hasDigitOrColon = std::any_of(
        text.begin(), text.end(), [](char c) { return c == ':' || (c >= '0' && c <= '9'); });
    return hasDigitOrColon && std::all_of(text.begin(), text.end(), isNumberCharacter);
}

std::optional<TRangeFault> FindRangeFault(TIPv4Address address,
                                          std::span<const TLocalNetwork> networks) {
    const std::uint32_t value = address.HostOrder();
    if (value == LimitedBroadcast) {
        return TRangeFault{TRangeKind::LimitedBroadcast, {}};
    }
    if (InRange(value, 0x00000000, 8)) {
        return TRangeFault{TRangeKind::ThisNetwork, {}};
    }
    if (InRange(value, 0xE0000000, 4)) {
        return TRangeFault{TRangeKind::Group, {}};
    }
    if (InRange(value, 0xF0000000, 4)) {
        return TRangeFault{TRangeKind::Reserved, {}};
    }
    for (const TLocalNetwork& network : networks) {
        // A /31 holds two hosts and a /32 one: neither has a network or broadcast address.
        if (network.PrefixLength < 0 || network.PrefixLength > 30) {
            continue;
        }
        const std::uint32_t mask = MaskOf(network.PrefixLength);
        const std::uint32_t start = network.Address.HostOrder() & mask;
        std::string subnet = FormatIPAddress(TIPv4Address::FromHostOrder(start)) + '/' +
                             std::to_string(network.PrefixLength);
        if (value == (start | ~mask)) {
            return TRangeFault{TRangeKind::SubnetBroadcast, std::move(subnet)};
        }
        if (value == start) {
            return TRangeFault{TRangeKind::SubnetAddress, std::move(subnet)};
        }
    }
    return std::nullopt;
}

std::string RangeFaultText(const TRangeFault& fault) {
    switch (fault.Kind) {
        case TRangeKind::LimitedBroadcast:
            return "broadcast všech zařízení v síti";
        case TRangeKind::ThisNetwork:
            return "z rozsahu 0.0.0.0/8, kde žádné zařízení není";
        case TRangeKind::Group:
            return "adresa skupiny (multicast)";
        case TRangeKind::Reserved:
            return "z vyhrazeného rozsahu 240.0.0.0/4, kde žádné zařízení není";
        case TRangeKind::SubnetBroadcast:
            return "broadcast podsítě " + fault.Subnet + " tohoto počítače";
        case TRangeKind::SubnetAddress:
            return "adresa podsítě " + fault.Subnet + " tohoto počítače, ne zařízení";
    }
    // Reached only for a value that is none of the enumerators; the switch has no default.
    return {};
}

bool MayBeRemoteBroadcast(TIPv4Address address, std::span<const TLocalNetwork> networks) {
    const std::uint32_t value = address.HostOrder();
    const std::uint32_t last = value & 0xFF;
    if (last != 0 && last != 0xFF) {
        return false;
    }
    return std::none_of(networks.begin(), networks.end(), [value](const TLocalNetwork& network) {
        return InRange(value, network.Address.HostOrder() & MaskOf(network.PrefixLength),
                       network.PrefixLength);
    });
}

std::optional<TLocalOnlyKind> FindLocalOnly(TIPv4Address address,
                                            std::span<const TLocalNetwork> networks) {
    const std::uint32_t value = address.HostOrder();
    if (InRange(value, 0x7F000000, 8)) {
        return TLocalOnlyKind::Loopback;
    }
    if (InRange(value, 0xA9FE0000, 16)) {
        return TLocalOnlyKind::LinkLocal;
    }
    // The whole address must be equal; a neighbour in the same subnet is not a match.
    const bool own =
        std::any_of(networks.begin(), networks.end(),
                    [address](const TLocalNetwork& network) { return network.Address == address; });
    return own ? std::optional(TLocalOnlyKind::ThisMachine) : std::nullopt;
}

}  // namespace krt40
