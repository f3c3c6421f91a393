// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator_cli.h"

#include <atomic>
#include <csignal>

#include "krt40_version.h"
#include "protocol/eabort.h"
#include "protocol/ipv4_address.h"
#include "tools/emulator/emulator_arguments.h"
#include "tools/emulator/emulator_group.h"

namespace krt40 {
namespace {

// Turns a command line into one emulator run and an exit code: 0 after help, version or a finished
// run, 1 when the signals or the addresses cannot be had, 2 for a usage error. The flag here is
// the one link between the signal handler and the serving code, which is given it by reference.
// Nothing clears it, so it stays set for the rest of the process.
std::atomic<bool> StopRequested{false};

extern "C" void RequestStop(int) {
    StopRequested.store(true);
}

}  // namespace

int RunEmulatorCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const TEmulatorArguments read = ReadEmulatorArguments(args);
    if (read.HelpRequested) {
        out << EmulatorUsage();
        return 0;
    }
    if (read.VersionRequested) {
        out << "krt40-emulator " << Version << '\n';
        return 0;
    }
    if (!read.Error.empty()) {
        err << read.Error << "\nNápověda: krt40-emulator --help\n";
        return 2;
    }
    // Installed before the sockets are opened, so that Ctrl+C during serving reaches the closing
    // counts instead of ending the process at once.
    if (std::signal(SIGINT, RequestStop) == SIG_ERR ||
        std::signal(SIGTERM, RequestStop) == SIG_ERR) {
        err << "Nelze zachytit SIGINT a SIGTERM.\n";
        return 1;
    }
    TEmulatorGroup emulator(read.Options, read.Count, out);
    try {
        emulator.Open();
    } catch (const EAbort& failure) {
        err << failure.what() << '\n';
        return 1;
    }
    const auto endpoint = [&](int steps) {
        return FormatIPAddress(
                   AddressAfter(read.Options.Listen.Address, steps).value_or(TIPv4Address())) +
               ':' + std::to_string(read.Options.Listen.Port);
    };
    out << "krt40-emulator naslouchá na " << endpoint(0);
    if (read.Count > 1) {
        out << " až " << endpoint(read.Count - 1) << " (" << read.Count << " adres)";
    }
    // Flushed because Run blocks next; a program reading this through a pipe would otherwise not
    // learn that the addresses are bound.
    out << std::endl;
    emulator.Run(StopRequested);
    out << "krt40-emulator končí; datagramů: " << emulator.DatagramsSeen()
        << ", dobrých požadavků: " << emulator.RequestsAccepted() << '.' << std::endl;
    return 0;
}

}  // namespace krt40
