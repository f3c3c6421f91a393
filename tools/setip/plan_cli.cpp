// SPDX-License-Identifier: MIT
#include "tools/setip/plan_cli.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "command/set_address_command.h"
#include "plan/fault_list.h"
#include "plan/new_address_probe.h"
#include "plan/plan_names.h"
#include "plan/report_file.h"
#include "plan/report_format.h"
#include "plan/request_reach.h"
#include "plan/setip_messages.h"
#include "plan/undo_file.h"
#include "plan/undo_format.h"
#include "platform/process/interrupt_catch.h"
#include "platform/sockets/socket_handles.h"
#include "protocol/messages.h"
#include "text/shown_text.h"
#include "tools/setip/cli_messages.h"
#include "tools/setip/consent_question.h"
#include "tools/setip/input_file.h"

namespace krt40 {
namespace {

constexpr TInputFile PlanInput{.Name = "Plán",
                               .NameRead = "Plán",
                               .NameAwaited = "plán",
                               .MaxBytes = MaxPlanBytes,
                               .MaxMebibytes = MaxPlanMebibytes,
                               .NotDone = MsgPlanNotRun};

// How far the lookups are: on a terminal a line rewritten as each name ends, elsewhere a line for
// each second of waiting, so that a slow resolver is never silent.
void ShowLookupProgress(const TLookupProgress& progress, TConsole& console) {
    const bool live = console.ErrIsTerminal;
    if (!live && !progress.SecondPassed) {
        return;
    }
    console.Err << (live ? "\r" : "") << "převádím jména zařízení: " << progress.Done << '/'
                << progress.Total;
    if (progress.Seconds > 0) {
        console.Err << ", čekám " << progress.Seconds << " s (nejvýše " << NameLookupLimit.count()
                    << " s)";
    }
    console.Err << (live ? "" : "\n") << std::flush;
}

// Resolves the plan's names side by side within NameLookupLimit, with progress. The lookups
// share the start-up of the sockets layer, so that one left behind at the limit keeps the layer
// up for itself and the clean-up waits for no lookup here.
TNameResolver PlanResolver(int jobs, TConsole& console, TSocketsLayer& sockets, TLookupClock& clock,
                           const std::shared_ptr<const TSocketsStartup>& startup) {
    return [jobs, &console, &sockets, &clock, startup](const std::vector<std::string>& names) {
        const TNameLookup lookup = [startup, &sockets](const std::string& name) {
            return *startup ? sockets.LookupHost(name) : std::nullopt;
        };
        TNamesFound found = ResolveNames(
            names, jobs, lookup, clock,
            [&console](const TLookupProgress& progress) { ShowLookupProgress(progress, console); });
        if (console.ErrIsTerminal) {
            console.Err << '\n';
        }
        return found;
    };
}

// Tells the terminal how the plan goes, puts each line in the report before its first request
// and again as it ends, and notices Ctrl+C. A line whose record could not be written is not
// sent, and no further line starts.
class TPlanTerminal final : public TPlanRunEvents {
public:
    TPlanTerminal(TConsole& console, const std::vector<TPlanLine>& lines, bool verbose,
                  const TInterruptCatch& interrupt, TReportFile* report)
        : Console(console),
          Lines(lines),
          Verbose(verbose),
          Live(console.ErrIsTerminal && !verbose),
          Interrupt(interrupt),
          Report(report) {
        if (Live) {
            ShowProgress({});
        }
    }

    ~TPlanTerminal() override {
        if (Live) {
            Console.Err << '\n' << std::flush;
        }
    }

    bool StopRequested() override { return Interrupt.Requested() || RecordFailed; }

    void Stopping(std::size_t running) override {
        Console.Err << (Live ? "\n" : "");
        if (Interrupt.Requested()) {
            Console.Err << "Přerušeno: další zařízení se nezahájí; běžící výměny (" << running
                        << ") doběhnou." << std::endl;
        } else {
            // The count would take in the line just kept from being sent.
            Console.Err << "Do zprávy nelze zapisovat, další zařízení se proto nezahájí; běžící "
                           "výměny doběhnou."
                        << std::endl;
        }
    }

    bool LineSending(std::size_t index) override {
        if (Report == nullptr || Report->Sending(Lines[index])) {
            return true;
        }
        RecordFailed = true;
        return false;
    }

    void LineDone(std::size_t index, const TLineResult& result, const TPlanTally& tally) override {
        if (Report != nullptr) {
            Report->AddRow(Lines[index], result);
        }
        if (Live) {
            ShowProgress(tally);
        }
    }

