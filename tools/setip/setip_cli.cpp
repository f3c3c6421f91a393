// SPDX-License-Identifier: MIT
#include "tools/setip/setip_cli.h"

#include <optional>

#include "command/exchange_report.h"
#include "command/set_address_command.h"
#include "krt40_version.h"
#include "plan/new_address_probe.h"
#include "plan/new_address_read.h"
#include "plan/request_reach.h"
#include "plan/setip_messages.h"
#include "plan/setip_outcomes.h"
#include "platform/process/interrupt_catch.h"
#include "platform/sockets/socket_handles.h"
#include "protocol/messages.h"
#include "protocol/typed_address.h"
#include "text/filled_text.h"
#include "tools/setip/cli_messages.h"
#include "tools/setip/consent_question.h"
#include "tools/setip/plan_cli.h"
#include "tools/setip/setip_arguments.h"
#include "tools/setip/undo_from_cli.h"

namespace krt40 {
namespace {

// The words of the column at_new, as a list for the help.
std::string AtNewWords() {
    std::string words;
    for (const TAtNewRow& row : AtNewTable) {
        if (!row.Word.empty()) {
            words += (words.empty() ? "" : ", ") + std::string(row.Word);
        }
    }
    return words;
}

std::string Usage() {
    return "Použití: krt40-setip [--yes] [-v] ZAŘÍZENÍ NOVÁ\n"
           "        krt40-setip [--yes] [-v] --plan SOUBOR [--jobs N] [--report SOUBOR] [--json]\n"
           "                    [--undo SOUBOR] [--allow-edge-octet]\n"
           "        obojí i s --check [--check-optional]\n"
           "        krt40-setip --undo-from ZPRÁVA SOUBOR\n"
           "Nastaví zařízení KRT40-VN na adrese ZAŘÍZENÍ (a.b.c.d nebo jméno počítače)\n"
           "novou IP adresu NOVÁ (a.b.c.d). Požadavek jde na UDP port 8738, nejvýše třikrát,\n"
           "a čeká se na potvrzení zařízení.\n"
           "\n" +
           SetIpOptionsHelp() +
           "\n"
           "Bez --yes čte odpověď na otázku ze standardního vstupu: a, ano, y, yes souhlasí,\n"
           "cokoli jiného (i konec vstupu) nastavení odmítne.\n"
           "\n"
           "Ctrl+C, SIGTERM a SIGHUP během plánu nezahájí další výměnu; běžící doběhnou.\n"
           "Zařízení, které se nehlásí, mohlo požadavky přijmout (ztratit se mohla jen\n"
           "potvrzení); počet odeslaných požadavků uvádí v CSV a JSON pole sent (0, když\n"
           "ZAŘÍZENÍ na vlastní síti neodpovědělo na ARP: pak k němu nic neodešlo). S --check\n"
           "pole at_new uvádí, co na NOVÉ po výměně odpovídá (" +
           AtNewWords() +
           ").\n"
           "\n"
           "Návratové kódy: 0 zařízení potvrdilo (s plánem všechna); 1 bez potvrzení nebo\n"
           "chyba odeslání (s plánem aspoň u jednoho řádku); 2 chybné použití nebo adresa,\n"
           "s plánem plán odmítnut, s --check NOVÁ obsazená; 3 odmítnuto; 4 chyba vrstvy\n"
           "soketů, s --check i ping nelze použít; 5 výsledek nelze zapsat (standardní\n"
           "výstup, zpráva nebo plán zpět), má přednost před ostatními; 6 s --check bez\n"
           "potvrzení, ale NOVÁ předtím volná teď odpovídá: zařízení se nejspíš změnilo\n"
           "(s plánem ostatní řádky potvrdily); 7 s plánem potvrzení z jiné adresy, než je\n"
           "ZAŘÍZENÍ nebo NOVÁ řádku (" +
           std::string(OutcomeOfLine(TLineOutcome::AnsweredElsewhere).Word) +
           "), má přednost před 1 až 4 a 6.\n";
}

// The single device on the terminal: the question asked there unless --yes, the failure's
// message on standard error.
class TTerminalUi final : public TExchangeReportUi {
public:
    // device is where the request goes: DEVICE as converted once already. The neighbour table
    // is looked at once the answer is yes, just before the first send.
    TTerminalUi(TConsole& console, const TSetIpArguments& read, TNeighbourTable& neighbours,
                TIPv4Address device)
        : TExchangeReportUi({.Sends = console.ErrIsTerminal, .Dumps = read.Verbose},
                            [&console](const std::string& lines) { console.Err << lines; }),
          Console(console),
          Neighbours(neighbours),
          Device(FormatIPAddress(device)),
          NewAddress(read.NewAddress),
          AssumeYes(read.AssumeYes) {}

    std::string NewAddressText() override { return NewAddress; }
    std::string DeviceAddressText() override { return Device; }

    bool Confirm(const std::string& question) override {
        const bool yes = AssumeYes || AskConsent(Console, question);
        if (yes) {
            Reach.emplace(Neighbours);
        }
        return yes;
    }

    void ShowMessage(const std::string& message) override { Console.Err << message << '\n'; }

