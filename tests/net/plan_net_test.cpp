// SPDX-License-Identifier: MIT
// Plans run side by side against emulators on 127.0.40.x, and the sockets layer used from many
// threads at once, as a plan uses it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "plan/plan_run.h"
#include "platform/sockets/socket_handles.h"
#include "protocol/typed_address.h"
#include "tests/support/forwarding_sockets.h"
#include "tests/support/row_name.h"
#include "tools/emulator/emulator_thread.h"

namespace krt40 {
namespace {

TEST(SocketsLayerThreads, StartUpCountAndLookupHoldFromManyThreadsAtOnce) {
    TSocketsLayer& sockets = SystemSockets();
    ASSERT_EQ(sockets.StartupsHeld(), 0);
    constexpr int Threads = 32;
    constexpr int Rounds = 200;
    std::atomic<int> wrongLookups{0};
    std::atomic<int> failedStartups{0};
    {
        std::vector<std::jthread> threads;
        for (int t = 0; t < Threads; ++t) {
            threads.emplace_back([&] {
                for (int round = 0; round < Rounds; ++round) {
                    const TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
                    if (!startup) {
                        ++failedStartups;
                        continue;
                    }
                    if (sockets.LookupHost("127.0.0.1") !=
                        TIPv4Address::FromBytes({127, 0, 0, 1})) {
                        ++wrongLookups;
                    }
                }
            });
        }
    }
    EXPECT_EQ(failedStartups.load(), 0);
    EXPECT_EQ(wrongLookups.load(), 0);
    EXPECT_EQ(sockets.StartupsHeld(), 0) << "every start-up released exactly once";
    EXPECT_EQ(sockets.LookupHost("127.0.0.1"), std::nullopt) << "no start-up held";
}

class TNoStop final : public TPlanRunEvents {
public:
    bool StopRequested() override { return false; }
};

// Where a plan's single emulator listens. Wine listens on an interface's address as on all of
// that interface's and answers from its first, 127.0.0.1, while a plan takes an acknowledgement
// only from the line's device; elsewhere the emulator has an address of its own.
std::string DeviceListening(const std::string& address) {
#ifdef _WIN32
    static_cast<void>(address);
    return "127.0.0.1";
#else
    return address;
#endif
}

TPlanLine Line(std::size_t number, TIPv4Address device, TIPv4Address newAddress) {
    return {number, FormatIPAddress(device), FormatIPAddress(newAddress), device, newAddress};
}

TEST(PlanNet, EachDeviceEndsOnlyItsOwnWait) {
#ifdef _WIN32
    // Wine listens on an interface's address as on every address of that interface, so only one
    // emulator a port fits on loopback; the netns test runs this plan against many devices.
    GTEST_SKIP() << "needs several listeners on 127.0.40.x:8738";
#endif
    const struct {
        TEmulatorOptions Options;
        TLineOutcome Outcome;
        int Attempts;
    } devices[] = {
        {{}, TLineOutcome::Acknowledged, 1},
        {{.IgnoreFirst = 1}, TLineOutcome::Acknowledged, 2},
        {{.Silent = true}, TLineOutcome::NoReply, 3},
        {{}, TLineOutcome::Acknowledged, 1},
        {{.IgnoreFirst = 2}, TLineOutcome::Acknowledged, 3},
        {{.Silent = true}, TLineOutcome::NoReply, 3},
    };
    std::vector<std::unique_ptr<TEmulatorThread>> emulators;
    std::vector<TPlanLine> lines;
    for (std::size_t i = 0; i < std::size(devices); ++i) {
        const auto number = static_cast<std::uint8_t>(i + 1);
        emulators.push_back(std::make_unique<TEmulatorThread>("127.0.40." + std::to_string(number),
                                                              devices[i].Options));
        lines.push_back(Line(static_cast<int>(number),
                             TIPv4Address::FromBytes({127, 0, 40, number}),
                             TIPv4Address::FromBytes({10, 40, 0, number})));
    }
    TNoStop events;
    const std::vector<TLineResult> results = RunPlan(lines, 8, SystemSockets(), events);
    ASSERT_EQ(results.size(), std::size(devices));
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, devices[i].Outcome) << "line " << i + 1;
        EXPECT_EQ(results[i].Attempts, devices[i].Attempts) << "line " << i + 1;
        EXPECT_EQ(results[i].Message,
                  devices[i].Outcome == TLineOutcome::Acknowledged
                      ? "Zařízení potvrdilo novou IP adresu 10.40.0." + std::to_string(i + 1) + "."
                      : "Zařízení se nehlásí.");
        emulators[i]->WaitForRequests(devices[i].Attempts);
        emulators[i]->Join();
        EXPECT_EQ(emulators[i]->RequestsAccepted(), devices[i].Attempts) << "line " << i + 1;
    }
    emulators.clear();
    EXPECT_EQ(SystemSockets().StartupsHeld(), 0) << "every link closed";
}

