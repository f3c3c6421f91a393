// SPDX-License-Identifier: MIT
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/echo/echo_packet.h"
#include "platform/echo/echo_probe.h"

namespace krt40 {
namespace {

using TClock = std::chrono::steady_clock;

constexpr std::size_t ReceiveBufferSize = 1500;
// Replies read in one go before the schedule is looked at again, so that a flood of other
// ICMP traffic cannot hold the sends back.
constexpr int RepliesPerWake = 256;

constexpr char NoMethodReason[] =
    "Odezvu adres nelze zjistit: systém tomuto programu nedovolí soket ICMP "
    "(net.ipv4.ping_group_range nezahrnuje jeho skupinu) ani surový soket (chybí oprávnění "
    "CAP_NET_RAW). Povolte skupinu, např. sysctl -w net.ipv4.ping_group_range=\"0 2147483647\", "
    "nebo programu dejte CAP_NET_RAW (setcap cap_net_raw+ep).";

// Sole owner of a descriptor.
class TDescriptor {
public:
    explicit TDescriptor(int descriptor = -1) : Descriptor(descriptor) {}
    TDescriptor(TDescriptor&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&& other) noexcept {
        std::swap(Descriptor, other.Descriptor);
        return *this;
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    ~TDescriptor() {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
    }

    explicit operator bool() const { return Descriptor >= 0; }
    int Get() const { return Descriptor; }

private:
    int Descriptor = -1;
};

std::string SystemErrorText(int error) {
    switch (error) {
        case EMFILE:
        case ENFILE:
            return "došly popisovače souborů";
        case ENOBUFS:
        case ENOMEM:
            return "systému došla paměť";
        case ENETUNREACH:
            return "do sítě adresy nevede žádná cesta";
        case EHOSTUNREACH:
            return "adresa je nedosažitelná (cesta k ní je zakázaná nebo soused neodpovídá)";
        case EACCES:
        case EPERM:
            return "systém odeslání nedovolil (všesměrová adresa nebo pravidlo firewallu)";
        case EAFNOSUPPORT:
        case EPROTONOSUPPORT:
            return "systém nezná ICMP pro IPv4";
        default:
            return "chyba systému č. " + std::to_string(error);
    }
}

// Echo requests to addresses that nobody holds wait in the neighbour table, each holding room
// in its socket's send buffer, until the address is given up (seconds later); so each socket
// carries the requests of this many addresses at most, and a long list gets more sockets.
constexpr std::size_t TargetsPerSocket = 32;

// A raw socket sees every ICMP message that reaches the host; it is given echo replies only.
bool TakeEchoRepliesOnly(const TDescriptor& raw) {
    icmp_filter filter{~(1u << ICMP_ECHOREPLY)};
    return ::setsockopt(raw.Get(), SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
}

TDescriptor OpenSocket(TEchoMethod method) {
    const int type = method == TEchoMethod::PingSocket ? SOCK_DGRAM : SOCK_RAW;
    TDescriptor socket(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (socket && method == TEchoMethod::RawSocket && !TakeEchoRepliesOnly(socket)) {
        return TDescriptor();
    }
    return socket;
}

struct TEchoSockets {
    std::vector<TDescriptor> Descriptors;
    TEchoMethod Method = TEchoMethod::None;
    std::string Reason;
};

// An ICMP datagram socket where net.ipv4.ping_group_range lets the process have one, else a raw
// socket where it may open one; then as many more of the same kind as the addresses need and
// the process may open.
TEchoSockets OpenEchoSockets(std::size_t addresses) {
    TEchoSockets sockets;
    TDescriptor first = OpenSocket(TEchoMethod::PingSocket);
    sockets.Method = TEchoMethod::PingSocket;
    if (!first) {
        const int pingError = errno;
        first = OpenSocket(TEchoMethod::RawSocket);
        sockets.Method = TEchoMethod::RawSocket;
        if (!first) {
            const int rawError = errno;
            const bool refused = (pingError == EACCES || pingError == EPERM) &&
                                 (rawError == EACCES || rawError == EPERM);
            sockets.Method = TEchoMethod::None;
            sockets.Reason = refused ? std::string(NoMethodReason)
                                     : "Odezvu adres nelze zjistit: soket ICMP nelze otevřít (" +
                                           SystemErrorText(rawError) + ").";
            return sockets;
        }
    }
    sockets.Descriptors.push_back(std::move(first));
    const std::size_t atOnce = std::min(addresses, static_cast<std::size_t>(EchoProbesAtOnce));
    const std::size_t wanted = (atOnce + TargetsPerSocket - 1) / TargetsPerSocket;
    while (sockets.Descriptors.size() < wanted) {
        TDescriptor more = OpenSocket(sockets.Method);
        // Short of descriptors, the sockets already open carry more addresses each.
        if (!more) {
            break;
        }
        sockets.Descriptors.push_back(std::move(more));
    }
    return sockets;
}

sockaddr_in ToSockaddr(std::uint32_t address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    std::memcpy(&result.sin_addr, &address, sizeof address);
    return result;
}

struct TTarget {
    std::uint32_t Address = 0;
    std::size_t Socket = 0;
    bool Done = false;
    // Whether the system took any of its requests, and why it refused the last it did not.
    bool AnySent = false;
    int Unsent = 0;
    TClock::time_point Began;
    TClock::time_point FirstSent;
    TClock::time_point NextSend;
};

// One run: the targets' schedule over the sockets. Replies are matched by sequence, source
// address and token; on a raw socket also by identifier, which a datagram socket's kernel
// replaces with its own.
class TEchoRun {
public:
    TEchoRun(const TEchoSockets& sockets, std::span<const std::uint32_t> addresses,
             const TEchoSchedule& schedule)
        : Sockets(sockets),
          Schedule(schedule),
          Tries(std::max(schedule.Tries, 1)),
          Timeout(std::max(schedule.Timeout, std::chrono::milliseconds(1))),
          Interval(Timeout / Tries),
          Targets(addresses.size()),
          Results(addresses.size()),
          Blocked(sockets.Descriptors.size(), false) {
        std::random_device entropy;
        std::uniform_int_distribution<unsigned> byte(0, 255);
        for (std::uint8_t& value : Token) {
            value = static_cast<std::uint8_t>(byte(entropy));
        }
        Identifier = static_cast<std::uint16_t>(byte(entropy) << 8 | byte(entropy));
        Sequence = static_cast<std::uint16_t>(byte(entropy) << 8 | byte(entropy));
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            Targets[i].Address = addresses[i];
            Targets[i].Socket = i % sockets.Descriptors.size();
            Results[i].Answer = TEchoAnswer::NotAnswered;
        }
    }

    std::vector<TEchoResult> Run() {
        while (true) {
            if (EchoStopRequested(Schedule)) {
                EndStopped();
                break;
            }
            const TClock::time_point now = TClock::now();
            StartWaiting(now);
            SendDue(now);
            EndExpired(now);
            if (Active.empty()) {
                if (Next == Targets.size()) {
                    break;
                }
                continue;
            }
            Wait(now);
            for (std::size_t socket = 0; socket < Sockets.Descriptors.size(); ++socket) {
                ReadReplies(Sockets.Descriptors[socket].Get());
            }
        }
        return std::move(Results);
    }

private:
    void StartWaiting(TClock::time_point now) {
        while (Next < Targets.size() &&
               Active.size() < static_cast<std::size_t>(EchoProbesAtOnce)) {
            Targets[Next].Began = now;
            Targets[Next].NextSend = now;
            Active.push_back(Next++);
        }
    }

    void SendDue(TClock::time_point now) {
        std::fill(Blocked.begin(), Blocked.end(), false);
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            TEchoResult& result = Results[index];
            if (target.Done || result.Tries >= Tries || target.NextSend > now ||
                Blocked[target.Socket]) {
                continue;
            }
            const TEchoMessage request = BuildEchoRequest(Identifier, Sequence, Token);
            const sockaddr_in destination = ToSockaddr(target.Address);
            const ssize_t sent = ::sendto(
                Sockets.Descriptors[target.Socket].Get(), request.data(), request.size(),
                MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
            const int error = sent < 0 ? errno : 0;
            if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR) {
                // Sent later, once the socket has room; the target's time runs on meanwhile.
                Blocked[target.Socket] = true;
                continue;
            }
            // A neighbour that never answered is unreachable; the try was made all the same,
            // but a target none of whose requests was taken has not been probed.
            if (error != 0 && error != EHOSTUNREACH) {
                target.Done = true;
                result.Answer = TEchoAnswer::CannotProbe;
                result.Reason = "Odezvu adresy nelze zjistit: " + SystemErrorText(error) + ".";
                continue;
            }
            if (result.Tries == 0) {
                target.FirstSent = now;
            }
            target.AnySent = target.AnySent || error == 0;
            target.Unsent = error;
            ++result.Tries;
            target.NextSend = target.FirstSent + Interval * result.Tries;
            Sent[Sequence] = index;
            ++Sequence;
        }
    }

    void EndStopped() {
        for (std::size_t index = 0; index < Targets.size(); ++index) {
            if (!Targets[index].Done) {
                Results[index].Answer = TEchoAnswer::CannotProbe;
                Results[index].Reason = EchoStoppedReason;
            }
        }
    }

    void EndExpired(TClock::time_point now) {
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            if (!target.Done && now >= target.Began + Timeout) {
                target.Done = true;
                if (Results[index].Tries == 0) {
                    Results[index].Answer = TEchoAnswer::CannotProbe;
                    Results[index].Reason =
                        "Odezvu adresy nelze zjistit: systém nepřijal žádný dotaz k odeslání.";
                } else if (!target.AnySent) {
                    // Silence where nothing went out would read as a free address.
                    Results[index] = {
                        TEchoAnswer::CannotProbe,
                        0,
                        {},
                        "Odezvu adresy nelze zjistit: " + SystemErrorText(target.Unsent) + "."};
                }
            }
        }
        std::erase_if(Active, [this](std::size_t index) { return Targets[index].Done; });
    }

