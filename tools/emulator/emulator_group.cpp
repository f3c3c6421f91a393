// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator_group.h"

#include <thread>

namespace krt40 {

// Builds several emulators from one set of options, differing only in their address, and drives
// them as one: Open binds them in order, Run serves, and the counts are sums over the devices.
// Each is handed pointers to the group's log lock and held answers.
TEmulatorGroup::TEmulatorGroup(const TEmulatorOptions& options, int count, std::ostream& log) {
    for (int i = 0; i < count; ++i) {
        TEmulatorOptions device = options;
        device.Listen.Address = AddressAfter(options.Listen.Address, i).value_or(TIPv4Address());
        Devices.push_back(
            std::make_unique<TEmulator>(device, log, SystemSockets(), &LogLock, &Held));
    }
}

void TEmulatorGroup::Open() {
    for (const auto& device : Devices) {
        device->Open();
    }
}

void TEmulatorGroup::Run(const std::atomic<bool>& stop) {
    if (Devices.size() == 1) {
        Devices.front()->Run(stop);
        return;
    }
    // The jthreads join when this vector goes out of scope, so Run returns only after every device
    // has. The captured reference is to the element of Devices, not to a loop copy, so it outlives
    // its iteration.
    std::vector<std::jthread> threads;
    for (const auto& device : Devices) {
        threads.emplace_back([&device, &stop] { device->Run(stop); });
    }
}

int TEmulatorGroup::DatagramsSeen() const {
    int seen = 0;
    for (const auto& device : Devices) {
        seen += device->DatagramsSeen();
    }
    return seen;
}

int TEmulatorGroup::RequestsAccepted() const {
    int accepted = 0;
    for (const auto& device : Devices) {
        accepted += device->RequestsAccepted();
    }
    return accepted;
}

}  // namespace krt40
