// SPDX-License-Identifier: MIT
// Running a plan's exchanges, many at once on one thread, and what each line came to.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "command/exchange_report.h"
#include "plan/new_address_probe.h"
#include "plan/plan_file.h"
#include "plan/plan_jobs.h"
#include "plan/setip_outcomes.h"
#include "platform/sockets/sockets.h"

namespace krt40 {

// How one line of the plan ended. Attempts is the last send made (the one answered, when
// acknowledged); Sent counts the requests that went out, so that a device which never answered
// may still have taken its new address; Elapsed runs from the first send to the end of the
// exchange. AtNew is what answered at the new address after the exchanges, with --check.
struct TLineResult {
    TLineOutcome Outcome = TLineOutcome::NotAttempted;
    std::string Message;
    int Attempts = 0;
    int Sent = 0;
    std::chrono::milliseconds Elapsed{0};
    TAtNewAddress AtNew = TAtNewAddress::NotProbed;
};

struct TPlanTally {
    std::size_t Done = 0;
    std::size_t Acknowledged = 0;
    std::size_t Failed = 0;
};

// What a running plan tells its caller, all from the thread that runs it. StopRequested is asked
// once a tick, between the exchanges' steps and the start of further lines.
class TPlanRunEvents {
public:
    virtual ~TPlanRunEvents() = default;
    virtual bool StopRequested() = 0;
    // Once, when a stop has been seen; the exchanges already running go on to their end.
    virtual void Stopping(std::size_t /*running*/) {}
    // Before the line's first request leaves, its socket open: false keeps the line from being
    // sent at all (its record could not be written), and it is not attempted, nor told done.
    virtual bool LineSending(std::size_t /*index*/) { return true; }
    virtual void LineDone(std::size_t /*index*/, const TLineResult& /*result*/,
                          const TPlanTally& /*tally*/) {}
    // What ExchangeNote is told of each exchange; nothing unless asked for.
    virtual TExchangeShown ExchangeShown() const { return {}; }
    // One event of a line's exchange, as whole lines of text.
    virtual void ExchangeNote(std::size_t /*index*/, const std::string& /*lines*/) {}
};

// Carries out the checked plan on the calling thread, up to jobs exchanges at once, each on its
// own link; gives one result per line, in plan order. Where the system allows fewer sockets than
// jobs, fewer exchanges run at once and the lines wait their turn. Once a stop is requested no
// further exchange starts, those running finish, and the lines not started are reported as not
// attempted.
std::vector<TLineResult> RunPlan(const std::vector<TPlanLine>& lines, int jobs,
                                 TSocketsLayer& sockets, TPlanRunEvents& events);

}  // namespace krt40
