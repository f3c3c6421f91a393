// SPDX-License-Identifier: MIT
// A plan's loop against the fake sockets layer in virtual time: what it asks of the layer, in
// order, when it wakes, what it lets run, and that every path gives back what it took.
#include "plan/plan_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "tests/support/fake_sockets.h"
#include "tests/support/forwarding_sockets.h"
#include "tests/support/row_name.h"
#include "tests/support/sockets_failure_test.h"
#include "tests/support/sockets_failures.h"

namespace krt40 {
namespace {

using namespace std::chrono_literals;
using test::TArrival;

using test::Ack;

// The fake hands out socket handles from 7 up, one a line in the order the lines start.
constexpr TSocketHandle FirstSocket = 7;

// Line N's device is 10.1.2.N, its new address 10.1.3.N; a device answers from port 8738.
TIPv4Address DeviceOf(int line) {
    return TIPv4Address::FromBytes({10, 1, 2, static_cast<std::uint8_t>(line)});
}
TSocketAddress FromDevice(int line) {
    return {DeviceOf(line), 8738};
}

// What the plan told, and a hook at each line's end.
class TRecordingEvents final : public TPlanRunEvents {
public:
    bool StopRequested() override { return StopNow && StopNow(); }
    void Stopping(std::size_t running) override { RunningAtStop = running; }
    bool LineSending(std::size_t index) override { return !Sending || Sending(index); }
    void LineDone(std::size_t index, const TLineResult&, const TPlanTally& tally) override {
        Ended.push_back(index);
        LastTally = tally;
        if (AtLineDone) {
            AtLineDone(index);
        }
    }

    TExchangeShown ExchangeShown() const override { return Shown; }
    // The datagrams told, without the request, by line.
    void ExchangeNote(std::size_t index, const std::string& lines) override {
        if (lines.rfind("přijato", 0) == 0) {
            Notes[index] += lines;
        }
    }

    std::function<bool()> StopNow;
    std::function<bool(std::size_t)> Sending;
    std::function<void(std::size_t)> AtLineDone;
    TExchangeShown Shown;
    std::map<std::size_t, std::string> Notes;
    std::vector<std::size_t> Ended;
    TPlanTally LastTally;
    std::optional<std::size_t> RunningAtStop;
};

// The virtual time of each send and each read, by socket.
class TTimedSockets final : public test::TForwardingSockets {
public:
    explicit TTimedSockets(test::TFakeSockets& fake) : TForwardingSockets(fake), Fake(fake) {}

    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        Sends[socket].push_back(Fake.Clock.count());
        return TForwardingSockets::SendTo(socket, datagram, destination);
    }
    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override {
        Reads[socket].push_back(Fake.Clock.count());
        return TForwardingSockets::ReceiveFrom(socket, buffer, sender);
    }

    std::map<TSocketHandle, std::vector<long>> Sends;
    std::map<TSocketHandle, std::vector<long>> Reads;

private:
    test::TFakeSockets& Fake;
};

class PlanRunTest : public ::testing::Test {
protected:
    std::vector<std::string> Log;
    test::TFakeSockets Sockets{Log};
    TTimedSockets Timed{Sockets};
    TRecordingEvents Events;

    static std::vector<TPlanLine> Lines(std::size_t count) {
        std::vector<TPlanLine> lines;
        for (std::size_t i = 0; i < count; ++i) {
            const auto n = static_cast<std::uint8_t>(i + 1);
            const TIPv4Address device = TIPv4Address::FromBytes({10, 1, 2, n});
            const TIPv4Address next = TIPv4Address::FromBytes({10, 1, 3, n});
            lines.push_back({i + 1, FormatIPAddress(device), FormatIPAddress(next), device, next});
        }
        return lines;
    }

    std::vector<TLineResult> Run(std::size_t lines, int jobs) {
        return RunPlan(Lines(lines), jobs, Timed, Events);
    }

    // The log's entries that begin with the word, in order.
    std::vector<std::string> Logged(const std::string& word) const {
        std::vector<std::string> found;
        for (const std::string& entry : Log) {
            if (entry.rfind(word, 0) == 0) {
                found.push_back(entry);
            }
        }
        return found;
    }