    // The look at the neighbour table before the first send; nothing when none was made.
    std::optional<TRequestReach>& ReachSinceYes() { return Reach; }

private:
    TConsole& Console;
    TNeighbourTable& Neighbours;
    std::optional<TRequestReach> Reach;
    std::string Device;
    std::string NewAddress;
    bool AssumeYes;
};

int UsageError(TConsole& console, const std::string& message) {
    console.Err << message << "\nNápověda: krt40-setip --help\n";
    return ExitUsageOrAddress;
}

// DEVICE converted once, with the sockets layer started so that a name resolves; else the
// step the command would have failed at, ended as the command ends there.
struct TDeviceConverted {
    TIPv4Address Address;
    std::optional<TFailureStep> Failure;
};

TDeviceConverted ConvertDevice(const std::string& device, TSocketsLayer& sockets) {
    const TSocketsStartup startup = TSocketsStartup::Acquire(sockets);
    if (!startup) {
        return {{}, TFailureStep::SocketsStartup};
    }
    const TIPv4Address address = ParseIPAddress(device, sockets);
    return {address,
            address.IsUnspecified() ? std::optional(TFailureStep::DeviceAddress) : std::nullopt};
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
    const std::optional<int> refused = CheckBeforeChange(
        changes, places, networks, read.Check == TCheckMode::Optional, echo, console.Err,
        std::string(MsgRefused) + " " + std::string(MsgNothingSent), found);
    before = found.empty() ? TNewAddressBefore::Unknown : found.front();
    return refused;
}

// After the exchange: what answers at the new address now, told after the command's own
// result; gives the exit code, which only a most likely change alters.
int CheckDeviceAfterChange(TIPv4Address newAddress, TNewAddressBefore before,
                           const std::optional<TFailureStep>& failure, int sent, int code,
                           const std::optional<std::vector<TLocalNetwork>>& networks,
                           TConsole& console, TEchoProbe& echo) {
    if (sent == 0) {
        return code;
    }
    if (console.ErrIsTerminal) {
        console.Err << "ověřuji, zda zařízení odpovídá na nové IP adrese (ping)…\n" << std::flush;
    }
    const TIPv4Address addresses[] = {newAddress};
    const TAtNewAddress atNew = ProbeAfterChange(addresses, echo, networks).front();
    const bool acknowledged = !failure;
    if (MostLikelyChanged(acknowledged, sent, before, atNew)) {
        console.Err << MostLikelyChangedMessage(newAddress) << '\n';
        return ExitProbablyChanged;
    }
    // Said with the command's own result: on standard output after an acknowledgement, else
    // on standard error.
    std::ostream& out = acknowledged ? console.Out : console.Err;
    const TAtNewRow& row = AtNewRowOf(atNew);
    out << Filled(acknowledged ? row.Acknowledged : row.NotAcknowledged,
                  {{"address", FormatIPAddress(newAddress)}})
        << '\n';
    return code;
}

// The requests that left for the device: none where it is on a link of ours and never answered
// ARP, which is told after the exchange's own message.
int SentToDevice(TLineOutcome outcome, int sent, TIPv4Address device,
                 std::optional<TRequestReach>& reach, TConsole& console) {
    if (!MayHaveArrived(outcome, sent) || !reach) {
        return sent;
    }
    const TIPv4Address devices[] = {device};
    if (!reach->Unreached(devices, [] { return false; }).front()) {
        return sent;
    }
    console.Err << NoRequestReachedMessage(device) << '\n';
    return 0;
}

int RunCommandLine(const std::vector<std::string>& args, TConsole& console, TSocketsLayer& sockets,
                   TEchoProbe& echo, TLookupClock& clock, TNeighbourTable& neighbours) {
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
            return RunPlanCli(read.Plan, console, sockets, echo, clock, neighbours);
        case TSetIpMode::UndoFrom:
            return RunUndoFromCli(read.UndoFromReport, read.UndoFromFile, console, sockets);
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
    // A device that cannot be used ends the command before anything is probed. A name is
    // looked up this once: the requests and the look at the neighbours after them are for the
    // same address.
    const TDeviceConverted device = ConvertDevice(read.Device, sockets);
    if (device.Failure) {
        console.Err << (*device.Failure == TFailureStep::SocketsStartup ? MsgSocketsStartup
                                                                        : MsgDeviceAddress)
                    << '\n';
        return OutcomeOfRun(device.Failure).SingleDeviceExit;
    }
    if (check) {
        if (const std::optional<int> refused = CheckDeviceBeforeChange(
                read, {device.Address, *newAddress.Address}, networks, console, echo, before)) {
            return *refused;
        }
    }
    TTerminalUi ui(console, read, neighbours, device.Address);
    const std::optional<TFailureStep> failure = RunSetAddressCommand(ui, sockets);
    const TRunEndRow& outcome = OutcomeOfRun(failure);
    const int sent =
        SentToDevice(outcome.Line, ui.Sent(failure), device.Address, ui.ReachSinceYes(), console);
    if (MayHaveArrived(outcome.Line, sent)) {
        console.Err << MayHaveArrivedMessage(sent, *newAddress.Address) << '\n';
    }
    if (!failure) {
        console.Out << AcknowledgedMessage(*newAddress.Address) << '\n';
    }
    const int code = outcome.SingleDeviceExit;
    if (!check) {
        return code;
    }
    return CheckDeviceAfterChange(*newAddress.Address, before, failure, sent, code, networks,
                                  console, echo);
}

}  // namespace

int RunSetIpCli(const std::vector<std::string>& args, TConsole& console, TSocketsLayer& sockets,
                TEchoProbe& echo, TLookupClock& clock, TNeighbourTable& neighbours) {
    const TBrokenPipeIgnore brokenPipe;
    const int code = RunCommandLine(args, console, sockets, echo, clock, neighbours);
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
