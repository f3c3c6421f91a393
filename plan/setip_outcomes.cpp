// SPDX-License-Identifier: MIT
#include "plan/setip_outcomes.h"

#include <algorithm>

namespace krt40 {
namespace {

// Each way a run can end has its one row, so that the lookups below always find one.
constexpr bool EveryStepHasOneRow() {
    for (int step = 0; step <= static_cast<int>(TFailureStep::Other); ++step) {
        const auto rows =
            std::count_if(OutcomeTable.begin(), OutcomeTable.end(), [&](const auto& row) {
                return row.Step == static_cast<TFailureStep>(step) && row.SingleDeviceExit;
            });
        if (rows != 1) {
            return false;
        }
    }
    return std::count_if(OutcomeTable.begin(), OutcomeTable.end(),
                         [](const auto& row) { return !row.Step && row.SingleDeviceExit; }) == 1;
}
static_assert(EveryStepHasOneRow());

// A line outcome is told by one word and counts alike for the plan, whichever step led to it.
constexpr bool OutcomesAgree() {
    for (int outcome = 0; outcome <= static_cast<int>(TLineOutcome::ProbablyChanged); ++outcome) {
        if (std::none_of(OutcomeTable.begin(), OutcomeTable.end(), [&](const auto& row) {
                return row.Line == static_cast<TLineOutcome>(outcome);
            })) {
            return false;
        }
    }
    for (const TOutcomeRow& row : OutcomeTable) {
        for (const TOutcomeRow& other : OutcomeTable) {
            if (row.Line == other.Line &&
                (row.Word != other.Word || row.PlanExit != other.PlanExit)) {
                return false;
            }
        }
    }
    return true;
}
static_assert(OutcomesAgree());

}  // namespace

const TOutcomeRow& OutcomeOfRun(const std::optional<TFailureStep>& failure) {
    // A row without a single-device exit is no way a run ends: its line was never started.
    return *std::find_if(OutcomeTable.begin(), OutcomeTable.end(), [&](const TOutcomeRow& row) {
        return row.Step == failure && row.SingleDeviceExit;
    });
}

const TOutcomeRow& OutcomeOfLine(TLineOutcome outcome) {
    return *std::find_if(OutcomeTable.begin(), OutcomeTable.end(),
                         [&](const TOutcomeRow& row) { return row.Line == outcome; });
}

bool MayHaveArrived(TLineOutcome outcome, int sent) {
    return outcome == TLineOutcome::NoReply && sent > 0;
}

}  // namespace krt40
