// SPDX-License-Identifier: MIT
// ParseIPAddress on arbitrary bytes: the dotted form must agree with a second, independent
// reading of the rule, a text that fails it must reach the host lookup whole, and every address
// must come back from its formatted text.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/sockets/socket_handles.h"
#include "protocol/typed_address.h"
#include "tests/support/fake_sockets.h"

namespace {

// Four runs of digits joined by single dots at the start of the text, the fourth followed by the
// end or by anything but a dot (or a digit, which would still belong to it).
std::optional<krt40::TIPv4Address> ReadByPattern(const std::string& text) {
    static const std::regex pattern(
        "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)(?:[^.0-9][\\s\\S]*)?$");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) {
        return std::nullopt;
    }
    krt40::TIPv4Address::TBytes bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::string digits = match[i + 1].str();
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        if (digits.size() > 3 || std::stoi(digits) > 255) {
            return std::nullopt;
        }
        bytes[i] = static_cast<std::uint8_t>(std::stoi(digits));
    }
    return krt40::TIPv4Address::FromBytes(bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> log;
    krt40::test::TFakeSockets sockets(log);
    const krt40::TIPv4Address lookedUp = krt40::TIPv4Address::FromBytes({1, 2, 3, 4});
    sockets.Hosts[text] = lookedUp;
    const krt40::TSocketsStartup startup = krt40::TSocketsStartup::Acquire(sockets);

    const std::optional<krt40::TIPv4Address> expected = ReadByPattern(text);
    const krt40::TIPv4Address parsed = krt40::ParseIPAddress(text, sockets);
    if (expected) {
        if (parsed != *expected || !sockets.LookedUp.empty()) {
            std::abort();
        }
        const std::string formatted = krt40::FormatIPAddress(parsed);
        if (krt40::ParseIPAddress(formatted, sockets) != parsed || formatted.size() < 7 ||
            formatted.size() > 15 || !sockets.LookedUp.empty()) {
            std::abort();
        }
    } else if (parsed != lookedUp || sockets.LookedUp != std::vector<std::string>{text}) {
        std::abort();
    }
    return 0;
}
