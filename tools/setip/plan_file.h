// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets.h"
#include "protocol/ipaddress.h"

namespace krt40 {

// One device of a re-addressing plan, as written and as converted.
struct TPlanLine {
    int LineNumber = 0;
    std::string DeviceText;
    std::string NewText;
    TIPv4Address Device = 0;
    TIPv4Address NewAddress = 0;
};

// A plan as read: its devices in file order, the separator its report is to use, and every
// fault found, one Czech line each, in line order. A plan with faults is never carried out.
struct TPlan {
    std::vector<TPlanLine> Lines;
    char Separator = ',';
    std::vector<std::string> Faults;
};

// Reads a plan: one device a line, DEVICE and NEW separated by blanks, a comma or a semicolon;
// blank lines and lines beginning with # are skipped, and so is a first line of column names
// (one without any digit). UTF-8 with or without a byte-order mark, LF or CRLF. Device texts
// that are not dotted are looked up as host names, so the caller holds a start-up of the
// sockets layer.
TPlan ReadPlan(std::string_view text, TSocketsLayer& sockets);

}  // namespace krt40
