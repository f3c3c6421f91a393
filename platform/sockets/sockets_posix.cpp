// SPDX-License-Identifier: MIT
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/sockets/readiness_wait.h"
#include "platform/sockets/socket_address_conversion.h"
#include "platform/sockets/sockets.h"
#include "platform/sockets/startup_count.h"

namespace krt40 {
namespace {

// Carries out the layer's IPv4 UDP calls with POSIX ones. A handle from CreateUdpSocket is a plain
// file descriptor, which the caller passes back to set broadcast, bind, send, wait and receive
// until CloseSocket gives it up; the class keeps no record of it. A failed send, wait or receive
// comes back as -1. Startup, Cleanup and LookupHost share one count, and a name is looked up only
// while a start-up is held.
class TPosixSockets final : public TSocketsLayer {
public:
    // POSIX sockets need no start-up; the count stands in for it so that the host lookup behaves
    // as it does where start-up is real.
    int Startup() override {
        return Startups.Add([] { return 0; });
    }

    void Cleanup() override {
        // Nothing to undo in the system, but Release still takes the lock exclusively, so this
        // waits for lookups already running.
        Startups.Release([] {});
    }

    int StartupsHeld() const override { return Startups.Held(); }

    TSocketHandle CreateUdpSocket() override {
        // SOCK_CLOEXEC is set in the same call, so no other thread can start a program that
        // inherits the descriptor in between.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
        return fd < 0 ? InvalidSocketHandle : fd;
    }

    int EnableBroadcast(TSocketHandle socket) override {
        // Without SO_BROADCAST the system refuses a send to a broadcast address.
        const int on = 1;
        return ::setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }

    int Bind(TSocketHandle socket, const TSocketAddress& local) override {
        const sockaddr_in address = ToSockaddr(local);
        return ::bind(static_cast<int>(socket), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == 0
                   ? 0
                   : -1;
    }

    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        const sockaddr_in address = ToSockaddr(destination);
        return ::sendto(static_cast<int>(socket), datagram.data(), datagram.size(), MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }

    int WaitReadable(TSocketHandle socket, std::chrono::microseconds timeout) override {
        pollfd entry{static_cast<int>(socket), POLLIN, 0};
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        // ppoll takes whole seconds and the rest in nanoseconds: 1,500,000 microseconds become 1
        // second and 500,000 * 1000 = 500,000,000 nanoseconds.
        const timespec limit{static_cast<std::time_t>(seconds.count()),
                             static_cast<long>((timeout - seconds).count() * 1000)};
        const int ready = ::ppoll(&entry, 1, &limit, nullptr);
        // Zero means the time ran out. A signal that interrupts the wait also gives -1, possibly
        // before the timeout.
        if (ready <= 0) {
            return ready < 0 ? -1 : 0;
        }
        // poll reports POLLERR, POLLHUP and POLLNVAL unasked, so a positive count alone does not
        // mean that there is something to read.
        return (entry.revents & POLLIN) != 0 ? 1 : -1;
    }

    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        // MSG_TRUNC makes the call return the datagram's real length, so that a datagram too long
        // for the buffer is refused instead of being read cut short. MSG_DONTWAIT, because a
        // socket told readable may have nothing left once the kernel drops a datagram whose
        // checksum fails.
        const ssize_t received =
            ::recvfrom(static_cast<int>(socket), buffer.data(), buffer.size(),
                       MSG_TRUNC | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            return -1;
        }
        // Set before the length check, so a datagram refused as too long still changes sender; a
        // failed receive leaves it alone.
        sender = FromSockaddr(from);
        // With a 512-byte buffer, a 600-byte datagram gives 600 here. The receive itself
        // succeeded, so errno has to be set by hand.
        if (static_cast<std::size_t>(received) > buffer.size()) {
            errno = EMSGSIZE;
            return -1;
        }
        return received;
    }

    void CloseSocket(TSocketHandle socket) override { ::close(static_cast<int>(socket)); }

    std::optional<TIPv4Address> LookupHost(const std::string& name) override {
        // A name with a NUL in it would be looked up cut short, as another name.
        if (name.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        return Startups.WhileHeld([&name]() -> std::optional<TIPv4Address> {
            // getaddrinfo gives each caller its own list, so lookups may run on several threads.
            addrinfo hints{};
            hints.ai_family = AF_INET;
            // One socket type keeps getaddrinfo from listing the same address once for each type.
            hints.ai_socktype = SOCK_DGRAM;
            addrinfo* found = nullptr;
            if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
                return std::nullopt;
            }
            std::optional<TIPv4Address> result;
            // Only the first address found is used, and it is copied into result before the list
            // is freed.
            if (found->ai_family == AF_INET && found->ai_addr != nullptr) {
                result =
                    FromSockaddr(*reinterpret_cast<const sockaddr_in*>(found->ai_addr)).Address;
            }
            ::freeaddrinfo(found);
            return result;
        });
    }

    std::optional<std::vector<TLocalNetwork>> LocalNetworks() override {
        ifaddrs* first = nullptr;
        if (::getifaddrs(&first) != 0) {
            return std::nullopt;
        }
        // Frees the list on every way out, also when push_back throws.
        const std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> held(first, &::freeifaddrs);
        std::vector<TLocalNetwork> networks;
        for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
            // An interface may have no address at all, so the null checks must come before
            // sa_family is read.
            if (entry->ifa_addr == nullptr || entry->ifa_netmask == nullptr ||
                entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0) {
                continue;
            }
            const auto& address = *reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            const auto& mask = *reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask);
            networks.push_back({FromSockaddr(address).Address,
                                std::popcount(FromSockaddr(mask).Address.HostOrder())});
        }
        return networks;
    }

    std::unique_ptr<TReadinessWait> OpenReadinessWait() override {
        return OpenSystemReadinessWait();
    }

private:
    TStartupCount Startups;
};

}  // namespace

TSocketsLayer& SystemSockets() {
    // Built on the first call, safely even from several threads; one object means one start-up
    // count for the whole process.
    static TPosixSockets sockets;
    return sockets;
}

}  // namespace krt40
