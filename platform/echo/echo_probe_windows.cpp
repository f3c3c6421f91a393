// SPDX-License-Identifier: MIT
// Windows' ICMP echo: IcmpSendEcho2 with an event a request, every request waited for from one
// thread, and ARP by SendARP where an address is on a link of ours.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>
// clang-format on

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "platform/echo/echo_evidence.h"
#include "platform/echo/echo_pace.h"
#include "platform/echo/echo_probe.h"
#include "platform/neighbours/routes_windows.h"
#include "platform/threads/worker_pool.h"

namespace krt40 {
namespace {

using TClock = std::chrono::steady_clock;

constexpr std::array<char, 16> EchoData = {'k', 'r', 't', '4', '0', '-', 'i', 'p',
                                           'e', 'c', 'h', 'o', 'p', 'r', 'o', 'b'};
// WaitForMultipleObjects takes this many handles at once.
constexpr std::size_t EventsPerWait = MAXIMUM_WAIT_OBJECTS;
// With more requests outstanding than one wait takes, the others are looked at this often.
constexpr auto SweepInterval = std::chrono::milliseconds(10);
// SendARP waits for its answer, so ARP has threads of its own, this many at the most.
constexpr std::size_t ArpThreads = 16;
// A SendARP that finds no one has made one resolution, which Windows makes of three requests a
// second apart unless told otherwise.
constexpr int ArpRequestsPerResolution = 3;

// Sole owner of an ICMP handle, and why it did not open.
class TIcmpHandle {
public:
    TIcmpHandle()
        : Handle(::IcmpCreateFile()),
          OpenError(Handle == INVALID_HANDLE_VALUE ? ::GetLastError() : ERROR_SUCCESS) {}
    TIcmpHandle(const TIcmpHandle&) = delete;
    TIcmpHandle& operator=(const TIcmpHandle&) = delete;
    ~TIcmpHandle() {
        if (*this) {
            ::IcmpCloseHandle(Handle);
        }
    }

