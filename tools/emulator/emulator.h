// SPDX-License-Identifier: MIT
// The stand-in device: it takes set-address requests and answers as the options say.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/sockets/socket_handles.h"
#include "platform/sockets/sockets.h"
#include "protocol/device_exchange.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// How the stand-in device behaves; the defaults answer every good request at once.
struct TEmulatorOptions {
    TSocketAddress Listen{{}, DevicePort};
    int IgnoreFirst = 0;
    bool Silent = false;
    std::chrono::milliseconds Delay{0};
    int ShortBefore = 0;
    int WrongTagBefore = 0;
    int OversizeBefore = 0;
    bool OtherPort = false;
    // Sends the datagrams meant to go before the acknowledgement, and then no acknowledgement.
    bool NoAck = false;
    // Each good request is answered only when the next good request from the same sender
    // (address and port) comes, to this device or to another of its group: an acknowledgement
    // exactly one request late, whatever the timing.
    bool AnswerWithNext = false;
    int ExitAfter = 0;
};

// The most devices one emulator serves.
inline constexpr int MaxEmulatedDevices = 4096;

// The address that many steps after first, counting the dotted form's last number fastest;
// nothing past 255.255.255.255.
std::optional<TIPv4Address> AddressAfter(TIPv4Address first, int steps);

class TEmulator;

// The answers held back for AnswerWithNext, one per sender, shared by the devices of a group so
// that a request to any of them lets out the answer held for its sender.
class THeldAnswers {
public:
    // Holds device's answer to sender; gives back the device whose answer to sender was held
    // until now, if any.
    TEmulator* Hold(const TSocketAddress& sender, TEmulator& device);

private:
    std::mutex Lock;
    std::map<std::uint64_t, TEmulator*> Held;
};

// A device on UDP that takes set-address requests, checks them as the device does and
// acknowledges the good ones; it writes one line per datagram to the log.
class TEmulator {
public:
    // With logLock, each line is written while holding it, for emulators sharing one log; with
    // held, the answers held back are those of a group, else the device's own.
    TEmulator(const TEmulatorOptions& options, std::ostream& log,
              TSocketsLayer& sockets = SystemSockets(), std::mutex* logLock = nullptr,
              THeldAnswers* held = nullptr);

    // Binds the listening socket, so that requests sent afterwards are queued; raises EAbort.
    void Open();
    // Serves until stop is set or ExitAfter datagrams have come and been answered.
    void Run(const std::atomic<bool>& stop);

    int DatagramsSeen() const { return Seen.load(); }
    int RequestsAccepted() const { return Accepted.load(); }

private:
    struct TPendingAnswer {
        std::chrono::steady_clock::time_point Due;
        TSocketAddress To;
        // The device whose answer it is: another one of the group for an answer let out here.
        TEmulator* From = nullptr;
    };

    void HandleDatagram(std::span<const std::uint8_t> datagram, const TSocketAddress& sender);
    void SendDueAnswers();
    void Answer(const TSocketAddress& to);
    bool Finished() const;

    TEmulatorOptions Options;
    std::ostream& Log;
    TSocketsLayer& Sockets;
    std::mutex* LogLock;
    THeldAnswers OwnHeld;
    THeldAnswers& Held;
    TSocketsStartup Startup;
    TSocket Listener;
    TSocket AnswerSocket;
    std::vector<TPendingAnswer> Pending;
    std::atomic<int> Seen{0};
    std::atomic<int> Accepted{0};
};

}  // namespace krt40
