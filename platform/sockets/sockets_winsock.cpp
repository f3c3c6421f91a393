// SPDX-License-Identifier: MIT
#include <winsock.h>

#include <cstring>

#include "platform/sockets/local_networks_windows.h"
#include "platform/sockets/readiness_wait.h"
#include "platform/sockets/socket_address_conversion.h"
#include "platform/sockets/sockets.h"
#include "platform/sockets/startup_count.h"

namespace krt40 {
namespace {

SOCKET ToSocket(TSocketHandle handle) {
    return static_cast<SOCKET>(handle);
}

// Windows Sockets 1.1 from wsock32. The layer counts its own start-ups as well, in step with
// WSAStartup and WSACleanup, so that StartupsHeld can answer and the lookup keeps its rule.
class TWinsockSockets final : public TSocketsLayer {
public:
    int Startup() override {
        return Startups.Add([] {
            WSADATA data;
            return ::WSAStartup(0x0101, &data);
        });
    }

    void Cleanup() override {
        Startups.Release([] { ::WSACleanup(); });
    }

    int StartupsHeld() const override { return Startups.Held(); }

    TSocketHandle CreateUdpSocket() override {
        const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        return socket == INVALID_SOCKET ? InvalidSocketHandle : static_cast<TSocketHandle>(socket);
    }

    int EnableBroadcast(TSocketHandle socket) override {
        const BOOL on = TRUE;
        return ::setsockopt(ToSocket(socket), SOL_SOCKET, SO_BROADCAST,
                            reinterpret_cast<const char*>(&on), sizeof on);
    }

    int Bind(TSocketHandle socket, const TSocketAddress& local) override {
        const sockaddr_in address = ToSockaddr(local);
        return ::bind(ToSocket(socket), reinterpret_cast<const sockaddr*>(&address),
                      sizeof address) == SOCKET_ERROR
                   ? -1
                   : 0;
    }

    std::ptrdiff_t SendTo(TSocketHandle socket, std::span<const std::uint8_t> datagram,
                          const TSocketAddress& destination) override {
        const sockaddr_in address = ToSockaddr(destination);
        return ::sendto(ToSocket(socket), reinterpret_cast<const char*>(datagram.data()),
                        static_cast<int>(datagram.size()), 0,
                        reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }

    int WaitReadable(TSocketHandle socket, std::chrono::microseconds timeout) override {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(ToSocket(socket), &readable);
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
        timeval limit{static_cast<long>(seconds.count()),
                      static_cast<long>((timeout - seconds).count())};
        const int ready = ::select(0, &readable, nullptr, nullptr, &limit);
        return ready == SOCKET_ERROR ? -1 : ready;
    }

    std::ptrdiff_t ReceiveFrom(TSocketHandle socket, std::span<std::uint8_t> buffer,
                               TSocketAddress& sender) override {
        sockaddr_in from{};
        int fromLength = sizeof from;
        // Winsock refuses a datagram longer than the buffer itself (WSAEMSGSIZE).
        const int received = ::recvfrom(ToSocket(socket), reinterpret_cast<char*>(buffer.data()),
                                        static_cast<int>(buffer.size()), 0,
                                        reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received == SOCKET_ERROR) {
            return -1;
        }
        sender = FromSockaddr(from);
        return received;
    }

    void CloseSocket(TSocketHandle socket) override { ::closesocket(ToSocket(socket)); }

    std::optional<TIPv4Address> LookupHost(const std::string& name) override {
        // A name with a NUL in it would be looked up cut short, as another name.
        if (name.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        // Counted here too, not left to Winsock: Wine answers without any start-up.
        return Startups.WhileHeld([&name]() -> std::optional<TIPv4Address> {
            // Winsock keeps the entry in storage of the calling thread, so lookups on several
            // threads at once do not overwrite each other's answer; it is copied out at once.
            // NOLINTNEXTLINE(concurrency-mt-unsafe): safe on Windows, as said above.
            const hostent* entry = ::gethostbyname(name.c_str());
            if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_length != 4 ||
                entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr) {
                return std::nullopt;
            }
            TIPv4Address::TBytes address{};
            std::memcpy(address.data(), entry->h_addr_list[0], address.size());
            return TIPv4Address::FromBytes(address);
        });
    }

    std::optional<std::vector<TLocalNetwork>> LocalNetworks() override { return AdapterNetworks(); }

    std::unique_ptr<TReadinessWait> OpenReadinessWait() override {
        return OpenSystemReadinessWait();
    }

private:
    TStartupCount Startups;
};

}  // namespace

TSocketsLayer& SystemSockets() {
    static TWinsockSockets sockets;
    return sockets;
}

}  // namespace krt40