    explicit operator bool() const { return Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle; }
    DWORD Error() const { return OpenError; }

private:
    HANDLE Handle;
    DWORD OpenError;
};

// Sole owner of a manual-reset event.
class TEvent {
public:
    TEvent() : Handle(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;
    ~TEvent() {
        if (Handle != nullptr) {
            ::CloseHandle(Handle);
        }
    }

    explicit operator bool() const { return Handle != nullptr; }
    HANDLE Get() const { return Handle; }

private:
    HANDLE Handle;
};

// Windows itself asks no rights for ICMP echo, so a refusal comes from what stands between:
// Wine without a socket to use, or a firewall; running as administrator would change nothing.
constexpr char NoMethodReason[] =
    "Odezvu adres nelze zjistit: systém odmítl dotaz ICMP i na vlastní adresu 127.0.0.1, "
    "ačkoli Windows k němu žádná zvláštní práva nechtějí (nejspíš ho blokuje firewall). Pod "
    "Wine v Linuxu povolte skupinu, např. sysctl -w net.ipv4.ping_group_range=\"0 "
    "2147483647\", nebo dejte Wine oprávnění CAP_NET_RAW.";

std::string ReasonFor(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
            return "systém odeslání nedovolil";
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case IP_NO_RESOURCES:
            return "systému došla paměť";
        case ERROR_NETWORK_UNREACHABLE:
            return "do sítě adresy nevede žádná cesta";
        case IP_GENERAL_FAILURE:
            return "systém dotaz neodeslal (do sítě adresy nevede cesta, adresa je všesměrová, "
                   "nebo jiná obecná chyba)";
        default:
            return "chyba systému č. " + std::to_string(error);
    }
}

// An answer's status as the ICMP error it stands for; nothing for success, a time-out, or a
// failure of the system's own.
std::optional<TIcmpError> ErrorOf(DWORD status, TIPv4Address from) {
    switch (status) {
        case IP_DEST_NET_UNREACHABLE:
            return TIcmpError{3, 0, from};
        case IP_DEST_HOST_UNREACHABLE:
            return TIcmpError{3, 1, from};
        case IP_DEST_PROT_UNREACHABLE:
            return TIcmpError{3, 2, from};
        case IP_DEST_PORT_UNREACHABLE:
            return TIcmpError{3, 3, from};
        case IP_TTL_EXPIRED_TRANSIT:
            return TIcmpError{11, 0, from};
        case IP_TTL_EXPIRED_REASSEM:
            return TIcmpError{11, 1, from};
        case IP_PARAM_PROBLEM:
            return TIcmpError{12, 0, from};
        default:
            return std::nullopt;
    }
}

// The room for an answer: one reply with its data, an ICMP error's 8 bytes, and the status block
// that IcmpSendEcho2 also keeps there.
using TReplyRoom = std::array<std::uint8_t, sizeof(ICMP_ECHO_REPLY) + EchoData.size() + 8 + 32>;

// One echo request on its way: its event, the room for its answer, and the address it is for.
struct TRequest {
    TEvent Done;
    alignas(ICMP_ECHO_REPLY) TReplyRoom Reply{};
    std::array<char, EchoData.size()> Data = EchoData;
    std::size_t Target = 0;
};

// What the ARP threads found of one address; read by the echo thread as they go.
struct TArpFinding {
    std::atomic<int> Requests{0};
    std::atomic<bool> Answered{false};
    std::atomic<bool> Unavailable{false};
    std::atomic<bool> Over{false};
};

struct TTarget {
    TIPv4Address Address;
    bool Done = false;
    TEchoSeen Seen;
    int Slots = 0;
    int Outstanding = 0;
    TClock::time_point Began;
    TClock::time_point FirstSent;
    TClock::time_point NextSend;
};

// One run on the calling thread: the schedule as the POSIX probe keeps it, each request with
// its event, answers matched to the request they came for.
class TEchoRun {
public:
    TEchoRun(std::span<const TIPv4Address> addresses, const TEchoSchedule& schedule)
        : Schedule(schedule), Pace(schedule), Targets(addresses.size()), Arp(addresses.size()) {
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            Targets[i].Address = addresses[i];
            const TWindowsRoute route = Routes.RouteTo(addresses[i]);
            switch (route.Kind) {
                case TWindowsRoute::TKind::Local:
                    Targets[i].Seen.Path = TEchoPath::Local;
                    break;
                case TWindowsRoute::TKind::OnLink:
                    Targets[i].Seen.Path = TEchoPath::OnLink;
                    OnLink.push_back(i);
                    break;
                case TWindowsRoute::TKind::Gateway:
                    Targets[i].Seen.Path = TEchoPath::Gateway;
                    Targets[i].Seen.Gateway = route.Gateway;
                    break;
                case TWindowsRoute::TKind::Unknown:
                    break;
            }
        }
    }

    TEchoRun(const TEchoRun&) = delete;
    TEchoRun& operator=(const TEchoRun&) = delete;

    // Every request still on its way is waited for, so that no answer lands in freed room.
    ~TEchoRun() {
        Stop = true;
        for (auto& request : Requests) {
            if (request->Target != NoTarget) {
                ::WaitForSingleObject(request->Done.Get(), INFINITE);
            }
        }
    }

