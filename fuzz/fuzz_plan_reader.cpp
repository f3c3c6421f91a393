// SPDX-License-Identifier: MIT
// The plan reader on arbitrary bytes, with a resolver that answers some names and a few subnets
// of its own: whatever it accepts keeps the plan's rules by a second, independent reading of
// them, names reach the resolver only when they are no address at all, and every fault is one
// line that cannot steer a terminal.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "plan/plan_file.h"
#include "text/shown_text.h"

namespace {

using krt40::TIPv4Address;

std::uint32_t Numeric(TIPv4Address address) {
    const auto bytes = krt40::IPv4AddressBytes(address);
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

// Exactly four runs of decimal digits, each of value 255 at most, joined by single dots.
std::optional<TIPv4Address> ReadStrictly(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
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
    return part == 4 ? std::optional(krt40::IPv4AddressFromBytes(bytes)) : std::nullopt;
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
    std::uint32_t Start;
    int PrefixLength;
};
// The same subnets as the reader is given, numerically.
const TNetwork Networks[] = {{0x0A620000, 24}, {0x0A630000, 31}, {0xC0A80105, 32}, {0x7F000000, 8}};

bool ReachesOneDevice(TIPv4Address address) {
    const std::uint32_t value = Numeric(address);
    if (value == 0xFFFFFFFF || (value >> 24) == 0 || (value >> 28) >= 0xE) {
        return false;
    }
    for (const TNetwork& network : Networks) {
        if (network.PrefixLength > 30) {
            continue;
        }
        const std::uint32_t hostBits = (std::uint32_t{1} << (32 - network.PrefixLength)) - 1;
        if (value == network.Start || value == (network.Start | hostBits)) {
            return false;
        }
    }
    return true;
}

// Safe on a terminal: well-formed UTF-8 with no C0, DEL or C1 control, and so one line.
bool TerminalSafe(const std::string& text) {
    if (!krt40::IsValidUtf8(text)) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (byte < 0x20 || byte == 0x7F || c1) {
            return false;
        }
    }
    return true;
}

// A name resolves unless its length is a multiple of 3; its address comes from its bytes, so
// that some names land on broadcasts and groups.
std::optional<TIPv4Address> AddressOfName(const std::string& name) {
    if (name.size() % 3 == 0) {
        return std::nullopt;
    }
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    }
    return hash % 5 == 0 ? krt40::IPv4AddressFromBytes({10, 98, 0, 255}) : hash;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<krt40::TLocalNetwork> networks{
        {krt40::IPv4AddressFromBytes({10, 98, 0, 17}), 24},
        {krt40::IPv4AddressFromBytes({10, 99, 0, 1}), 31},
        {krt40::IPv4AddressFromBytes({192, 168, 1, 5}), 32},
        {krt40::IPv4AddressFromBytes({127, 0, 0, 1}), 8}};
    int calls = 0;
    std::map<std::string, TIPv4Address> resolved;
    const krt40::TNameResolver resolve = [&](const std::vector<std::string>& names) {
        ++calls;
        std::map<std::string, TIPv4Address> found;
        for (const std::string& name : names) {
            if (name.empty() || ReadStrictly(name) || MadeAsANumber(name) ||
                found.count(name) != 0 || resolved.count(name) != 0) {
                std::abort();
            }
            if (const auto address = AddressOfName(name)) {
                found.emplace(name, *address);
            }
        }
        resolved.insert(found.begin(), found.end());
        return found;
    };
    const krt40::TPlan plan = krt40::ReadPlan(text, resolve, networks);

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
        return 0;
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
        if (!newAddress || *newAddress != line.NewAddress || line.NewAddress == 0 || !deviceRight ||
            !ReachesOneDevice(line.Device) || line.LineNumber <= lastLine ||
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
    return 0;
}
