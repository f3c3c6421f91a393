// SPDX-License-Identifier: MIT
#include "tools/setip/setip_arguments.h"

#include <utility>

#include "plan/plan_address.h"

namespace krt40 {

// The reading so far: what is read, and what is judged only once every argument is.
struct TSetIpReading {
    // Filled by the option handlers and returned at the end. Its Mode stays UsageError until
    // --help, --version or the last steps of ReadSetIpArguments set another.
    TSetIpArguments Read;
    // Whether it is set, not what it says, chooses plan mode.
    std::optional<std::string> PlanFile;
    // Set by --jobs, --report and --json. Jobs has a default, so its value alone could not tell
    // whether --jobs was given.
    bool PlanOnlyOption = false;
    // Kept apart from Read.Check so that the order of --check and --check-optional does not
    // matter; the handler of --check would otherwise write Required over Optional.
    bool CheckOptional = false;
    // Judged by number only after all options are read, since --plan allows none and a single
    // device needs two.
    std::vector<std::string> Operands;
};

namespace {

using TSetIpOption = TOption<TSetIpReading>;

// An option that names a file. An empty name would pass for a place until the file is written,
// after the sends, so it is refused.
TSetIpOption FileOption(std::string_view name, std::string_view help,
                        void (*on)(TSetIpReading&, const std::string&)) {
    // The handler lives on in the static table, so it captures copies. The copied name is still
    // only a view, so callers must pass text that lasts, such as a string literal.
    return TSetIpOption::Value(
        {name}, "SOUBOR", help,
        [name, on](TSetIpReading& s, const std::string& file) -> std::optional<std::string> {
            if (file.empty()) {
                return "Volba " + std::string(name) + " potřebuje jméno souboru, ne prázdný text.";
            }
            on(s, file);
            return std::nullopt;
        });
}

// Starts from fresh arguments, so no option read before the fault reaches the caller.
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

// Built on the first call and then shared by the reading and the help text, so an option added
// here appears in both. The handlers only record what they see; rules between options belong in
// ReadSetIpArguments, because the other option may come later on the command line.
const TOptionTable<TSetIpReading>& SetIpOptionTable() {
    static const TOptionTable<TSetIpReading> table{
        .Options =
            {
                TSetIpOption::Flag({"--yes", "-y"}, "neptá se na potvrzení",
                                   [](TSetIpReading& s) { s.Read.AssumeYes = true; }),
                TSetIpOption::Flag({"--verbose", "-v"},
                                   "vypíše požadavek a každý přijatý datagram šestnáctkově\n"
                                   "(s plánem i odeslání, každý řádek s číslem řádku plánu)",
                                   [](TSetIpReading& s) { s.Read.Verbose = true; }),
                TSetIpOption::Flag({"--check"},
                                   "před odesláním ověří pingem (ICMP echo, 12 dotazů za 2 s)\n"
                                   "a na vlastní síti dotazem ARP (12 dotazů, asi 12 s), že\n"
                                   "na NOVÉ nikdo není, jinak nic neodešle; po výměně (nejvýše\n"
                                   "5 s) zjistí, zda zařízení na NOVÉ odpovídá",
                                   [](TSetIpReading& s) { s.Read.Check = TCheckMode::Required; }),
                TSetIpOption::Flag({"--check-optional"},
                                   "s --check pokračuje i tam, kde ping nelze použít\n"
                                   "(bez ní se pak nic neodešle)",
                                   [](TSetIpReading& s) { s.CheckOptional = true; }),
                FileOption("--plan",
                           "nastaví zařízení podle plánu, řádek po řádku ZAŘÍZENÍ NOVÁ\n"
                           "(oddělené mezerami, čárkou nebo středníkem; „-“ je\n"
                           "standardní vstup); celý plán se zkontroluje dřív, než se\n"
                           "cokoli odešle",
                           [](TSetIpReading& s, const std::string& file) { s.PlanFile = file; }),
                TSetIpOption::Number({"--jobs"}, "N", {1, MaxPlanJobs},
                                     "s plánem nejvýše N výměn najednou (1 až 256, výchozí 16)",
                                     [](TSetIpReading& s, int jobs) {
                                         // The help above spells out the range and the default as
                                         // plain text, so a change to MaxPlanJobs or
                                         // DefaultPlanJobs needs a change there too.
                                         s.Read.Plan.Jobs = jobs;
                                         s.PlanOnlyOption = true;
                                     }),
                FileOption("--report",
                           "s plánem zapíše výsledky jako CSV (oddělovač jako v plánu),\n"
                           "řádek každého zařízení hned, jak skončí; „-“ vypíše CSV\n"
                           "na standardní výstup místo tabulky (na terminál bez\n"
                           "řídicích znaků)",
                           [](TSetIpReading& s, const std::string& file) {
                               // "-" is stored like any other name; the clash with --json is
                               // looked for after the reading.
                               s.Read.Plan.ReportFile = file;
                               s.PlanOnlyOption = true;
                           }),
                TSetIpOption::Flag({"--json"},
                                   "s plánem vypíše výsledky jako JSON, jeden objekt na řádek",
                                   [](TSetIpReading& s) {
                                       s.Read.Plan.Json = true;
                                       s.PlanOnlyOption = true;
                                   }),
                FileOption(
                    "--undo",
                    "s plánem zapíše na konci plán zpět: každý potvrzený řádek\n"
                    "jako NOVÁ ZAŘÍZENÍ, ostatní jako poznámky",
                    [](TSetIpReading& s, const std::string& file) { s.Read.Plan.UndoFile = file; }),
                TSetIpOption::Flag({AllowEdgeOctetOption},
                                   "s plánem bere ZAŘÍZENÍ a NOVOU mimo podsítě tohoto\n"
                                   "počítače, které končí na .0 nebo .255, jako adresu\n"
                                   "jednoho zařízení (třeba v podsíti /23); bez ní se takový\n"
                                   "plán odmítne: za routerem to může být broadcast",
                                   [](TSetIpReading& s) { s.Read.Plan.AllowEdgeOctet = true; }),
                TSetIpOption::Final({"--help", "-h"}, "vypíše tuto nápovědu",
                                    [](TSetIpReading& s) { s.Read.Mode = TSetIpMode::Help; }),
                TSetIpOption::Final({"--version"}, "vypíše verzi",
                                    [](TSetIpReading& s) { s.Read.Mode = TSetIpMode::Version; }),
            },
        .Layout = {.ShortColumn = true, .HelpColumn = 23},
        .OnOperand = [](TSetIpReading& s,
                        const std::string& operand) { s.Operands.push_back(operand); },
    };
    return table;
}

std::string SetIpOptionsHelp() {
    return OptionsHelp(SetIpOptionTable());
}

// Reads everything into one TSetIpReading, then judges the combinations in order; the first broken
// rule gives the only message. The steps that settle Check must stay ahead of the plan branch,
// which copies it.
TSetIpArguments ReadSetIpArguments(const std::vector<std::string>& args) {
    TSetIpReading reading;
    const TOptionsRead options = ReadOptions(SetIpOptionTable(), args, reading);
    if (options.Fault) {
        return UsageError(*options.Fault);
    }
    // Leaves before the rules between options are checked, so "--check-optional --help" shows the
    // help instead of complaining that --check is absent.
    if (options.Final) {
        return Only(reading.Read.Mode);
    }
    TSetIpArguments& read = reading.Read;
    if (reading.CheckOptional) {
        if (read.Check == TCheckMode::Off) {
            return UsageError("Volba --check-optional patří k volbě --check.");
        }
        // Replaces the Required that --check stored, now that both options are known to be there.
        read.Check = TCheckMode::Optional;
    }
    // Tested before the mode is known, so this clash is told even without --plan. --json with a
    // report written to a named file is allowed.
    if (read.Plan.Json && read.Plan.ReportFile == "-") {
        return UsageError("Volby --json a --report - obě píší na standardní výstup.");
    }
    if (reading.PlanFile) {
        if (!reading.Operands.empty()) {
            return UsageError("S volbou --plan jsou adresy v plánu, ne na příkazovém řádku.");
        }
        read.Mode = TSetIpMode::Plan;
        read.Plan.PlanFile = *reading.PlanFile;
        // These three options serve both modes and are recorded outside Plan. Plan mode is handed
        // only TPlanOptions, so a new shared option has to be copied here or it would have no
        // effect there.
        read.Plan.AssumeYes = read.AssumeYes;
        read.Plan.Verbose = read.Verbose;
        read.Plan.Check = read.Check;
        return read;
    }
    // From here on there is no --plan, and options that need it are refused instead of being
    // silently ignored.
    if (read.Plan.UndoFile) {
        return UsageError("Volba --undo patří k volbě --plan.");
    }
    if (read.Plan.AllowEdgeOctet) {
        return UsageError("Volba " + std::string(AllowEdgeOctetOption) + " patří k volbě --plan.");
    }
    // The flag does not tell which of the three was given, so the message names them all. A
    // further option that sets it must be added to the text.
    if (reading.PlanOnlyOption) {
        return UsageError("Volby --jobs, --report a --json patří k volbě --plan.");
    }
    // An empty command line ends here too, with no operands.
    if (reading.Operands.size() != 2) {
        return UsageError("Očekávám dvě adresy: ZAŘÍZENÍ a NOVÁ.");
    }
    read.Mode = TSetIpMode::SingleDevice;
    // The operands are passed on as typed; whether they are addresses is not checked here.
    read.Device = reading.Operands[0];
    read.NewAddress = reading.Operands[1];
    return read;
}

}  // namespace krt40
