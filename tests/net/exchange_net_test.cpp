// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "command/set_address_command.h"
#include "protocol/device_exchange.h"
#include "protocol/messages.h"
#include "protocol/typed_address.h"
#include "tests/support/forwarding_sockets.h"
#include "tests/support/scripted_window.h"
#include "tools/emulator/emulator_thread.h"

namespace krt40 {
namespace {

// How long a test waits for the other side at most: a bound on a hang, never reached otherwise.
constexpr std::chrono::minutes HangBound{1};

// The emulator's sockets, watched: the datagrams it took and sent, and how many it had taken when
// it last went back to waiting, by when it had sent everything it sends for them.
class TEmulatorWatch final : public test::TForwardingSockets {
public:
    TEmulatorWatch() : TForwardingSockets(SystemSockets()) {}

    int WaitReadable(TSocketHandle socket, std::chrono::microseconds timeout) override {
        {
            const std::lock_guard hold(Lock);
            TakenBeforeWait = Taken;
        }
        Changed.notify_all();
        return TForwardingSockets::WaitReadable(socket, timeout);
    }
    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        const std::ptrdiff_t sent = TForwardingSockets::SendTo(socket, datagram, destination);
        const std::lock_guard hold(Lock);
        Sent += sent >= 0 ? 1 : 0;
        return sent;
    }
    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override {
        const std::ptrdiff_t received = TForwardingSockets::ReceiveFrom(socket, buffer, sender);
        const std::lock_guard hold(Lock);
        Taken += received >= 0 ? 1 : 0;
        return received;
    }

    // How many datagrams the emulator has sent once it has handled the first count it took.
    int SentOnceHandled(int count) {
        std::unique_lock hold(Lock);
        Changed.wait_for(hold, HangBound, [&] { return TakenBeforeWait >= count; });
        return Sent;
    }

private:
    std::mutex Lock;
    std::condition_variable Changed;
    int Taken = 0;
    int TakenBeforeWait = 0;
    int Sent = 0;
};

// The exchange's sockets, watched: the requests sent, the socket they went from, and the
// datagrams its receives took off that socket, one refused as too long among them.
class TLinkWatch final : public test::TForwardingSockets {
public:
    TLinkWatch() : TForwardingSockets(SystemSockets()) {}

    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        Socket = socket;
        ++Requests;
        return TForwardingSockets::SendTo(socket, datagram, destination);
    }
    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override {
        // The exchange receives only from a socket told readable, so each receive takes one
        // datagram off it, also one refused as too long, which each system reports its own way.
        ++Taken;
        return TForwardingSockets::ReceiveFrom(socket, buffer, sender);
    }

    // Once the emulator has handled every request sent, waits until what it sent back and the
    // exchange has not taken yet is there to take: a poll then finds what the device answered,
    // however late a loaded machine runs either side.
    void Settle(TEmulatorWatch& emulator) {
        if (Requests > 0 && Taken < emulator.SentOnceHandled(Requests)) {
            TForwardingSockets::WaitReadable(Socket, HangBound);
        }
    }

private:
    TSocketHandle Socket{};
    int Requests = 0;
    int Taken = 0;
};

// The real 100 ms wait, counted; with the sockets of both sides watched, each poll comes once the
// emulator has answered what was sent.
class TCountingWait final : public TExchangeEvents {
public:
    void WaitBeforePoll() override {
        ++Polls;
        Sleep.WaitBeforePoll();
        if (Link != nullptr) {
            Link->Settle(*Emulator);
        }
    }
    void BeforeSend(int attempt, std::span<const std::uint8_t>) override { Sends = attempt; }
    void DatagramReceived(std::span<const std::uint8_t> datagram) override {
        Received.push_back(datagram.size());
    }
    int Polls = 0;
    int Sends = 0;
    std::vector<std::size_t> Received;
    TLinkWatch* Link = nullptr;
    TEmulatorWatch* Emulator = nullptr;

private:
    TSleepingWait Sleep;
};

struct TOutcome {
    std::string Failure;
    int Sends = 0;
    int Polls = 0;
    std::vector<std::size_t> Received;
    std::chrono::steady_clock::duration Took{};
};

// The exchange with the device, its polls after the emulator's answers when the emulator's
// sockets are given.
TOutcome Exchange(const std::string& device, TEmulatorWatch* emulator = nullptr) {
    TOutcome outcome;
    TLinkWatch watch;
    TCountingWait wait;
    if (emulator != nullptr) {
        wait.Link = &watch;
        wait.Emulator = emulator;
    }
    const auto start = std::chrono::steady_clock::now();
    TDeviceLink link = OpenDeviceLink(device, watch);
    try {
        SendRequest(link, BuildSetAddressRequest(ParseIPAddress("10.1.2.100")), wait);
    } catch (const EAbort& failure) {
        outcome.Failure = failure.what();
    }
    outcome.Took = std::chrono::steady_clock::now() - start;
    outcome.Sends = wait.Sends;
    outcome.Polls = wait.Polls;
    outcome.Received = wait.Received;
    return outcome;
}

struct TNetCase {
    const char* Name;
    const char* Address;  // a loopback address of this case alone, so cases can run in parallel
    TEmulatorOptions Options;
    int Sends;
    int Polls;
    std::vector<std::size_t> Received;
};

void PrintTo(const TNetCase& testCase, std::ostream* out) {
    *out << testCase.Name;
}

class ExchangeAgainstEmulatorTest : public ::testing::TestWithParam<TNetCase> {};

