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

#include "platform/echo_packet.h"
#include "platform/echo_probe.h"

namespace krt40 {
namespace {

using TClock = std::chrono::steady_clock;

// recvfrom cuts a longer datagram off at this size and reports only the bytes it stored.
constexpr std::size_t ReceiveBufferSize = 1500;
// Replies read in one go before the schedule is looked at again, so that a flood of other
// ICMP traffic cannot hold the sends back.
constexpr int RepliesPerWake = 256;

// Given only when both kinds of socket were refused for lack of permission; any other failure is
// told by its own error text.
constexpr char NoMethodReason[] =
    "Odezvu adres nelze zjistit: systém tomuto programu nedovolí soket ICMP "
    "(net.ipv4.ping_group_range nezahrnuje jeho skupinu) ani surový soket (chybí oprávnění "
    "CAP_NET_RAW). Povolte skupinu, např. sysctl -w net.ipv4.ping_group_range=\"0 2147483647\", "
    "nebo programu dejte CAP_NET_RAW (setcap cap_net_raw+ep).";

// Sole owner of a descriptor.
class TDescriptor {
public:
    explicit TDescriptor(int descriptor = -1) : Descriptor(descriptor) {}
    // The moved-from object is left holding -1, so its destructor closes nothing and the
    // descriptor is closed only once.
    TDescriptor(TDescriptor&& other) noexcept : Descriptor(std::exchange(other.Descriptor, -1)) {}
    TDescriptor& operator=(TDescriptor&&) = delete;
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

// Gives a fragment without a capital or a full stop, because the callers set it inside a longer
// sentence.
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

// Method None goes with an empty Descriptor and a filled Reason; with an open socket Reason is
// empty.
struct TEchoSocket {
    TDescriptor Descriptor;
    TEchoMethod Method = TEchoMethod::None;
    std::string Reason;
};

// An ICMP datagram socket where net.ipv4.ping_group_range lets the process have one, else a raw
// socket where it may open one.
TEchoSocket OpenEchoSocket() {
    TDescriptor ping(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (ping) {
        return {std::move(ping), TEchoMethod::PingSocket, {}};
    }
    // Kept now, because the next socket call may overwrite errno.
    const int pingError = errno;
    TDescriptor raw(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!raw) {
        const int rawError = errno;
        // Both attempts must have failed on permission for the advice to apply. With EACCES for
        // the first and EMFILE for the raw socket, the text speaks of descriptors instead.
        const bool refused = (pingError == EACCES || pingError == EPERM) &&
                             (rawError == EACCES || rawError == EPERM);
        return {TDescriptor(), TEchoMethod::None,
                refused ? std::string(NoMethodReason)
                        : "Odezvu adres nelze zjistit: soket ICMP nelze otevřít (" +
                              SystemErrorText(rawError) + ")."};
    }
    // A raw socket sees every ICMP message that reaches the host; it is given echo replies only.
    icmp_filter filter{~(1u << ICMP_ECHOREPLY)};
    // A set bit blocks the ICMP type of that number. Echo reply is type 0, so the mask is
    // 0xFFFFFFFE and leaves only bit 0 open.
    if (::setsockopt(raw.Get(), SOL_RAW, ICMP_FILTER, &filter, sizeof filter) != 0) {
        // The raw socket is closed on the way out, after errno has been read for the text.
        return {TDescriptor(), TEchoMethod::None,
                "Odezvu adres nelze zjistit: surový soket ICMP nelze nastavit (" +
                    SystemErrorText(errno) + ")."};
    }
    return {std::move(raw), TEchoMethod::RawSocket, {}};
}

// The bytes are copied unchanged, so the address must already be in network byte order.
sockaddr_in ToSockaddr(std::uint32_t address) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    std::memcpy(&result.sin_addr, &address, sizeof address);
    return result;
}

// Began is set when the target joins Active and fixes its deadline. FirstSent means something only
// once a try has been made, and the later sends are spaced from it. A first send held back by a
// full socket therefore shifts the sends but not the deadline.
struct TTarget {
    std::uint32_t Address = 0;
    bool Done = false;
    TClock::time_point Began;
    TClock::time_point FirstSent;
    TClock::time_point NextSend;
};

// One run: the targets' schedule over one socket. Replies are matched by sequence, source
// address and token; on a raw socket also by identifier, which a datagram socket's kernel
// replaces with its own.
class TEchoRun {
public:
    // Tries is raised to at least 1 so that the division for Interval is defined. The division is
    // in whole milliseconds: 1000 ms over 3 tries gives 333 ms. The socket is kept by reference
    // and must outlive the run.
    TEchoRun(TEchoSocket& socket, std::span<const std::uint32_t> addresses,
             const TEchoSchedule& schedule)
        : Socket(socket),
          Tries(std::max(schedule.Tries, 1)),
          Timeout(std::max(schedule.Timeout, std::chrono::milliseconds(1))),
          Interval(Timeout / Tries),
          Targets(addresses.size()),
          Results(addresses.size()) {
        // The random token and starting numbers keep replies meant for other programs or earlier
        // runs from being taken for this run's. The distribution is over unsigned because the
        // standard does not allow one over std::uint8_t.
        std::random_device entropy;
        std::uniform_int_distribution<unsigned> byte(0, 255);
        for (std::uint8_t& value : Token) {
            value = static_cast<std::uint8_t>(byte(entropy));
        }
        Identifier = static_cast<std::uint16_t>(byte(entropy) << 8 | byte(entropy));
        Sequence = static_cast<std::uint16_t>(byte(entropy) << 8 | byte(entropy));
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            Targets[i].Address = addresses[i];
            Results[i].Answer = TEchoAnswer::NotAnswered;
        }
    }

