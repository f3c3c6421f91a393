// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "protocol/eabort.h"
#include "protocol/ipaddress.h"
#include "protocol/messages.h"
#include "tools/emulator/request_check.h"

namespace krt40 {
namespace {

// Big enough for any UDP datagram, so that oversized requests are seen at their real length.
constexpr std::size_t ReceiveBufferSize = 65536;
constexpr std::chrono::milliseconds IdleSlice{50};
constexpr std::size_t OversizeLength = ReplyBufferSize + 500;

std::string FormatEndpoint(const TSocketAddress& address) {
    return FormatIPAddress(address.Address) + ":" + std::to_string(address.Port);
}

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

TEmulatorCommandLine ParseEmulatorCommandLine(const std::vector<std::string>& args) {
    TEmulatorCommandLine result;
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
            result.Error = "Neznámá volba: " + option;
            return result;
        }
        if (i + 1 == args.size()) {
            result.Error = "Volba " + option + " potřebuje hodnotu.";
            return result;
        }
        const std::string& value = args[++i];
        int number = 0;
        if (option == "--bind") {
            const auto address = ParseDottedForm(value);
            if (!address) {
                result.Error = "Adresa pro --bind musí být ve tvaru a.b.c.d: " + value;
                return result;
            }
            options.Listen.Address = *address;
        } else if (!ParseCount(value, number)) {
            result.Error = "Volba " + option + " potřebuje nezáporné celé číslo: " + value;
            return result;
        } else if (option == "--port") {
            if (number > 65535) {
                result.Error = "Port musí být 0 až 65535: " + value;
                return result;
            }
            options.Listen.Port = static_cast<std::uint16_t>(number);
        } else if (option == "--count") {
            if (number < 1 || number > MaxEmulatedDevices) {
                result.Error = "Volba --count potřebuje 1 až " +
                               std::to_string(MaxEmulatedDevices) + ": " + value;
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

std::optional<TIPv4Address> AddressAfter(TIPv4Address first, int steps) {
    const auto bytes = IPv4AddressBytes(first);
    const std::uint64_t value = (std::uint64_t{bytes[0]} << 24) | (std::uint64_t{bytes[1]} << 16) |
                                (std::uint64_t{bytes[2]} << 8) | bytes[3];
    const std::uint64_t last = value + static_cast<std::uint64_t>(steps);
    if (steps < 0 || last > 0xFFFFFFFF) {
        return std::nullopt;
    }
    return IPv4AddressFromBytes(
        {static_cast<std::uint8_t>(last >> 24), static_cast<std::uint8_t>(last >> 16),
         static_cast<std::uint8_t>(last >> 8), static_cast<std::uint8_t>(last)});
}

TEmulator::TEmulator(const TEmulatorOptions& options, std::ostream& log, TSocketsLayer& sockets,
                     std::mutex* logLock)
    : Options(options), Log(log), Sockets(sockets), LogLock(logLock) {}

void TEmulator::Open() {
    Startup = TSocketsStartup::Acquire(Sockets);
    if (!Startup) {
        throw EAbort(TFailureStep::SocketsStartup, std::string(MsgSocketsStartup));
    }
    Listener = TSocket(Sockets, Sockets.CreateUdpSocket());
    if (!Listener) {
        throw EAbort(TFailureStep::SocketCreate, std::string(MsgSocketCreate));
    }
    if (Sockets.Bind(Listener.Get(), Options.Listen) != 0) {
        throw EAbort(TFailureStep::Bind,
                     "Nelze naslouchat na " + FormatEndpoint(Options.Listen) + ".");
    }
    if (Options.OtherPort) {
        AnswerSocket = TSocket(Sockets, Sockets.CreateUdpSocket());
        if (!AnswerSocket || Sockets.Bind(AnswerSocket.Get(), {Options.Listen.Address, 0}) != 0) {
            throw EAbort(TFailureStep::Bind, "Nelze otevřít druhý soket pro odpovědi.");
        }
    }
}

bool TEmulator::Finished() const {
    return Options.ExitAfter > 0 && Seen.load() >= Options.ExitAfter && Pending.empty();
}

void TEmulator::Run(const std::atomic<bool>& stop) {
    std::vector<std::uint8_t> buffer(ReceiveBufferSize);
    while (!stop.load() && !Finished()) {
        auto slice = std::chrono::duration_cast<std::chrono::microseconds>(IdleSlice);
        if (!Pending.empty()) {
            const auto next =
                std::min_element(Pending.begin(), Pending.end(), [](const auto& a, const auto& b) {
                    return a.Due < b.Due;
                })->Due;
            const auto untilDue = std::chrono::duration_cast<std::chrono::microseconds>(
                next - std::chrono::steady_clock::now());
            slice = std::clamp(untilDue, std::chrono::microseconds(0), slice);
        }
        const bool ready = Sockets.WaitReadable(Listener.Get(), slice) > 0;
        // The ExitAfter-th datagram ends reading; its answer still goes out.
        if (ready && !(Options.ExitAfter > 0 && Seen.load() >= Options.ExitAfter)) {
            TSocketAddress sender;
            const std::ptrdiff_t received = Sockets.ReceiveFrom(Listener.Get(), buffer, sender);
            if (received >= 0) {
                HandleDatagram(std::span(buffer.data(), static_cast<std::size_t>(received)),
                               sender);
            }
        }
        SendDueAnswers();
    }
}

void TEmulator::HandleDatagram(std::span<const std::uint8_t> datagram,
                               const TSocketAddress& sender) {
    const int number = ++Seen;
    const TRequestVerdict verdict = CheckSetAddressRequest(datagram);
    std::string line = FormatEndpoint(sender) + ": ";
    if (!verdict.Accepted) {
        line += "odmítnuto, " + verdict.Reason;
    } else {
        const int accepted = ++Accepted;
        line += "přijato, nová IP adresa " + FormatIPAddress(verdict.NewAddress);
        if (Options.Silent) {
            line += ", bez odpovědi";
        } else if (accepted <= Options.IgnoreFirst) {
            line += ", bez odpovědi (" + std::to_string(accepted) + ". z " +
                    std::to_string(Options.IgnoreFirst) + " přeskočených)";
        } else {
            Pending.push_back({std::chrono::steady_clock::now() + Options.Delay, sender});
            if (Options.Delay.count() > 0) {
                line += ", odpověď za " + std::to_string(Options.Delay.count()) + " ms";
            }
        }
    }
    std::string entry = "[";
    entry += std::to_string(number);
    entry += "] ";
    entry += line;
    entry += '\n';
    std::unique_lock<std::mutex> hold;
    if (LogLock != nullptr) {
        hold = std::unique_lock(*LogLock);
    }
    Log << entry << std::flush;
}

void TEmulator::SendDueAnswers() {
    const auto now = std::chrono::steady_clock::now();
    for (auto it = Pending.begin(); it != Pending.end();) {
        if (it->Due <= now) {
            Answer(it->To);
            it = Pending.erase(it);
        } else {
            ++it;
        }
    }
}

void TEmulator::Answer(const TSocketAddress& to) {
    const TSocketHandle from = Options.OtherPort ? AnswerSocket.Get() : Listener.Get();
    const auto send = [&](std::span<const std::uint8_t> datagram) {
        Sockets.SendTo(from, datagram, to);
    };
    for (int i = 0; i < Options.ShortBefore; ++i) {
        const std::array<std::uint8_t, 3> shortDatagram{0x00, 0x00, 0x07};
        send(std::span(shortDatagram).first(static_cast<std::size_t>(i % 4)));
    }
    for (int i = 0; i < Options.WrongTagBefore; ++i) {
        const std::array<std::uint8_t, 4> wrongTag{0x00, 0x00, 0x07, 0x01};
        send(wrongTag);
    }
    std::vector<std::uint8_t> oversize(OversizeLength, 0x00);
    oversize[2] = 0x07;
    for (int i = 0; i < Options.OversizeBefore; ++i) {
        send(oversize);
    }
    if (!Options.NoAck) {
        const std::array<std::uint8_t, 4> acknowledgement{0x00, 0x00, 0x07, 0x00};
        send(acknowledgement);
    }
}

}  // namespace krt40
