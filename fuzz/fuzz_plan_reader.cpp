// SPDX-License-Identifier: MIT
// The plan reader on arbitrary bytes, with a resolver that answers some names, has no answer in
// time for others, and a few subnets of its own; read as it is by default and with edge octets
// allowed. Whatever it accepts keeps the plan's rules by a second, independent reading of them,
// names reach the resolver only when they are no address at all, every fault is one line that
// cannot steer a terminal, what is taken by default is taken as well with edge octets allowed,
// and the undo plan of an accepted plan reads back without a fault.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_file.h"
#include "plan/undo_format.h"
#include "text/shown_text.h"

namespace {

using krt40::TIPv4Address;

// Exactly four runs of decimal digits, each of value 255 at most, joined by single dots.
std::optional<TIPv4Address> ReadStrictly(std::string_view text) {
    TIPv4Address::TBytes bytes{};
    std::size_t part = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = std::min(text.find('.', start), text.size());
        const std::string_view digits = text.substr(start, dot - start);
        if (part >= 4 || digits.empty() ||
            digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (const char c : digits) {
            value = std::min(value * 10 + static_cast<unsigned>(c - '0'), 1000u);
        }
        if (value > 255) {
            return std::nullopt;
        }
        bytes[part++] = static_cast<std::uint8_t>(value);
        if (dot == text.size()) {
            break;
        }
        start = dot + 1;
    }
    return part == 4 ? std::optional(krt40::TIPv4Address::FromBytes(bytes)) : std::nullopt;
}

bool MadeAsANumber(std::string_view text) {
    bool digitOrColon = false;
    for (const char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        const bool control = static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
        if (!digit && !hex && !control && c != 'x' && c != 'X' && c != '.' && c != ':') {
            return false;
        }
        digitOrColon = digitOrColon || digit || c == ':';
    }
    return digitOrColon;
}

struct TNetwork {
    std::uint32_t Address;
    int PrefixLength;
};
// The same subnets as the reader is given, as host-order numbers: the rules below are read on
// those, apart from the reader's own arithmetic.
const TNetwork Networks[] = {
    {0x0A620011, 24}, {0x0A630001, 31}, {0xC0A80105, 32}, {0x7F000001, 8}, {0x0A5E0005, 23}};

std::uint32_t HostBits(const TNetwork& network) {
    return (std::uint32_t{1} << (32 - network.PrefixLength)) - 1;
}

bool InAnySubnet(std::uint32_t value) {
    for (const TNetwork& network : Networks) {
        if ((value & ~HostBits(network)) == (network.Address & ~HostBits(network))) {
            return true;
        }
    }
    return false;
}

// A broadcast, a group, a reserved range, or a network or broadcast address of one of the
// subnets.
bool InARange(std::uint32_t value) {
    if (value == 0xFFFFFFFF || (value >> 24) == 0 || (value >> 28) >= 0xE) {
        return true;
    }
    for (const TNetwork& network : Networks) {
        if (network.PrefixLength > 30) {
            continue;
        }
        const std::uint32_t start = network.Address & ~HostBits(network);
        if (value == start || value == (start | HostBits(network))) {
            return true;
        }
    }
    return false;
}

// Outside every subnet and ending in .0 or .255: behind a router, perhaps a broadcast.
bool AtAnEdge(std::uint32_t value) {
    return ((value & 0xFF) == 0 || (value & 0xFF) == 0xFF) && !InAnySubnet(value);
}

bool ReachesOneDevice(TIPv4Address address, bool edgeAllowed) {
    const std::uint32_t value = address.HostOrder();
    return !InARange(value) && (edgeAllowed || !AtAnEdge(value));
}

// Where a device can still be reached once moved: none of the above, not the machine's own, not
// loopback or link-local.
bool ReachableNew(TIPv4Address address, bool edgeAllowed) {
    const std::uint32_t value = address.HostOrder();
    for (const TNetwork& network : Networks) {
        if (value == network.Address) {
            return false;
        }
    }
    return ReachesOneDevice(address, edgeAllowed) && (value >> 24) != 127 &&
           (value >> 16) != 0xA9FE;
}

// Safe on a terminal: well-formed UTF-8 with no C0, DEL or C1 control and no bidirectional
// embedding, override or isolate, and so one line that reads as it is.
bool TerminalSafe(const std::string& text) {
    if (!krt40::IsValidUtf8(text)) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto next = [&](std::size_t k) {
            return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
        };
        const bool c1 = byte == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F;
        // U+202A to U+202E are E2 80 AA to AE, U+2066 to U+2069 are E2 81 A6 to A9.
        const bool bidirectional =
            byte == 0xE2 && ((next(1) == 0x80 && next(2) >= 0xAA && next(2) <= 0xAE) ||
                             (next(1) == 0x81 && next(2) >= 0xA6 && next(2) <= 0xA9));
        if (byte < 0x20 || byte == 0x7F || c1 || bidirectional) {
            return false;
        }
    }
    return true;
}

std::uint32_t HashOf(const std::string& name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash;
}

