// SPDX-License-Identifier: MIT
#include "tools/setip/plan_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>

#include "app/core/set_address_command.h"
#include "tools/setip/setip_messages.h"

namespace krt40 {
namespace {

using TClock = std::chrono::steady_clock;

// How often the waiting caller looks for a stop while the exchanges run.
constexpr std::chrono::milliseconds StopCheckInterval{100};

// What the set-address command sees for one line: both texts already checked, the question
// already answered for the whole plan, the message kept as the line's result.
class TPlanLineUi final : public TSetAddressUi {
public:
    TPlanLineUi(const TPlanLine& line, std::function<void(const std::string&)> note)
        : Line(line), Note(std::move(note)) {}

    void SetButtonEnabled(bool) override {}
    std::string NewAddressText() override { return FormatIPAddress(Line.NewAddress); }
    // The address the check converted, so that the exchange goes where the table said.
    std::string DeviceAddressText() override { return FormatIPAddress(Line.Device); }
    bool Confirm(const std::string&) override { return true; }
    void ShowMessage(const std::string& message) override { Message = message; }
    void WaitBeforePoll() override { Wait.WaitBeforePoll(); }

    void BeforeSend(int attempt, std::span<const std::uint8_t>) override {
        if (attempt == 1) {
            FirstSend = TClock::now();
        }
        Attempts = attempt;
        Note("odesílám požadavek " + std::to_string(attempt) + '/' + std::to_string(SendAttempts));
    }

    void DatagramReceived(std::span<const std::uint8_t> datagram) override {
        Note("přijato " + std::to_string(datagram.size()) + " B");
    }

    TLineResult Result(const std::optional<TFailureStep>& failure) const {
        TLineResult result;
        result.Attempts = Attempts;
        if (Attempts > 0) {
            result.Elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - FirstSend);
        }
        result.Message = failure ? Message : AcknowledgedMessage(Line.NewAddress);
        result.Outcome = failure ? OutcomeOf(*failure) : TLineOutcome::Acknowledged;
        return result;
    }

private:
    static TLineOutcome OutcomeOf(TFailureStep step) {
        switch (step) {
            case TFailureStep::SocketsStartup:
            case TFailureStep::SocketCreate:
            case TFailureStep::Broadcast:
            case TFailureStep::Bind:
                return TLineOutcome::SocketsFailed;
            case TFailureStep::Send:
                return TLineOutcome::SendFailed;
            case TFailureStep::NoReply:
                return TLineOutcome::NoReply;
            case TFailureStep::DeviceAddress:
            case TFailureStep::Refused:
            case TFailureStep::Other:
                return TLineOutcome::Failed;
        }
        return TLineOutcome::Failed;
    }

    const TPlanLine& Line;
    std::function<void(const std::string&)> Note;
    TSleepingWait Wait;
    std::string Message;
    int Attempts = 0;
    TClock::time_point FirstSend;
};

class TPlanRun {
public:
    TPlanRun(const std::vector<TPlanLine>& lines, TSocketsLayer& sockets, TPlanRunEvents& events)
        : Lines(lines), Sockets(sockets), Events(events), Results(lines.size()) {}

    std::vector<TLineResult> Run(int jobs) {
        const auto workers = std::min<std::size_t>(static_cast<std::size_t>(jobs), Lines.size());
        Running = workers;
        std::vector<std::jthread> threads;
        threads.reserve(workers);
        try {
            while (threads.size() < workers) {
                threads.emplace_back([this] { Work(); });
            }
        } catch (const std::system_error&) {
            // The system allows fewer threads than asked for: the plan goes on with those that
            // started, or on this thread alone, at fewer exchanges at once.
            const std::lock_guard guard(Lock);
            Running -= workers - threads.size();
        }
        if (threads.empty() && workers > 0) {
            Running = 1;
            Work();
        }
        std::unique_lock lock(Lock);
        while (Running > 0) {
            AllDone.wait_for(lock, StopCheckInterval);
            LookForStop();
        }
        lock.unlock();
        threads.clear();
        return std::move(Results);
    }

private:
    // Takes the next line not yet started, until none is left or a stop is asked for.
    void Work() {
        while (true) {
            // The line is taken before the stop is looked at, so that a stop arriving meanwhile
            // leaves it not attempted rather than started.
            const std::size_t index = Next.fetch_add(1);
            if (index >= Lines.size()) {
                break;
            }
            {
                const std::lock_guard guard(Lock);
                LookForStop();
                if (Stop) {
                    break;
                }
                ++Busy;
            }
            TLineResult result = Exchange(index);
            const std::lock_guard guard(Lock);
            --Busy;
            ++Tally.Done;
            ++(result.Outcome == TLineOutcome::Acknowledged ? Tally.Acknowledged : Tally.Failed);
            Results[index] = std::move(result);
            Events.LineDone(index, Results[index], Tally);
        }
        const std::lock_guard guard(Lock);
        --Running;
        AllDone.notify_all();
    }

    // Whoever sees the stop first tells of it, under the lock; when no thread could be started,
    // the plan runs in Work on the calling thread, and only Work is there to see it.
    void LookForStop() {
        if (!Stop && Events.StopRequested()) {
            Stop = true;
            Events.Stopping(Busy);
        }
    }

    TLineResult Exchange(std::size_t index) {
        TPlanLineUi ui(Lines[index], [this, index](const std::string& note) {
            const std::lock_guard guard(Lock);
            Events.ExchangeNote(index, note);
        });
        return ui.Result(RunSetAddressCommand(ui, Sockets));
    }

    const std::vector<TPlanLine>& Lines;
    TSocketsLayer& Sockets;
    TPlanRunEvents& Events;
    std::vector<TLineResult> Results;
    std::atomic<std::size_t> Next{0};
    std::mutex Lock;
    bool Stop = false;
    std::condition_variable AllDone;
    std::size_t Running = 0;
    std::size_t Busy = 0;
    TPlanTally Tally;
};

}  // namespace

std::vector<TLineResult> RunPlan(const std::vector<TPlanLine>& lines, int jobs,
                                 TSocketsLayer& sockets, TPlanRunEvents& events) {
    return TPlanRun(lines, sockets, events).Run(jobs);
}

}  // namespace krt40
