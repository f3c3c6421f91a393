// SPDX-License-Identifier: MIT
#include "tools/setip/setip_arguments.h"

#include <charconv>

#include "plan/plan_address.h"
#include "text/shown_text.h"

namespace krt40 {
namespace {

TSetIpArguments UsageError(std::string message) {
    TSetIpArguments arguments;
    arguments.Mode = TSetIpMode::UsageError;
    arguments.Error = std::move(message);
    return arguments;
}

TSetIpArguments Only(TSetIpMode mode) {
    TSetIpArguments arguments;
    arguments.Mode = mode;
    return arguments;
}

}  // namespace

TSetIpArguments ReadSetIpArguments(const std::vector<std::string>& args) {
    TSetIpArguments read;
    bool optionsEnded = false;
    std::optional<std::string> planFile;
    bool planOnlyOption = false;
    bool checkOptional = false;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue =
            arg == "--plan" || arg == "--jobs" || arg == "--report" || arg == "--undo";
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-y" || arg == "--yes") {
            read.AssumeYes = true;
        } else if (arg == "-v" || arg == "--verbose") {
            read.Verbose = true;
        } else if (arg == "-h" || arg == "--help") {
            return Only(TSetIpMode::Help);
        } else if (arg == "--version") {
            return Only(TSetIpMode::Version);
        } else if (arg == "--check") {
            read.Check = TCheckMode::Required;
        } else if (arg == "--check-optional") {
            checkOptional = true;
        } else if (arg == AllowEdgeOctetOption) {
            read.Plan.AllowEdgeOctet = true;
        } else if (arg == "--json") {
            read.Plan.Json = true;
            planOnlyOption = true;
        } else if (takesValue && i + 1 == args.size()) {
            return UsageError("Volba " + arg + " potřebuje hodnotu.");
        } else if (takesValue && arg != "--jobs" && args[i + 1].empty()) {
            // An empty name would pass for a place until the file is written, after the sends.
            return UsageError("Volba " + arg + " potřebuje jméno souboru, ne prázdný text.");
        } else if (arg == "--plan") {
            planFile = args[++i];
        } else if (arg == "--report") {
            read.Plan.ReportFile = args[++i];
            planOnlyOption = true;
        } else if (arg == "--undo") {
            read.Plan.UndoFile = args[++i];
        } else if (arg == "--jobs") {
            const std::string& value = args[++i];
            const char* end = value.data() + value.size();
            int& jobs = read.Plan.Jobs;
            const auto [stop, error] = std::from_chars(value.data(), end, jobs);
            if (error != std::errc() || stop != end || jobs < 1 || jobs > MaxPlanJobs) {
                return UsageError("Volba --jobs potřebuje celé číslo 1 až " +
                                  std::to_string(MaxPlanJobs) + ": " + Shown(value));
            }
            planOnlyOption = true;
        } else {
            return UsageError("Neznámá volba: " + Shown(arg));
        }
    }
    if (checkOptional) {
        if (read.Check == TCheckMode::Off) {
            return UsageError("Volba --check-optional patří k volbě --check.");
        }
        read.Check = TCheckMode::Optional;
    }
    if (read.Plan.Json && read.Plan.ReportFile == "-") {
        return UsageError("Volby --json a --report - obě píší na standardní výstup.");
    }
    if (planFile) {
        if (!operands.empty()) {
            return UsageError("S volbou --plan jsou adresy v plánu, ne na příkazovém řádku.");
        }
        read.Mode = TSetIpMode::Plan;
        read.Plan.PlanFile = *planFile;
        read.Plan.AssumeYes = read.AssumeYes;
        read.Plan.Verbose = read.Verbose;
        read.Plan.Check = read.Check;
        return read;
    }
    if (read.Plan.UndoFile) {
        return UsageError("Volba --undo patří k volbě --plan.");
    }
    if (read.Plan.AllowEdgeOctet) {
        return UsageError("Volba " + std::string(AllowEdgeOctetOption) + " patří k volbě --plan.");
    }
    if (planOnlyOption) {
        return UsageError("Volby --jobs, --report a --json patří k volbě --plan.");
    }
    if (operands.size() != 2) {
        return UsageError("Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ.");
    }
    read.Mode = TSetIpMode::SingleDevice;
    read.Device = operands[0];
    read.NewAddress = operands[1];
    return read;
}

}  // namespace krt40