    std::vector<TEchoResult> Run(const TIcmpHandle& icmp) {
        StartArp();
        while (true) {
            if (EchoStopRequested(Schedule)) {
                for (TTarget& target : Targets) {
                    target.Seen.Stopped = !target.Done;
                }
                break;
            }
            const TClock::time_point now = TClock::now();
            StartWaiting(now);
            SendDue(icmp, now);
            EndExpired(now);
            if (Active.empty() && Next == Targets.size()) {
                break;
            }
            Wait(now);
            Collect();
        }
        Stop = true;
        ArpWorkers.reset();
        std::vector<TEchoSeen> seen;
        seen.reserve(Targets.size());
        for (std::size_t i = 0; i < Targets.size(); ++i) {
            TEchoSeen one = Targets[i].Seen;
            one.ArpRequests = Arp[i].Requests;
            one.ArpAnswered = Arp[i].Answered;
            one.ArpUnavailable = Arp[i].Unavailable;
            seen.push_back(one);
        }
        return JudgeProbe(std::move(seen), Schedule.ArpTries);
    }

private:
    static bool Pending(const TRequest& request) {
        return request.Target != NoTarget &&
               ::WaitForSingleObject(request.Done.Get(), 0) == WAIT_TIMEOUT;
    }

    // Each on-link address is asked by SendARP until it answers, or as often as the schedule
    // wants (once where it wants no count), a thread taking one address after another.
    void StartArp() {
        if (OnLink.empty()) {
            return;
        }
        const int calls = std::max(
            1, (Schedule.ArpTries + ArpRequestsPerResolution - 1) / ArpRequestsPerResolution);
        ArpWorkers.emplace(OnLink.size(), ArpThreads, [this, calls](std::size_t k) {
            if (Stop) {
                return;
            }
            TArpFinding& finding = Arp[OnLink[k]];
            const TIPv4Address address = Targets[OnLink[k]].Address;
            const auto began = TClock::now();
            for (int call = 0; call < calls && !Stop && TClock::now() < began + Pace.ArpTimeout;
                 ++call) {
                ULONG mac[2] = {};
                ULONG size = 6;
                const DWORD result = ::SendARP(address.WireOrder(), 0, mac, &size);
                if (result == NO_ERROR) {
                    finding.Answered = true;
                    break;
                }
                if (result != ERROR_BAD_NET_NAME && result != ERROR_GEN_FAILURE) {
                    finding.Unavailable = true;
                    break;
                }
                finding.Requests += ArpRequestsPerResolution;
            }
            finding.Over = true;
        });
        // SendARP waits seconds for its answer, which the echo requests cannot wait for: with no
        // thread to ask, the addresses are not asked.
        if (ArpWorkers->Threads() == 0) {
            for (const std::size_t index : OnLink) {
                Arp[index].Unavailable = true;
                Arp[index].Over = true;
            }
        }
    }

    void StartWaiting(TClock::time_point now) {
        while (Next < Targets.size() &&
               Active.size() < static_cast<std::size_t>(EchoProbesAtOnce)) {
            Targets[Next].Began = now;
            Targets[Next].NextSend = now;
            Active.push_back(Next++);
        }
    }

    TRequest* FreeRequest() {
        for (auto& request : Requests) {
            if (request->Target == NoTarget) {
                return request.get();
            }
        }
        auto added = std::make_unique<TRequest>();
        if (!added->Done) {
            return nullptr;
        }
        added->Target = NoTarget;
        Requests.push_back(std::move(added));
        return Requests.back().get();
    }

