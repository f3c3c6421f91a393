// SPDX-License-Identifier: MIT
// The system's ICMP echo on loopback only, where every 127.0.0.x answers; the ways of asking and
// addresses that do not answer are tested in namespaces by tests/netns/echo_probe.sh.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/echo/echo_probe.h"
#include "protocol/ipv4_address.h"

namespace krt40 {
namespace {

TIPv4Address Loopback(std::uint8_t last) {
    return TIPv4Address::FromBytes({127, 0, 0, last});
}

TEST(EchoProbeNetTest, LoopbackAnswersTheFirstTry) {
    const TEchoResult result = ProbeEcho(Loopback(1), 3, std::chrono::milliseconds(1000));
    if (result.Answer() == TEchoAnswer::CannotProbe) {
        GTEST_SKIP() << result.Reason;
    }
    EXPECT_EQ(result.Answer(), TEchoAnswer::Answered);
    EXPECT_EQ(result.Tries, 1);
    EXPECT_EQ(result.Reason, "");
}

TEST(EchoProbeNetTest, ManyAddressesSideBySideInTheOrderGiven) {
    std::vector<TIPv4Address> addresses;
    for (int i = 1; i <= 40; ++i) {
        addresses.push_back(Loopback(static_cast<std::uint8_t>(i)));
    }
    // The same address twice is probed twice.
    addresses.push_back(Loopback(1));
    const TEchoProbeRun run = SystemEchoProbe().ProbeEchoes(addresses, DefaultEchoSchedule);
    if (run.Method == TEchoMethod::None) {
        GTEST_SKIP() << run.Reason;
    }
    EXPECT_EQ(run.Reason, "");
#ifdef _WIN32
    EXPECT_EQ(run.Method, TEchoMethod::IcmpApi);
#else
    EXPECT_TRUE(run.Method == TEchoMethod::PingSocket || run.Method == TEchoMethod::RawSocket);
#endif
    ASSERT_EQ(run.Results.size(), addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(run.Results[i].Answer(), TEchoAnswer::Answered) << FormatIPAddress(addresses[i]);
        EXPECT_EQ(run.Results[i].Tries, 1) << FormatIPAddress(addresses[i]);
    }
}

// More requests on their way than one wait of the Windows backend takes (64), and more
// addresses than are probed at once (256): every one is answered. Which try it answered is left
// open: on a loaded machine a reply can come after the next try has gone.
TEST(EchoProbeNetTest, MoreAddressesThanOneWaitOrOneTurnTakes) {
    std::vector<TIPv4Address> addresses;
    for (int i = 1; i <= 300; ++i) {
        addresses.push_back(TIPv4Address::FromBytes(
            {127, 0, static_cast<std::uint8_t>(1 + i / 256), static_cast<std::uint8_t>(i % 256)}));
    }
    const TEchoProbeRun run = SystemEchoProbe().ProbeEchoes(addresses, DefaultEchoSchedule);
    if (run.Method == TEchoMethod::None) {
        GTEST_SKIP() << run.Reason;
    }
    ASSERT_EQ(run.Results.size(), addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(run.Results[i].Found, TEchoFound::EchoReply) << FormatIPAddress(addresses[i]);
        EXPECT_GE(run.Results[i].Tries, 1) << FormatIPAddress(addresses[i]);
    }
}

// A stop asked for before anything went out: no address is told as answering or silent, each
// says why, and the request is looked at.
TEST(EchoProbeNetTest, StopLeavesEveryAddressNotProbed) {
    const std::vector<TIPv4Address> addresses{Loopback(1), Loopback(2), Loopback(3)};
    int asked = 0;
    const std::function<bool()> stop = [&asked] {
        ++asked;
        return true;
    };
    TEchoSchedule schedule{.Tries = 10, .Timeout = std::chrono::milliseconds(60000)};
    schedule.StopRequested = &stop;
    const TEchoProbeRun run = SystemEchoProbe().ProbeEchoes(addresses, schedule);
    if (run.Method == TEchoMethod::None) {
        GTEST_SKIP() << run.Reason;
    }
    ASSERT_EQ(run.Results.size(), addresses.size());
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(run.Results[i].Answer(), TEchoAnswer::CannotProbe) << i;
        EXPECT_EQ(run.Results[i].Tries, 0) << i;
        EXPECT_EQ(run.Results[i].Reason, EchoStoppedReason) << i;
    }
    EXPECT_GT(asked, 0);
}

TEST(EchoProbeNetTest, EmptyListSendsNothing) {
    const TEchoProbeRun run = SystemEchoProbe().ProbeEchoes({}, DefaultEchoSchedule);
    EXPECT_TRUE(run.Results.empty());
}

}  // namespace
}  // namespace krt40
