// SPDX-License-Identifier: MIT
// A plan's run: lines admitted as there is room, their exchanges on one loop, each result told
// as its line ends.
#include "plan/plan_run.h"

#include <algorithm>
#include <utility>

#include "command/exchange_report.h"
#include "command/set_address_command.h"
#include "plan/exchange_loop.h"
#include "plan/setip_messages.h"
#include "plan/setip_outcomes.h"
#include "platform/process/descriptor_limit.h"
#include "protocol/messages.h"

namespace krt40 {
namespace {

// Descriptors besides the exchanges' sockets: the standard streams, the report, the resolver,
// the readiness wait.
constexpr std::size_t DescriptorReserve = 32;

class TPlanRun final : public TExchangeLoopEvents {
public:
    TPlanRun(const std::vector<TPlanLine>& lines, TSocketsLayer& sockets, TPlanRunEvents& events)
        : Lines(lines),
          Sockets(sockets),
          Events(events),
          Shown(events.ExchangeShown()),
          Results(lines.size()) {}

    std::vector<TLineResult> Run(int jobs) {
        const auto wanted = std::min<std::size_t>(static_cast<std::size_t>(jobs), Lines.size());
        // The reserve stays free even where the limit is lower than the plan asks for: the
        // report, the neighbour table and the runtime's own checks need descriptors too.
        const std::size_t limit = RaiseDescriptorLimit(wanted + DescriptorReserve);
        const std::size_t room =
            limit > 2 * DescriptorReserve ? limit - DescriptorReserve : limit / 2;
        Allowed = std::max<std::size_t>(std::min(wanted, room), 1);
        const std::unique_ptr<TReadinessWait> wait = Sockets.OpenReadinessWait();
        if (!wait) {
            // Without a wait no exchange can run; what is missing is a descriptor, as for a
            // socket.
            for (LookForStop(0); !Stop && Next < Lines.size(); LookForStop(0)) {
                Record(Next++, OutcomeOfRun(TFailureStep::SocketCreate),
                       std::string(MsgSocketCreate));
            }
            return std::move(Results);
        }
        TExchangeLoop loop(*wait, *this);
        std::vector<TEndedExchange> ended;
        Admit(loop, ended);
        while (loop.Running() > 0) {
            loop.Tick(ended);
            // A stop that came during the tick is told with the exchanges that ended in it
            // still counted.
            LookForStop(loop.Running() + ended.size());
            // Told once the exchanges due are stepped, so that a slow terminal or disk delays
            // no poll; before further lines start, so that a row is on record before the next
            // line's first send.
            Tell(ended);
            Admit(loop, ended);
        }
        return std::move(Results);
    }

    void BeforeSend(std::size_t key, int attempt, std::span<const std::uint8_t> request) override {
        Note(key, SendNote(Shown, attempt, request));
    }

    void DatagramReceived(std::size_t key, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& sender) override {
        const TPlanLine& line = Lines[key];
        const bool own = TOwnAddresses{line.Device, line.NewAddress}.Holds(sender.Address);
        Note(key, DatagramNote(Shown, datagram, own ? std::nullopt : std::optional(sender)));
    }

private:
    // Starts lines while there is room and no stop, looked for before each. A socket refused while
    // other exchanges hold theirs is taken for the system's limit on open descriptors: nothing has
    // been sent, so the line stays first in the queue for when one of them ends, and no more
    // exchanges than now hold a socket run at once from then on. Refused with none held, the
    // refusal is the line's result.
    void Admit(TExchangeLoop& loop, std::vector<TEndedExchange>& ended) {
        while (Next < Lines.size() && loop.Running() < Allowed) {
            LookForStop(loop.Running());
            if (Stop) {
                return;
            }
            const TPlanLine& line = Lines[Next];
            std::optional<TDeviceLink> link;
            try {
                link = OpenDeviceLink(line.Device, Sockets);
            } catch (const EAbort& failure) {
                if (failure.Step() == TFailureStep::SocketCreate && NoRoom(loop)) {
                    return;
                }
                Record(Next++, OutcomeOfRun(failure.Step()), failure.what());
                continue;
            }
            // The line's record comes before its first request; a line that cannot be put on
            // record is not sent (the link closes with it) and stays not attempted.
            if (!Events.LineSending(Next)) {
                ++Next;
                continue;
            }
            if (!loop.Start(Next, std::move(*link), line.NewAddress, ended)) {
                if (NoRoom(loop)) {
                    return;
                }
                Record(Next++, OutcomeOfRun(TFailureStep::SocketCreate),
                       std::string(MsgSocketCreate));
                continue;
            }
            ++Next;
            Tell(ended);
        }
    }

    // Whether other exchanges hold the room a refused line needs; if so they are all that
    // run at once from now on.
    bool NoRoom(const TExchangeLoop& loop) {
        if (loop.Running() == 0) {
            return false;
        }
        Allowed = loop.Running();
        return true;
    }

    void Tell(std::vector<TEndedExchange>& ended) {
        for (TEndedExchange& exchange : ended) {
            const TIPv4Address newAddress = Lines[exchange.Key].NewAddress;
            TLineResult result;
            if (!exchange.AnsweredElsewhere.empty()) {
                result.Outcome = TLineOutcome::AnsweredElsewhere;
                result.Message = AnsweredElsewhereMessage(!exchange.Failure, newAddress,
                                                          exchange.AnsweredElsewhere);
            } else {
                result.Outcome = OutcomeOfRun(exchange.Failure).Line;
                result.Message = exchange.Failure ? std::move(exchange.Message)
                                                  : AcknowledgedMessage(newAddress);
            }
            result.Attempts = exchange.Attempt;
            result.Sent = exchange.Sent;
            result.Elapsed = exchange.Elapsed;
            Done(exchange.Key, std::move(result));
        }
        ended.clear();
    }

    // A line that ended before any exchange: its link could not be opened.
    void Record(std::size_t index, const TRunEndRow& outcome, std::string message) {
        TLineResult result;
        result.Outcome = outcome.Line;
        result.Message = std::move(message);
        Done(index, std::move(result));
    }

    void Done(std::size_t index, TLineResult result) {
        ++Tally.Done;
        ++(result.Outcome == TLineOutcome::Acknowledged ? Tally.Acknowledged : Tally.Failed);
        Results[index] = std::move(result);
        Events.LineDone(index, Results[index], Tally);
    }

    void LookForStop(std::size_t running) {
        if (!Stop && Events.StopRequested()) {
            Stop = true;
            Events.Stopping(running);
        }
    }

    void Note(std::size_t index, const std::string& note) {
        if (!note.empty()) {
            Events.ExchangeNote(index, note);
        }
    }

    const std::vector<TPlanLine>& Lines;
    TSocketsLayer& Sockets;
    TPlanRunEvents& Events;
    const TExchangeShown Shown;
    std::vector<TLineResult> Results;
    // The first line not yet started.
    std::size_t Next = 0;
    // How many exchanges may run at once: the jobs, or fewer once sockets ran out.
    std::size_t Allowed = 1;
    bool Stop = false;
    TPlanTally Tally;
};

}  // namespace

std::vector<TLineResult> RunPlan(const std::vector<TPlanLine>& lines, int jobs,
                                 TSocketsLayer& sockets, TPlanRunEvents& events) {
    return TPlanRun(lines, sockets, events).Run(jobs);
}

}  // namespace krt40