    void ExpectNothingHeld() {
        EXPECT_EQ(Sockets.Startups, 0);
        EXPECT_EQ(Sockets.OpenSockets, 0);
        EXPECT_EQ(std::count(Log.begin(), Log.end(), "Watch"),
                  std::count(Log.begin(), Log.end(), "Forget"))
            << "every socket watched is forgotten";
    }
};

// One line, acknowledged at its first poll: the calls in order, the socket watched before its
// request goes out and forgotten before it closes; the reply read once the wait told it ready.
TEST_F(PlanRunTest, OneLineCallsTheLayerInOrder) {
    Sockets.ReplyToEachSend = Ack;
    const std::vector<TLineResult> results = Run(1, 16);
    EXPECT_EQ(
        Log, (std::vector<std::string>{"OpenReadinessWait", "Startup", "CreateUdpSocket",
                                       "EnableBroadcast", "Bind 0:0", "Watch", "SendTo", "Wait 100",
                                       "Wait 100", "Rearm", "Forget", "CloseSocket", "Cleanup"}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Outcome, TLineOutcome::Acknowledged);
    EXPECT_EQ(results[0].Message, "Zařízení potvrdilo novou IP adresu 10.1.3.1.");
    EXPECT_EQ(results[0].Attempts, 1);
    EXPECT_EQ(results[0].Sent, 1);
    EXPECT_EQ(results[0].Elapsed, 100ms) << "read at the first poll, not when it arrived";
    EXPECT_EQ(Timed.Reads[FirstSocket], std::vector<long>{100});
    EXPECT_EQ(Sockets.SentTo,
              (std::vector<TSocketAddress>{{TIPv4Address::FromBytes({10, 1, 2, 1}), 8738}}))
        << "the converted address, no text in between";
    ExpectNothingHeld();
}

// The machine's contract on the loop: one read a poll with the rest left queued, a late
// acknowledgement read by the next attempt's first poll, silence to the end after three sends.
TEST_F(PlanRunTest, EachLineKeepsTheExchangesSchedule) {
    const TSocketHandle foreign = FirstSocket;
    const TSocketHandle late = FirstSocket + 1;
    Sockets.Arrivals = {
        {0, {9, 9, 9, 9}, foreign, FromDevice(1), 10ms},
        {0, {0, 0, 7}, foreign, FromDevice(1), 10ms},
        {0, Ack, foreign, FromDevice(1), 10ms},
        {0, Ack, late, FromDevice(2), 2050ms},
    };
    const std::vector<TLineResult> results = Run(3, 3);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].Outcome, TLineOutcome::Acknowledged);
    EXPECT_EQ(Timed.Reads[foreign], (std::vector<long>{100, 200, 300}));
    EXPECT_EQ(results[0].Elapsed, 300ms);
    EXPECT_EQ(results[1].Outcome, TLineOutcome::Acknowledged);
    EXPECT_EQ(results[1].Attempts, 2);
    EXPECT_EQ(Timed.Sends[late], (std::vector<long>{0, 2000}));
    EXPECT_EQ(Timed.Reads[late], std::vector<long>{2100});
    EXPECT_EQ(results[2].Outcome, TLineOutcome::NoReply);
    EXPECT_EQ(results[2].Message, "Zařízení se nehlásí.");
    EXPECT_EQ(results[2].Sent, 3);
    EXPECT_EQ(results[2].Elapsed, 6000ms);
    EXPECT_EQ(Timed.Sends[FirstSocket + 2], (std::vector<long>{0, 2000, 4000}));
    EXPECT_TRUE(Timed.Reads[FirstSocket + 2].empty()) << "a silent socket is never read";
    EXPECT_EQ(Events.Ended, (std::vector<std::size_t>{0, 1, 2}));
    ExpectNothingHeld();
}

// A slow tick (a report that takes a millisecond to write) delays the next polls and never
// shortens a wait; a line started in it wakes with those already running from its first poll
// on, one wake-up a tick for all.
TEST_F(PlanRunTest, SlowTickDelaysPollsAndLinesStartedInItShareTheNextWakeUp) {
    Sockets.Arrivals = {{0, Ack, FirstSocket, FromDevice(1), 50ms}};
    Events.AtLineDone = [this](std::size_t) { Sockets.Clock += 1ms; };
    const std::vector<TLineResult> results = Run(3, 2);
    std::vector<std::string> ticks{"Wait 100", "Wait 100"};
    for (long at = 201; at <= 6101; at += 100) {
        ticks.push_back("Wait " + std::to_string(at));
    }
    EXPECT_EQ(Logged("Wait"), ticks);
    EXPECT_EQ(Timed.Sends[FirstSocket + 1], (std::vector<long>{0, 2001, 4001}));
    EXPECT_EQ(Timed.Sends[FirstSocket + 2], (std::vector<long>{101, 2101, 4101}));
    EXPECT_EQ(results[1].Elapsed, 6001ms) << "sixty polls, one of them 1 ms late";
    EXPECT_EQ(results[2].Outcome, TLineOutcome::NoReply);
    ExpectNothingHeld();
}