    void Wait(TClock::time_point now) {
        TClock::time_point wake = TClock::time_point::max();
        for (const std::size_t index : Active) {
            const TTarget& target = Targets[index];
            wake = std::min(wake, target.Began + Timeout);
            // A blocked send waits for room in its socket, not for its time.
            if (!Blocked[target.Socket] && Results[index].Tries < Tries) {
                wake = std::min(wake, target.NextSend);
            }
        }
        // At most a second at a time, so that no time-out, however long, overflows the wait.
        const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(
            std::clamp(wake - now, TClock::duration(0), TClock::duration(std::chrono::seconds(1))));
        std::vector<pollfd> entries;
        for (std::size_t socket = 0; socket < Sockets.Descriptors.size(); ++socket) {
            entries.push_back({Sockets.Descriptors[socket].Get(),
                               static_cast<short>(POLLIN | (Blocked[socket] ? POLLOUT : 0)), 0});
        }
        // A failed or interrupted wait is followed by the next turn, whose clock bounds the run.
        ::poll(entries.data(), entries.size(), static_cast<int>(milliseconds.count()));
    }

    void ReadReplies(int socket) {
        std::array<std::uint8_t, ReceiveBufferSize> buffer{};
        for (int i = 0; i < RepliesPerWake; ++i) {
            sockaddr_in source{};
            socklen_t sourceSize = sizeof source;
            const ssize_t received = ::recvfrom(socket, buffer.data(), buffer.size(), 0,
                                                reinterpret_cast<sockaddr*>(&source), &sourceSize);
            if (received < 0) {
                // Either nothing more is waiting, or an ICMP error was reported once; neither
                // ends the run.
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    return;
                }
                continue;
            }
            std::span<const std::uint8_t> message(buffer.data(),
                                                  static_cast<std::size_t>(received));
            if (Sockets.Method == TEchoMethod::RawSocket) {
                const auto inner = IcmpMessageOf(message);
                if (!inner) {
                    continue;
                }
                message = *inner;
            }
            const auto reply = ReadEchoReply(message, Token);
            if (!reply ||
                (Sockets.Method == TEchoMethod::RawSocket && reply->Identifier != Identifier)) {
                continue;
            }
            std::uint32_t sourceAddress = 0;
            std::memcpy(&sourceAddress, &source.sin_addr, sizeof sourceAddress);
            Answer(reply->Sequence, sourceAddress);
        }
    }

