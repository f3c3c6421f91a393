// SPDX-License-Identifier: MIT
// The address value: its conversions each way, its bytes in memory and in a socket address, its
// order, and 0.0.0.0.
#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include "protocol/ipv4_address.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "platform/sockets/socket_address_conversion.h"

namespace krt40 {
namespace {

using TBytes = TIPv4Address::TBytes;

// Only the named conversions make an address or take a number out of one.
static_assert(!std::is_convertible_v<std::uint32_t, TIPv4Address>);
static_assert(!std::is_constructible_v<TIPv4Address, std::uint32_t>);
static_assert(!std::is_convertible_v<TIPv4Address, std::uint32_t>);
static_assert(!std::is_constructible_v<std::uint32_t, TIPv4Address>);
static_assert(TIPv4Address::FromBytes({10, 1, 2, 250}).HostOrder() == 0x0A0102FA);
static_assert(TIPv4Address::FromHostOrder(0x0A0102FA) == TIPv4Address::FromBytes({10, 1, 2, 250}));

std::vector<std::uint32_t> Numbers() {
    std::vector<std::uint32_t> numbers = {0, 0xFFFFFFFF, 0x000000FF, 0xFF000000, 0x0A0102FA};
    std::mt19937 random(8738);
    for (int i = 0; i < 20000; ++i) {
        numbers.push_back(static_cast<std::uint32_t>(random()));
    }
    return numbers;
}

TEST(IPv4Address, EachConversionRoundTrips) {
    for (const std::uint32_t number : Numbers()) {
        const TIPv4Address fromHost = TIPv4Address::FromHostOrder(number);
        ASSERT_EQ(fromHost.HostOrder(), number);
        ASSERT_EQ(TIPv4Address::FromWireOrder(number).WireOrder(), number);
        ASSERT_EQ(TIPv4Address::FromBytes(fromHost.Bytes()), fromHost);
        ASSERT_EQ(TIPv4Address::FromWireOrder(fromHost.WireOrder()), fromHost);
    }
}

TEST(IPv4Address, HostOrderHasTheFirstNumberHighest) {
    const TIPv4Address address = TIPv4Address::FromBytes({10, 1, 2, 250});
    EXPECT_EQ(address.HostOrder(), 0x0A0102FAu);
    EXPECT_EQ(TIPv4Address::FromHostOrder(0x0A0102FA).Bytes(), (TBytes{10, 1, 2, 250}));
    EXPECT_EQ(FormatIPAddress(TIPv4Address::FromHostOrder(0xC0A80001)), "192.168.0.1");
}

// The wire-order number, as a socket address keeps it, holds the dotted numbers in memory in
// their order on any machine.
TEST(IPv4Address, WireOrderNumberHoldsTheBytesInOrderInMemory) {
    const std::uint32_t wire = TIPv4Address::FromBytes({10, 1, 2, 250}).WireOrder();
    TBytes inMemory{};
    std::memcpy(inMemory.data(), &wire, sizeof wire);
    EXPECT_EQ(inMemory, (TBytes{10, 1, 2, 250}));

    std::uint32_t stored = 0;
    const TBytes onWire{192, 168, 7, 1};
    std::memcpy(&stored, onWire.data(), sizeof stored);
    EXPECT_EQ(TIPv4Address::FromWireOrder(stored), TIPv4Address::FromBytes(onWire));
}

// The system's socket address holds the address as it goes onto the wire, and the port in network
// order, and gives both back unchanged.
TEST(IPv4Address, SocketAddressHoldsTheBytesInWireOrder) {
    const TSocketAddress address{TIPv4Address::FromBytes({10, 1, 2, 250}), 40000};
    const sockaddr_in system = ToSockaddr(address);
    TBytes inAddress{};
    std::memcpy(inAddress.data(), &system.sin_addr, sizeof inAddress);
    EXPECT_EQ(inAddress, (TBytes{10, 1, 2, 250}));
    std::array<std::uint8_t, 2> port{};
    std::memcpy(port.data(), &system.sin_port, sizeof port);
    EXPECT_EQ(port, (std::array<std::uint8_t, 2>{0x9C, 0x40}));
    EXPECT_EQ(system.sin_family, AF_INET);
    EXPECT_EQ(FromSockaddr(system), address);
}

TEST(IPv4Address, OrdersAsTheDottedNumbersFirstToLast) {
    const auto address = [](std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
        return TIPv4Address::FromBytes({a, b, c, d});
    };
    // Pairs where the wire-order number of a little-endian machine would order the other way.
    EXPECT_LT(address(9, 255, 255, 255), address(10, 0, 0, 0));
    EXPECT_LT(address(10, 0, 0, 255), address(10, 0, 1, 0));
    EXPECT_LT(address(10, 1, 2, 3), address(10, 1, 2, 4));
    EXPECT_GT(address(255, 0, 0, 0), address(0, 255, 255, 255));

    std::vector<TIPv4Address> addresses;
    for (const std::uint32_t number : Numbers()) {
        addresses.push_back(TIPv4Address::FromWireOrder(number));
    }
    std::sort(addresses.begin(), addresses.end());
    EXPECT_TRUE(std::is_sorted(addresses.begin(), addresses.end(),
                               [](TIPv4Address left, TIPv4Address right) {
                                   return left.HostOrder() < right.HostOrder();
                               }));
}

TEST(IPv4Address, OnlyZeroIsUnspecified) {
    EXPECT_TRUE(TIPv4Address().IsUnspecified());
    EXPECT_EQ(TIPv4Address(), TIPv4Address::FromBytes({0, 0, 0, 0}));
    EXPECT_EQ(TIPv4Address(), TIPv4Address::FromHostOrder(0));
    EXPECT_EQ(TIPv4Address(), TIPv4Address::FromWireOrder(0));
    EXPECT_EQ(FormatIPAddress(TIPv4Address()), "0.0.0.0");
    for (std::size_t i = 0; i < 4; ++i) {
        TBytes bytes{};
        bytes[i] = 1;
        EXPECT_FALSE(TIPv4Address::FromBytes(bytes).IsUnspecified()) << i;
        EXPECT_NE(TIPv4Address::FromBytes(bytes), TIPv4Address()) << i;
    }
}

}  // namespace
}  // namespace krt40
