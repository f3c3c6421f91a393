// SPDX-License-Identifier: MIT
#include <atomic>
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "krt40_version.h"
#include "platform/console.h"
#include "protocol/eabort.h"
#include "protocol/ipaddress.h"
#include "tools/emulator/emulator_group.h"

namespace {

std::atomic<bool> StopRequested{false};

extern "C" void RequestStop(int) {
    StopRequested.store(true);
}

}  // namespace

int main(int argc, char** argv) {
    krt40::PrepareConsoleForUtf8();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const krt40::TEmulatorCommandLine commandLine = krt40::ParseEmulatorCommandLine(args);
    if (commandLine.HelpRequested) {
        std::cout << krt40::EmulatorUsage();
        return 0;
    }
    if (commandLine.VersionRequested) {
        std::cout << "krt40-emulator " << krt40::Version << '\n';
        return 0;
    }
    if (!commandLine.Error.empty()) {
        std::cerr << commandLine.Error << "\nNápověda: krt40-emulator --help\n";
        return 2;
    }
    if (std::signal(SIGINT, RequestStop) == SIG_ERR ||
        std::signal(SIGTERM, RequestStop) == SIG_ERR) {
        std::cerr << "Nelze zachytit SIGINT a SIGTERM.\n";
        return 1;
    }
    krt40::TEmulatorGroup emulator(commandLine.Options, commandLine.Count, std::cout);
    try {
        emulator.Open();
    } catch (const krt40::EAbort& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
    const auto endpoint = [&](int steps) {
        return krt40::FormatIPAddress(
                   krt40::AddressAfter(commandLine.Options.Listen.Address, steps).value_or(0)) +
               ':' + std::to_string(commandLine.Options.Listen.Port);
    };
    std::cout << "krt40-emulator naslouchá na " << endpoint(0);
    if (commandLine.Count > 1) {
        std::cout << " až " << endpoint(commandLine.Count - 1) << " (" << commandLine.Count
                  << " adres)";
    }
    std::cout << std::endl;
    emulator.Run(StopRequested);
    std::cout << "krt40-emulator končí; datagramů: " << emulator.DatagramsSeen()
              << ", dobrých požadavků: " << emulator.RequestsAccepted() << '.' << std::endl;
    return 0;
}