    void SendDue(const TIcmpHandle& icmp, TClock::time_point now) {
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            if (target.Done || target.Slots >= Pace.Tries || target.NextSend > now ||
                now >= target.Began + Pace.Timeout) {
                continue;
            }
            TRequest* request = FreeRequest();
            if (request == nullptr) {
                target.Seen.Refused = ReasonFor(::GetLastError());
                continue;
            }
            if (target.Slots == 0) {
                target.FirstSent = now;
            }
            target.NextSend = target.FirstSent + Pace.Interval * ++target.Slots;
            // Answers count until the address's time is over.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(target.Began + Pace.Timeout - now);
            ::ResetEvent(request->Done.Get());
            const DWORD replies = ::IcmpSendEcho2(
                icmp.Get(), request->Done.Get(), nullptr, nullptr, target.Address.WireOrder(),
                request->Data.data(), static_cast<WORD>(request->Data.size()), nullptr,
                request->Reply.data(), static_cast<DWORD>(request->Reply.size()),
                static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 1)));
            const DWORD error = replies == 0 ? ::GetLastError() : ERROR_IO_PENDING;
            if (error != ERROR_IO_PENDING) {
                target.Seen.Refused = ReasonFor(error);
                continue;
            }
            request->Target = index;
            ++target.Outstanding;
            ++target.Seen.Tries;
        }
    }

    // Whether an on-link address has what ARP can tell, as the POSIX probe asks.
    bool Settled(std::size_t index, TClock::time_point now) const {
        return Targets[index].Seen.Path != TEchoPath::OnLink || Arp[index].Over ||
               Arp[index].Answered || now >= Targets[index].Began + Pace.ArpTimeout;
    }

    void EndExpired(TClock::time_point now) {
        std::vector<std::size_t> behindGateway;
        for (const std::size_t index : Active) {
            TTarget& target = Targets[index];
            const bool over = now >= target.Began + Pace.Timeout && target.Outstanding == 0;
            if (target.Seen.FromAddress) {
                target.Done = true;
            }
            if (!target.Done && over && Settled(index, now)) {
                target.Done = true;
                if (target.Seen.Path == TEchoPath::Gateway) {
                    behindGateway.push_back(index);
                }
            }
        }
        AnswerGateways(behindGateway);
        std::erase_if(Active, [this](std::size_t index) { return Targets[index].Done; });
    }

    // Whether the gateway of each target just ended has answered ARP, from one reading of the
    // neighbour table for them all: a long list ends hundreds of targets at a time.
    void AnswerGateways(std::span<const std::size_t> ended) {
        if (ended.empty()) {
            return;
        }
        const std::optional<TNeighbourStates> states = WindowsNeighbourStates();
        if (!states) {
            return;
        }
        for (const std::size_t index : ended) {
            const auto found = states->find(Targets[index].Seen.Gateway);
            Targets[index].Seen.GatewayAnswered =
                found != states->end() && found->second == TNeighbourState::Alive;
        }
    }

    // Sleeps until the next send or end is due, or an answer comes; the first requests on their
    // way are waited for, and with more of them than one wait takes, all are looked at often.
    void Wait(TClock::time_point now) {
        TClock::time_point wake = now + std::chrono::seconds(1);
        for (const std::size_t index : Active) {
            const TTarget& target = Targets[index];
            wake = std::min(wake, now < target.Began + Pace.Timeout ? target.Began + Pace.Timeout
                                                                    : now + SweepInterval * 10);
            if (target.Slots < Pace.Tries) {
                wake = std::min(wake, target.NextSend);
            }
        }
        std::vector<HANDLE> events;
        std::size_t pending = 0;
        for (const auto& request : Requests) {
            if (request->Target != NoTarget) {
                ++pending;
                if (events.size() < EventsPerWait) {
                    events.push_back(request->Done.Get());
                }
            }
        }
        if (pending > events.size()) {
            wake = std::min(wake, now + SweepInterval);
        }
        const auto milliseconds =
            std::chrono::ceil<std::chrono::milliseconds>(std::max(wake - now, TClock::duration(0)));
        const auto wait = static_cast<DWORD>(milliseconds.count());
        if (events.empty()) {
            ::Sleep(wait);
        } else {
            ::WaitForMultipleObjects(static_cast<DWORD>(events.size()), events.data(), FALSE, wait);
        }
    }

    void Collect() {
        for (auto& request : Requests) {
            if (request->Target == NoTarget || Pending(*request)) {
                continue;
            }
            TTarget& target = Targets[request->Target];
            request->Target = NoTarget;
            --target.Outstanding;
            Read(target, *request);
        }
    }

    // An echo reply from the address, or an ICMP error from it or from a router; a time-out is
    // silence, and any other failure means the request did not go out.
    void Read(TTarget& target, TRequest& request) {
        const DWORD replies =
            ::IcmpParseReplies(request.Reply.data(), static_cast<DWORD>(request.Reply.size()));
        if (replies == 0) {
            const DWORD status = ::GetLastError();
            if (status != IP_REQ_TIMED_OUT && !ErrorOf(status, {})) {
                --target.Seen.Tries;
                target.Seen.Refused = ReasonFor(status);
            }
            return;
        }
        ICMP_ECHO_REPLY answer{};
        std::memcpy(&answer, request.Reply.data(), sizeof answer);
        if (target.Done) {
            return;
        }
        const TIPv4Address from = TIPv4Address::FromWireOrder(answer.Address);
        if (answer.Status == IP_SUCCESS && from == target.Address) {
            target.Done = true;
            target.Seen.Replied = true;
            target.Seen.AnsweredAfter = std::chrono::duration_cast<std::chrono::milliseconds>(
                TClock::now() - target.FirstSent);
            return;
        }
        const std::optional<TIcmpError> error = ErrorOf(answer.Status, from);
        if (!error) {
            return;
        }
        if (error->From == target.Address) {
            target.Seen.FromAddress = error;
        } else if (Routes.RouteTo(error->From).Kind != TWindowsRoute::TKind::Local &&
                   !target.Seen.FromRouter) {
            target.Seen.FromRouter = error;
        }
    }

    static constexpr std::size_t NoTarget = static_cast<std::size_t>(-1);

    const TEchoSchedule& Schedule;
    const TWindowsRoutes Routes;
    const TEchoPace Pace;
    std::vector<TTarget> Targets;
    std::vector<TArpFinding> Arp;
    std::vector<std::size_t> OnLink;
    std::atomic<bool> Stop{false};
    std::deque<std::unique_ptr<TRequest>> Requests;
    std::vector<std::size_t> Active;
    std::size_t Next = 0;
    // Last, so that they are joined before what they read goes.
    std::optional<TWorkerPool> ArpWorkers;
};

