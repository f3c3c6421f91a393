// SPDX-License-Identifier: MIT
#include "plan/plan_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "command/exchange_report.h"
#include "command/set_address_command.h"
#include "plan/setip_messages.h"
#include "plan/setip_outcomes.h"
#include "platform/process/descriptor_limit.h"

namespace krt40 {
namespace {

// How often the waiting caller looks for a stop while the exchanges run.
constexpr std::chrono::milliseconds StopCheckInterval{100};

// Descriptors besides the exchanges' sockets: the standard streams, the report, the resolver.
constexpr std::size_t DescriptorReserve = 32;

// What the set-address command sees for one line: both texts already checked, the question
// already answered for the whole plan, the message kept as the line's result.
class TPlanLineUi final : public TExchangeReportUi {
public:
    TPlanLineUi(const TPlanLine& line, TExchangeShown shown,
                std::function<void(const std::string&)> note)
        : TExchangeReportUi(shown, std::move(note)), Line(line) {}

    std::string NewAddressText() override { return FormatIPAddress(Line.NewAddress); }
    // The address the check converted, so that the exchange goes where the table said.
    std::string DeviceAddressText() override { return FormatIPAddress(Line.Device); }
    bool Confirm(const std::string&) override { return true; }
    void ShowMessage(const std::string& message) override { Message = message; }

    TLineResult Result(const std::optional<TFailureStep>& failure) const {
        TLineResult result;
        result.Outcome = OutcomeOfRun(failure).Line;
        result.Message = failure ? Message : AcknowledgedMessage(Line.NewAddress);
        result.Attempts = Attempts();
        result.Sent = Sent(failure);
        result.Elapsed = Elapsed();
        return result;
    }

private:
    const TPlanLine& Line;
    std::string Message;
};

class TPlanRun {
public:
    TPlanRun(const std::vector<TPlanLine>& lines, TSocketsLayer& sockets, TPlanRunEvents& events)
        : Lines(lines), Sockets(sockets), Events(events), Results(lines.size()) {}

    std::vector<TLineResult> Run(int jobs) {
        const auto workers = std::min<std::size_t>(static_cast<std::size_t>(jobs), Lines.size());
        RaiseDescriptorLimit(workers + DescriptorReserve);
        Allowed = std::max<std::size_t>(workers, 1);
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
            Changed.wait_for(lock, StopCheckInterval);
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
            std::optional<TLineResult> result = ExchangeWhenRoom(index);
            if (!result) {
                break;
            }
            const std::lock_guard guard(Lock);
            ++Tally.Done;
            ++(result->Outcome == TLineOutcome::Acknowledged ? Tally.Acknowledged : Tally.Failed);
            Results[index] = std::move(*result);
            Events.LineDone(index, Results[index], Tally);
        }
        const std::lock_guard guard(Lock);
        --Running;
        Changed.notify_all();
    }

    // Runs the line's exchange once there is room for it. A socket refused while other
    // exchanges hold theirs is taken for the system's limit on open descriptors: nothing has
    // been sent, so the line waits for one of them to end and tries again, and no more
    // exchanges than now hold a socket run at once from then on. Refused with none held, the
    // refusal is the line's result. Gives nothing when a stop came first.
    std::optional<TLineResult> ExchangeWhenRoom(std::size_t index) {
        std::unique_lock lock(Lock);
        while (true) {
            Changed.wait(lock, [this] { return Stop || Busy < Allowed; });
            LookForStop();
            if (Stop) {
                return std::nullopt;
            }
            ++Busy;
            lock.unlock();
            const auto [failure, result] = Exchange(index);
            lock.lock();
            // A stop that came while this exchange ran is told with it still counted, so the
            // count is the same whichever thread sees the stop first.
            LookForStop();
            --Busy;
            Changed.notify_all();
            if (failure != TFailureStep::SocketCreate || Busy == 0) {
                return result;
            }
            Allowed = std::min(Allowed, Busy);
        }
    }

    // Whoever sees the stop first tells of it, under the lock; when no thread could be started,
    // the plan runs in Work on the calling thread, and only Work is there to see it.
    void LookForStop() {
        if (!Stop && Events.StopRequested()) {
            Stop = true;
            Events.Stopping(Busy);
            Changed.notify_all();
        }
    }

    std::pair<std::optional<TFailureStep>, TLineResult> Exchange(std::size_t index) {
        TPlanLineUi ui(Lines[index], Events.ExchangeShown(),
                       [this, index](const std::string& note) {
                           const std::lock_guard guard(Lock);
                           Events.ExchangeNote(index, note);
                       });
        const std::optional<TFailureStep> failure = RunSetAddressCommand(ui, Sockets);
        return {failure, ui.Result(failure)};
    }

    const std::vector<TPlanLine>& Lines;
    TSocketsLayer& Sockets;
    TPlanRunEvents& Events;
    std::vector<TLineResult> Results;
    std::atomic<std::size_t> Next{0};
    std::mutex Lock;
    bool Stop = false;
    // Told of each exchange that ends, each worker that ends and the stop.
    std::condition_variable Changed;
    std::size_t Running = 0;
    std::size_t Busy = 0;
    // How many exchanges may run at once: the workers, or fewer once sockets ran out.
    std::size_t Allowed = 1;
    TPlanTally Tally;
};

}  // namespace

std::vector<TLineResult> RunPlan(const std::vector<TPlanLine>& lines, int jobs,
                                 TSocketsLayer& sockets, TPlanRunEvents& events) {
    return TPlanRun(lines, sockets, events).Run(jobs);
}

}  // namespace krt40
