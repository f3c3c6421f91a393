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
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/echo_probe.h"

namespace krt40 {
namespace {

using TClock = std::chrono::steady_clock;

// IcmpSendEcho2 waits for its answer, so addresses are probed side by side on this many
// threads, each with its own handle.
constexpr std::size_t EchoThreads = 64;
// Exactly 16 characters with no terminating zero, so its length must come from size() and not from
// a string function.
constexpr std::array<char, 16> EchoData = {'k', 'r', 't', '4', '0', '-', 'i', 'p',
                                           'e', 'c', 'h', 'o', 'p', 'r', 'o', 'b'};

// Sole owner of an ICMP handle.
class TIcmpHandle {
public:
    // Failure throws nothing and leaves INVALID_HANDLE_VALUE, so the owner has to test the object
    // before using Get().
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

// Takes both system error codes and IP_ status codes, since GetLastError can return either after
// an echo call.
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
        default:
            return "chyba systému č. " + std::to_string(error);
    }
}

// One address on the calling thread: the tries evenly spread over the time-out.
TEchoResult ProbeOne(const TIcmpHandle& icmp, std::uint32_t address, int tries,
                     std::chrono::milliseconds timeout) {
    TEchoResult result{TEchoAnswer::NotAnswered, 0, {}, {}};
    // Needs tries of at least 1, which ProbeEchoes ensures. A time-out of 1000 ms with 4 tries
    // gives slots of 250 ms.
    const auto interval = timeout / tries;
    // The buffer has to hold more than the reply structure: the echoed data and an IO_STATUS_BLOCK
    // must fit as well.
    std::array<std::uint8_t,
               sizeof(ICMP_ECHO_REPLY) + EchoData.size() + 8 + sizeof(IO_STATUS_BLOCK)>
        reply{};
    const TClock::time_point first = TClock::now();
    for (int attempt = 1; attempt <= tries; ++attempt) {
        const TClock::time_point now = TClock::now();
        // Each try may wait until the end of its own slot, counted from the first try. With slots
        // of 250 ms, the second ends at 500 ms however late it began.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(first + interval * attempt - now);
        // Counted before the call, so a try that fails to be sent is included.
        ++result.Tries;
        // The call takes its request data through a pointer to non-const, so it gets a copy of the
        // constant.
        char data[EchoData.size()];
        std::copy(EchoData.begin(), EchoData.end(), data);
        // With no event and no completion routine the call blocks until a reply or the time-out.
        // The time-out is kept at 1 ms or more, because after an overlong sleep left may be
        // negative and would turn into a huge DWORD.
        const DWORD replies = ::IcmpSendEcho2(
            icmp.Get(), nullptr, nullptr, nullptr, address, data, static_cast<WORD>(sizeof data),
            nullptr, reply.data(), static_cast<DWORD>(reply.size()),
            static_cast<DWORD>(std::max<std::chrono::milliseconds::rep>(left.count(), 1)));
        // Read straight after the call, before another call can replace the error.
        const DWORD error = replies == 0 ? ::GetLastError() : ERROR_SUCCESS;
        // Copied out because the byte array need not be aligned for the structure.
        ICMP_ECHO_REPLY answer{};
        std::memcpy(&answer, reply.data(), sizeof answer);
        if (replies > 0 && answer.Status == IP_SUCCESS && answer.Address == address) {
            result.Answer = TEchoAnswer::Answered;
            // Counted from the first try and not from the one that was answered, as on POSIX
            // systems.
            result.AnsweredAfter =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - first);
            return result;
        }
        // A time-out, or an error message from a router on the way, is no answer from the
        // address; any other failure means it cannot be asked at all.
        if (replies == 0 && error != IP_REQ_TIMED_OUT) {
            result.Answer = TEchoAnswer::CannotProbe;
            result.Reason = "Odezvu adresy nelze zjistit: " + ReasonFor(error) + ".";
            return result;
        }
        // An error message from a router can end a try early. Sleeping out the slot keeps the
        // tries evenly spread instead of sending them in a burst.
        std::this_thread::sleep_until(first + interval * attempt);
    }
    return result;
}

class TWindowsEchoProbe final : public TEchoProbe {
public:
    TEchoProbeRun ProbeEchoes(std::span<const std::uint32_t> addresses,
                              const TEchoSchedule& schedule) override {
        const int tries = std::max(schedule.Tries, 1);
        const auto timeout = std::max(schedule.Timeout, std::chrono::milliseconds(1));
        TEchoProbeRun run{TEchoMethod::IcmpApi, {}, {}};
        {
            // Opened only to learn whether ICMP can be used at all, so that a refusal is reported
            // once for the whole run. It is closed at the end of this block, before the workers
            // open their own handles.
            const TIcmpHandle icmp;
            if (!icmp) {
                run.Method = TEchoMethod::None;
                run.Reason = "Odezvu adres nelze zjistit: systém nedovolí otevřít ICMP (" +
                             ReasonFor(::GetLastError()) + ").";
                run.Results.assign(addresses.size(),
                                   TEchoResult{TEchoAnswer::CannotProbe, 0, {}, run.Reason});
                return run;
            }
        }
        // Sized before any thread starts and not resized afterwards. Each worker writes only to
        // the elements whose indexes it drew, so the results need no lock.
        run.Results.resize(addresses.size());
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            const TIcmpHandle icmp;
            // fetch_add gives each index to one worker only; a worker stops at its first index
            // past the end.
            for (std::size_t i = next.fetch_add(1); i < addresses.size(); i = next.fetch_add(1)) {
                run.Results[i] =
                    icmp ? ProbeOne(icmp, addresses[i], tries, timeout)
                         : TEchoResult{
                               TEchoAnswer::CannotProbe,
                               0,
                               {},
                               "Odezvu adresy nelze zjistit: " + ReasonFor(::GetLastError()) + "."};
            }
        };
        // Three addresses get three threads, and an empty list gets none.
        const std::size_t workers = std::min(EchoThreads, addresses.size());
        {
            // The jthreads join when this block ends, so the results are complete before the
            // return, and the locals that work captures by reference outlive their use.
            std::vector<std::jthread> threads;
            threads.reserve(workers);
            try {
                while (threads.size() < workers) {
                    threads.emplace_back(work);
                }
            } catch (const std::system_error&) {
                // Fewer threads than asked for: those that started share the addresses.
            }
            // With no thread started, the calling thread probes the addresses one after another;
            // for an empty list this finds nothing to do.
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