    TExchangeShown ExchangeShown() const override { return {.Sends = Verbose, .Dumps = Verbose}; }

    // Exchanges run side by side, so every line of their telling carries its plan line.
    void ExchangeNote(std::size_t index, const std::string& lines) override {
        const std::string tag = "řádek " + std::to_string(Lines[index].LineNumber) + ": ";
        std::string tagged;
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t end = std::min(lines.find('\n', start), lines.size() - 1);
            tagged += tag;
            tagged.append(lines, start, end - start + 1);
            start = end + 1;
        }
        Console.Err << tagged;
    }

private:
    void ShowProgress(const TPlanTally& tally) {
        Console.Err << '\r' << ProgressText(tally, Lines.size()) << std::flush;
    }

    TConsole& Console;
    const std::vector<TPlanLine>& Lines;
    bool Verbose;
    bool Live;
    const TInterruptCatch& Interrupt;
    TReportFile* Report;
    bool RecordFailed = false;
};

// The code of the highest-ranked line, as the table of outcomes ranks them.
int ExitCodeOf(const std::vector<TLineResult>& results) {
    const TOutcomeRow* highest = &OutcomeOfLine(TLineOutcome::Acknowledged);
    for (const TLineResult& result : results) {
        const TOutcomeRow& row = OutcomeOfLine(result.Outcome);
        highest = row.PlanRank > highest->PlanRank ? &row : highest;
    }
    return highest->PlanExit;
}

// Before anything is sent: every new address probed at once. Nothing when the run may go on,
// else the exit code, with what was found already told.
std::optional<int> CheckPlanBeforeChange(const TPlanOptions& options,
                                         const std::vector<TPlanLine>& lines,
                                         const std::vector<TLocalNetwork>& networks,
                                         TConsole& console, TEchoProbe& echo,
                                         std::vector<TNewAddressBefore>& before) {
    std::vector<TAddressChange> changes;
    std::vector<std::string> places;
    for (const TPlanLine& line : lines) {
        changes.push_back({line.Device, line.NewAddress});
        places.push_back("Řádek " + std::to_string(line.LineNumber) + ": ");
    }
    if (console.ErrIsTerminal) {
        console.Err << "ověřuji, že jsou nové IP adresy volné (ping)…\n" << std::flush;
    }
    return CheckBeforeChange(changes, places, networks, options.Check == TCheckMode::Optional, echo,
                             console.Err, MsgPlanNotRun, before);
}

// The probe with a request to end the program heeded: what is not probed by then stays
// unknown.
class TStoppableEcho final : public TEchoProbe {
public:
    TStoppableEcho(TEchoProbe& inner, const TInterruptCatch& interrupt)
        : Inner(inner), StopRequested([&interrupt] { return interrupt.Requested(); }) {}

    TEchoProbeRun ProbeEchoes(std::span<const TIPv4Address> addresses,
                              const TEchoSchedule& schedule) override {
        TEchoSchedule stoppable = schedule;
        stoppable.StopRequested = &StopRequested;
        return Inner.ProbeEchoes(addresses, stoppable);
    }

private:
    TEchoProbe& Inner;
    const std::function<bool()> StopRequested;
};

// After the exchanges: the new address of every line whose requests went out, probed at once;
// a line not acknowledged whose device most likely moved says so. A request to end the program
// ends the probe; the lines not probed by then say nothing of their new address.
void CheckPlanAfterChange(const std::vector<TPlanLine>& lines,
                          const std::vector<TNewAddressBefore>& before,
                          std::vector<TLineResult>& results, TConsole& console, TEchoProbe& system,
                          const TInterruptCatch& interrupt) {
    std::vector<std::size_t> sent;
    std::vector<TIPv4Address> addresses;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (results[i].Sent > 0) {
            sent.push_back(i);
            addresses.push_back(lines[i].NewAddress);
        }
    }
    if (addresses.empty()) {
        return;
    }
    if (console.ErrIsTerminal) {
        console.Err << "ověřuji, zda zařízení odpovídají na nových IP adresách (ping)…\n"
                    << std::flush;
    }
    TStoppableEcho echo(system, interrupt);
    const std::vector<TAtNewAddress> verdicts = ProbeAfterChange(addresses, echo);
    if (interrupt.Requested()) {
        console.Err << "Přerušeno: ověřování nových IP adres skončilo; co se nestihlo, je "
                       "uvedeno jako "
                    << AtNewRowOf(TAtNewAddress::CannotProbe).Cell << ".\n";
    }
    for (std::size_t k = 0; k < sent.size(); ++k) {
        TLineResult& result = results[sent[k]];
        result.AtNew = verdicts[k];
        // Devices that answered from elsewhere may be what answers at the new address now;
        // that line keeps saying so.
        if (result.Outcome != TLineOutcome::AnsweredElsewhere &&
            MostLikelyChanged(result.Outcome == TLineOutcome::Acknowledged, result.Sent,
                              before[sent[k]], result.AtNew)) {
            result.Outcome = TLineOutcome::ProbablyChanged;
            result.Message =
                result.Message + " " + MostLikelyChangedMessage(lines[sent[k]].NewAddress);
        }
    }
}

