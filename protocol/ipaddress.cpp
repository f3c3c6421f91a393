// SPDX-License-Identifier: MIT
#include "protocol/ipaddress.h"

#include <cstring>

namespace krt40 {

// Converts IPv4 addresses between text, four bytes and a number by copying the bytes without
// reordering them, so the first dotted number stays at the lowest address and the number's value
// depends on the host's byte order. ParseIPAddress tries the dotted form before it asks the
// sockets layer for a name.
TIPv4Address IPv4AddressFromBytes(const std::array<std::uint8_t, 4>& bytes) {
    TIPv4Address address = 0;
    std::memcpy(&address, bytes.data(), bytes.size());
    return address;
}

std::array<std::uint8_t, 4> IPv4AddressBytes(TIPv4Address address) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    return bytes;
}

std::optional<TIPv4Address> ParseDottedForm(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
    std::size_t position = 0;
    const auto isDigit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    for (std::size_t number = 0; number < bytes.size(); ++number) {
        if (!isDigit(position)) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (; isDigit(position); ++position) {
            value = value * 10 + static_cast<unsigned>(text[position] - '0');
            // Checked after each digit, so value never passes 2559 and a long run of digits cannot
            // overflow it; 007 still reads as 7.
            if (value > 255) {
                return std::nullopt;
            }
        }
        bytes[number] = static_cast<std::uint8_t>(value);
        const bool dotFollows = position < text.size() && text[position] == '.';
        if (number < bytes.size() - 1) {
            if (!dotFollows) {
                return std::nullopt;
            }
            ++position;
        } else if (dotFollows) {
            return std::nullopt;
        }
    }
    return IPv4AddressFromBytes(bytes);
}

TIPv4Address ParseIPAddress(const std::string& text, TSocketsLayer& sockets) {
    if (const auto dotted = ParseDottedForm(text)) {
        return *dotted;
    }
    return sockets.LookupHost(text).value_or(0);
}

std::string FormatIPAddress(TIPv4Address address) {
    const auto bytes = IPv4AddressBytes(address);
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(bytes[i]);
    }
    return text;
}

}  // namespace krt40
