// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sstream>

#include "protocol/device_exchange.h"
#include "protocol/typed_address.h"
#include "tools/emulator/emulator.h"
#include "tools/emulator/request_check.h"

namespace krt40 {
namespace {

// Tests how the emulator judges a request to set an address, and how it keeps answers back between
// requests. CheckSetAddressRequest is fed what BuildSetAddressRequest makes, first untouched and
// then damaged in one place, so the builder and the checker are held to each other. THeldAnswers
// is driven apart from that, with two emulators that serve only as distinct objects to hand in and
// get back.
TEST(CheckSetAddressRequest, AcceptsEveryBuiltRequestWithItsAddress) {
    for (const char* text : {"10.1.2.100", "0.0.0.0", "255.255.255.255", "192.168.0.1"}) {
        const TSetAddressRequest request = BuildSetAddressRequest(ParseIPAddress(text));
        const TRequestVerdict verdict = CheckSetAddressRequest(request);
        EXPECT_TRUE(verdict.Accepted) << text << ": " << verdict.Reason;
        EXPECT_EQ(FormatIPAddress(verdict.NewAddress), text);
    }
}

TEST(CheckSetAddressRequest, RejectsWhatTheDeviceWouldRejectAndSaysWhy) {
    const TSetAddressRequest good = BuildSetAddressRequest(ParseIPAddress("10.1.2.100"));
    // Each call copies the good request afresh, so a row carries its own one changed byte and no
    // damage from another row.
    const auto changed = [&](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> bytes(good.begin(), good.end());
        bytes[offset] = value;
        return bytes;
    };
    // The reason tells which check refused. Turning the last address byte from 100 into 101 is
    // caught by the address checksum, while byte 500, which is fill, is caught only by the
    // request's.
    const struct {
        const char* Name;
        std::vector<std::uint8_t> Datagram;
        const char* Reason;
    } cases[] = {
        {"Empty", {}, "délka 0 B místo 1049 B"},
        {"OneByteShort", std::vector<std::uint8_t>(good.begin(), good.end() - 1),
         "délka 1048 B místo 1049 B"},
        {"WrongCode", changed(RequestCodeOffset, 52), "kód požadavku 52 místo 51"},
        {"AddressCheck", changed(AddressCheckOffset, 0x8F), "chybný kontrolní součet adresy"},
        {"AddressChangedAlone", changed(NewAddressOffset + 3, 101),
         "chybný kontrolní součet adresy"},
        {"RequestCheck", changed(RequestCheckOffset, 0xC7), "chybný kontrolní součet požadavku"},
        {"FillByte", changed(500, 1), "chybný kontrolní součet požadavku"},
    };
    for (const auto& testCase : cases) {
        const TRequestVerdict verdict = CheckSetAddressRequest(testCase.Datagram);
        EXPECT_FALSE(verdict.Accepted) << testCase.Name;
        EXPECT_EQ(verdict.Reason, testCase.Reason) << testCase.Name;
    }
}

// An answer held for one sender is let out by that sender's next request alone: the same
// address from another port, or the same port from another address, is someone else.
TEST(HeldAnswers, AreHeldOnePerSenderByAddressAndPort) {
    // Declared before the emulators that are given it, so it is destroyed after them.
    std::ostringstream log;
    TEmulator first({}, log);
    TEmulator second({}, log);
    const TIPv4Address tool = ParseIPAddress("10.80.0.1");
    THeldAnswers held;
    // Null means that nothing was held for this sender before; the emulator passed in is held from
    // now on.
    EXPECT_EQ(held.Hold({tool, 40000}, first), nullptr);
    EXPECT_EQ(held.Hold({tool, 40001}, first), nullptr);
    EXPECT_EQ(held.Hold({ParseIPAddress("10.80.0.2"), 40000}, first), nullptr);
    // Hold swaps: it gives back what the sender's last call left and keeps the new one. Port 40000
    // thus gets first here and second on the next line.
    EXPECT_EQ(held.Hold({tool, 40000}, second), &first);
    EXPECT_EQ(held.Hold({tool, 40000}, first), &second);
    EXPECT_EQ(held.Hold({tool, 40001}, second), &first);
}

}  // namespace
}  // namespace krt40
