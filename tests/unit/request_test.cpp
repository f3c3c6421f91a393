// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "protocol/device_exchange.h"

namespace krt40 {
namespace {

std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEST(BuildSetAddressRequest, MatchesKnownBytesFor10_1_2_100) {
    const TSetAddressRequest request = BuildSetAddressRequest(ParseIPAddress("10.1.2.100"));
    const std::vector<std::uint8_t> fields(request.begin() + 16, request.begin() + 31);
    EXPECT_EQ(fields, (std::vector<std::uint8_t>{0x33, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0x0A, 0x01,
                                                 0x02, 0x64, 0x8E}));
    EXPECT_EQ(request[1048], 0xC6);
    for (std::size_t i = 0; i < request.size(); ++i) {
        if (i < 16 || (i > 30 && i < 1048)) {
            ASSERT_EQ(request[i], 0) << "byte " << i;
        }
    }
}

TEST(BuildSetAddressRequest, ChecksHoldForEveryAddress) {
    std::mt19937 random(51);
    std::vector<TIPv4Address> addresses = {0, 0xFFFFFFFF, 0x01000000, 0x000000FF};
    for (int i = 0; i < 5000; ++i) {
        addresses.push_back(static_cast<TIPv4Address>(random()));
    }
    for (const TIPv4Address address : addresses) {
        const TSetAddressRequest request = BuildSetAddressRequest(address);
        ASSERT_EQ(Sum(std::span(request).subspan(26, 5)), 255) << FormatIPAddress(address);
        ASSERT_EQ(Sum(request), 255) << FormatIPAddress(address);
        ASSERT_EQ(request[1048], 0xC6) << FormatIPAddress(address);
        const auto bytes = IPv4AddressBytes(address);
        ASSERT_TRUE(std::equal(bytes.begin(), bytes.end(), request.begin() + 26));
    }
}

TEST(BuildSetAddressRequest, ZeroAddressGivesFullAddressCheck) {
    const TSetAddressRequest request = BuildSetAddressRequest(0);
    EXPECT_EQ(std::vector<std::uint8_t>(request.begin() + 26, request.begin() + 31),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF}));
}

}  // namespace
}  // namespace krt40
