// SPDX-License-Identifier: MIT
#include "protocol/typed_address.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/sockets/socket_handles.h"
#include "tests/support/fake_sockets.h"

namespace krt40 {
namespace {

using test::TFakeSockets;

// Checks the conversion between text and IPv4 addresses in both directions. Text that starts with
// four dotted numbers up to 255 is converted directly, while other text goes whole to the host
// lookup, which answers only while a TSocketsStartup is held. TFakeSockets takes its answers from
// Hosts and records each question in LookedUp, so a test can tell which path a text took. The
// system's own layer is used where a real lookup has to follow the startup's lifetime.
constexpr TIPv4Address LookedUpAddress = TIPv4Address::FromBytes({9, 9, 9, 9});

struct TParseCase {
    const char* Name;
    // A std::string rather than a C string, because one row holds a NUL inside the text.
    std::string Text;
    // The dotted form's bytes; unset when the whole text goes to the host lookup.
    std::optional<std::array<std::uint8_t, 4>> Dotted;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it a
// failure would show the struct's raw bytes.
void PrintTo(const TParseCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

class ParseIPAddressTest : public ::testing::TestWithParam<TParseCase> {};

const TParseCase ParseCases[] = {
    {"Plain", "10.1.2.250", std::array<std::uint8_t, 4>{10, 1, 2, 250}},
    {"AllZero", "0.0.0.0", std::array<std::uint8_t, 4>{0, 0, 0, 0}},
    {"AllZeroPadded", "000.0.00.0", std::array<std::uint8_t, 4>{0, 0, 0, 0}},
    {"Broadcast", "255.255.255.255", std::array<std::uint8_t, 4>{255, 255, 255, 255}},
    {"LeadingZeros", "010.001.000.9", std::array<std::uint8_t, 4>{10, 1, 0, 9}},
    {"ManyLeadingZeros", "0000000001.2.3.4", std::array<std::uint8_t, 4>{1, 2, 3, 4}},
    {"TrailingBlank", "10.1.2.250 ", std::array<std::uint8_t, 4>{10, 1, 2, 250}},
    {"TrailingLetter", "10.1.2.250x", std::array<std::uint8_t, 4>{10, 1, 2, 250}},
    {"TrailingPrefixLength", "10.1.2.250/24", std::array<std::uint8_t, 4>{10, 1, 2, 250}},
    {"TrailingPort", "10.1.2.250:8738", std::array<std::uint8_t, 4>{10, 1, 2, 250}},
    {"TrailingName", "10.0.0.1host", std::array<std::uint8_t, 4>{10, 0, 0, 1}},
    {"TrailingNul", std::string("1.2.3.4\0x", 9), std::array<std::uint8_t, 4>{1, 2, 3, 4}},
    {"FirstAbove255", "256.1.2.3", std::nullopt},
    {"LastAbove255WithZeros", "1.2.3.0256", std::nullopt},
    {"HugeNumber", "1.2.3.99999999999", std::nullopt},
    {"ThreeNumbers", "1.2.3", std::nullopt},
    {"OneNumber", "1", std::nullopt},
    {"TrailingDot", "10.1.2.250.", std::nullopt},
    {"FiveNumbers", "1.2.3.4.5", std::nullopt},
    {"Empty", "", std::nullopt},
    {"LeadingBlank", " 10.1.2.250", std::nullopt},
    {"BlankAfterFirstNumber", "10 .1.2.250", std::nullopt},
    {"BlankAfterFirstDot", "10. 1.2.250", std::nullopt},
    {"Plus", "+1.2.3.4", std::nullopt},
    {"Minus", "-1.2.3.4", std::nullopt},
    {"LeadingDot", ".1.2.3.4", std::nullopt},
    {"DoubleDot", "1..2.3.4", std::nullopt},
    {"Commas", "1,2,3,4", std::nullopt},
    {"HostName", "krt40.example", std::nullopt},
};

TEST_P(ParseIPAddressTest, ConvertsDottedFormItselfAndPassesAnythingElseToTheLookup) {
    const TParseCase& testCase = GetParam();
    std::vector<std::string> log;
    TFakeSockets sockets(log);
    sockets.Hosts[testCase.Text] = LookedUpAddress;

    // This call has to come before Acquire. It shows that the dotted form needs no startup and
    // that a lookup without one gives zero, though LookedUp still records it, hence the two
    // entries expected below.
    const TIPv4Address beforeStartup = ParseIPAddress(testCase.Text, sockets);
    TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
    const TIPv4Address afterStartup = ParseIPAddress(testCase.Text, sockets);

    if (testCase.Dotted) {
        const TIPv4Address expected = TIPv4Address::FromBytes(*testCase.Dotted);
        EXPECT_EQ(beforeStartup, expected);
        EXPECT_EQ(afterStartup, expected);
        EXPECT_TRUE(sockets.LookedUp.empty());
    } else {
        EXPECT_EQ(beforeStartup, TIPv4Address());
        EXPECT_EQ(afterStartup, LookedUpAddress);
        // The whole text, blanks and all, goes to the lookup unchanged.
        EXPECT_EQ(sockets.LookedUp, (std::vector<std::string>{testCase.Text, testCase.Text}));
    }
}

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Texts, ParseIPAddressTest, ::testing::ValuesIn(ParseCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ParseIPAddress, UnknownNameGivesZeroEvenWhileStarted) {
    std::vector<std::string> log;
    TFakeSockets sockets(log);
    // Held so that the zero comes from the name missing in Hosts and not from a missing startup.
    TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
    EXPECT_EQ(ParseIPAddress("unknown.invalid", sockets), TIPv4Address());
}

TEST(ParseIPAddress, FirstNumberIsTheLowestAddressedByte) {
    const TIPv4Address address = ParseIPAddress("10.1.2.250");
    EXPECT_EQ(address.Bytes(), (std::array<std::uint8_t, 4>{10, 1, 2, 250}));
}

TEST(ParseIPAddress, SystemLookupAnswersOnlyWhileStarted) {
    TSocketsLayer& sockets = SystemSockets();
    // The first lookup below proves nothing if a startup is already held, so the test stops here
    // in that case.
    ASSERT_EQ(sockets.StartupsHeld(), 0);
    EXPECT_EQ(ParseIPAddress("localhost", sockets), TIPv4Address());
    {
        // The inner block ends this startup's life, after which the count must be back at zero and
        // the same name must no longer resolve.
        TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
        ASSERT_TRUE(startup);
        EXPECT_EQ(FormatIPAddress(ParseIPAddress("localhost", sockets)), "127.0.0.1");
        EXPECT_EQ(ParseIPAddress(std::string("localhost\0.evil", 15), sockets), TIPv4Address());
    }
    EXPECT_EQ(sockets.StartupsHeld(), 0);
    EXPECT_EQ(ParseIPAddress("localhost", sockets), TIPv4Address());
}

TEST(FormatIPAddress, WritesPlainDottedForm) {
    const struct {
        std::array<std::uint8_t, 4> Bytes;
        const char* Text;
    } cases[] = {
        {{0, 0, 0, 0}, "0.0.0.0"},
        {{255, 255, 255, 255}, "255.255.255.255"},
        {{10, 1, 2, 100}, "10.1.2.100"},
        {{1, 20, 100, 0}, "1.20.100.0"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(FormatIPAddress(TIPv4Address::FromBytes(testCase.Bytes)), testCase.Text);
    }
}

TEST(FormatIPAddress, RoundTripsThroughParseWithoutLookup) {
    std::vector<std::string> log;
    test::TFakeSockets sockets(log);
    // A fixed seed gives the same addresses on each run, so a failure can be repeated.
    std::mt19937 random(8738);
    std::vector<TIPv4Address> addresses = {
        TIPv4Address(), TIPv4Address::FromBytes({255, 255, 255, 255}),
        TIPv4Address::FromBytes({255, 0, 0, 0}), TIPv4Address::FromBytes({0, 0, 0, 255})};
    for (int i = 0; i < 20000; ++i) {
        // The generator's result type may be wider than 32 bits, hence the cast.
        addresses.push_back(TIPv4Address::FromWireOrder(static_cast<std::uint32_t>(random())));
    }
    for (const TIPv4Address address : addresses) {
        // ASSERT stops at the first mismatch instead of reporting up to 20004 of them.
        ASSERT_EQ(ParseIPAddress(FormatIPAddress(address), sockets), address);
    }
    EXPECT_TRUE(sockets.LookedUp.empty());
    // Text need not survive the opposite trip: padding is lost, because formatting writes no
    // leading zeros.
    EXPECT_EQ(FormatIPAddress(ParseIPAddress("010.001.000.9")), "10.1.0.9");
}

}  // namespace
}  // namespace krt40
