// SPDX-License-Identifier: MIT
// The dotted form of an IPv4 address, read and written.
#include "protocol/ipv4_address.h"

namespace krt40 {

// Reads and writes the dotted form through the address's four bytes in order, so neither direction
// depends on the host's byte order. Parsing walks the text once, from left to right, and gives
// nothing at the first mismatch.
std::optional<TIPv4Address> ParseDottedForm(std::string_view text) {
    TIPv4Address::TBytes bytes{};
    std::size_t position = 0;
    // Tests the bound first, so it can be asked about the end of the text; an empty text therefore
    // fails at the first number.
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
            // Steps past one dot only, so in 1..2.3 the second number would start on a dot and is
            // refused.
            ++position;
        } else if (dotFollows) {
            return std::nullopt;
        }
    }
    return TIPv4Address::FromBytes(bytes);
}

std::string FormatIPAddress(TIPv4Address address) {
    const TIPv4Address::TBytes bytes = address.Bytes();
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
