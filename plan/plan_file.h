// SPDX-License-Identifier: MIT
// Reading a plan of many devices and checking every line before anything is sent.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <istream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plan/fault_list.h"
#include "plan/plan_address.h"
#include "platform/sockets/sockets.h"
#include "protocol/ipv4_address.h"

namespace krt40 {

// The largest plan read, in bytes and in device lines: a plan is a list a person keeps, not a
// stream.
inline constexpr std::size_t MaxPlanMebibytes = 4;
inline constexpr std::size_t MaxPlanBytes = MaxPlanMebibytes * 1024 * 1024;
inline constexpr std::size_t MaxPlanDevices = 65536;
// The longest a plan's names may take to resolve, all of them together: a resolver that does not
// answer must not hold the plan for minutes.
inline constexpr std::chrono::seconds NameLookupLimit{15};

// One device of a re-addressing plan, as written and as converted.
struct TPlanLine {
    std::size_t LineNumber = 0;
    std::string DeviceText;
    std::string NewText;
    TIPv4Address Device;
    TIPv4Address NewAddress;
};

// The UTF-8 byte order mark an editor may put before a plan or a report; it is skipped.
inline constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The separator a report takes from its plan's first line of content, and a report read back
// from its header: a semicolon where the line has one, else a comma.
inline char ReportSeparatorOf(std::string_view line) {
    return line.find(';') != std::string_view::npos ? ';' : ',';
}

// A plan as read: its devices in file order, the separator its report is to use, and the faults
// found, one Czech line each, in line order, the last perhaps a count of those not listed. A
// plan with faults is never carried out.
struct TPlan {
    std::vector<TPlanLine> Lines;
    char Separator = ',';
    std::vector<std::string> Faults;
};

// What became of the names asked about: the addresses of those that resolved, and those that
// had no answer within NameLookupLimit; a name in neither did not resolve.
struct TNamesFound {
    std::map<std::string, TIPv4Address> Addresses;
    std::set<std::string> Unanswered;
};

// Resolves the host names it is asked about, all in one call.
using TNameResolver = std::function<TNamesFound(const std::vector<std::string>&)>;

// Reads a plan: one device a line, DEVICE and NEW separated by blanks, a comma or a semicolon,
// each perhaps in quotes; blank lines and lines beginning with # are skipped, and so is a first
// line of column names (one without any digit). UTF-8 with or without a byte-order mark, LF or
// CRLF. Addresses are a.b.c.d exactly; a DEVICE in another form is a host name, unless it is made
// as a number is. Names go to resolve, once, all together; nothing else leaves this function.
// A DEVICE that would reach other devices than one (a broadcast, a group, a subnet of the given
// networks, unless edge allows it an address outside them that ends in .0 or .255) is a fault,
// and so is a NEW where the device could not be reached.
TPlan ReadPlan(std::string_view text, const TNameResolver& resolve,
               std::span<const TLocalNetwork> networks, TEdgeOctet edge = TEdgeOctet::Refused);

// How a plan's device is named to the user: the address the exchange goes to, and the text it
// came from when that is not the same.
std::string DeviceShown(const TPlanLine& line);

// A plan's bytes as read from a stream, which stops as soon as there are more than limit of them.
struct TPlanText {
    std::string Bytes;
    bool TooLarge = false;
    bool Failed = false;
};
TPlanText ReadPlanStream(std::istream& in, std::size_t limit = MaxPlanBytes);

}  // namespace krt40