// How long an output that takes nothing is waited for: until a request to end the program
// comes while it waits, or for the stall limit; a person is told what is waited for.
TStreamPatience OutputPatience(const TInterruptCatch& interrupt, TConsole& console,
                               std::string_view what, const std::string& path) {
    TStreamPatience patience;
    patience.Requests = [&interrupt] { return interrupt.Requests(); };
    patience.Waiting = [&console, told = "Zápis " + std::string(what) + " do " + Shown(path) +
                                         " čeká na čtenáře; Ctrl+C zápis vzdá.\n"] {
        console.Err << told << std::flush;
    };
    return patience;
}

// Why a stream was given up, after the line that says it could not be written.
// The lines whose results the report lacks, the first of them by number.
void TellLinesMissing(TConsole& console, const std::vector<std::size_t>& missing) {
    if (missing.empty()) {
        return;
    }
    console.Err << "Ve zprávě chybí výsledek " << missing.size() << " řádků plánu (";
    for (std::size_t i = 0; i < std::min(missing.size(), MaxPlanFaultsListed); ++i) {
        console.Err << (i > 0 ? ", " : "") << missing[i];
    }
    console.Err << (missing.size() > MaxPlanFaultsListed ? ", …" : "")
                << "); všechny výsledky jsou na standardním výstupu.\n";
}

// After the exchanges: a line whose requests went out unanswered to a device that never
// answered ARP reached no device; none of its requests left, and it is told so.
void MarkUnreached(const std::vector<TPlanLine>& lines, std::vector<TLineResult>& results,
                   TRequestReach& reach, const TInterruptCatch& interrupt) {
    std::vector<std::size_t> silent;
    std::vector<TIPv4Address> devices;
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (MayHaveArrived(results[i].Outcome, results[i].Sent)) {
            silent.push_back(i);
            devices.push_back(lines[i].Device);
        }
    }
    const std::vector<bool> unreached =
        reach.Unreached(devices, [&interrupt] { return interrupt.Requested(); });
    for (std::size_t k = 0; k < silent.size(); ++k) {
        if (unreached[k]) {
            TLineResult& result = results[silent[k]];
            result.Sent = 0;
            result.Message =
                result.Message + " " + NoRequestReachedMessage(lines[silent[k]].Device);
        }
    }
}

std::string ComposePlanQuestion(std::size_t devices) {
    return "Opravdu provést změnu IP adresy u " + std::to_string(devices) +
           " zařízení podle plánu" + std::string(QuestionSuffix);
}

}  // namespace