    void Answer(std::uint16_t sequence, std::uint32_t source) {
        const auto sent = Sent.find(sequence);
        if (sent == Sent.end()) {
            return;
        }
        TTarget& target = Targets[sent->second];
        if (target.Done || target.Address != source) {
            return;
        }
        target.Done = true;
        TEchoResult& result = Results[sent->second];
        result.Answer = TEchoAnswer::Answered;
        result.AnsweredAfter =
            std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - target.FirstSent);
    }

    const TEchoSockets& Sockets;
    const TEchoSchedule& Schedule;
    const int Tries;
    const std::chrono::milliseconds Timeout;
    const TClock::duration Interval;
    std::vector<TTarget> Targets;
    std::vector<TEchoResult> Results;
    // Whether each socket refused a send in this turn.
    std::vector<bool> Blocked;
    std::vector<std::size_t> Active;
    std::size_t Next = 0;
    TEchoToken Token{};
    std::uint16_t Identifier = 0;
    std::uint16_t Sequence = 0;
    // Which target each sequence number went to; a number reused after 65536 sends points to the
    // later target, and the source address must match as well.
    std::unordered_map<std::uint16_t, std::size_t> Sent;
};

class TPosixEchoProbe final : public TEchoProbe {
public:
    TEchoProbeRun ProbeEchoes(std::span<const std::uint32_t> addresses,
                              const TEchoSchedule& schedule) override {
        const TEchoSockets sockets = OpenEchoSockets(addresses.size());
        if (sockets.Descriptors.empty()) {
            return ClosedEchoRun(sockets.Reason, addresses.size());
        }
        return {sockets.Method, {}, TEchoRun(sockets, addresses, schedule).Run()};
    }
};

}  // namespace

TEchoProbe& SystemEchoProbe() {
    static TPosixEchoProbe probe;
    return probe;
}

}  // namespace krt40
