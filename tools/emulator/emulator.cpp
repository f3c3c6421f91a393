// SPDX-License-Identifier: MIT
#include "tools/emulator/emulator.h"

#include <algorithm>
#include <array>
#include <utility>

#include "protocol/eabort.h"
#include "protocol/ipv4_address.h"
#include "protocol/messages.h"
#include "tools/emulator/request_check.h"

namespace krt40 {
namespace {

// Big enough for any UDP datagram, so that oversized requests are seen at their real length.
constexpr std::size_t ReceiveBufferSize = 65536;
// The longest single wait, so that Run looks at stop about every 50 ms even when no datagram
// comes.
constexpr std::chrono::milliseconds IdleSlice{50};
constexpr std::size_t OversizeLength = ReplyBufferSize + 500;

std::string FormatEndpoint(const TSocketAddress& address) {
    return FormatIPAddress(address.Address) + ":" + std::to_string(address.Port);
}

}  // namespace

std::optional<TIPv4Address> AddressAfter(TIPv4Address first, int steps) {
    const std::uint64_t last = std::uint64_t{first.HostOrder()} + static_cast<std::uint64_t>(steps);
    if (steps < 0 || last > 0xFFFFFFFF) {
        return std::nullopt;
    }
    return TIPv4Address::FromHostOrder(static_cast<std::uint32_t>(last));
}

// The table keeps plain pointers, so every device of a group must outlive the use of the table by
// the others.
TEmulator* THeldAnswers::Hold(const TSocketAddress& sender, TEmulator& device) {
    // The port fills the low 16 bits and the address the bits above, so two senders never share a
    // key.
    const std::uint64_t key = std::uint64_t{sender.Address.HostOrder()} << 16 | sender.Port;
    const std::lock_guard hold(Lock);
    // A sender not met before gets a null entry here, which is what its first call returns.
    // Reading the old device and storing the new one under one lock lets each held answer out only
    // once.
    TEmulator*& held = Held[key];
    return std::exchange(held, &device);
}

TEmulator::TEmulator(const TEmulatorOptions& options, std::ostream& log, TSocketsLayer& sockets,
                     std::mutex* logLock, THeldAnswers* held)
    : Options(options),
      Log(log),
      Sockets(sockets),
      LogLock(logLock),
      Held(held != nullptr ? *held : OwnHeld) {}

// Must come before Run. In a group, open every device before any of them runs, because an answer
// let out by one device is sent through the sockets of another.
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
    // Port 0 has the system pick a free port, so the answers come from the same bound address but
    // another port.
    if (Options.OtherPort) {
        AnswerSocket = TSocket(Sockets, Sockets.CreateUdpSocket());
        if (!AnswerSocket || Sockets.Bind(AnswerSocket.Get(), {Options.Listen.Address, 0}) != 0) {
            throw EAbort(TFailureStep::Bind, "Nelze otevřít druhý soket pro odpovědi.");
        }
    }
}

// ExitAfter 0 means no limit. Delayed answers in Pending keep the device running, but one held for
// AnswerWithNext is not in Pending and does not.
bool TEmulator::Finished() const {
    return Options.ExitAfter > 0 && Seen.load() >= Options.ExitAfter && Pending.empty();
}

// Pending is touched only by this loop and what it calls, so it has no lock; the counters are
// atomic because they can be read from outside. When stop is set, answers still pending are not
// sent.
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
            // An answer 20 ms away shortens the wait to 20 ms, and one overdue gives a negative
            // time, raised to 0. The cast above rounds down, so a wait may end just before Due;
            // the next pass then waits 0.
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

// Sends nothing itself: an answer goes into Pending, and with no delay SendDueAnswers sends it in
// the same pass of Run. Refused datagrams count in Seen, and so towards ExitAfter, but not in
// Accepted.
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
            // The device whose answer goes out now. With AnswerWithNext it becomes the one held
            // for this sender, or null at the sender's first good request, when nothing is queued.
            TEmulator* from = this;
            if (Options.AnswerWithNext) {
                from = Held.Hold(sender, *this);
                line += ", odpověď až s dalším požadavkem";
                if (from == this) {
                    line += "; odchází odpověď na předchozí";
                } else if (from != nullptr) {
                    line += "; odchází odpověď z " + FormatIPAddress(from->Options.Listen.Address) +
                            " na předchozí";
                }
            }
            if (from != nullptr) {
                // The delay is this device's, while the datagrams sent and the socket they leave
                // by follow the options of from.
                Pending.push_back({std::chrono::steady_clock::now() + Options.Delay, sender, from});
                if (Options.Delay.count() > 0) {
                    line += ", odpověď za " + std::to_string(Options.Delay.count()) + " ms";
                }
            }
        }
    }
    // The line is put together before the lock is taken, so that devices sharing a log wait for
    // each other only during the write.
    std::string entry = "[";
    entry += std::to_string(number);
    entry += "] ";
    entry += line;
    entry += '\n';
    // Stays empty without a shared lock; otherwise it is released on return, after the flush.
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
            it->From->Answer(it->To);
            // erase gives the entry after the removed one, so only the other branch steps on.
            it = Pending.erase(it);
        } else {
            ++it;
        }
    }
}

// In a group this may run on the thread of another device, so it only reads the options and
// sockets and leaves Pending and the counters alone.
void TEmulator::Answer(const TSocketAddress& to) {
    const TSocketHandle from = Options.OtherPort ? AnswerSocket.Get() : Listener.Get();
    const auto send = [&](std::span<const std::uint8_t> datagram) {
        Sockets.SendTo(from, datagram, to);
    };
    for (int i = 0; i < Options.ShortBefore; ++i) {
        const std::array<std::uint8_t, 3> shortDatagram{0x00, 0x00, 0x07};
        // Lengths run 0, 1, 2, 3 and start over, so ShortBefore 5 sends 0, 1, 2, 3 and 0 bytes.
        // The remainder never passes 3, the size of the array.
        send(std::span(shortDatagram).first(static_cast<std::size_t>(i % 4)));
    }
    for (int i = 0; i < Options.WrongTagBefore; ++i) {
        // As long as the acknowledgement below and different only in its last byte.
        const std::array<std::uint8_t, 4> wrongTag{0x00, 0x00, 0x07, 0x01};
        send(wrongTag);
    }
    std::vector<std::uint8_t> oversize(OversizeLength, 0x00);
    // Makes the first four bytes equal to the acknowledgement, so that only the length tells them
    // apart.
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
