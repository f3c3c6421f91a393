// SPDX-License-Identifier: MIT
// Linux's ICMP echo, by an ICMP datagram socket or a raw one, with what the kernel tells of each
// address besides: the ICMP errors that came back, and ARP through its neighbour table.
#include <time.h>

#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/echo/echo_evidence.h"
#include "platform/echo/echo_pace.h"
#include "platform/echo/echo_packet.h"
#include "platform/echo/echo_probe.h"
#include "platform/files/descriptor.h"
#include "platform/neighbours/netlink_route.h"
#include "platform/sockets/socket_address_conversion.h"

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

// A raw socket sees every ICMP message that reaches the host; it is given echo replies and the
// errors that may quote an echo request.
bool TakeEchoAnswersOnly(const TDescriptor& raw) {
    icmp_filter filter{~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) |
                         (1u << ICMP_TIME_EXCEEDED) | (1u << ICMP_PARAMETERPROB))};
    return ::setsockopt(raw.Get(), SOL_RAW, ICMP_FILTER, &filter, sizeof filter) == 0;
}

// A datagram socket tells ICMP errors only to those who ask, on its error queue.
bool TakeErrors(const TDescriptor& ping) {
    const int on = 1;
    return ::setsockopt(ping.Get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on) == 0;
}

TDescriptor OpenSocket(TEchoMethod method) {
    const int type = method == TEchoMethod::PingSocket ? SOCK_DGRAM : SOCK_RAW;
    TDescriptor socket(::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (socket &&
        !(method == TEchoMethod::RawSocket ? TakeEchoAnswersOnly(socket) : TakeErrors(socket))) {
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

// How often the neighbour table is read while an address waits on ARP: often enough to see
// each of the kernel's requests (a second apart by default) and to start the next resolution
// soon after one has failed.
constexpr auto NeighbourReadInterval = std::chrono::milliseconds(100);

// Which of ARP's ways the kernel is asking for an address by: none, a broadcast resolution
// (NUD_INCOMPLETE), or unicast requests to a neighbour known before (NUD_PROBE).
enum class TAsking { None, Broadcast, Unicast };

struct TTarget {
    TIPv4Address Address;
    std::size_t Socket = 0;
    bool Done = false;
    TEchoSeen Seen;
    int Interface = 0;
    // ARP's count as the kernel keeps it for the address: the value at the last reading, the
    // value a resolution starts from, and whether the last resolution had failed.
    std::uint32_t LastProbes = 0;
    std::uint32_t ProbesBase = 0;
    TAsking LastAsking = TAsking::None;
    bool LastFailed = false;
    // Whether the last reading held the address's entry (the gateway's, behind one).
    bool Listed = false;
    // A request sent to start a new resolution once the last one failed.
    bool Restarted = false;
    // Behind a gateway that has not answered ARP yet: the schedule waits for it, with a request
    // now and then to have it asked.
    bool AwaitingGateway = false;
    // The scheduled requests made, taken or refused, and when the first of them was made.
    int Slots = 0;
    // When the address's turn came, and when its schedule of echo requests began (later, once
    // its gateway answered).
    TClock::time_point Turn;
    TClock::time_point Began;
    TClock::time_point FirstSlot;
    TClock::time_point FirstSent;
    TClock::time_point NextSend;
};

// The path of each address as the routing table gives it, and whether an ICMP error's sender is
// this machine itself (whose own errors tell of a neighbour that did not answer ARP).
class TPaths {
public:
    bool Readable() const { return static_cast<bool>(Routes); }

    void Describe(TTarget& target) {
        const std::optional<TNetlinkRoute> route = Routes.RouteTo(target.Address);
        if (!route) {
            return;
        }
        target.Interface = route->Interface;
        switch (route->Kind) {
            case TNetlinkRoute::TKind::Local:
                target.Seen.Path = TEchoPath::Local;
                break;
            case TNetlinkRoute::TKind::OnLink:
                target.Seen.Path = route->Arp ? TEchoPath::OnLink : TEchoPath::Direct;
                break;
            case TNetlinkRoute::TKind::Gateway:
                target.Seen.Path = TEchoPath::Gateway;
                target.Seen.Gateway = route->Gateway;
                // Without ARP on its link, the gateway has nothing to answer.
                target.Seen.GatewayAnswered = !route->Arp;
                break;
            case TNetlinkRoute::TKind::Other:
                break;
        }
        if (target.Seen.Path == TEchoPath::OnLink) {
            const auto base = Bases.try_emplace(target.Interface, 0);
            if (base.second) {
                base.first->second = TNetlinkRoutes::UnicastSolicitations(target.Interface);
            }
            target.ProbesBase = target.LastProbes = base.first->second;
        }
    }

    bool Own(TIPv4Address address) {
        const auto known = OwnAddresses.find(address);
        if (known != OwnAddresses.end()) {
            return known->second;
        }
        const std::optional<TNetlinkRoute> route = Routes.RouteTo(address);
        return OwnAddresses[address] = route && route->Kind == TNetlinkRoute::TKind::Local;
    }

    std::optional<std::vector<TNetlinkNeighbour>> Neighbours() { return Routes.Neighbours(); }

private:
    TNetlinkRoutes Routes;
    std::map<int, std::uint32_t> Bases;
    std::map<TIPv4Address, bool> OwnAddresses;
};

// One run: the targets' schedule over the sockets. Replies are matched by sequence, source
// address and token; on a raw socket also by identifier, which a datagram socket's kernel
// replaces with its own. ICMP errors are matched by the sequence and destination they quote.
class TEchoRun {
public:
    TEchoRun(const TEchoSockets& sockets, std::span<const TIPv4Address> addresses,
             const TEchoSchedule& schedule)
        : Sockets(sockets),
          Schedule(schedule),
          Pace(schedule),
          Targets(addresses.size()),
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
            Paths.Describe(Targets[i]);
        }
    }

    std::vector<TEchoResult> Run() {
        while (true) {
            if (EchoStopRequested(Schedule)) {
                EndStopped();
                break;
            }
            const TClock::time_point now = TClock::now();
            ReadNeighbours(now);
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
                ReadErrors(Sockets.Descriptors[socket].Get());
                ReadReplies(Sockets.Descriptors[socket].Get());
            }
        }
        std::vector<TEchoSeen> seen;
        seen.reserve(Targets.size());
        for (const TTarget& target : Targets) {
            seen.push_back(target.Seen);
        }
        return JudgeProbe(std::move(seen), Schedule.ArpTries);
    }

private:
    bool WaitsOnNeighbours(const TTarget& target) const {
        return target.Seen.Path == TEchoPath::OnLink || target.Seen.Path == TEchoPath::Gateway;
    }

    // The latest neighbour table, and what it tells each target waiting on it: for an on-link
    // address, ARP's answer and every request the kernel made since the last reading; for one
    // behind a gateway, whether the gateway has answered.
    void ReadNeighbours(TClock::time_point now) {
        // The time first: the look over every target is not for each wake-up.
        if (now < NextNeighbourRead ||
            std::none_of(Targets.begin(), Targets.end(),
                         [this](const TTarget& t) { return !t.Done && WaitsOnNeighbours(t); })) {
            return;
        }
        NextNeighbourRead = now + NeighbourReadInterval;
        const std::optional<std::vector<TNetlinkNeighbour>> table = Paths.Neighbours();
        if (!table) {
            return;
        }
        std::map<std::pair<int, TIPv4Address>, TNetlinkNeighbour> entries;
        for (const TNetlinkNeighbour& entry : *table) {
            entries[{entry.Interface, entry.Address}] = entry;
        }
        for (TTarget& target : Targets) {
            if (target.Done || !WaitsOnNeighbours(target)) {
                continue;
            }
            const TIPv4Address neighbour =
                target.Seen.Path == TEchoPath::Gateway ? target.Seen.Gateway : target.Address;
            const auto found = entries.find({target.Interface, neighbour});
            if (found == entries.end()) {
                Vanished(target);
            } else if (target.Seen.Path == TEchoPath::Gateway) {
                Gateway(target, found->second, now);
            } else {
                Count(target, found->second, now);
            }
            target.Listed = found != entries.end();
        }
    }

    // The kernel drops a failed entry whenever its neighbour tables, those of every namespace
    // together, hold more than gc_thresh1 entries, and it may do so between two readings: an
    // entry gone once it was there is a resolution that ended unanswered, and the next one is
    // started as after a failure seen, also where a request to start one went out already (an
    // entry removed by hand may have taken it along).
    static void Vanished(TTarget& target) {
        if (target.Listed) {
            target.LastFailed = true;
            target.LastAsking = TAsking::None;
            target.Restarted = false;
        }
    }

    // Once the gateway has answered, the address's schedule begins: requests sent before waited
    // for it, and not all of them may have been kept that long.
    void Gateway(TTarget& target, const TNetlinkNeighbour& entry, TClock::time_point now) {
        const bool alive = NeighbourAlive(entry.State);
        if (alive && target.AwaitingGateway) {
            target.AwaitingGateway = false;
            target.Began = now;
            target.NextSend = now;
            target.Slots = 0;
        }
        target.Seen.GatewayAnswered = target.Seen.GatewayAnswered || alive;
        target.LastFailed = NeighbourFailed(entry.State);
        if (!target.LastFailed) {
            target.Restarted = false;
        }
    }

    // An answer counts only once the address's turn has begun: an entry known from before may
    // be of a host that has since gone, and is asked again (the kernel does so in NUD_PROBE).
    // The requests of a broadcast resolution count from the link's ucast_solicit, those of a
    // unicast one from 0.
    void Count(TTarget& target, const TNetlinkNeighbour& entry, TClock::time_point now) {
        const bool started = target.Turn != TClock::time_point{};
        if (started &&
            NeighbourAnswered(
                entry, std::chrono::duration_cast<std::chrono::milliseconds>(now - target.Turn))) {
            target.Seen.ArpAnswered = true;
            return;
        }
        // Known from before, the host gets the requests without ARP being asked.
        target.Seen.NeighbourKnown = started && NeighbourAlive(entry.State);
        const bool failed = NeighbourFailed(entry.State);
        const TAsking asking = NeighbourResolving(entry.State)                ? TAsking::Broadcast
                               : NeighbourProbing(entry.State)                ? TAsking::Unicast
                               : failed && target.LastAsking != TAsking::None ? target.LastAsking
                               : failed                                       ? TAsking::Broadcast
                                                                              : TAsking::None;
        if (started && asking != TAsking::None) {
            const bool newResolution = asking != target.LastAsking ||
                                       entry.Probes < target.LastProbes ||
                                       (target.LastFailed && !failed);
            const std::uint32_t from = !newResolution                 ? target.LastProbes
                                       : asking == TAsking::Broadcast ? target.ProbesBase
                                                                      : 0;
            target.Seen.ArpRequests +=
                static_cast<int>(entry.Probes > from ? entry.Probes - from : 0);
        }
        if (!failed) {
            target.Restarted = false;
        }
        target.LastAsking = asking;
        target.LastProbes = entry.Probes;
        target.LastFailed = failed;
    }

    void StartWaiting(TClock::time_point now) {
        while (Next < Targets.size() &&
               Active.size() < static_cast<std::size_t>(EchoProbesAtOnce)) {
            TTarget& target = Targets[Next];
            target.Turn = target.Began = target.NextSend = now;
            target.AwaitingGateway =
                target.Seen.Path == TEchoPath::Gateway && !target.Seen.GatewayAnswered;
            Active.push_back(Next++);
        }
    }

    // How long an address may wait on ARP in all: with a count of ARP requests wanted, the
    // time for them; without, its schedule's.
    std::chrono::milliseconds ArpWait() const {
        return Schedule.ArpTries > 0 ? Pace.ArpTimeout : Pace.Timeout;
    }

    // An on-link address whose schedule of echo requests is over and whose last resolution
    // failed gets one more request, which starts the next resolution, until ARP has asked as
    // often as the schedule wants; so does an address whose gateway has not answered yet, and
    // once at first.
    bool WantsResolution(const TTarget& target, TClock::time_point now) const {
        if (target.Restarted || now >= target.Turn + ArpWait()) {
            return false;
        }
        if (target.AwaitingGateway) {
            return target.Seen.Tries == 0 || target.LastFailed;
        }
        return target.Seen.Path == TEchoPath::OnLink && !target.Seen.ArpAnswered &&
               target.Seen.ArpRequests < Schedule.ArpTries && target.LastFailed;
    }

    // An ICMP error, also one about another address on the same socket, stays pending on it and
    // would fail the next send; the error itself waits on the error queue all the same.
    static void ClearPendingError(int socket) {
        int pending = 0;
        socklen_t size = sizeof pending;
        ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &pending, &size);
    }

    void SendDue(TClock::time_point now) {
        std::fill(Blocked.begin(), Blocked.end(), false);
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            const bool scheduled = !target.AwaitingGateway && target.Slots < Pace.Tries &&
                                   target.NextSend <= now && now < target.Began + Pace.Timeout;
            const bool restart = !scheduled && WantsResolution(target, now);
            if (target.Done || !(scheduled || restart) || Blocked[target.Socket]) {
                continue;
            }
            const TEchoMessage request = BuildEchoRequest(Identifier, Sequence, Token);
            const sockaddr_in destination = ToSockaddr({target.Address, 0});
            ClearPendingError(Sockets.Descriptors[target.Socket].Get());
            const ssize_t sent = ::sendto(
                Sockets.Descriptors[target.Socket].Get(), request.data(), request.size(),
                MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
            const int error = sent < 0 ? errno : 0;
            if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS || error == EINTR) {
                // Sent later, once the socket has room; the target's time runs on meanwhile.
                Blocked[target.Socket] = true;
                continue;
            }
            if (scheduled) {
                if (target.Slots == 0) {
                    target.FirstSlot = now;
                }
                target.NextSend = target.FirstSlot + Pace.Interval * ++target.Slots;
            }
            // A route that refuses the request is told; a neighbour that never answered is
            // unreachable, and the tries go on, but a target none of whose requests was taken
            // has not been probed.
            if (error != 0) {
                target.Seen.Refused = SystemErrorText(error);
                if (error != EHOSTUNREACH) {
                    target.Done = true;
                }
                continue;
            }
            if (target.Seen.Tries == 0) {
                target.FirstSent = now;
            }
            target.Restarted = restart;
            ++target.Seen.Tries;
            Sent[Sequence] = index;
            ++Sequence;
        }
    }

    void EndStopped() {
        for (TTarget& target : Targets) {
            if (!target.Done) {
                target.Seen.Stopped = true;
            }
        }
    }

    // Whether the target has what its path needs once its schedule of echo requests is over:
    // on its own link, ARP's answer, or as many unanswered requests as the schedule wants with
    // the last resolution over, or the time for them spent.
    bool Settled(const TTarget& target, TClock::time_point now) const {
        if (target.AwaitingGateway) {
            return now >= target.Turn + ArpWait();
        }
        if (target.Seen.Path != TEchoPath::OnLink || target.Seen.ArpAnswered ||
            Schedule.ArpTries <= 0 || now >= target.Turn + Pace.ArpTimeout) {
            return true;
        }
        return target.Seen.ArpRequests >= Schedule.ArpTries && target.LastFailed &&
               !target.Seen.NeighbourKnown;
    }

    void EndExpired(TClock::time_point now) {
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            const bool refusedAll = target.Slots >= Pace.Tries && target.Seen.Tries == 0;
            if (!target.Done &&
                ((now >= target.Began + Pace.Timeout && Settled(target, now)) || refusedAll)) {
                target.Done = true;
            }
        }
        std::erase_if(Active, [this](std::size_t index) { return Targets[index].Done; });
    }

    void Wait(TClock::time_point now) {
        TClock::time_point wake = TClock::time_point::max();
        bool neighbours = false;
        for (const std::size_t index : Active) {
            const TTarget& target = Targets[index];
            // Past its echo requests, an address waits on ARP: on the neighbour table's reading,
            // and for its time to run out.
            wake = std::min(wake, now < target.Began + Pace.Timeout ? target.Began + Pace.Timeout
                                                                    : target.Turn + ArpWait());
            // A blocked send waits for room in its socket, not for its time; one waiting for its
            // gateway, for the neighbour table.
            if (!Blocked[target.Socket] && !target.AwaitingGateway && target.Slots < Pace.Tries) {
                wake = std::min(wake, target.NextSend);
            }
            neighbours = neighbours || WaitsOnNeighbours(target);
        }
        if (neighbours) {
            wake = std::min(wake, NextNeighbourRead);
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

    // A datagram socket's ICMP errors, each with the request it quotes and who sent it.
    void ReadErrors(int socket) {
        if (Sockets.Method != TEchoMethod::PingSocket) {
            return;
        }
        std::array<std::uint8_t, ReceiveBufferSize> buffer{};
        alignas(cmsghdr) std::array<char, 512> control{};
        for (int i = 0; i < RepliesPerWake; ++i) {
            sockaddr_in destination{};
            iovec part{buffer.data(), buffer.size()};
            msghdr message{};
            message.msg_name = &destination;
            message.msg_namelen = sizeof destination;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            const ssize_t received = ::recvmsg(socket, &message, MSG_ERRQUEUE);
            if (received < 0) {
                return;
            }
            for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
                 header = CMSG_NXTHDR(&message, header)) {
                if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR) {
                    continue;
                }
                sock_extended_err error{};
                std::memcpy(&error, CMSG_DATA(header), sizeof error);
                sockaddr_in offender{};
                std::memcpy(&offender, CMSG_DATA(header) + sizeof error, sizeof offender);
                // The quoted request's own ICMP header: its sequence is ours.
                if (error.ee_origin != SO_EE_ORIGIN_ICMP || received < 8 ||
                    buffer[0] != EchoRequestType) {
                    continue;
                }
                Error(static_cast<std::uint16_t>(buffer[6] << 8 | buffer[7]),
                      FromSockaddr(destination).Address,
                      {error.ee_type, error.ee_code, FromSockaddr(offender).Address});
            }
        }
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
            const TIPv4Address sourceAddress = FromSockaddr(source).Address;
            if (Sockets.Method == TEchoMethod::RawSocket) {
                const auto inner = IcmpMessageOf(message);
                if (!inner) {
                    continue;
                }
                message = *inner;
                if (const auto error = ReadEchoError(message)) {
                    if (error->Identifier == Identifier) {
                        Error(error->Sequence, error->Destination,
                              {error->Type, error->Code, sourceAddress});
                    }
                    continue;
                }
            }
            const auto reply = ReadEchoReply(message, Token);
            if (!reply ||
                (Sockets.Method == TEchoMethod::RawSocket && reply->Identifier != Identifier)) {
                continue;
            }
            Answer(reply->Sequence, sourceAddress);
        }
    }

    TTarget* SentTo(std::uint16_t sequence, TIPv4Address address) {
        const auto sent = Sent.find(sequence);
        if (sent == Sent.end()) {
            return nullptr;
        }
        TTarget& target = Targets[sent->second];
        return target.Done || target.Address != address ? nullptr : &target;
    }

    void Answer(std::uint16_t sequence, TIPv4Address source) {
        TTarget* target = SentTo(sequence, source);
        if (target == nullptr) {
            return;
        }
        target->Done = true;
        target->Seen.Replied = true;
        target->Seen.AnsweredAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
            TClock::now() - target->FirstSent);
    }

    // From the address itself, someone is there; from this machine, a neighbour did not answer
    // ARP, which the neighbour table tells better; from anyone else, a router speaks for it.
    void Error(std::uint16_t sequence, TIPv4Address destination, const TIcmpError& error) {
        TTarget* target = SentTo(sequence, destination);
        if (target == nullptr) {
            return;
        }
        if (error.From == target->Address) {
            target->Done = true;
            target->Seen.FromAddress = error;
        } else if (!Paths.Own(error.From) && !target->Seen.FromRouter) {
            target->Seen.FromRouter = error;
        }
    }

    const TEchoSockets& Sockets;
    const TEchoSchedule& Schedule;
    const TEchoPace Pace;
    TPaths Paths;
    std::vector<TTarget> Targets;
    // Whether each socket refused a send in this turn.
    std::vector<bool> Blocked;
    std::vector<std::size_t> Active;
    std::size_t Next = 0;
    TClock::time_point NextNeighbourRead;
    TEchoToken Token{};
    std::uint16_t Identifier = 0;
    std::uint16_t Sequence = 0;
    // Which target each sequence number went to; a number reused after 65536 sends points to the
    // later target, and the address must match as well.
    std::unordered_map<std::uint16_t, std::size_t> Sent;
};

class TPosixEchoProbe final : public TEchoProbe {
public:
    TEchoProbeRun ProbeEchoes(std::span<const TIPv4Address> addresses,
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