// Whether ICMP is open to this process at all, asked through the handle the run then probes
// with: the handle opens anywhere, but where the system refuses to send (Wine without a ping
// socket or a raw socket to use), a request to this host's own loopback is refused at once.
std::string ReasonIfClosed(const TIcmpHandle& icmp) {
    if (!icmp) {
        return "Odezvu adres nelze zjistit: systém nedovolí otevřít ICMP (" +
               ReasonFor(icmp.Error()) + ").";
    }
    constexpr TIPv4Address OwnLoopback = TIPv4Address::FromBytes({127, 0, 0, 1});
    std::array<char, EchoData.size()> data = EchoData;
    alignas(ICMP_ECHO_REPLY) TReplyRoom reply{};
    const DWORD replies =
        ::IcmpSendEcho2(icmp.Get(), nullptr, nullptr, nullptr, OwnLoopback.WireOrder(), data.data(),
                        static_cast<WORD>(data.size()), nullptr, reply.data(),
                        static_cast<DWORD>(reply.size()), 1000);
    return replies == 0 && ::GetLastError() == ERROR_ACCESS_DENIED ? std::string(NoMethodReason)
                                                                   : std::string();
}

class TWindowsEchoProbe final : public TEchoProbe {
public:
    TEchoProbeRun ProbeEchoes(std::span<const TIPv4Address> addresses,
                              const TEchoSchedule& schedule) override {
        TEchoProbeRun run{TEchoMethod::IcmpApi, {}, {}};
        if (addresses.empty()) {
            return run;
        }
        const TIcmpHandle icmp;
        if (const std::string reason = ReasonIfClosed(icmp); !reason.empty()) {
            return ClosedEchoRun(reason, addresses.size());
        }
        TEchoRun echo(addresses, schedule);
        run.Results = echo.Run(icmp);
        return run;
    }
};

}  // namespace

TEchoProbe& SystemEchoProbe() {
    static TWindowsEchoProbe probe;
    return probe;
}

}  // namespace krt40
