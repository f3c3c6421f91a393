// SPDX-License-Identifier: MIT
#include "tools/setip/setip_cli.h"

#include <optional>

#include "app/core/set_address_command.h"
#include "krt40_version.h"
#include "tools/setip/consent_question.h"
#include "tools/setip/exchange_report.h"
#include "tools/setip/new_address.h"
#include "tools/setip/plan_cli.h"
#include "tools/setip/setip_arguments.h"
#include "tools/setip/setip_messages.h"
#include "tools/setip/setip_outcomes.h"

namespace krt40 {
namespace {

std::string Usage() {
    return "Použití: krt40-setip [--yes] [-v] ZAŘÍZENÍ NOVÁ\n"
           "        krt40-setip [--yes] [-v] --plan SOUBOR [--jobs N] [--report SOUBOR] [--json]\n"
           "Nastaví zařízení KRT40-VN na adrese ZAŘÍZENÍ (a.b.c.d nebo jméno počítače)\n"
           "novou IP adresu NOVÁ (a.b.c.d). Požadavek jde na UDP port 8738, nejvýše třikrát,\n"
           "a čeká se na potvrzení zařízení.\n"
           "\n"
           "  -y, --yes            neptá se na potvrzení\n"
           "  -v, --verbose        vypíše požadavek a každý přijatý datagram šestnáctkově\n"
           "                       (s plánem i odeslání, každý řádek s číslem řádku plánu)\n"
           "      --plan SOUBOR    nastaví zařízení podle plánu, řádek po řádku ZAŘÍZENÍ NOVÁ\n"
           "                       (oddělené mezerami, čárkou nebo středníkem; „-“ je\n"
           "                       standardní vstup); celý plán se zkontroluje dřív, než se\n"
           "                       cokoli odešle\n"
           "      --jobs N         s plánem nejvýše N výměn najednou (1 až 256, výchozí 16)\n"
           "      --report SOUBOR  s plánem zapíše výsledky jako CSV (oddělovač jako v plánu),\n"
           "                       řádek každého zařízení hned, jak skončí; „-“ vypíše CSV\n"
           "                       na standardní výstup místo tabulky (na terminál bez\n"
           "                       řídicích znaků)\n"
           "      --json           s plánem vypíše výsledky jako JSON, jeden objekt na řádek\n"
           "  -h, --help           vypíše tuto nápovědu\n"
           "      --version        vypíše verzi\n"
           "\n"
           "Bez --yes čte odpověď na otázku ze standardního vstupu: a, ano, y, yes souhlasí,\n"
           "cokoli jiného (i konec vstupu) nastavení odmítne.\n"
           "\n"
           "Ctrl+C, SIGTERM a SIGHUP během plánu nezahájí další výměnu; běžící doběhnou.\n"
           "Zařízení, které se nehlásí, mohlo požadavky přijmout (ztratit se mohla jen\n"
           "potvrzení); počet odeslaných požadavků uvádí v CSV a JSON pole sent.\n"
           "\n"
           "Návratové kódy: 0 zařízení potvrdilo (s plánem všechna); 1 bez potvrzení nebo\n"
           "chyba odeslání (s plánem aspoň u jednoho řádku); 2 chybné použití nebo adresa,\n"
           "s plánem plán odmítnut; 3 odmítnuto; 4 chyba vrstvy soketů; 5 výsledek nelze\n"
           "zapsat (standardní výstup nebo zpráva), má přednost před ostatními.\n";
}

// The single device on the terminal: the question asked there unless --yes, the failure's
// message on standard error.
class TTerminalUi final : public TExchangeReportUi {
public:
    TTerminalUi(TConsole& console, const TSetIpArguments& read)
        : TExchangeReportUi({.Sends = console.ErrIsTerminal, .Dumps = read.Verbose},
                            [&console](const std::string& lines) { console.Err << lines; }),
          Console(console),
          Device(read.Device),
          NewAddress(read.NewAddress),
          AssumeYes(read.AssumeYes) {}

    std::string NewAddressText() override { return NewAddress; }
    std::string DeviceAddressText() override { return Device; }

    bool Confirm(const std::string& question) override {
        return AssumeYes || AskConsent(Console, question);
    }

    void ShowMessage(const std::string& message) override { Console.Err << message << '\n'; }

private:
    TConsole& Console;
    std::string Device;
    std::string NewAddress;
    bool AssumeYes;
};

int UsageError(TConsole& console, const std::string& message) {
    console.Err << message << "\nNápověda: krt40-setip --help\n";
    return ExitUsageOrAddress;
}

int RunCommandLine(const std::vector<std::string>& args, TConsole& console,
                   TSocketsLayer& sockets) {
    const TSetIpArguments read = ReadSetIpArguments(args);
    switch (read.Mode) {
        case TSetIpMode::Help:
            console.Out << Usage();
            return ExitAcknowledged;
        case TSetIpMode::Version:
            console.Out << "krt40-setip " << Version << '\n';
            return ExitAcknowledged;
        case TSetIpMode::UsageError:
            return UsageError(console, read.Error);
        case TSetIpMode::Plan:
            return RunPlanCli(read.Plan, console, sockets);
        case TSetIpMode::SingleDevice:
            break;
    }
    const TNewAddress newAddress = ReadNewAddress(read.NewAddress, TAddressForm::Dotted);
    if (!newAddress.Address) {
        return UsageError(console, newAddress.Fault);
    }
    TTerminalUi ui(console, read);
    const std::optional<TFailureStep> failure = RunSetAddressCommand(ui, sockets);
    const TOutcomeRow& outcome = OutcomeOfRun(failure);
    if (MayHaveArrived(outcome.Line, ui.Sent(failure))) {
        console.Err << MayHaveArrivedMessage(ui.Sent(failure), *newAddress.Address) << '\n';
    }
    if (!failure) {
        console.Out << AcknowledgedMessage(*newAddress.Address) << '\n';
    }
    return *outcome.SingleDeviceExit;
}

}  // namespace

int RunSetIpCli(const std::vector<std::string>& args, TConsole& console, TSocketsLayer& sockets) {
    const int code = RunCommandLine(args, console, sockets);
    // Every write before this one may have failed unseen; a result that never reached its
    // reader is no result.
    console.Out.flush();
    if (!console.Out) {
        console.Err << MsgOutputFailed << '\n';
        return ExitOutputFailed;
    }
    return code;
}

}  // namespace krt40