    // Each turn reads the clock once and hands the same time to its steps, so a target started in
    // this turn has NextSend equal to now and is due in the SendDue that follows.
    std::vector<TEchoResult> Run() {
        while (true) {
            const TClock::time_point now = TClock::now();
            StartWaiting(now);
            SendDue(now);
            EndExpired(now);
            if (Active.empty()) {
                break;
            }
            Wait(now);
            ReadReplies();
        }
        // The results are moved out of the member, so a run object can be used only once.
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

    // Makes at most one try per target in a turn. A target that has used up its tries stays in
    // Active, still open to a late reply, until its time-out.
    void SendDue(TClock::time_point now) {
        SendBlocked = false;
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            TEchoResult& result = Results[index];
            if (target.Done || result.Tries >= Tries || target.NextSend > now) {
                continue;
            }
            const TEchoMessage request = BuildEchoRequest(Identifier, Sequence, Token);
            const sockaddr_in destination = ToSockaddr(target.Address);
            const ssize_t sent =
                ::sendto(Socket.Descriptor.Get(), request.data(), request.size(), MSG_NOSIGNAL,
                         reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
            // errno has a meaning only after a failure, so success is turned into 0 for the tests
            // below.
            const int error = sent < 0 ? errno : 0;
            if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR) {
                // Sent later, once the socket has room; the target's time runs on meanwhile.
                SendBlocked = true;
                // Tries, NextSend and Sequence are still unchanged, so the same try is due again
                // next turn. The targets after this one wait too, since they share the socket.
                return;
            }
            // A neighbour that never answered is unreachable; the try was made all the same.
            if (error != 0 && error != EHOSTUNREACH) {
                // Such an error ends the target at once, without waiting for replies to tries
                // already made.
                target.Done = true;
                result.Answer = TEchoAnswer::CannotProbe;
                result.Reason = "Odezvu adresy nelze zjistit: " + SystemErrorText(error) + ".";
                continue;
            }
            if (result.Tries == 0) {
                target.FirstSent = now;
            }
            ++result.Tries;
            // Counted from the first send, so a late wake-up does not push back the tries after
            // it. With an interval of 250 ms, the second try is due at 250 ms and the third at 500
            // ms.
            target.NextSend = target.FirstSent + Interval * result.Tries;
            // Recorded for an unreachable neighbour as well, since that try counts. ReadReplies
            // runs later on the same thread, so no reply is looked up before its number is here.
            // Sequence wraps from 65535 to 0.
            Sent[Sequence] = index;
            ++Sequence;
        }
    }

    // The deadline runs from Began, not from the last send. A target with no try made by then was
    // held back by a blocked socket for its whole time, so silence says nothing about the address
    // and the answer becomes CannotProbe.
    void EndExpired(TClock::time_point now) {
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            if (!target.Done && now >= target.Began + Timeout) {
                target.Done = true;
                if (Results[index].Tries == 0) {
                    Results[index].Answer = TEchoAnswer::CannotProbe;
                    Results[index].Reason =
                        "Odezvu adresy nelze zjistit: systém nepřijal žádný dotaz k odeslání.";
                }
            }
        }
        // Targets leave Active only here; the other steps just set Done, so the list is not
        // changed while SendDue walks over it.
        std::erase_if(Active, [this](std::size_t index) { return Targets[index].Done; });
    }

