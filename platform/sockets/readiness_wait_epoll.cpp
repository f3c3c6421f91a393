// SPDX-License-Identifier: MIT
// The readiness wait on Linux: one epoll set, each socket in it armed for one readiness at a
// time.
#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/sockets/readiness_wait.h"

namespace krt40 {
namespace {

// Enough for every socket that becomes ready within one wait in most runs; the rest come with
// the next wait, at once.
constexpr int EventsPerWait = 1024;

class TEpollWait final : public TReadinessWait {
public:
    explicit TEpollWait(int epoll) : Epoll(epoll) {}
    ~TEpollWait() override { ::close(Epoll); }
    TEpollWait(const TEpollWait&) = delete;
    TEpollWait& operator=(const TEpollWait&) = delete;

    bool Watch(TSocketHandle socket, std::size_t key) override {
        return Control(EPOLL_CTL_ADD, socket, key) == 0;
    }

    void Rearm(TSocketHandle socket, std::size_t key) override {
        static_cast<void>(Control(EPOLL_CTL_MOD, socket, key));
    }

    void Forget(TSocketHandle socket) override {
        static_cast<void>(::epoll_ctl(Epoll, EPOLL_CTL_DEL, static_cast<int>(socket), nullptr));
    }

    void Wait(std::chrono::steady_clock::time_point until,
              std::vector<std::size_t>& ready) override {
        // Rounded up, so that the wait never ends before until and spins.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Now());
        const int timeout =
            static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
        std::array<epoll_event, EventsPerWait> events{};
        // A signal ends the wait early (EINTR), which is what lets a stop be seen at once.
        const int count = ::epoll_wait(Epoll, events.data(), EventsPerWait, timeout);
        for (int i = 0; i < count; ++i) {
            ready.push_back(static_cast<std::size_t>(events[static_cast<std::size_t>(i)].data.u64));
        }
    }

    std::chrono::steady_clock::time_point Now() override {
        return std::chrono::steady_clock::now();
    }

private:
    int Control(int operation, TSocketHandle socket, std::size_t key) {
        epoll_event event{};
        event.events = EPOLLIN | EPOLLONESHOT;
        event.data.u64 = key;
        return ::epoll_ctl(Epoll, operation, static_cast<int>(socket), &event);
    }

    int Epoll;
};

}  // namespace

std::unique_ptr<TReadinessWait> OpenSystemReadinessWait() {
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll < 0) {
        return nullptr;
    }
    return std::make_unique<TEpollWait>(epoll);
}

}  // namespace krt40
