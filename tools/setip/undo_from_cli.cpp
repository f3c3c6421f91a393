// SPDX-License-Identifier: MIT
// The undo plan from a report: read, checked, built as a run builds it, written.
#include "tools/setip/undo_from_cli.h"

#include <algorithm>
#include <optional>

#include "plan/report_read.h"
#include "plan/setip_messages.h"
#include "plan/setip_outcomes.h"
#include "plan/undo_file.h"
#include "plan/undo_format.h"
#include "platform/process/interrupt_catch.h"
#include "text/shown_text.h"
#include "tools/setip/cli_messages.h"
#include "tools/setip/input_file.h"

namespace krt40 {
namespace {

// Turns a finished or interrupted run's report into an undo plan. The report is read and parsed,
// the local subnets are fetched, the target is prepared, and only then is the plan built and
// written. Each step that fails ends the command with its own message and exit code, so a bad
// report or unknown subnets leave the target untouched. Messages go to standard error.
constexpr TInputFile ReportInput{.Name = "Zpráva",
                                 .NameRead = "Zprávu",
                                 .NameAwaited = "zprávu",
                                 .MaxBytes = MaxReportBytes,
                                 .MaxMebibytes = MaxReportMebibytes,
                                 .NotDone = MsgUndoNotWritten};

}  // namespace

int RunUndoFromCli(const std::string& reportFile, const std::string& undoFile, TConsole& console,
                   TSocketsLayer& sockets) {
    const std::optional<std::string> text = ReadInputFile(reportFile, ReportInput, console);
    if (!text) {
        return ExitUsageOrAddress;
    }
    const TReportRead report = ReadReport(*text);
    if (!report.Faults.empty()) {
        // Lists all the faults found before giving up, so they can be corrected together; a faulty
        // report yields no partial undo plan.
        for (const std::string& fault : report.Faults) {
            console.Err << fault << '\n';
        }
        console.Err << MsgUndoNotWritten << '\n';
        return ExitUsageOrAddress;
    }
    // Only a notice: the run goes on with the lines that were read whole.
    if (report.CutShort) {
        console.Err << "Poslední řádek zprávy nemá konec řádku: systém ho nepřevzal celý, "
                       "nečte se.\n";
    }
    // Without them, a way back to an address a plan would refuse could not be told.
    const std::optional<std::vector<TLocalNetwork>> networks = sockets.LocalNetworks();
    if (!networks) {
        console.Err << SubnetsUnknownMessage("plán zpět") << ' ' << MsgUndoNotWritten << '\n';
        return ExitSocketsLayer;
    }
    TUndoFile undo(undoFile);
    // No plan file takes part here, hence nullopt; the report is passed so that the target can be
    // checked against it.
    if (const std::optional<std::string> fault = undo.Prepare(std::nullopt, reportFile)) {
        console.Err << *fault << '\n' << MsgUndoNotWritten << '\n';
        return ExitUsageOrAddress;
    }
    // Must be declared before patience, whose callback holds a reference to it: locals are
    // destroyed in reverse order, so the catch outlives the callback during the write.
    const TInterruptCatch interrupt;
    TStreamPatience patience;
    patience.Requests = [&interrupt] { return interrupt.Requests(); };
    const TUndoPlan undoPlan =
        UndoPlanOf(report.Lines, report.Results, report.Separator, *networks);
    if (!undo.Write(undoPlan.Text, patience)) {
        console.Err << MsgUndoFailed << Shown(undoFile) << '\n' << GivenUpLine(undo.GivenUp());
        return ExitOutputFailed;
    }
    console.Err << "Plán zpět je zapsán: vrací se " << undoPlan.LinesPutBack << " z "
                << report.Lines.size() << " řádků zprávy";
    // For a report of 5 lines with 2 still Sending, the message adds "(2)" to its count of lines
    // put back; with none, the clause is left out.
    const auto sending = std::count_if(
        report.Results.begin(), report.Results.end(),
        [](const TLineResult& result) { return result.Outcome == TLineOutcome::Sending; });
    if (sending > 0) {
        console.Err << "; u řádků, které se odesílaly bez výsledku (" << sending
                    << "), je cesta zpět poznámkou";
    }
    console.Err << ".\n";
    return ExitAcknowledged;
}

}  // namespace krt40
