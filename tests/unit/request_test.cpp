// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "protocol/device_exchange.h"
#include "protocol/typed_address.h"

namespace krt40 {
namespace {

// The fields run from the request code to the address's check; zeros stand around them, and the
// request's own check ends it.
constexpr std::size_t FieldsEnd = AddressCheckOffset + 1;

// Adds up as unsigned int and keeps the low byte, so the result is the sum modulo 256.
std::uint8_t Sum(std::span<const std::uint8_t> bytes) {
    return static_cast<std::uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

// The new address and the check byte that follows it.
std::span<const std::uint8_t> AddressAndCheck(const TSetAddressRequest& request) {
    return std::span(request).subspan(NewAddressOffset, FieldsEnd - NewAddressOffset);
}

// The address bytes sum to 0x71, and 0x71 + 0x8E = 0xFF gives the check after them. With 0x33 and
// 0x07 the fields come to 0x139, low byte 0x39, and 0x39 + 0xC6 = 0xFF gives the check at the end.
TEST(BuildSetAddressRequest, MatchesKnownBytesFor10_1_2_100) {
    const TSetAddressRequest request = BuildSetAddressRequest(ParseIPAddress("10.1.2.100"));
    const std::vector<std::uint8_t> fields(request.begin() + RequestCodeOffset,
                                           request.begin() + FieldsEnd);
    EXPECT_EQ(fields, (std::vector<std::uint8_t>{0x33, 0, 0, 0, 0, 0, 0x07, 0, 0, 0, 0x0A, 0x01,
                                                 0x02, 0x64, 0x8E}));
    EXPECT_EQ(request[RequestCheckOffset], 0xC6);
    for (std::size_t i = 0; i < request.size(); ++i) {
        if (i < RequestCodeOffset || (i >= FieldsEnd && i < RequestCheckOffset)) {
            ASSERT_EQ(request[i], 0) << "byte " << i;
        }
    }
}

TEST(BuildSetAddressRequest, ChecksHoldForEveryAddress) {
    // A fixed seed gives the same addresses on every run, so a failure can be repeated.
    std::mt19937 random(51);
    std::vector<TIPv4Address> addresses = {
        TIPv4Address(), TIPv4Address::FromBytes({255, 255, 255, 255}),
        TIPv4Address::FromBytes({0, 0, 0, 1}), TIPv4Address::FromBytes({255, 0, 0, 0})};
    for (int i = 0; i < 5000; ++i) {
        addresses.push_back(TIPv4Address::FromWireOrder(static_cast<std::uint32_t>(random())));
    }
    for (const TIPv4Address address : addresses) {
        const TSetAddressRequest request = BuildSetAddressRequest(address);
        ASSERT_EQ(Sum(AddressAndCheck(request)), 255) << FormatIPAddress(address);
        ASSERT_EQ(Sum(request), 255) << FormatIPAddress(address);
        // Constant for every address: the address and its check always add up to 255, so the rest
        // of the request alone decides this byte.
        ASSERT_EQ(request[RequestCheckOffset], 0xC6) << FormatIPAddress(address);
    }
}

// Nothing to add up, so the check has to supply all of the 255.
TEST(BuildSetAddressRequest, ZeroAddressGivesFullAddressCheck) {
    const TSetAddressRequest request = BuildSetAddressRequest(TIPv4Address());
    const std::span<const std::uint8_t> written = AddressAndCheck(request);
    EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.end()),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 0xFF}));
}

}  // namespace
}  // namespace krt40
