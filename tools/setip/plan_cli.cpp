// SPDX-License-Identifier: MIT
#include "tools/setip/plan_cli.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/core/set_address_command.h"
#include "platform/socket_handles.h"
#include "protocol/messages.h"
#include "tools/setip/consent_question.h"
#include "tools/setip/interrupt_catch.h"
#include "tools/setip/plan_names.h"
#include "tools/setip/plan_report.h"
#include "tools/setip/report_file.h"
#include "tools/setip/setip_messages.h"
#include "tools/setip/shown_text.h"

namespace krt40 {
namespace {

// The plan's bytes, read in bounded chunks; nothing when the file cannot be read.
std::optional<TPlanText> ReadPlanText(const std::string& file, TConsole& console) {
    std::ifstream in;
    if (file != "-") {
        // A folder opens as a stream on Linux and reads as empty, which would pass for an empty
        // plan.
        std::error_code notChecked;
        in.open(file, std::ios::binary);
        if (!in || std::filesystem::is_directory(file, notChecked)) {
            return std::nullopt;
        }
    }
    TPlanText text = ReadPlanStream(file == "-" ? console.In : in);
    if (text.Failed) {
        return std::nullopt;
    }
    return text;
}

// Resolves the plan's names side by side, with a progress line on a terminal.
TNameResolver PlanResolver(int jobs, TConsole& console, TSocketsLayer& sockets) {
    return [jobs, &console, &sockets](const std::vector<std::string>& names) {
        const bool live = console.ErrIsTerminal;
        const auto progress = [&](std::size_t done, std::size_t total) {
            if (live) {
                console.Err << "\rpřevádím jména zařízení: " << done << '/' << total << std::flush;
            }
        };
        progress(0, names.size());
        std::map<std::string, TIPv4Address> found = ResolveNames(names, jobs, sockets, progress);
        if (live) {
            console.Err << '\n';
        }
        return found;
    };
}

// Tells the terminal how the plan goes, puts each line's row in the report as the line ends,
// and notices Ctrl+C.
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

    bool StopRequested() override { return Interrupt.Requested(); }

    void Stopping(std::size_t running) override {
        Console.Err << (Live ? "\n" : "")
                    << "Přerušeno: další zařízení se nezahájí; běžící výměny (" << running
                    << ") doběhnou." << std::endl;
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
};

int ExitCodeOf(const std::vector<TLineResult>& results) {
    int code = ExitAcknowledged;
    for (const TLineResult& result : results) {
        code = std::max(code, OutcomeOfLine(result.Outcome).PlanExit);
    }
    return code;
}

std::string ComposePlanQuestion(std::size_t devices) {
    return "Opravdu provést změnu IP adresy u " + std::to_string(devices) +
           " zařízení podle plánu" + std::string(QuestionSuffix);
}

}  // namespace

int RunPlanCli(const TPlanOptions& options, TConsole& console, TSocketsLayer& sockets) {
    if (options.PlanFile == "-" && !options.AssumeYes) {
        console.Err << "Plán ze standardního vstupu potřebuje --yes: odpověď na otázku by nebylo "
                       "odkud přečíst.\n";
        return ExitUsageOrAddress;
    }
    const std::optional<TPlanText> text = ReadPlanText(options.PlanFile, console);
    if (!text) {
        console.Err << "Plán nelze přečíst: " << Shown(options.PlanFile) << '\n';
        return ExitUsageOrAddress;
    }
    if (text->TooLarge) {
        console.Err << "Plán je větší než " << MaxPlanMebibytes
                    << " MiB; dál se nečte. Plán nebyl proveden, nic nebylo odesláno.\n";
        return ExitUsageOrAddress;
    }
    // Without them, a DEVICE that is a broadcast of one of them could not be told.
    const std::optional<std::vector<TLocalNetwork>> networks = sockets.LocalNetworks();
    if (!networks) {
        console.Err << "Podsítě tohoto počítače nelze zjistit, plán nelze zkontrolovat. Nic "
                       "nebylo odesláno.\n";
        return ExitSocketsLayer;
    }
    TPlan plan;
    {
        // Held while the plan is checked, so that device names resolve.
        const TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
        if (!startup) {
            console.Err << MsgSocketsStartup << '\n';
            return ExitSocketsLayer;
        }
        plan = ReadPlan(text->Bytes, PlanResolver(options.Jobs, console, sockets), *networks);
    }
    if (!plan.Faults.empty()) {
        for (const std::string& fault : plan.Faults) {
            console.Err << fault << '\n';
        }
        console.Err << "Plán nebyl proveden, nic nebylo odesláno.\n";
        return ExitUsageOrAddress;
    }
    // The report's place is checked before the question, so that a refusal comes before any
    // consent; "-" is standard output.
    const bool csvToOutput = options.ReportFile == "-";
    std::optional<TReportFile> report;
    if (options.ReportFile && !csvToOutput) {
        report.emplace(*options.ReportFile, plan.Separator);
        if (const std::optional<std::string> fault = report->Prepare(options.PlanFile)) {
            console.Err << *fault << "\nNic nebylo odesláno.\n";
            return ExitUsageOrAddress;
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
    std::vector<TLineResult> results;
    {
        TPlanTerminal terminal(console, plan.Lines, options.Verbose, interrupt,
                               report ? &*report : nullptr);
        results = RunPlan(plan.Lines, options.Jobs, sockets, terminal);
    }
    // The file first: a reader of standard output that went away with the same Ctrl+C must not
    // cost the report.
    const bool reportWritten = !report || report->Finish(plan.Lines, results);
    if (options.Json) {
        WriteJsonReport(console.Out, plan.Lines, results);
    } else if (csvToOutput) {
        WriteCsvReport(console.Out, plan.Separator, plan.Lines, results,
                       console.OutIsTerminal ? TCsvFields::TerminalSafe : TCsvFields::Raw);
    } else {
        WriteResultTable(console.Out, plan.Lines, results);
    }
    if (!reportWritten) {
        console.Err << MsgReportFailed << Shown(*options.ReportFile) << '\n';
        return ExitOutputFailed;
    }
    return ExitCodeOf(results);
}

}  // namespace krt40
