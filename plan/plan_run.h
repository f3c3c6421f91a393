// SPDX-License-Identifier: MIT
// Running a plan's exchanges, several at once, and what each line came to.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "command/exchange_report.h"
#include "plan/new_address_check.h"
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

// What a running plan tells its caller. StopRequested is asked from any thread; the other calls
// come one at a time, never two at once.
class TPlanRunEvents {
public:
    virtual ~TPlanRunEvents() = default;
    virtual bool StopRequested() = 0;
    // Once, when a stop has been seen; the exchanges already running go on to their end.
    virtual void Stopping(std::size_t /*running*/) {}
    virtual void LineDone(std::size_t /*index*/, const TLineResult& /*result*/,
                          const TPlanTally& /*tally*/) {}
    // What ExchangeNote is told of each exchange; nothing unless asked for.
    virtual TExchangeShown ExchangeShown() const { return {}; }
    // One event of a line's exchange, as whole lines of text.
    virtual void ExchangeNote(std::size_t /*index*/, const std::string& /*lines*/) {}
};

// Carries out the checked plan, up to jobs exchanges at once, each on its own link; gives one
// result per line, in plan order. Where the system allows fewer threads or sockets than jobs,
// fewer exchanges run at once. Once a stop is requested no further exchange starts, and the
// lines not started are reported as not attempted.
std::vector<TLineResult> RunPlan(const std::vector<TPlanLine>& lines, int jobs,
                                 TSocketsLayer& sockets, TPlanRunEvents& events);

}  // namespace krt40
