// SPDX-License-Identifier: MIT
// The tables of outcomes checked as they are compiled, and looked up.
#include "plan/setip_outcomes.h"

#include <algorithm>

#include "plan/plan_run.h"
#include "plan/table_check.h"
#include "text/filled_text.h"

namespace krt40 {
namespace {

// Each way a run can end has its one row, so that the lookup of a run's end always finds one.
static_assert(OneRowEach(RunEndTable, TFailureStep::Other,
                         [](const TRunEndRow& row) { return row.Step; }));
static_assert(std::count_if(RunEndTable.begin(), RunEndTable.end(),
                            [](const TRunEndRow& row) { return !row.Step; }) == 1);

constexpr bool TellsOnlyOfTheLine(const TTelling& told) {
    return !told.Cell.empty() && GapsAmong(told.Cell, {"message", "attempts", "ms", "sent"}) &&
           GapsAmong(told.Undo.Said, {"message"}) && GapsAmong(told.Undo.TakeBack, {});
}

// Each line outcome has its one row, told by a word no other outcome has, so that the result
// reads back as it was written; every form has only the gaps its place fills; lines of the same
// rank give the plan the same code.
static_assert(OneRowEach(OutcomeTable, TLineOutcome::Sending,
                         [](const TOutcomeRow& row) { return row.Line; }));
static_assert(NoTwoAlike(OutcomeTable, [](const TOutcomeRow& row) { return row.Word; }));
static_assert(std::all_of(OutcomeTable.begin(), OutcomeTable.end(), [](const TOutcomeRow& row) {
    return !row.Word.empty() && TellsOnlyOfTheLine(row.Told) &&
           (!row.Unsent || TellsOnlyOfTheLine(*row.Unsent)) &&
           std::all_of(OutcomeTable.begin(), OutcomeTable.end(), [&](const TOutcomeRow& other) {
               return other.PlanRank != row.PlanRank || other.PlanExit == row.PlanExit;
           });
}));

}  // namespace

const TRunEndRow& OutcomeOfRun(const std::optional<TFailureStep>& failure) {
    return *std::find_if(RunEndTable.begin(), RunEndTable.end(),
                         [&](const TRunEndRow& row) { return row.Step == failure; });
}

const TOutcomeRow& OutcomeOfLine(TLineOutcome outcome) {
    return *std::find_if(OutcomeTable.begin(), OutcomeTable.end(),
                         [&](const TOutcomeRow& row) { return row.Line == outcome; });
}

std::optional<TLineOutcome> OutcomeOfWord(std::string_view word) {
    const auto row = std::find_if(OutcomeTable.begin(), OutcomeTable.end(),
                                  [&](const TOutcomeRow& each) { return each.Word == word; });
    return row == OutcomeTable.end() ? std::nullopt : std::optional(row->Line);
}

std::string LineMessage(const TLineResult& result) {
    const std::string_view said = OutcomeOfLine(result.Outcome).Message;
    return said.empty() ? result.Message : std::string(said);
}

const TTelling& TellingOf(const TLineResult& result) {
    const TOutcomeRow& row = OutcomeOfLine(result.Outcome);
    return row.Unsent && result.Sent == 0 ? *row.Unsent : row.Told;
}

bool MayHaveArrived(TLineOutcome outcome, int sent) {
    return OutcomeOfLine(outcome).Unsent && sent > 0;
}

}  // namespace krt40