// A name resolves unless its length is a multiple of 3, or its hash says it had no answer in
// time; its address comes from its bytes, so that some names land on broadcasts, groups and
// addresses ending in .255.
std::optional<TIPv4Address> AddressOfName(const std::string& name) {
    if (name.size() % 3 == 0) {
        return std::nullopt;
    }
    const std::uint32_t hash = HashOf(name);
    return hash % 5 == 0   ? krt40::TIPv4Address::FromBytes({10, 98, 0, 255})
           : hash % 5 == 1 ? krt40::TIPv4Address::FromBytes({10, 81, 0, 255})
                           : krt40::TIPv4Address::FromWireOrder(hash);
}

bool UnansweredInTime(const std::string& name) {
    return name.size() % 3 != 0 && HashOf(name) % 7 == 3;
}

const std::vector<krt40::TLocalNetwork> LocalNetworks = [] {
    std::vector<krt40::TLocalNetwork> networks;
    for (const TNetwork& network : Networks) {
        networks.push_back(
            {krt40::TIPv4Address::FromHostOrder(network.Address), network.PrefixLength});
    }
    return networks;
}();

// Reads the plan once, checks it against the rules, and gives it.
krt40::TPlan CheckReading(std::string_view text, krt40::TEdgeOctet edge) {
    const bool edgeAllowed = edge == krt40::TEdgeOctet::Allowed;
    int calls = 0;
    std::map<std::string, TIPv4Address> resolved;
    std::set<std::string> unanswered;
    const krt40::TNameResolver resolve = [&](const std::vector<std::string>& names) {
        ++calls;
        krt40::TNamesFound found;
        for (const std::string& name : names) {
            if (name.empty() || ReadStrictly(name) || MadeAsANumber(name) ||
                found.Addresses.count(name) != 0 || resolved.count(name) != 0) {
                std::abort();
            }
            if (UnansweredInTime(name)) {
                found.Unanswered.insert(name);
            } else if (const auto address = AddressOfName(name)) {
                found.Addresses.emplace(name, *address);
            }
        }
        resolved.insert(found.Addresses.begin(), found.Addresses.end());
        unanswered = found.Unanswered;
        return found;
    };
    const krt40::TPlan plan = krt40::ReadPlan(text, resolve, LocalNetworks, edge);

    if (calls > 1 || plan.Faults.size() > krt40::MaxPlanFaultsListed + 1 ||
        plan.Lines.size() > krt40::MaxPlanDevices) {
        std::abort();
    }
    for (const std::string& fault : plan.Faults) {
        if (fault.empty() || !TerminalSafe(fault)) {
            std::abort();
        }
    }
    if (!plan.Faults.empty()) {
        return plan;
    }
    if (plan.Lines.empty()) {
        std::abort();
    }
    std::set<TIPv4Address> devices;
    std::set<TIPv4Address> newAddresses;
    std::size_t lastLine = 0;
    for (const krt40::TPlanLine& line : plan.Lines) {
        const std::optional<TIPv4Address> newAddress = ReadStrictly(line.NewText);
        const std::optional<TIPv4Address> dotted = ReadStrictly(line.DeviceText);
        const auto named = resolved.find(line.DeviceText);
        const bool deviceRight = dotted ? *dotted == line.Device
                                        : named != resolved.end() && named->second == line.Device;
        if (!newAddress || *newAddress != line.NewAddress || line.NewAddress.IsUnspecified() ||
            !deviceRight || unanswered.count(line.DeviceText) != 0 ||
            !ReachesOneDevice(line.Device, edgeAllowed) ||
            !ReachableNew(line.NewAddress, edgeAllowed) || line.LineNumber <= lastLine ||
            !devices.insert(line.Device).second || !newAddresses.insert(line.NewAddress).second) {
            std::abort();
        }
        lastLine = line.LineNumber;
    }
    for (const krt40::TPlanLine& line : plan.Lines) {
        // A new address may be its own line's device, never another's.
        if (devices.count(line.NewAddress) != 0 && line.NewAddress != line.Device) {
            std::abort();
        }
    }
    return plan;
}

// Every line moved; its undo plan is read as a plan is by default.
void CheckUndo(const krt40::TPlan& plan) {
    const krt40::TLineResult moved{krt40::TLineOutcome::Acknowledged, "", 1, 1,
                                   std::chrono::milliseconds(1)};
    const std::string undo =
        krt40::BuildUndoPlan(plan.Lines, std::vector<krt40::TLineResult>(plan.Lines.size(), moved),
                             plan.Separator, LocalNetworks);
    const krt40::TNameResolver none = [](const std::vector<std::string>&) {
        std::abort();
        return krt40::TNamesFound{};
    };
    const krt40::TPlan back = krt40::ReadPlan(undo, none, LocalNetworks);
    // Either it puts lines back, all of them taken, or it is comments alone.
    const bool onlyComments =
        back.Faults == std::vector<std::string>{"Plán neobsahuje žádné zařízení."};
    if ((!back.Faults.empty() && !onlyComments) || back.Lines.size() > plan.Lines.size()) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const krt40::TPlan strict = CheckReading(text, krt40::TEdgeOctet::Refused);
    const krt40::TPlan allowing = CheckReading(text, krt40::TEdgeOctet::Allowed);
    if (strict.Faults.empty()) {
        // The option only ever takes more.
        if (!allowing.Faults.empty() || allowing.Lines.size() != strict.Lines.size()) {
            std::abort();
        }
    }
    if (allowing.Faults.empty()) {
        CheckUndo(allowing);
    }
    return 0;
}
