// SPDX-License-Identifier: MIT
// Probes the addresses given with the system's ICMP echo, side by side, for the scripts that
// test and measure it: the method on the first line, then one line per address in the order
// given (address, answer, echo requests sent, what was found, ARP requests, reason), then the
// time the whole run took. With --arp, an on-link address is free only after ARP_TRIES
// unanswered ARP requests, made within ARP_TIMEOUT_MS.
// Usage: echo_probe_run TRIES TIMEOUT_MS [--arp ARP_TRIES ARP_TIMEOUT_MS] ADDRESS...
#include <charconv>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "platform/echo/echo_probe.h"
#include "protocol/ipv4_address.h"

namespace {

const char* MethodName(krt40::TEchoMethod method) {
    switch (method) {
        case krt40::TEchoMethod::PingSocket:
            return "ping-socket";
        case krt40::TEchoMethod::RawSocket:
            return "raw-socket";
        case krt40::TEchoMethod::IcmpApi:
            return "icmp-api";
        case krt40::TEchoMethod::None:
            break;
    }
    return "none";
}

const char* AnswerName(krt40::TEchoAnswer answer) {
    switch (answer) {
        case krt40::TEchoAnswer::Answered:
            return "answered";
        case krt40::TEchoAnswer::NotAnswered:
            return "not-answered";
        case krt40::TEchoAnswer::CannotProbe:
            break;
    }
    return "cannot-probe";
}

const char* FoundName(krt40::TEchoFound found) {
    switch (found) {
        case krt40::TEchoFound::EchoReply:
            return "echo-reply";
        case krt40::TEchoFound::ErrorFromAddress:
            return "error-from-address";
        case krt40::TEchoFound::ArpAnswer:
            return "arp-answer";
        case krt40::TEchoFound::NoEchoReply:
            return "no-echo-reply";
        case krt40::TEchoFound::NoArpAnswer:
            return "no-arp-answer";
        case krt40::TEchoFound::RouterError:
            return "router-error";
        case krt40::TEchoFound::NotProbed:
            break;
    }
    return "not-probed";
}

bool ReadNumber(const char* text, int& value) {
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() && value > 0;
}

}  // namespace

int main(int argc, char** argv) {
    int tries = 0;
    int timeout = 0;
    int arpTries = 0;
    int arpTimeout = 0;
    int first = 3;
    if (argc > 3 && std::string_view(argv[3]) == "--arp") {
        first = 6;
    }
    if (argc <= first || !ReadNumber(argv[1], tries) || !ReadNumber(argv[2], timeout) ||
        (first == 6 && (!ReadNumber(argv[4], arpTries) || !ReadNumber(argv[5], arpTimeout)))) {
        std::cerr << "usage: echo_probe_run TRIES TIMEOUT_MS [--arp ARP_TRIES ARP_TIMEOUT_MS] "
                     "ADDRESS...\n";
        return 2;
    }
    std::vector<krt40::TIPv4Address> addresses;
    for (int i = first; i < argc; ++i) {
        const auto address = krt40::ParseDottedForm(argv[i]);
        if (!address) {
            std::cerr << "not an address: " << argv[i] << '\n';
            return 2;
        }
        addresses.push_back(*address);
    }
    const auto start = std::chrono::steady_clock::now();
    const krt40::TEchoProbeRun run = krt40::SystemEchoProbe().ProbeEchoes(
        addresses, {.Tries = tries,
                    .Timeout = std::chrono::milliseconds(timeout),
                    .ArpTries = arpTries,
                    .ArpTimeout = std::chrono::milliseconds(arpTimeout)});
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::cout << "method " << MethodName(run.Method) << ' ' << run.Reason << '\n';
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        const krt40::TEchoResult& result = run.Results[i];
        std::cout << krt40::FormatIPAddress(addresses[i]) << ' ' << AnswerName(result.Answer())
                  << ' ' << result.Tries << ' ' << FoundName(result.Found) << ' '
                  << result.ArpRequests << ' ' << result.Reason << '\n';
    }
    std::cout << "elapsed " << elapsed.count() << " ms\n";
    return 0;
}