    // Sleeps until the earliest deadline or due send, or until the socket has something to read.
    // Active must not be empty, which Run checks first; otherwise wake would stay at the clock's
    // maximum.
    void Wait(TClock::time_point now) {
        TClock::time_point wake = TClock::time_point::max();
        for (const std::size_t index : Active) {
            const TTarget& target = Targets[index];
            wake = std::min(wake, target.Began + Timeout);
            // A blocked send waits for room in the socket, not for its time.
            if (!SendBlocked && Results[index].Tries < Tries) {
                wake = std::min(wake, target.NextSend);
            }
        }
        // Rounded up, because 0.4 ms cut down to 0 would make poll return at once, over and over,
        // until the time came. A moment already past gives 0, which does not wait.
        const auto milliseconds =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, TClock::duration(0)));
        // POLLOUT is asked for only after a blocked send. A socket with room is writable all the
        // time, so asking for it otherwise would end each wait at once.
        pollfd entry{Socket.Descriptor.Get(),
                     static_cast<short>(POLLIN | (SendBlocked ? POLLOUT : 0)), 0};
        // A failed or interrupted wait is followed by the next turn, whose clock bounds the run.
        ::poll(&entry, 1, static_cast<int>(milliseconds.count()));
    }

    // Stops when the socket is empty or after RepliesPerWake reads. Whatever is left makes the
    // next poll return immediately, so it is delayed and not lost.
    void ReadReplies() {
        std::array<std::uint8_t, ReceiveBufferSize> buffer{};
        for (int i = 0; i < RepliesPerWake; ++i) {
            sockaddr_in source{};
            socklen_t sourceSize = sizeof source;
            const ssize_t received =
                ::recvfrom(Socket.Descriptor.Get(), buffer.data(), buffer.size(), 0,
                           reinterpret_cast<sockaddr*>(&source), &sourceSize);
            if (received < 0) {
                // Either nothing more is waiting, or an ICMP error was reported once; neither
                // ends the run.
                if (errno == EAGAIN || errno == EWOULDBLOCK) {
                    return;
                }
                // A failed read uses up one of the turns of the loop too, so a string of errors
                // cannot keep it here.
                continue;
            }
            std::span<const std::uint8_t> message(buffer.data(),
                                                  static_cast<std::size_t>(received));
            // A raw IPv4 socket delivers the IP header in front of the ICMP message, while a
            // datagram ICMP socket delivers the message alone.
            if (Socket.Method == TEchoMethod::RawSocket) {
                const auto inner = IcmpMessageOf(message);
                if (!inner) {
                    continue;
                }
                message = *inner;
            }
            const auto reply = ReadEchoReply(message, Token);
            if (!reply ||
                (Socket.Method == TEchoMethod::RawSocket && reply->Identifier != Identifier)) {
                continue;
            }
            // Copied without changing the byte order, so that it compares directly with
            // TTarget::Address.
            std::uint32_t sourceAddress = 0;
            std::memcpy(&sourceAddress, &source.sin_addr, sizeof sourceAddress);
            Answer(reply->Sequence, sourceAddress);
        }
    }

    // A reply to any of the target's tries will do, as each of their numbers leads to the same
    // index. The first one settles it; duplicates and replies after the deadline find Done set and
    // change nothing.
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
        // Measured from the first try, whichever try was answered. With an interval of 250 ms, a
        // reply 20 ms after the second try gives 270 ms.
        result.AnsweredAfter =
            std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - target.FirstSent);
    }

    TEchoSocket& Socket;
    // Members are initialised in the order declared here, so Tries and Timeout must stay ahead of
    // Interval, which is computed from them.
    const int Tries;
    const std::chrono::milliseconds Timeout;
    const TClock::duration Interval;
    std::vector<TTarget> Targets;
    std::vector<TEchoResult> Results;
    // Indexes of the targets under way, valid for both Targets and Results, which have the same
    // size and order.
    std::vector<std::size_t> Active;
    std::size_t Next = 0;
    bool SendBlocked = false;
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
        // Opened anew for each call and closed on return, so the shared probe object keeps no
        // state between calls.
        TEchoSocket socket = OpenEchoSocket();
        TEchoProbeRun run{socket.Method, socket.Reason, {}};
        // Without a socket there is still one result for each address, so callers can match
        // results to addresses by position.
        if (!socket.Descriptor) {
            run.Results.assign(addresses.size(),
                               TEchoResult{TEchoAnswer::CannotProbe, 0, {}, socket.Reason});
            return run;
        }
        run.Results = TEchoRun(socket, addresses, schedule).Run();
        return run;
    }
};

}  // namespace

// Built on the first call, which the language makes safe between threads, and kept until the
// program ends.
TEchoProbe& SystemEchoProbe() {
    static TPosixEchoProbe probe;
    return probe;
}

}  // namespace krt40
