// SPDX-License-Identifier: MIT
// A stand-in device that really moves: run in a device namespace of its own, it listens on UDP
// 8738 at every address of that namespace, and on a request that the device accepts it takes the
// new address on its interface (ip addr replace NEW/PREFIX dev INTERFACE, so that a repeated
// request is taken again), with --move first giving up the address the request came to, and
// then acknowledges, or with --lose-ack does not. One line per datagram on standard output. Ends on
// SIGINT or SIGTERM, or after --seconds. Usage: moving_device --interface NAME [--prefix N]
// [--move] [--lose-ack] [--seconds N]
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/sockets/socket_address_conversion.h"
#include "protocol/device_exchange.h"
#include "protocol/ipv4_address.h"
#include "tools/emulator/request_check.h"

extern char** environ;

namespace {

volatile std::sig_atomic_t Stop = 0;

void AskToStop(int /*signal*/) {
    Stop = 1;
}

struct TOptions {
    std::string Interface;
    int Prefix = 24;
    bool Move = false;
    bool LoseAck = false;
    int Seconds = 120;
};

// Runs ip with the arguments given and waits for it; true when it succeeded.
bool RunIp(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "ip");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, "ip", nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sole owner of the listening socket.
class TListener {
public:
    TListener() : Descriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP)) {}
    TListener(const TListener&) = delete;
    TListener& operator=(const TListener&) = delete;
    ~TListener() {
        if (Descriptor >= 0) {
            ::close(Descriptor);
        }
    }
    int Get() const { return Descriptor; }

private:
    int Descriptor;
};

bool ParseOptions(int argc, char** argv, TOptions& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--move") {
            options.Move = true;
        } else if (option == "--lose-ack") {
            options.LoseAck = true;
        } else if (i + 1 < argc && option == "--interface") {
            options.Interface = argv[++i];
        } else if (i + 1 < argc && option == "--prefix") {
            options.Prefix = std::stoi(argv[++i]);
        } else if (i + 1 < argc && option == "--seconds") {
            options.Seconds = std::stoi(argv[++i]);
        } else {
            return false;
        }
    }
    return !options.Interface.empty();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace krt40;
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: moving_device --interface NAME [--prefix N] [--move] [--lose-ack] "
                     "[--seconds N]\n";
        return 2;
    }
    (void)std::signal(SIGINT, AskToStop);
    (void)std::signal(SIGTERM, AskToStop);
    const TListener listener;
    const int on = 1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(DevicePort);
    if (listener.Get() < 0 ||
        ::setsockopt(listener.Get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
        ::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        std::cerr << "cannot listen on 0.0.0.0:" << DevicePort << '\n';
        return 1;
    }
    std::cout << "naslouchá na 0.0.0.0:" << DevicePort << std::endl;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(options.Seconds);
    std::vector<std::uint8_t> buffer(65536);
    int seen = 0;
    while (Stop == 0 && std::chrono::steady_clock::now() < end) {
        pollfd entry{listener.Get(), POLLIN, 0};
        if (::poll(&entry, 1, 100) <= 0) {
            continue;
        }
        sockaddr_in sender{};
        iovec data{buffer.data(), buffer.size()};
        alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(in_pktinfo))> control{};
        msghdr message{};
        message.msg_name = &sender;
        message.msg_namelen = sizeof sender;
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control.data();
        message.msg_controllen = control.size();
        const ssize_t received = ::recvmsg(listener.Get(), &message, 0);
        if (received < 0) {
            continue;
        }
        // The address the request came to: the one a moving device gives up.
        in_addr to{};
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
             header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(header), sizeof info);
                to = info.ipi_addr;
            }
        }
        const TIPv4Address old = TIPv4Address::FromWireOrder(to.s_addr);
        const TIPv4Address from = FromSockaddr(sender).Address;
        std::string line = "[" + std::to_string(++seen) + "] " + FormatIPAddress(from) + " → " +
                           FormatIPAddress(old) + ": ";
        const TRequestVerdict verdict =
            CheckSetAddressRequest(std::span(buffer.data(), static_cast<std::size_t>(received)));
        if (!verdict.Accepted) {
            std::cout << line << "odmítnuto, " << verdict.Reason << std::endl;
            continue;
        }
        const std::string taken = FormatIPAddress(verdict.NewAddress);
        line += "přijato, nová IP adresa " + taken;
        const std::string prefix = "/" + std::to_string(options.Prefix);
        // The old address goes first: removing a subnet's first address would take the new one,
        // added after it in the same subnet, with it.
        const bool moves = options.Move && verdict.NewAddress != old;
        if (moves &&
            !RunIp({"addr", "del", FormatIPAddress(old) + prefix, "dev", options.Interface})) {
            std::cout << line << ", starou nelze odebrat" << std::endl;
            continue;
        }
        if (!RunIp({"addr", "replace", taken + prefix, "dev", options.Interface})) {
            std::cout << line << ", adresu nelze převzít" << std::endl;
            continue;
        }
        line += moves ? ", převzata, stará odebrána" : ", převzata";
        if (options.LoseAck) {
            line += ", potvrzení ztraceno";
        } else {
            const std::array<std::uint8_t, 4> acknowledgement{0x00, 0x00, 0x07, 0x00};
            if (::sendto(listener.Get(), acknowledgement.data(), acknowledgement.size(), 0,
                         reinterpret_cast<const sockaddr*>(&sender), sizeof sender) < 0) {
                line += ", potvrzení nelze odeslat";
            }
        }
        std::cout << line << std::endl;
    }
    return 0;
}
