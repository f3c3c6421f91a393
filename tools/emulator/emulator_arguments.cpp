// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator_arguments.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace krt40 {
namespace {

using TEmulatorOption = TOption<TEmulatorArguments>;

// A count with no bound of its own.
constexpr TNumberRange AnyCount{0, std::numeric_limits<int>::max()};

// The fault text for number options that bring none of their own, such as --ignore and --delay.
// Those all take AnyCount, so the range has nothing to add to the message; --port and --count have
// narrower ranges and name them in their own texts.
std::string NonNegativeFault(std::string_view name, TNumberRange /*range*/) {
    return "Volba " + std::string(name) + " potřebuje nezáporné celé číslo: ";
}

}  // namespace

// Built at the first call and kept until the program ends, so the reference stays valid. Reading
// and help both go through this one table, so an option's names, range and help text are changed
// in one place. Each setter writes straight into the TEmulatorArguments it is given.
const TOptionTable<TEmulatorArguments>& EmulatorOptionTable() {
    static const TOptionTable<TEmulatorArguments> table{
        .Options =
            {
                TEmulatorOption::Value(
                    {"--bind"}, "ADRESA", "adresa, na které naslouchá (výchozí 0.0.0.0)",
                    [](TEmulatorArguments& s,
                       const std::string& text) -> std::optional<std::string> {
                        // Only the form of the address is checked here. Whether --count addresses
                        // fit after it has to wait until everything is read, since --count may
                        // stand before or after --bind.
                        const std::optional<TIPv4Address> address = ParseDottedForm(text);
                        if (!address) {
                            return ValueFault("Adresa pro --bind musí být ve tvaru a.b.c.d: ",
                                              text);
                        }
                        // Sets the address alone and leaves the port as it is, so --bind and
                        // --port can come in either order.
                        s.Options.Listen.Address = *address;
                        // No text means the value was taken; a returned text is the fault.
                        return std::nullopt;
                    }),
                TEmulatorOption::Number(
                    {"--port"}, "N", {0, 65535}, "port UDP (výchozí 8738)",
                    [](TEmulatorArguments& s, int port) {
                        // The range given above keeps the number within 16 bits, so the cast loses
                        // nothing. Port 0 is let through and has the system choose a free port
                        // when the socket is bound.
                        s.Options.Listen.Port = static_cast<std::uint16_t>(port);
                    },
                    "Port musí být 0 až 65535: "),
                TEmulatorOption::Number(
                    {"--count"}, "N", {1, MaxEmulatedDevices},
                    "obslouží N po sobě jdoucích adres od --bind, každou jako\n"
                    "samostatné zařízení se stejnými volbami (výchozí 1)",
                    [](TEmulatorArguments& s, int count) { s.Count = count; },
                    "Volba --count potřebuje 1 až " + std::to_string(MaxEmulatedDevices) + ": "),
                TEmulatorOption::Number(
                    {"--ignore"}, "N", AnyCount, "na prvních N dobrých požadavků neodpoví",
                    [](TEmulatorArguments& s, int count) { s.Options.IgnoreFirst = count; }),
                TEmulatorOption::Flag({"--silent"}, "neodpoví nikdy",
                                      [](TEmulatorArguments& s) { s.Options.Silent = true; }),
                TEmulatorOption::Number(
                    {"--delay"}, "MS", AnyCount, "odpoví až po MS milisekundách",
                    [](TEmulatorArguments& s, int milliseconds) {
                        // Even the largest int, about 24.8 days in milliseconds, fits the
                        // duration.
                        s.Options.Delay = std::chrono::milliseconds(milliseconds);
                    }),
                TEmulatorOption::Flag(
                    {"--answer-with-next"},
                    "odpoví na požadavek až s dalším od téhož odesílatele\n"
                    "(adresa a port), i když přijde na jinou z adres --count",
                    [](TEmulatorArguments& s) { s.Options.AnswerWithNext = true; }),
                TEmulatorOption::Number(
                    {"--short"}, "N", AnyCount, "před odpovědí pošle N datagramů kratších než 4 B",
                    [](TEmulatorArguments& s, int count) { s.Options.ShortBefore = count; }),
                TEmulatorOption::Number(
                    {"--wrong-tag"}, "N", AnyCount,
                    "před odpovědí pošle N datagramů s jiným začátkem",
                    [](TEmulatorArguments& s, int count) { s.Options.WrongTagBefore = count; }),
                TEmulatorOption::Number(
                    {"--oversize"}, "N", AnyCount,
                    "před odpovědí pošle N datagramů delších než 1500 B",
                    [](TEmulatorArguments& s, int count) { s.Options.OversizeBefore = count; }),
                TEmulatorOption::Flag({"--other-port"},
                                      "odpovídá z jiného soketu (jiný zdrojový port)",
                                      [](TEmulatorArguments& s) { s.Options.OtherPort = true; }),
                TEmulatorOption::Flag({"--no-ack"},
                                      "pošle jen datagramy určené před odpověď, potvrzení ne",
                                      [](TEmulatorArguments& s) { s.Options.NoAck = true; }),
                TEmulatorOption::Number(
                    {"--exit-after"}, "N", AnyCount,
                    "skončí po N přijatých datagramech (a odeslaných odpovědích)",
                    [](TEmulatorArguments& s, int count) { s.Options.ExitAfter = count; }),
                TEmulatorOption::Final({"--help", "-h"}, "vypíše tuto nápovědu",
                                       [](TEmulatorArguments& s) { s.HelpRequested = true; }),
                TEmulatorOption::Final({"--version"}, "vypíše verzi",
                                       [](TEmulatorArguments& s) { s.VersionRequested = true; }),
            },
        .Layout = {.ShortColumn = false, .HelpColumn = 21},
        .NumberFault = NonNegativeFault,
    };
    return table;
}

// The part on options is made from the table, so a new option shows up here by itself. The text
// around it is fixed and has to be changed by hand, for instance when the bytes of the
// acknowledgement change.
std::string EmulatorUsage() {
    return "Použití: krt40-emulator [volby]\n"
           "Náhradní zařízení KRT40-VN: přijímá požadavky na změnu IP adresy na UDP,\n"
           "kontroluje je jako zařízení a dobré potvrzuje čtyřmi bajty 00 00 07 00.\n"
           "Na každý přijatý datagram vypíše jeden řádek.\n"
           "\n" +
           OptionsHelp(EmulatorOptionTable()) +
           "\n"
           "Skončí na SIGINT nebo SIGTERM (Ctrl+C).\n";
}

// Fills result through the setters of the table, then checks what no single option can see. It
// reports a fault in Error rather than throwing one of its own, so the caller has to look at
// Error, HelpRequested and VersionRequested before using Options.
TEmulatorArguments ReadEmulatorArguments(const std::vector<std::string>& args) {
    TEmulatorArguments result;
    const TOptionsRead read = ReadOptions(EmulatorOptionTable(), args, result);
    // Options read before the fault may already have been stored, so a result with Error set can
    // be half filled.
    if (read.Fault) {
        result.Error = *read.Fault;
        return result;
    }
    // Leaves before the check below, so that --count 5 --help shows the help instead of
    // complaining that --bind is not there.
    if (read.Final) {
        return result;
    }
    const TEmulatorOptions& options = result.Options;
    if (result.Count > 1 && (options.Listen.Address.IsUnspecified() ||
                             !AddressAfter(options.Listen.Address, result.Count - 1))) {
        result.Error = "Volba --count potřebuje --bind s adresou, od níž se vejde N adres.";
    }
    return result;
}

}  // namespace krt40