int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets,
               TEchoProbe& echo, TLookupClock& clock, TNeighbourTable& neighbours) {
    if (options.PlanFile == "-" && !options.AssumeYes) {
        console.Err << "Plán ze standardního vstupu potřebuje --yes: odpověď na otázku by nebylo "
                       "odkud přečíst.\n";
        return ExitUsageOrAddress;
    }
    const std::optional<std::string> text = ReadInputFile(options.PlanFile, PlanInput, console);
    if (!text) {
        return ExitUsageOrAddress;
    }
    // Without them, a DEVICE that is a broadcast of one of them could not be told.
    const std::optional<std::vector<TLocalNetwork>> networks = sockets.LocalNetworks();
    if (!networks) {
        console.Err << SubnetsUnknownMessage("plán") << ' ' << MsgNothingSent << '\n';
        return ExitSocketsLayer;
    }
    TPlan plan;
    {
        // Held while the plan is checked, so that device names resolve.
        const auto startup =
            std::make_shared<const TSocketsStartup>(TSocketsStartup::Acquire(sockets));
        if (!*startup) {
            console.Err << MsgSocketsStartup << '\n';
            return ExitSocketsLayer;
        }
        const TEdgeOctet edge = options.AllowEdgeOctet ? TEdgeOctet::Allowed : TEdgeOctet::Refused;
        plan = ReadPlan(*text, PlanResolver(options.Jobs, console, sockets, clock, startup),
                        *networks, edge);
    }
    if (!plan.Faults.empty()) {
        for (const std::string& fault : plan.Faults) {
            console.Err << fault << '\n';
        }
        console.Err << MsgPlanNotRun << '\n';
        return ExitUsageOrAddress;
    }
    // The report's place is checked before the question, so that a refusal comes before any
    // consent; "-" is standard output.
    const bool csvToOutput = options.ReportFile == "-";
    std::optional<TReportFile> report;
    const bool check = options.Check != TCheckMode::Off;
    const TReportForm form = check ? TReportForm::WithCheck : TReportForm::Plain;
    if (options.ReportFile && !csvToOutput) {
        report.emplace(*options.ReportFile, plan.Separator, form);
        if (const std::optional<std::string> fault = report->Prepare(options.PlanFile)) {
            console.Err << *fault << '\n' << MsgNothingSent << '\n';
            return ExitUsageOrAddress;
        }
    }
    std::optional<TUndoFile> undo;
    if (options.UndoFile) {
        undo.emplace(*options.UndoFile);
        if (const std::optional<std::string> fault =
                undo->Prepare(options.PlanFile, options.ReportFile)) {
            console.Err << *fault << '\n' << MsgNothingSent << '\n';
            return ExitUsageOrAddress;
        }
    }
    std::vector<TNewAddressBefore> before(plan.Lines.size(), TNewAddressBefore::Unknown);
    if (check) {
        if (const std::optional<int> refused =
                CheckPlanBeforeChange(options, plan.Lines, *networks, console, echo, before)) {
            return *refused;
        }
    }
    if (!options.AssumeYes) {
        WritePlanTable(console.Err, plan.Lines);
        if (!AskConsent(console, ComposePlanQuestion(plan.Lines.size()))) {
            console.Err << "IP adresy nebyly nastaveny.\n";
            return ExitRefused;
        }
    }
    // Caught until the report is whole, so that a request to end does not cut it short.
    const TInterruptCatch interrupt;
    // Before the first send, nothing of a previous run is left in either file.
    if (undo && !undo->Begin()) {
        console.Err << MsgUndoFailed << Shown(*options.UndoFile) << '\n' << MsgNothingSent << '\n';
        return ExitOutputFailed;
    }
    if (report &&
        !report->Begin(OutputPatience(interrupt, console, "zprávy", *options.ReportFile))) {
        console.Err << MsgReportFailed << Shown(*options.ReportFile) << '\n';
        console.Err << GivenUpLine(report->GivenUp());
        console.Err << MsgNothingSent << '\n';
        return ExitOutputFailed;
    }
    TRequestReach reach(neighbours);
    std::vector<TLineResult> results;
    {
        TPlanTerminal terminal(console, plan.Lines, options.Verbose, interrupt,
                               report ? &*report : nullptr);
        results = RunPlan(plan.Lines, options.Jobs, sockets, terminal);
    }
    MarkUnreached(plan.Lines, results, reach, interrupt);
    if (check) {
        CheckPlanAfterChange(plan.Lines, before, results, console, echo, interrupt);
    }
    // The file first: a reader of standard output that went away with the same Ctrl+C must not
    // cost the report.
    const bool reportWritten = !report || report->Finish(plan.Lines, results);
    const bool undoWritten =
        !undo || undo->Write(BuildUndoPlan(plan.Lines, results, plan.Separator, *networks),
                             OutputPatience(interrupt, console, "plánu zpět", *options.UndoFile));
    if (options.Json) {
        WriteJsonReport(console.Out, plan.Lines, results, form);
    } else if (csvToOutput) {
        WriteCsvReport(console.Out, plan.Separator, plan.Lines, results,
                       console.OutIsTerminal ? TCsvFields::TerminalSafe : TCsvFields::Raw, form);
    } else {
        WriteResultTable(console.Out, plan.Lines, results, form);
    }
    if (!reportWritten) {
        console.Err << MsgReportFailed << Shown(*options.ReportFile) << '\n';
        console.Err << GivenUpLine(report->GivenUp());
        TellLinesMissing(console, report->LinesMissing(plan.Lines, results));
    }
    if (!undoWritten) {
        console.Err << MsgUndoFailed << Shown(*options.UndoFile) << '\n';
        console.Err << GivenUpLine(undo->GivenUp());
    }
    if (!reportWritten || !undoWritten) {
        return ExitOutputFailed;
    }
    return ExitCodeOf(results);
}

}  // namespace krt40