struct TSocketLimitCase {
    const char* Name;
    int Limit;
    TLineOutcome Outcome;
    int Sends;
};

const TSocketLimitCase SocketLimitCases[] = {
    {"FewerThanJobs", 3, TLineOutcome::Acknowledged, 10},
    {"None", 0, TLineOutcome::SocketsFailed, 0},
};

class PlanRunSocketLimitTest : public PlanRunTest,
                               public ::testing::WithParamInterface<TSocketLimitCase> {};

// Fewer sockets to be had than jobs: the lines refused wait for a socket with nothing sent,
// none is lost, each device gets its one request; with no socket at all, each line fails as a
// sockets failure and the plan still ends.
TEST_P(PlanRunSocketLimitTest, SocketsThatRunOutLeaveLinesQueued) {
    const TSocketLimitCase& testCase = GetParam();
    Sockets.ReplyToEachSend = Ack;
    Sockets.MaxOpenSockets = testCase.Limit;
    const std::vector<TLineResult> results = Run(10, 10);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, testCase.Outcome) << "line " << i;
    }
    EXPECT_EQ(Sockets.Sends, testCase.Sends);
    EXPECT_LE(Sockets.PeakSockets, testCase.Limit);
    ExpectNothingHeld();
    EXPECT_EQ(Events.Ended.size(), 10u) << "every line told once";
}

INSTANTIATE_TEST_SUITE_P(Limits, PlanRunSocketLimitTest, ::testing::ValuesIn(SocketLimitCases),
                         test::TRowName{});

using PlanRunFailureTest = test::TSocketsFailureTest<PlanRunTest>;

// Every failure of the sockets layer ends its line with the exchange's message and releases all
// the line took; the lines after it still run.
TEST_P(PlanRunFailureTest, EveryFailureReleasesWhatItsLineTook) {
    const test::TSocketsFailure& failure = GetParam();
    Sockets.ReplyToEachSend = Ack;
    failure.MakeFail(Sockets);
    const std::vector<TLineResult> results = Run(3, 2);
    for (const TLineResult& result : results) {
        EXPECT_EQ(OutcomeOfLine(result.Outcome).Word,
                  failure.PlanResult ? failure.PlanResult : "sockets-failed");
        EXPECT_EQ(result.Message, failure.Message);
        EXPECT_EQ(result.Sent, 0);
        EXPECT_EQ(result.Attempts, failure.FailsASend() ? 1 : 0);
    }
    EXPECT_EQ(Logged("Startup").size(), 3u);
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Sockets, PlanRunFailureTest, ::testing::ValuesIn(test::SocketsFailures()),
                         test::TRowName{});

// Whether the wait is refused as a whole, or only for one more socket.
class PlanRunReadinessTest : public PlanRunTest, public ::testing::WithParamInterface<bool> {};

