// SPDX-License-Identifier: MIT
#include "tools/setip/setip_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace krt40 {
namespace {

// The whole reading in one line, so that a table row states every field it expects.
std::string Described(const TSetIpArguments& read) {
    // Shared by the two modes and, in a plan, by both places that hold these options.
    const auto flags = [](bool yes, bool verbose) {
        return std::string(yes ? " yes" : "") + (verbose ? " verbose" : "");
    };
    // The remaining mode gives no text, so a row without a check word expects that no check was
    // asked for.
    const auto check = [](TCheckMode mode) {
        return mode == TCheckMode::Required   ? std::string(" check")
               : mode == TCheckMode::Optional ? std::string(" check-optional")
                                              : std::string();
    };
    switch (read.Mode) {
        case TSetIpMode::Help:
            return "help";
        case TSetIpMode::Version:
            return "version";
        case TSetIpMode::UsageError:
            return "error: " + read.Error;
        case TSetIpMode::SingleDevice:
            // Brackets keep an empty argument visible, as in "single [-] []".
            return "single [" + read.Device + "] [" + read.NewAddress + "]" +
                   flags(read.AssumeYes, read.Verbose) + check(read.Check);
        case TSetIpMode::Plan: {
            const TPlanOptions& plan = read.Plan;
            // What stands before the slash comes from the reading itself and what follows it from
            // the plan's own options. Both must carry yes and verbose, hence "yes verbose / yes
            // verbose" for one -y and one -v. The check is read from the plan's options here.
            return "plan [" + plan.PlanFile + "] jobs " + std::to_string(plan.Jobs) +
                   (plan.ReportFile ? " report [" + *plan.ReportFile + "]" : "") +
                   (plan.Json ? " json" : "") +
                   (plan.UndoFile ? " undo [" + *plan.UndoFile + "]" : "") +
                   (plan.AllowEdgeOctet ? " edge-octet" : "") +
                   flags(read.AssumeYes, read.Verbose) + " /" +
                   flags(plan.AssumeYes, plan.Verbose) + check(plan.Check);
        }
    }
    // Reached only if Mode holds none of the listed values; no row expects it, so such a reading
    // fails.
    return "?";
}

// Each row reads one command line and compares its whole description, so an option that sets a
// field it should not also fails the row.
TEST(SetIpArgumentsTest, ReadsModesOptionsAndTheFirstFault) {
    // The refused value follows this text, with control characters replaced: an escape character
    // comes out as "?".
    const std::string jobsRange = "error: Volba --jobs potřebuje celé číslo 1 až 256: ";
    const std::string planOnly = "error: Volby --jobs, --report a --json patří k volbě --plan.";
    const std::string twoAddresses = "error: Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ.";
    // Order matters in these rows. Help, version or an unknown option decides as soon as it is
    // met, so "--help --frobnicate" is help and the reverse is an error. An option that needs a
    // value takes the next argument even if it looks like an option: "--plan --report" names a
    // file "--report". A repeated --plan keeps the last value, and after "--" everything is an
    // address. Whether options belong together doesn't depend on their order, as --json before
    // --plan shows. Jobs default to 16, with 1 and 256 accepted and 0 and 257 refused.
    const struct {
        std::vector<std::string> Args;
        std::string Read;
    } cases[] = {
        {{"10.1.2.250", "10.1.2.100"}, "single [10.1.2.250] [10.1.2.100]"},
        {{"-y", "dev.local", "-v", "1.2.3.4"}, "single [dev.local] [1.2.3.4] yes verbose"},
        {{"--yes", "--verbose", "--", "-1.2.3.4", "--help"},
         "single [-1.2.3.4] [--help] yes verbose"},
        {{"-", ""}, "single [-] []"},
        {{"--plan", "-"}, "plan [-] jobs 16 /"},
        {{"-v", "--plan", "p.csv", "--jobs", "256", "--report", "-", "-y"},
         "plan [p.csv] jobs 256 report [-] yes verbose / yes verbose"},
        {{"--json", "--plan", "--report", "--jobs", "1"}, "plan [--report] jobs 1 json /"},
        {{"--plan", "a", "--plan", "b"}, "plan [b] jobs 16 /"},
        {{"--help", "--frobnicate"}, "help"},
        {{"a", "-h"}, "help"},
        {{"--version", "--help"}, "version"},
        {{"--frobnicate", "--help"}, "error: Neznámá volba: --frobnicate"},
        {{"-yv"}, "error: Neznámá volba: -yv"},
        {{"--plan"}, "error: Volba --plan potřebuje hodnotu."},
        {{"--plan", "p", "--jobs"}, "error: Volba --jobs potřebuje hodnotu."},
        {{"--report"}, "error: Volba --report potřebuje hodnotu."},
        {{"--plan", ""}, "error: Volba --plan potřebuje jméno souboru, ne prázdný text."},
        {{"--plan", "p", "--report", ""},
         "error: Volba --report potřebuje jméno souboru, ne prázdný text."},
        {{"--plan", "p", "--undo", ""},
         "error: Volba --undo potřebuje jméno souboru, ne prázdný text."},
        {{"--jobs", "0"}, jobsRange + "0"},
        {{"--jobs", "257"}, jobsRange + "257"},
        {{"--jobs", "4x"}, jobsRange + "4x"},
        {{"--jobs", "\x1b[2J"}, jobsRange + "?[2J"},
        {{"--plan", "p", "--json", "--report", "-"},
         "error: Volby --json a --report - obě píší na standardní výstup."},
        {{"--plan", "p", "10.1.2.250"},
         "error: S volbou --plan jsou adresy v plánu, ne na příkazovém řádku."},
        {{"--json", "a", "b"}, planOnly},
        {{"--jobs", "2", "a", "b"}, planOnly},
        {{"--report", "r.csv", "a", "b"}, planOnly},
        {{"--check", "a", "b"}, "single [a] [b] check"},
        {{"--check-optional", "-y", "--check", "a", "b"}, "single [a] [b] yes check-optional"},
        {{"--check-optional", "a", "b"}, "error: Volba --check-optional patří k volbě --check."},
        {{"--plan", "p", "--check", "--undo", "zpet.csv"},
         "plan [p] jobs 16 undo [zpet.csv] / check"},
        {{"--undo", "--plan", "--plan", "p"}, "plan [p] jobs 16 undo [--plan] /"},
        {{"--plan", "p", "--undo"}, "error: Volba --undo potřebuje hodnotu."},
        {{"--undo", "z.csv", "a", "b"}, "error: Volba --undo patří k volbě --plan."},
        {{"--allow-edge-octet", "--plan", "p"}, "plan [p] jobs 16 edge-octet /"},
        {{"--allow-edge-octet", "10.81.0.255", "10.1.2.3"},
         "error: Volba --allow-edge-octet patří k volbě --plan."},
        {{"--allow-edge-octets", "--plan", "p"}, "error: Neznámá volba: --allow-edge-octets"},
        {{}, twoAddresses},
        {{"a", "b", "c"}, twoAddresses},
    };
    for (const auto& testCase : cases) {
        // Joins the arguments in brackets to name the failing row, so empty ones and those with
        // blanks can be told apart.
        std::string name;
        for (const std::string& arg : testCase.Args) {
            name += "[" + arg + "]";
        }
        EXPECT_EQ(Described(ReadSetIpArguments(testCase.Args)), testCase.Read) << name;
    }
}

}  // namespace
}  // namespace krt40
