// SPDX-License-Identifier: MIT
// The IPv4 address as a value with its dotted form: the one place where its bytes become a number
// in either byte order.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace krt40 {

// An IPv4 address, held as its four bytes go onto the wire and into a socket address: the first
// number of the dotted form first. Addresses compare as the numbers of the dotted form do, the
// first number first, so 9.255.255.255 comes before 10.0.0.0. Made with nothing it is 0.0.0.0,
// the unspecified address, which is also what a failed conversion gives.
class TIPv4Address {
public:
    using TBytes = std::array<std::uint8_t, 4>;

    constexpr TIPv4Address() = default;

    static constexpr TIPv4Address FromBytes(const TBytes& bytes) {
        return TIPv4Address(std::bit_cast<std::uint32_t>(bytes));
    }

    // From one number with the first dotted number in its highest byte, the form prefix
    // arithmetic counts in: 10.1.2.250 is 0x0A0102FA.
    static constexpr TIPv4Address FromHostOrder(std::uint32_t value) {
        return FromBytes({static_cast<std::uint8_t>(value >> 24),
                          static_cast<std::uint8_t>(value >> 16),
                          static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
    }

    // From the number a socket address keeps (sin_addr.s_addr): the bytes in memory in wire
    // order, so that its value depends on the machine's own byte order.
    static constexpr TIPv4Address FromWireOrder(std::uint32_t value) { return TIPv4Address(value); }

    constexpr TBytes Bytes() const { return std::bit_cast<TBytes>(Wire); }

    constexpr std::uint32_t HostOrder() const {
        const TBytes bytes = Bytes();
        return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
               std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
    }

    constexpr std::uint32_t WireOrder() const { return Wire; }

    // 0.0.0.0, which names no host.
    constexpr bool IsUnspecified() const { return Wire == 0; }

    constexpr bool operator==(const TIPv4Address&) const = default;

    constexpr std::strong_ordering operator<=>(const TIPv4Address& other) const {
        return HostOrder() <=> other.HostOrder();
    }

private:
    constexpr explicit TIPv4Address(std::uint32_t wire) : Wire(wire) {}

    // The four bytes as they are on the wire, kept as one number for the socket address.
    std::uint32_t Wire = 0;
};

// The dotted form alone: four decimal numbers of 0 to 255, any count of digits each, joined by
// single dots; whatever follows the fourth number (other than a dot) is ignored.
std::optional<TIPv4Address> ParseDottedForm(std::string_view text);

std::string FormatIPAddress(TIPv4Address address);

}  // namespace krt40