TEmulatorOptions Ignoring(int count) {
    TEmulatorOptions options;
    options.IgnoreFirst = count;
    return options;
}

TEmulatorOptions Junk() {
    TEmulatorOptions options;
    options.ShortBefore = 3;
    options.WrongTagBefore = 1;
    options.OversizeBefore = 2;
    return options;
}

TEmulatorOptions FromOtherPort() {
    TEmulatorOptions options;
    options.OtherPort = true;
    return options;
}

TEmulatorOptions WithTheNext() {
    TEmulatorOptions options;
    options.AnswerWithNext = true;
    return options;
}

const TNetCase NetCases[] = {
    {"AnswerAtOnce", "127.0.10.1", {}, 1, 1, {4}},
    {"AnswerToSecondSend", "127.0.10.2", Ignoring(1), 2, 21, {4}},
    {"AnswerToThirdSend", "127.0.10.3", Ignoring(2), 3, 41, {4}},
    // Oversized datagrams are refused by the receive, so they never reach the exchange.
    {"JunkBeforeAnswerTakesAPollEach", "127.0.10.4", Junk(), 1, 7, {0, 1, 2, 4, 4}},
    {"AnswerFromAnotherPort", "127.0.10.5", FromOtherPort(), 1, 1, {4}},
    // The first request's answer goes out with the second, so it is read at the second's
    // first poll.
    {"AnswerWithTheNextSend", "127.0.10.9", WithTheNext(), 2, 21, {4}},
};

TEST_P(ExchangeAgainstEmulatorTest, IsAcknowledged) {
    const TNetCase& testCase = GetParam();
    TEmulatorWatch watch;
    TEmulatorThread emulator(testCase.Address, testCase.Options, watch);
    const TOutcome outcome = Exchange(testCase.Address, &watch);
    EXPECT_EQ(outcome.Failure, "");
    EXPECT_EQ(outcome.Sends, testCase.Sends);
    EXPECT_EQ(outcome.Polls, testCase.Polls);
    EXPECT_EQ(outcome.Received, testCase.Received);
    emulator.Join();
    EXPECT_EQ(emulator.RequestsAccepted(), testCase.Sends) << emulator.Log();
}

INSTANTIATE_TEST_SUITE_P(Loopback, ExchangeAgainstEmulatorTest, ::testing::ValuesIn(NetCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(ExchangeAgainstEmulator, OversizedDatagramWithTheTagIsNoAcknowledgement) {
    TEmulatorOptions oversizeOnly;
    oversizeOnly.OversizeBefore = 1;
    oversizeOnly.NoAck = true;
    TEmulatorWatch watch;
    TEmulatorThread emulator("127.0.10.7", oversizeOnly, watch);
    const TOutcome outcome = Exchange("127.0.10.7", &watch);
    EXPECT_EQ(outcome.Failure, MsgNoReply);
    EXPECT_EQ(outcome.Sends, 3);
    EXPECT_TRUE(outcome.Received.empty()) << "the receive refuses it whole";
}

TEST(ExchangeUnderFlood, TenThousandJunkDatagramsPerRequestKeepTheBound) {
    TEmulatorOptions flood;
    flood.ShortBefore = 3334;
    flood.WrongTagBefore = 3333;
    flood.OversizeBefore = 3333;
    TEmulatorThread emulator("127.0.10.8", flood);
    const TOutcome outcome = Exchange("127.0.10.8");
    // One datagram a poll: an acknowledgement queued behind the junk, or dropped from a full
    // receive queue, is read late or not at all. Either way the exchange keeps its bound.
    EXPECT_LE(outcome.Sends, 3);
    EXPECT_LE(outcome.Polls, 60);
    if (!outcome.Failure.empty()) {
        EXPECT_EQ(outcome.Failure, MsgNoReply);
        EXPECT_EQ(outcome.Sends, 3);
        EXPECT_EQ(outcome.Polls, 60);
    }
}

TEST(ExchangeAgainstSilentEmulator, SendsThreeTimesThenGivesUp) {
    TEmulatorOptions silent;
    silent.Silent = true;
    TEmulatorWatch watch;
    TEmulatorThread emulator("127.0.10.6", silent, watch);
    const TOutcome outcome = Exchange("127.0.10.6", &watch);
    EXPECT_EQ(outcome.Failure, MsgNoReply);
    EXPECT_EQ(outcome.Sends, 3);
    EXPECT_EQ(outcome.Polls, 60);
    EXPECT_GE(outcome.Took, std::chrono::milliseconds(6000));
    emulator.Join();
    EXPECT_EQ(emulator.RequestsAccepted(), 3);
    EXPECT_NE(emulator.Log().find("[3] 127.0.0.1:"), std::string::npos) << emulator.Log();
}

TEST(SetAddressCommandOnLoopback, DeviceHostNameResolvesOnceStartedAndNothingStaysHeld) {
    TEmulatorThread emulator("127.0.0.1");
    const int heldByEmulator = SystemSockets().StartupsHeld();
    // A user who says yes, waiting the real 100 ms.
    test::TScriptedWindow ui;
    ui.DeviceText = "localhost";
    TSleepingWait sleep;
    ui.AtWait = [&sleep] { sleep.WaitBeforePoll(); };
    EXPECT_EQ(RunSetAddressCommand(ui), std::nullopt);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(SystemSockets().StartupsHeld(), heldByEmulator);
    emulator.Join();
    EXPECT_EQ(emulator.RequestsAccepted(), 1);
}

}  // namespace
}  // namespace krt40
