// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator_arguments.h"

#include <charconv>

#include "text/shown_text.h"

namespace krt40 {
namespace {

bool ParseCount(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= 0;
}

}  // namespace

std::string EmulatorUsage() {
    return "Použití: krt40-emulator [volby]\n"
           "Náhradní zařízení KRT40-VN: přijímá požadavky na změnu IP adresy na UDP,\n"
           "kontroluje je jako zařízení a dobré potvrzuje čtyřmi bajty 00 00 07 00.\n"
           "Na každý přijatý datagram vypíše jeden řádek.\n"
           "\n"
           "  --bind ADRESA      adresa, na které naslouchá (výchozí 0.0.0.0)\n"
           "  --port N           port UDP (výchozí 8738)\n"
           "  --count N          obslouží N po sobě jdoucích adres od --bind, každou jako\n"
           "                     samostatné zařízení se stejnými volbami (výchozí 1)\n"
           "  --ignore N         na prvních N dobrých požadavků neodpoví\n"
           "  --silent           neodpoví nikdy\n"
           "  --delay MS         odpoví až po MS milisekundách\n"
           "  --short N          před odpovědí pošle N datagramů kratších než 4 B\n"
           "  --wrong-tag N      před odpovědí pošle N datagramů s jiným začátkem\n"
           "  --oversize N       před odpovědí pošle N datagramů delších než 1500 B\n"
           "  --other-port       odpovídá z jiného soketu (jiný zdrojový port)\n"
           "  --no-ack           pošle jen datagramy určené před odpověď, potvrzení ne\n"
           "  --exit-after N     skončí po N přijatých datagramech (a odeslaných odpovědích)\n"
           "  --help             vypíše tuto nápovědu\n"
           "  --version          vypíše verzi\n"
           "\n"
           "Skončí na SIGINT nebo SIGTERM (Ctrl+C).\n";
}

TEmulatorArguments ReadEmulatorArguments(const std::vector<std::string>& args) {
    TEmulatorArguments result;
    TEmulatorOptions& options = result.Options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            result.HelpRequested = true;
            return result;
        }
        if (option == "--version") {
            result.VersionRequested = true;
            return result;
        }
        if (option == "--silent") {
            options.Silent = true;
            continue;
        }
        if (option == "--other-port") {
            options.OtherPort = true;
            continue;
        }
        if (option == "--no-ack") {
            options.NoAck = true;
            continue;
        }
        const bool takesValue = option == "--bind" || option == "--port" || option == "--ignore" ||
                                option == "--delay" || option == "--short" ||
                                option == "--wrong-tag" || option == "--oversize" ||
                                option == "--exit-after" || option == "--count";
        if (!takesValue) {
            result.Error = "Neznámá volba: " + Shown(option);
            return result;
        }
        if (i + 1 == args.size()) {
            result.Error = "Volba " + Shown(option) + " potřebuje hodnotu.";
            return result;
        }
        const std::string& value = args[++i];
        int number = 0;
        if (option == "--bind") {
            const auto address = ParseDottedForm(value);
            if (!address) {
                result.Error = "Adresa pro --bind musí být ve tvaru a.b.c.d: " + Shown(value);
                return result;
            }
            options.Listen.Address = *address;
        } else if (!ParseCount(value, number)) {
            result.Error = "Volba " + option + " potřebuje nezáporné celé číslo: " + Shown(value);
            return result;
        } else if (option == "--port") {
            if (number > 65535) {
                result.Error = "Port musí být 0 až 65535: " + Shown(value);
                return result;
            }
            options.Listen.Port = static_cast<std::uint16_t>(number);
        } else if (option == "--count") {
            if (number < 1 || number > MaxEmulatedDevices) {
                result.Error = "Volba --count potřebuje 1 až " +
                               std::to_string(MaxEmulatedDevices) + ": " + Shown(value);
                return result;
            }
            result.Count = number;
        } else if (option == "--ignore") {
            options.IgnoreFirst = number;
        } else if (option == "--delay") {
            options.Delay = std::chrono::milliseconds(number);
        } else if (option == "--short") {
            options.ShortBefore = number;
        } else if (option == "--wrong-tag") {
            options.WrongTagBefore = number;
        } else if (option == "--oversize") {
            options.OversizeBefore = number;
        } else {
            options.ExitAfter = number;
        }
    }
    if (result.Count > 1 &&
        (options.Listen.Address == 0 || !AddressAfter(options.Listen.Address, result.Count - 1))) {
        result.Error = "Volba --count potřebuje --bind s adresou, od níž se vejde N adres.";
    }
    return result;
}

}  // namespace krt40