// Asks for a stop once the first line is done.
class TStopAfterFirst final : public TPlanRunEvents {
public:
    bool StopRequested() override { return Done.load() > 0; }
    void LineDone(std::size_t, const TLineResult&, const TPlanTally& tally) override {
        Done.store(tally.Done);
    }
    void Stopping(std::size_t running) override { RunningAtStop = running; }
    std::atomic<std::size_t> Done{0};
    std::size_t RunningAtStop = 99;
};

TEST(PlanNet, StopStartsNoFurtherExchange) {
    const std::string listening = DeviceListening("127.0.40.20");
    TEmulatorThread emulator(listening);
    const TIPv4Address device = ParseIPAddress(listening);
    const std::vector<TPlanLine> lines{Line(1, device, TIPv4Address::FromBytes({10, 40, 1, 1})),
                                       Line(2, device, TIPv4Address::FromBytes({10, 40, 1, 2})),
                                       Line(3, device, TIPv4Address::FromBytes({10, 40, 1, 3}))};
    TStopAfterFirst events;
    const std::vector<TLineResult> results = RunPlan(lines, 1, SystemSockets(), events);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Outcome, TLineOutcome::Acknowledged);
    EXPECT_EQ(results[1].Outcome, TLineOutcome::NotAttempted);
    EXPECT_EQ(results[1].Attempts, 0);
    EXPECT_EQ(results[2].Outcome, TLineOutcome::NotAttempted);
    EXPECT_EQ(events.RunningAtStop, 0u) << "the stop is told of, with nothing left running";
    emulator.Join();
    EXPECT_EQ(emulator.RequestsAccepted(), 1);
}

// The system's sockets, at most Limit of them open at once, as under a low limit on open
// descriptors.
class TFewSockets final : public test::TForwardingSockets {
public:
    TFewSockets(TSocketsLayer& inner, int limit) : TForwardingSockets(inner), Limit(limit) {}

    TSocketHandle CreateUdpSocket() override {
        const std::lock_guard guard(Lock);
        if (Open >= Limit) {
            return InvalidSocketHandle;
        }
        const TSocketHandle socket = TForwardingSockets::CreateUdpSocket();
        if (socket != InvalidSocketHandle) {
            Peak = std::max(Peak, ++Open);
        }
        return socket;
    }
    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        ++Sends;
        return TForwardingSockets::SendTo(socket, datagram, destination);
    }
    void CloseSocket(TSocketHandle socket) override {
        TForwardingSockets::CloseSocket(socket);
        const std::lock_guard guard(Lock);
        --Open;
    }

    std::atomic<int> Sends{0};
    int Peak = 0;

private:
    int Limit;
    std::mutex Lock;
    int Open = 0;
};

struct TSocketLimitCase {
    const char* Name;
    // Each row's emulator listens on an address of its own, as rows run side by side.
    const char* Device;
    int Limit;
    TLineOutcome Outcome;
    int Attempts;
};

const TSocketLimitCase SocketLimitCases[] = {
    {"FewerThanExchanges", "127.0.40.30", 3, TLineOutcome::Acknowledged, 1},
    {"None", "127.0.40.31", 0, TLineOutcome::SocketsFailed, 0},
};

class SocketLimitTest : public ::testing::TestWithParam<TSocketLimitCase> {};

// Sockets that run out while other exchanges hold theirs fail no line: the plan runs as many
// exchanges at once as there are sockets, and every device gets exactly its one request. With
// no socket to be had at all, each line fails as a sockets failure, and the plan still ends.
TEST_P(SocketLimitTest, SocketsThatRunOutMeanFewerExchangesAtOnce) {
    const TSocketLimitCase& testCase = GetParam();
    const std::string listening = DeviceListening(testCase.Device);
    auto emulator = std::make_unique<TEmulatorThread>(listening);
    const TIPv4Address device = ParseIPAddress(listening);
    std::vector<TPlanLine> lines;
    for (std::uint8_t i = 1; i <= 12; ++i) {
        lines.push_back(Line(i, device, TIPv4Address::FromBytes({10, 40, 2, i})));
    }
    TFewSockets sockets(SystemSockets(), testCase.Limit);
    TNoStop events;
    const std::vector<TLineResult> results = RunPlan(lines, 12, sockets, events);
    ASSERT_EQ(results.size(), lines.size());
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, testCase.Outcome) << "line " << i + 1;
        EXPECT_EQ(results[i].Attempts, testCase.Attempts) << "line " << i + 1;
    }
    EXPECT_EQ(sockets.Sends.load(), testCase.Attempts * 12);
    EXPECT_LE(sockets.Peak, testCase.Limit);
    emulator->Join();
    EXPECT_EQ(emulator->RequestsAccepted(), sockets.Sends.load());
    emulator.reset();
    EXPECT_EQ(SystemSockets().StartupsHeld(), 0) << "every link closed";
}

INSTANTIATE_TEST_SUITE_P(Limits, SocketLimitTest, ::testing::ValuesIn(SocketLimitCases),
                         test::TRowName{});

}  // namespace
}  // namespace krt40