// The readiness wait refused as a whole, or for one more socket: nothing is sent, each line is
// a sockets failure, nothing is held.
TEST_P(PlanRunReadinessTest, ReadinessWaitRefusedSendsNothing) {
    const bool whole = GetParam();
    Sockets.RefuseReadinessWait = whole;
    Sockets.RefuseWatch = !whole;
    const std::vector<TLineResult> results = Run(2, 2);
    for (const TLineResult& result : results) {
        EXPECT_EQ(result.Outcome, TLineOutcome::SocketsFailed);
        EXPECT_EQ(result.Message, "Nelze pridelit socket.");
    }
    EXPECT_EQ(Sockets.Sends, 0);
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(Refusals, PlanRunReadinessTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Whole" : "OneMoreSocket"; });

// A stop once the first line has ended: the exchanges running finish, nothing starts after it,
// the rest are not attempted, and the stop is told with the count still running.
TEST_F(PlanRunTest, StopLetsTheRunningFinishAndStartsNothing) {
    Sockets.Arrivals = {{0, Ack, FirstSocket, FromDevice(1), 10ms}};
    Events.StopNow = [this] { return !Events.Ended.empty(); };
    const std::vector<TLineResult> results = Run(6, 3);
    EXPECT_EQ(Events.RunningAtStop, 2u);
    EXPECT_EQ(Sockets.Sends, 3 + 2 + 2) << "the first three lines' requests, no more";
    EXPECT_EQ(results[0].Outcome, TLineOutcome::Acknowledged);
    EXPECT_EQ(results[1].Outcome, TLineOutcome::NoReply);
    EXPECT_EQ(results[2].Outcome, TLineOutcome::NoReply);
    for (std::size_t i = 3; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, TLineOutcome::NotAttempted) << i;
        EXPECT_EQ(results[i].Attempts, 0) << i;
    }
    EXPECT_EQ(Events.LastTally.Done, 3u);
    ExpectNothingHeld();
}

// A line whose record cannot be written is not sent and stays not attempted, as do those after
// it once that stops the plan; the lines running finish.
TEST_F(PlanRunTest, ALineKeptFromSendingIsNotAttemptedNorToldDone) {
    Sockets.ReplyToEachSend = Ack;
    bool refused = false;
    Events.Sending = [&refused](std::size_t index) { return !(refused = refused || index == 1); };
    Events.StopNow = [&refused] { return refused; };
    const std::vector<TLineResult> results = Run(4, 4);
    EXPECT_EQ(Sockets.Sends, 1) << "the first line's request, no more";
    EXPECT_EQ(results[0].Outcome, TLineOutcome::Acknowledged);
    for (std::size_t i = 1; i < results.size(); ++i) {
        EXPECT_EQ(results[i].Outcome, TLineOutcome::NotAttempted) << i;
        EXPECT_EQ(results[i].Attempts, 0) << i;
        EXPECT_EQ(results[i].Sent, 0) << i;
    }
    EXPECT_EQ(Events.Ended, std::vector<std::size_t>{0});
    EXPECT_EQ(Events.RunningAtStop, 1u);
    ExpectNothingHeld();
}

// An acknowledgement counts only from the line's device, at its old or its new address and from
// any port; from elsewhere it is read as any other datagram, told with its sender, and the line
// ends answered elsewhere, naming every address, whether its own device answered or not.
TEST_F(PlanRunTest, AcknowledgementsFromElsewhereEndTheLineOfTheirOwn) {
    const TSocketAddress other{TIPv4Address::FromBytes({10, 1, 2, 11}), 8738};
    const TSocketAddress another{TIPv4Address::FromBytes({10, 1, 2, 12}), 40000};
    Sockets.Arrivals = {
        {0, Ack, FirstSocket, other, 10ms},
        {0, Ack, FirstSocket, another, 10ms},
        {0, Ack, FirstSocket + 1, other, 10ms},
        {0, Ack, FirstSocket + 1, FromDevice(2), 10ms},
        {0, Ack, FirstSocket + 2, {TIPv4Address::FromBytes({10, 1, 3, 3}), 41000}, 10ms},
    };
    Events.Shown = {.Dumps = true};
    const std::vector<TLineResult> results = Run(3, 3);
    EXPECT_EQ(results[0].Outcome, TLineOutcome::AnsweredElsewhere);
    EXPECT_EQ(results[0].Message,
              "Zařízení nepotvrdilo, potvrzení přišla z jiných adres: 10.1.2.11, 10.1.2.12. Novou "
              "IP adresu 10.1.3.1 mohla převzít tato zařízení.");
    EXPECT_EQ(results[0].Sent, 3) << "read as any datagram that is none: 60 polls";
    EXPECT_EQ(OutcomeOfLine(results[0].Outcome).Word, "answered-elsewhere");
    EXPECT_EQ(OutcomeOfLine(results[0].Outcome).PlanExit, 7);
    EXPECT_EQ(results[1].Outcome, TLineOutcome::AnsweredElsewhere);
    EXPECT_EQ(results[1].Message,
              "Zařízení potvrdilo novou IP adresu 10.1.3.2, potvrzení ale přišla i z jiných "
              "adres: 10.1.2.11. Novou IP adresu mohla převzít i tato zařízení.");
    EXPECT_EQ(results[1].Elapsed, 200ms);
    EXPECT_EQ(results[2].Outcome, TLineOutcome::Acknowledged) << "from its new address";
    EXPECT_EQ(Events.Notes[0],
              "přijato (4 B) z 10.1.2.11:8738, ne ze zařízení:\n  0000: 00 00 07 00\n"
              "přijato (4 B) z 10.1.2.12:40000, ne ze zařízení:\n  0000: 00 00 07 00\n");
    EXPECT_EQ(Events.Notes[2], "přijato (4 B):\n  0000: 00 00 07 00\n");
    ExpectNothingHeld();
}

}  // namespace
}  // namespace krt40
