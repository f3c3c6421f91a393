// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "protocol/device_exchange.h"
#include "tools/emulator/emulator.h"
#include "tools/emulator/request_check.h"

namespace krt40 {
namespace {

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
    const auto changed = [&](std::size_t offset, std::uint8_t value) {
        std::vector<std::uint8_t> bytes(good.begin(), good.end());
        bytes[offset] = value;
        return bytes;
    };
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

TEST(ParseEmulatorCommandLine, ReadsEveryOption) {
    const TEmulatorCommandLine parsed = ParseEmulatorCommandLine(
        {"--bind", "127.0.0.5", "--port", "9000", "--ignore", "2", "--delay", "150", "--short", "1",
         "--wrong-tag", "2", "--oversize", "3", "--other-port", "--exit-after", "4", "--silent",
         "--no-ack"});
    ASSERT_EQ(parsed.Error, "");
    const TEmulatorOptions& options = parsed.Options;
    EXPECT_EQ(options.Listen, (TSocketAddress{ParseIPAddress("127.0.0.5"), 9000}));
    EXPECT_EQ(options.IgnoreFirst, 2);
    EXPECT_EQ(options.Delay.count(), 150);
    EXPECT_EQ(options.ShortBefore, 1);
    EXPECT_EQ(options.WrongTagBefore, 2);
    EXPECT_EQ(options.OversizeBefore, 3);
    EXPECT_TRUE(options.OtherPort);
    EXPECT_EQ(options.ExitAfter, 4);
    EXPECT_TRUE(options.Silent);
    EXPECT_TRUE(options.NoAck);
}

TEST(ParseEmulatorCommandLine, DefaultsListenOnEveryAddressAtTheDevicePort) {
    const TEmulatorCommandLine parsed = ParseEmulatorCommandLine({});
    EXPECT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Options.Listen, (TSocketAddress{0, DevicePort}));
}

TEST(ParseEmulatorCommandLine, RefusesBadInputWithAMessage) {
    const struct {
        std::vector<std::string> Args;
        const char* Error;
    } cases[] = {
        {{"--nope"}, "Neznámá volba: --nope"},
        {{"--port"}, "Volba --port potřebuje hodnotu."},
        {{"--port", "70000"}, "Port musí být 0 až 65535: 70000"},
        {{"--ignore", "-1"}, "Volba --ignore potřebuje nezáporné celé číslo: -1"},
        {{"--delay", "5x"}, "Volba --delay potřebuje nezáporné celé číslo: 5x"},
        {{"--bind", "localhost"}, "Adresa pro --bind musí být ve tvaru a.b.c.d: localhost"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ParseEmulatorCommandLine(testCase.Args).Error, testCase.Error);
    }
    EXPECT_TRUE(ParseEmulatorCommandLine({"--port", "1", "--help"}).HelpRequested);
    EXPECT_TRUE(ParseEmulatorCommandLine({"--version"}).VersionRequested);
}

}  // namespace
}  // namespace krt40
