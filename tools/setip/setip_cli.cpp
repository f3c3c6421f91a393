// SPDX-License-Identifier: MIT
#include "tools/setip/setip_cli.h"

#include <optional>

#include "command/exchange_report.h"
#include "command/set_address_command.h"
#include "krt40_version.h"
#include "plan/new_address.h"
#include "plan/new_address_check.h"
#include "plan/setip_messages.h"
#include "plan/setip_outcomes.h"
#include "platform/process/interrupt_catch.h"
#include "platform/sockets/socket_handles.h"
#include "protocol/messages.h"
#include "tools/setip/consent_question.h"
#include "tools/setip/plan_cli.h"
#include "tools/setip/setip_arguments.h"

namespace krt40 {
namespace {

std::string Usage() {
    return "Použití: krt40-setip [--yes] [-v] ZAŘÍZENÍ NOVÁ\n"
           "        krt40-setip [--yes] [-v] --plan SOUBOR [--jobs N] [--report SOUBOR] [--json]\n"
           "                    [--undo SOUBOR] [--allow-edge-octet]\n"
           "        obojí i s --check [--check-optional]\n"
           "Nastaví zařízení KRT40-VN na adrese ZAŘÍZENÍ (a.b.c.d nebo jméno počítače)\n"
           "novou IP adresu NOVÁ (a.b.c.d). Požadavek jde na UDP port 8738, nejvýše třikrát,\n"
           "a čeká se na potvrzení zařízení.\n"
           "\n"
           "  -y, --yes            neptá se na potvrzení\n"
           "  -v, --verbose        vypíše požadavek a každý přijatý datagram šestnáctkově\n"
           "                       (s plánem i odeslání, každý řádek s číslem řádku plánu)\n"
           "      --check          před odesláním ověří pingem (ICMP echo, 3 pokusy za 1 s),\n"
           "                       že na NOVÉ nic neodpovídá, jinak nic neodešle; po výměně\n"
           "                       (nejvýše 5 s) zjistí, zda zařízení na NOVÉ odpovídá\n"
           "      --check-optional s --check pokračuje i tam, kde ping nelze použít\n"
           "                       (bez ní se pak nic neodešle)\n"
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
           "      --undo SOUBOR    s plánem zapíše na konci plán zpět: každý potvrzený řádek\n"
           "                       jako NOVÁ ZAŘÍZENÍ, ostatní jako poznámky\n"
           "      --allow-edge-octet\n"
           "                       s plánem bere ZAŘÍZENÍ a NOVOU mimo podsítě tohoto\n"
           "                       počítače, které končí na .0 nebo .255, jako adresu\n"
           "                       jednoho zařízení (třeba v podsíti /23); bez ní se takový\n"
           "                       plán odmítne: za routerem to může být broadcast\n"
           "  -h, --help           vypíše tuto nápovědu\n"
           "      --version        vypíše verzi\n"
           "\n"
           "Bez --yes čte odpověď na otázku ze standardního vstupu: a, ano, y, yes souhlasí,\n"
           "cokoli jiného (i konec vstupu) nastavení odmítne.\n"
           "\n"
           "Ctrl+C, SIGTERM a SIGHUP během plánu nezahájí další výměnu; běžící doběhnou.\n"
           "Zařízení, které se nehlásí, mohlo požadavky přijmout (ztratit se mohla jen\n"
           "potvrzení); počet odeslaných požadavků uvádí v CSV a JSON pole sent. S --check\n"
           "pole at_new uvádí, co na NOVÉ po výměně odpovídá (answers, silent, cannot-probe).\n"
           "\n"
           "Návratové kódy: 0 zařízení potvrdilo (s plánem všechna); 1 bez potvrzení nebo\n"
           "chyba odeslání (s plánem aspoň u jednoho řádku); 2 chybné použití nebo adresa,\n"
           "s plánem plán odmítnut, s --check NOVÁ obsazená; 3 odmítnuto; 4 chyba vrstvy\n"
           "soketů, s --check i ping nelze použít; 5 výsledek nelze zapsat (standardní\n"
           "výstup, zpráva nebo plán zpět), má přednost před ostatními; 6 s --check bez\n"
           "potvrzení, ale NOVÁ předtím volná teď odpovídá: zařízení se nejspíš změnilo\n"
           "(s plánem ostatní řádky potvrdily).\n";
}

// The single device on the terminal: the question asked there unless --yes, the failure's
// message on standard error.
class TTerminalUi final : public TExchangeReportUi {
public:
    // device, when given, is where the request goes: DEVICE as converted once already.
    TTerminalUi(TConsole& console, const TSetIpArguments& read,
                std::optional<TIPv4Address> device = std::nullopt)
        : TExchangeReportUi({.Sends = console.ErrIsTerminal, .Dumps = read.Verbose},
                            [&console](const std::string& lines) { console.Err << lines; }),
          Console(console),
          Device(device ? FormatIPAddress(*device) : read.Device),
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

// DEVICE converted once, with the sockets layer started so that a name resolves; else the
// step the command would have failed at, so that --check ends as the command does without it.
struct TDeviceConverted {
    TIPv4Address Address = 0;
    std::optional<TFailureStep> Failure;
};

TDeviceConverted ConvertDevice(const std::string& device, TSocketsLayer& sockets) {
    const TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
    if (!startup) {
        return {0, TFailureStep::SocketsStartup};
    }
    const TIPv4Address address = ParseIPAddress(device, sockets);
    return {address, address == 0 ? std::optional(TFailureStep::DeviceAddress) : std::nullopt};
}

// Before the question: whether anything answers at the new address already. Nothing when the
// command may go on, else its exit code, with what was found already told.
std::optional<int> CheckDeviceBeforeChange(
    const TSetIpArguments& read, TAddressChange change,
    const std::optional<std::vector<TLocalNetwork>>& networks, TConsole& console, TEchoProbe& echo,
    TNewAddressBefore& before) {
    if (console.ErrIsTerminal) {
        console.Err << "ověřuji, že je nová IP adresa volná (ping)…\n" << std::flush;
    }
    const TAddressChange changes[] = {change};
    const std::string places[] = {std::string()};
    std::vector<TNewAddressBefore> found;
    const std::optional<int> refused =
        CheckBeforeChange(changes, places, networks, read.Check == TCheckMode::Optional, echo,
                          console.Err, std::string(MsgRefused) + " Nic nebylo odesláno.", found);
    before = found.empty() ? TNewAddressBefore::Unknown : found.front();
    return refused;
}

// After the exchange: what answers at the new address now, told after the command's own
// result; gives the exit code, which only a most likely change alters.
int CheckAfterChange(TIPv4Address newAddress, TNewAddressBefore before,
                     const std::optional<TFailureStep>& failure, int sent, int code,
                     const std::optional<std::vector<TLocalNetwork>>& networks, TConsole& console,
                     TEchoProbe& echo) {
    if (sent == 0) {
        return code;
    }
    if (console.ErrIsTerminal) {
        console.Err << "ověřuji, zda zařízení odpovídá na nové IP adrese (ping)…\n" << std::flush;
    }
    const TIPv4Address addresses[] = {newAddress};
    const TAtNewAddress atNew = ProbeNewAddresses(addresses, echo, networks).front();
    const bool acknowledged = !failure;
    if (MostLikelyChanged(acknowledged, sent, before, atNew)) {
        console.Err << MostLikelyChangedMessage(newAddress) << '\n';
        return ExitProbablyChanged;
    }
    // Said with the command's own result: on standard output after an acknowledgement, else
    // on standard error.
    std::ostream& out = acknowledged ? console.Out : console.Err;
    const std::string address = FormatIPAddress(newAddress);
    switch (atNew) {
        case TAtNewAddress::Answers:
            out << (acknowledged ? "Zařízení odpovídá na nové IP adrese " + address + "."
                                 : "Na nové IP adrese " + address +
                                       " něco odpovídá, před změnou ale nebyla ověřena jako "
                                       "volná; o změně to nic neříká.");
            break;
        case TAtNewAddress::Silent:
            out << (acknowledged ? "Na nové IP adrese " + address +
                                       " zatím nic neodpovídá na ping; zařízení změnu potvrdilo "
                                       "a ne každé na ping odpovídá."
                                 : "Ani na nové IP adrese " + address + " nic neodpovídá.");
            break;
        case TAtNewAddress::NotProbed:
        case TAtNewAddress::CannotProbe:
            out << "Odezvu nové IP adresy " << address << " nelze zjistit.";
            break;
    }
    out << '\n';
    return code;
}

int RunCommandLine(const std::vector<std::string>& args, TConsole& console, TSocketsLayer& sockets,
                   TEchoProbe& echo, TLookupClock& clock) {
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
            return RunPlanCli(read.Plan, console, sockets, echo, clock);
        case TSetIpMode::SingleDevice:
            break;
    }
    const TNewAddress newAddress = ReadNewAddress(read.NewAddress, TAddressForm::Dotted);
    if (!newAddress.Address) {
        return UsageError(console, newAddress.Fault);
    }
    const bool check = read.Check != TCheckMode::Off;
    TNewAddressBefore before = TNewAddressBefore::Unknown;
    // A broadcast or group at the new address is not pinged, and these tell a subnet's.
    const std::optional<std::vector<TLocalNetwork>> networks =
        check ? sockets.LocalNetworks() : std::nullopt;
    std::optional<TIPv4Address> device;
    if (check) {
        // A device that cannot be used ends the command before anything is probed.
        const TDeviceConverted converted = ConvertDevice(read.Device, sockets);
        if (converted.Failure) {
            console.Err << (*converted.Failure == TFailureStep::SocketsStartup ? MsgSocketsStartup
                                                                               : MsgDeviceAddress)
                        << '\n';
            return *OutcomeOfRun(converted.Failure).SingleDeviceExit;
        }
        device = converted.Address;
        if (const std::optional<int> refused = CheckDeviceBeforeChange(
                read, {converted.Address, *newAddress.Address}, networks, console, echo, before)) {
            return *refused;
        }
    }
    TTerminalUi ui(console, read, device);
    const std::optional<TFailureStep> failure = RunSetAddressCommand(ui, sockets);
    const TOutcomeRow& outcome = OutcomeOfRun(failure);
    if (MayHaveArrived(outcome.Line, ui.Sent(failure))) {
        console.Err << MayHaveArrivedMessage(ui.Sent(failure), *newAddress.Address) << '\n';
    }
    if (!failure) {
        console.Out << AcknowledgedMessage(*newAddress.Address) << '\n';
    }
    const int code = *outcome.SingleDeviceExit;
    if (!check) {
        return code;
    }
    return CheckAfterChange(*newAddress.Address, before, failure, ui.Sent(failure), code, networks,
                            console, echo);
}

}  // namespace

int RunSetIpCli(const std::vector<std::string>& args, TConsole& console, TSocketsLayer& sockets,
                TEchoProbe& echo, TLookupClock& clock) {
    const TBrokenPipeIgnore brokenPipe;
    const int code = RunCommandLine(args, console, sockets, echo, clock);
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
