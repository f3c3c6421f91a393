// SPDX-License-Identifier: MIT
// The least a plan needs, to measure krt40-setip against: one thread, one epoll set over
// non-blocking sockets, one wake-up a tick for every exchange due, the exchange's own schedule
// (3 sends, 20 polls 100 ms apart, one datagram read a poll). No checks, no report, no undo.
// Usage: reference_loop PLAN JOBS   (PLAN: "DEVICE NEW" a line, dotted addresses)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "protocol/device_exchange.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TLine {
    sockaddr_in Device{};
    krt40::TIPv4Address NewAddress;
};

// The state of one exchange in flight. Slots are reused from line to line; Line is an index into
// the plan, and Poll counts the polls since the latest send.
struct TRunning {
    int Socket = -1;
    std::size_t Line = 0;
    int Attempt = 0;
    int Poll = 0;
    // Set when epoll reports the socket, cleared only when a read fails. While datagrams may still
    // be queued it stays set, since the edge-triggered set will not report them again.
    bool Ready = false;
    krt40::TSetAddressRequest Request{};
};

// Reads pairs of words, whatever white space parts them. A pair with an address inet_pton rejects
// is skipped, and a file that cannot be opened gives an empty plan.
std::vector<TLine> ReadPlan(const char* file) {
    std::vector<TLine> lines;
    std::ifstream in(file);
    std::string device;
    std::string next;
    while (in >> device >> next) {
        TLine line;
        line.Device.sin_family = AF_INET;
        line.Device.sin_port = htons(krt40::DevicePort);
        in_addr address{};
        if (::inet_pton(AF_INET, device.c_str(), &line.Device.sin_addr) != 1 ||
            ::inet_pton(AF_INET, next.c_str(), &address) != 1) {
            continue;
        }
        line.NewAddress = krt40::TIPv4Address::FromWireOrder(address.s_addr);
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: reference_loop PLAN JOBS\n";
        return 2;
    }
    const std::vector<TLine> lines = ReadPlan(argv[1]);
    const std::size_t jobs = std::stoul(argv[2]);
    const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
    // Never resized after this, so indexes kept in the queue, the free list and the epoll events
    // stay valid.
    std::vector<TRunning> slots(std::min(jobs, lines.size()));
    std::vector<std::size_t> free;
    // Pushed from the highest down, so that the back of the list hands out slot 0 first.
    for (std::size_t i = slots.size(); i > 0; --i) {
        free.push_back(i - 1);
    }
    // Every deadline is the tick's time plus 100 ms, so the queue stays in order.
    std::deque<std::pair<TClock::time_point, std::size_t>> due;
    std::size_t next = 0;
    std::size_t running = 0;
    std::size_t acknowledged = 0;
    std::size_t silent = 0;
    // One byte more than the longest reply accepted: recv cuts a longer datagram to the buffer,
    // and the extra byte tells it from one that just fits.
    std::array<std::uint8_t, krt40::ReplyBufferSize + 1> buffer{};
    // Starts an attempt with a fresh poll count. Ready is left alone, so a reply to an earlier
    // attempt can still be read and accepted.
    const auto send = [&](TRunning& slot) {
        ++slot.Attempt;
        slot.Poll = 0;
        ::sendto(slot.Socket, slot.Request.data(), slot.Request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&lines[slot.Line].Device), sizeof(sockaddr_in));
    };
    // Closing the socket also takes it out of the epoll set, so the slot can go straight back to
    // the free list.
    const auto finish = [&](std::size_t index) {
        ::close(slots[index].Socket);
        free.push_back(index);
        --running;
    };
    while (true) {
        const TClock::time_point tick = TClock::now();
        // Polls of the exchanges due.
        std::vector<std::size_t> stepped;
        while (!due.empty() && due.front().first <= tick) {
            const std::size_t index = due.front().second;
            due.pop_front();
            TRunning& slot = slots[index];
            bool ack = false;
            if (slot.Ready) {
                const ssize_t size =
                    ::recv(slot.Socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (size < 0) {
                    slot.Ready = false;
                }
                // The lower bound keeps memcmp from matching bytes left by an earlier datagram,
                // and it also rejects the -1 of a failed read.
                ack = size >= 4 && size <= static_cast<ssize_t>(krt40::ReplyBufferSize) &&
                      std::memcmp(buffer.data(), slot.Request.data() + krt40::AckTagOffset, 4) == 0;
            }
            if (ack) {
                ++acknowledged;
                finish(index);
            } else if (++slot.Poll < krt40::PollsPerAttempt) {
                // With 20 polls an attempt, the first 19 without an acknowledgement come here; the
                // 20th sends again or, after the third send, gives the line up.
                stepped.push_back(index);
            } else if (slot.Attempt < krt40::SendAttempts) {
                send(slot);
                stepped.push_back(index);
            } else {
                ++silent;
                finish(index);
            }
        }
        // Lines started where there is room.
        while (next < lines.size() && !free.empty()) {
            // Done after the polls, so a slot freed in this tick takes its next line in the same
            // tick.
            const std::size_t index = free.back();
            free.pop_back();
            TRunning& slot = slots[index];
            // Clears the counters and the Ready flag that the slot's previous exchange left
            // behind.
            slot = TRunning{};
            slot.Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            slot.Line = next++;
            slot.Request = krt40::BuildSetAddressRequest(lines[slot.Line].NewAddress);
            epoll_event event{};
            // Edge-triggered, because a datagram stays unread until its poll is due; a
            // level-triggered set would return at once again and again until then.
            event.events = EPOLLIN | EPOLLET;
            event.data.u64 = index;
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, slot.Socket, &event);
            ++running;
            send(slot);
            stepped.push_back(index);
        }
        // Past this check at least one exchange is running and has an entry in the queue, which
        // the due.front() below relies on.
        if (running == 0) {
            break;
        }
        // One deadline for all exchanges stepped in this tick, taken after their work, so it is
        // never earlier than those already queued.
        const TClock::time_point at = TClock::now() + krt40::PollInterval;
        for (const std::size_t index : stepped) {
            due.emplace_back(at, index);
        }
        // Readiness until the next deadline, to the nanosecond.
        while (true) {
            const auto left = due.front().first - TClock::now();
            if (left.count() <= 0) {
                break;
            }
            // The time left is at most one poll interval, 100 ms, so it fits in the nanoseconds
            // field with zero seconds.
            const timespec limit{0, static_cast<long>(left.count())};
            std::array<epoll_event, 1024> events{};
            // If the call fails, count is -1 and the loop below does nothing; the time left is
            // then worked out afresh.
            const long count = ::syscall(SYS_epoll_pwait2, epoll, events.data(), events.size(),
                                         &limit, nullptr, 0);
            for (long i = 0; i < count; ++i) {
                // Only noted here. The datagram is read at the exchange's own deadline, which
                // keeps to the schedule of one read a poll.
                slots[events[static_cast<std::size_t>(i)].data.u64].Ready = true;
            }
        }
    }
    std::printf("acknowledged %zu, no reply %zu\n", acknowledged, silent);
    ::close(epoll);
    return 0;
}
