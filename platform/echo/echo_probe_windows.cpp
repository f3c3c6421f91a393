// SPDX-License-Identifier: MIT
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
#include <system_error>
#include <thread>

#include "platform/echo/echo_probe.h"

namespace krt40 {
namespace {

using TClock = std::chrono::steady_clock;

// IcmpSendEcho2 waits for its answer, so the addresses probed at once each have a thread of
// their own, with its own handle.
constexpr auto EchoThreads = static_cast<std::size_t>(EchoProbesAtOnce);
constexpr std::array<char, 16> EchoData = {'k', 'r', 't', '4', '0', '-', 'i', 'p',
                                           'e', 'c', 'h', 'o', 'p', 'r', 'o', 'b'};

// Sole owner of an ICMP handle.
class TIcmpHandle {
public:
    TIcmpHandle() : Handle(::IcmpCreateFile()) {}
    TIcmpHandle(const TIcmpHandle&) = delete;
    TIcmpHandle& operator=(const TIcmpHandle&) = delete;
    ~TIcmpHandle() {
        if (*this) {
            ::IcmpCloseHandle(Handle);
        }
    }

    explicit operator bool() const { return Handle != INVALID_HANDLE_VALUE; }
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
            return "systému došla paměť";
        case IP_DEST_NET_UNREACHABLE:
        case ERROR_NETWORK_UNREACHABLE:
            return "do sítě adresy nevede žádná cesta";
        case IP_GENERAL_FAILURE:
            return "systém dotaz neodeslal (do sítě adresy nevede cesta, adresa je všesměrová, "
                   "nebo jiná obecná chyba)";
        default:
            return "chyba systému č. " + std::to_string(error);
    }
}

struct TEchoSent {
    bool Answered = false;
    // ERROR_SUCCESS when the request went out, answered or not.
    DWORD Error = ERROR_SUCCESS;
};

// One echo request, waiting for its answer at most timeout.
TEchoSent SendEcho(const TIcmpHandle& icmp, std::uint32_t address,
                   std::chrono::milliseconds timeout) {
    // Room for one reply with its data, an ICMP error's 8 bytes, and the status block that
    // IcmpSendEcho2 also keeps there.
    alignas(ICMP_ECHO_REPLY)
        std::array<std::uint8_t, sizeof(ICMP_ECHO_REPLY) + EchoData.size() + 8 + 32>
            reply{};
    std::array<char, EchoData.size()> data = EchoData;
    const DWORD replies = ::IcmpSendEcho2(
        icmp.Get(), nullptr, nullptr, nullptr, address, data.data(), static_cast<WORD>(data.size()),
        nullptr, reply.data(), static_cast<DWORD>(reply.size()),
        static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(timeout.count(), 1)));
    if (replies == 0) {
        // A time-out is no answer; any other failure means the request did not go out.
        const DWORD error = ::GetLastError();
        return {false, error == IP_REQ_TIMED_OUT ? ERROR_SUCCESS : error};
    }
    // An error message from a router on the way is no answer from the address.
    ICMP_ECHO_REPLY answer{};
    std::memcpy(&answer, reply.data(), sizeof answer);
    return {answer.Status == IP_SUCCESS && answer.Address == address, ERROR_SUCCESS};
}

// One address on the calling thread: the tries evenly spread over the time-out.
TEchoResult ProbeOne(const TIcmpHandle& icmp, std::uint32_t address, const TEchoSchedule& schedule,
                     int tries, std::chrono::milliseconds timeout) {
    TEchoResult result{TEchoAnswer::NotAnswered, 0, {}, {}};
    const auto interval = timeout / tries;
    const TClock::time_point first = TClock::now();
    for (int attempt = 1; attempt <= tries; ++attempt) {
        if (EchoStopRequested(schedule)) {
            result.Answer = TEchoAnswer::CannotProbe;
            result.Reason = EchoStoppedReason;
            return result;
        }
        const TClock::time_point end = first + interval * attempt;
        const TEchoSent sent = SendEcho(
            icmp, address, std::chrono::ceil<std::chrono::milliseconds>(end - TClock::now()));
        if (sent.Error != ERROR_SUCCESS) {
            result.Answer = TEchoAnswer::CannotProbe;
            result.Reason = "Odezvu adresy nelze zjistit: " + ReasonFor(sent.Error) + ".";
            return result;
        }
        ++result.Tries;
        if (sent.Answered) {
            result.Answer = TEchoAnswer::Answered;
            result.AnsweredAfter =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - first);
            return result;
        }
        std::this_thread::sleep_until(end);
    }
    return result;
}

// Whether ICMP is open to this process at all: the handle opens anywhere, but where the system
// refuses to send (Wine without a ping socket or a raw socket to use), a request to this host's
// own loopback is refused at once.
std::string ReasonIfClosed() {
    const TIcmpHandle icmp;
    if (!icmp) {
        return "Odezvu adres nelze zjistit: systém nedovolí otevřít ICMP (" +
               ReasonFor(::GetLastError()) + ").";
    }
    constexpr std::uint32_t OwnLoopback = 0x0100007F;  // 127.0.0.1 in wire order
    const TEchoSent sent = SendEcho(icmp, OwnLoopback, std::chrono::milliseconds(1000));
    return sent.Error == ERROR_ACCESS_DENIED ? std::string(NoMethodReason) : std::string();
}

class TWindowsEchoProbe final : public TEchoProbe {
public:
    TEchoProbeRun ProbeEchoes(std::span<const std::uint32_t> addresses,
                              const TEchoSchedule& schedule) override {
        const int tries = std::max(schedule.Tries, 1);
        const auto timeout = std::max(schedule.Timeout, std::chrono::milliseconds(1));
        TEchoProbeRun run{TEchoMethod::IcmpApi, {}, {}};
        if (addresses.empty()) {
            return run;
        }
        if (const std::string reason = ReasonIfClosed(); !reason.empty()) {
            return ClosedEchoRun(reason, addresses.size());
        }
        run.Results.resize(addresses.size());
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            const TIcmpHandle icmp;
            for (std::size_t i = next.fetch_add(1); i < addresses.size(); i = next.fetch_add(1)) {
                run.Results[i] =
                    icmp ? ProbeOne(icmp, addresses[i], schedule, tries, timeout)
                         : TEchoResult{
                               TEchoAnswer::CannotProbe,
                               0,
                               {},
                               "Odezvu adresy nelze zjistit: " + ReasonFor(::GetLastError()) + "."};
            }
        };
        const std::size_t workers = std::min(EchoThreads, addresses.size());
        {
            std::vector<std::jthread> threads;
            threads.reserve(workers);
            try {
                while (threads.size() < workers) {
                    threads.emplace_back(work);
                }
            } catch (const std::system_error&) {
                // Fewer threads than asked for: those that started share the addresses.
            }
            if (threads.empty()) {
                work();
            }
        }
        return run;
    }
};

}  // namespace

TEchoProbe& SystemEchoProbe() {
    static TWindowsEchoProbe probe;
    return probe;
}

}  // namespace krt40
