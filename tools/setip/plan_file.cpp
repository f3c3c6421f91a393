// SPDX-License-Identifier: MIT
#include "tools/setip/plan_file.h"

#include <algorithm>
#include <map>
#include <optional>

#include "protocol/messages.h"
#include "tools/setip/setip_messages.h"
#include "tools/setip/shown_text.h"

namespace krt40 {
namespace {

// Turns the text of a plan into converted lines and a list of faults. ReadPlan cuts the text into
// lines and fields, ConvertLine makes two addresses of each pair, and CheckAcrossLines then
// compares the lines that converted. A fault does not end the reading, so one pass can tell of
// many. Faults are kept with their line numbers until the end, when they are sorted and worded.
// Nothing is kept between calls.
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view FieldSeparators = " \t,;";
constexpr TIPv4Address AllOnes = 0xFFFFFFFF;

// The number stays apart from the text so that faults of both passes can be sorted before AtLine
// puts them into words.
struct TFault {
    int LineNumber;
    std::string Text;
};

// A run of separators counts as one, so "a, b" and "a;;b" both give two fields and an empty column
// disappears.
std::vector<std::string> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t position = 0;
    while (true) {
        const std::size_t start = line.find_first_not_of(FieldSeparators, position);
        if (start == std::string_view::npos) {
            break;
        }
        // The last field has no separator after it; min turns the npos of that search into the
        // line's end.
        const std::size_t end = std::min(line.find_first_of(FieldSeparators, start), line.size());
        std::string_view field = line.substr(start, end - start);
        // Spreadsheets may quote every field.
        if (field.size() >= 2 && field.front() == '"' && field.back() == '"') {
            // The size check above keeps a lone quote from being cut to a negative length. A pair
            // of quotes with nothing inside still counts as a field, an empty one.
            field = field.substr(1, field.size() - 2);
        }
        fields.emplace_back(field);
        position = end;
    }
    return fields;
}

bool IsComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '#';
}

bool HasDigit(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// One semicolon anywhere decides for it, even beside commas; a line separated by blanks gives a
// comma.
char ReportSeparatorOf(std::string_view line) {
    return line.find(';') != std::string_view::npos ? ';' : ',';
}

std::string AtLine(int lineNumber, const std::string& text) {
    return "Řádek " + std::to_string(lineNumber) + ": " + text;
}

// Converts one line's two fields; a fault ends the line's part in the plan.
std::optional<std::string> ConvertLine(TPlanLine& line, TSocketsLayer& sockets) {
    const std::optional<TIPv4Address> newAddress = ParseDottedForm(line.NewText);
    if (!newAddress || *newAddress == 0) {
        return std::string(MsgNewAddressForm) + Shown(line.NewText);
    }
    line.NewAddress = *newAddress;
    // The device may be a host name, so this can wait for a lookup. Zero means that no usable
    // address came of it.
    line.Device = ParseIPAddress(line.DeviceText, sockets);
    if (line.Device == 0) {
        return std::string(MsgDeviceAddress) + ": " + Shown(line.DeviceText);
    }
    if (line.Device == AllOnes) {
        return "ZAŘÍZENÍ 255.255.255.255 by v plánu oslovilo všechna zařízení v síti.";
    }
    return std::nullopt;
}

std::string DeviceShown(const TPlanLine& line) {
    const std::string dotted = FormatIPAddress(line.Device);
    return line.DeviceText == dotted ? dotted : dotted + " (" + Shown(line.DeviceText) + ")";
}

// The faults between lines: a device or a new address twice, and a new address that is another
// line's device, where the order of the exchanges would decide what the devices end up with.
void CheckAcrossLines(const std::vector<TPlanLine>& lines, std::vector<TFault>& faults) {
    // Each map keeps the first line that holds an address, because emplace leaves an existing
    // entry alone; a third repeat also points to the first. The keys are converted addresses, so a
    // name and its dotted form collide.
    std::map<TIPv4Address, int> deviceLines;
    std::map<TIPv4Address, int> newLines;
    for (const TPlanLine& line : lines) {
        if (const auto [it, added] = deviceLines.emplace(line.Device, line.LineNumber); !added) {
            faults.push_back({line.LineNumber, "zařízení " + DeviceShown(line) +
                                                   " je už na řádku " + std::to_string(it->second) +
                                                   "."});
        }
        if (const auto [it, added] = newLines.emplace(line.NewAddress, line.LineNumber); !added) {
            faults.push_back(
                {line.LineNumber, "nová IP adresa " + FormatIPAddress(line.NewAddress) +
                                      " je už na řádku " + std::to_string(it->second) + "."});
        }
    }
    // Needs deviceLines complete, since a new address may be the device of a line further down.
    for (const TPlanLine& line : lines) {
        const auto device = deviceLines.find(line.NewAddress);
        if (device != deviceLines.end() && device->second != line.LineNumber) {
            faults.push_back(
                {line.LineNumber, "nová IP adresa " + FormatIPAddress(line.NewAddress) +
                                      " je ZAŘÍZENÍM na řádku " + std::to_string(device->second) +
                                      "; o výsledku by rozhodlo pořadí."});
        }
    }
}

}  // namespace

TPlan ReadPlan(std::string_view text, TSocketsLayer& sockets) {
    TPlan plan;
    // Left in place, the mark would stick to the first field and hide a # at the start.
    if (text.substr(0, ByteOrderMark.size()) == ByteOrderMark) {
        text.remove_prefix(ByteOrderMark.size());
    }
    std::vector<TFault> faults;
    bool firstContentLine = true;
    int lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t end = std::min(text.find('\n', position), text.size());
        std::string_view raw = text.substr(position, end - position);
        // Without a final line feed, end is text.size(), so position passes it and the loop ends.
        // The count below includes skipped lines, so faults match the file.
        position = end + 1;
        ++lineNumber;
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
        }
        if (!IsValidUtf8(raw)) {
            faults.push_back({lineNumber, "text není v kódování UTF-8."});
            // An unreadable first line uses up the header's chance: a line of column names after
            // it is treated as a device.
            firstContentLine = false;
            continue;
        }
        const std::vector<std::string> fields = SplitFields(raw);
        if (fields.empty() || IsComment(raw)) {
            continue;
        }
        if (firstContentLine) {
            firstContentLine = false;
            // Taken from the column names too, before they are skipped.
            plan.Separator = ReportSeparatorOf(raw);
            if (!HasDigit(raw)) {
                continue;
            }
        }
        if (fields.size() != 2) {
            faults.push_back({lineNumber, "očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: " + Shown(raw)});
            continue;
        }
        TPlanLine line{lineNumber, fields[0], fields[1]};
        if (const auto fault = ConvertLine(line, sockets)) {
            faults.push_back({lineNumber, *fault});
            continue;
        }
        plan.Lines.push_back(std::move(line));
    }
    CheckAcrossLines(plan.Lines, faults);
    // The faults between lines come after all the others; the stable sort merges them in and keeps
    // the order found within one line.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const TFault& a, const TFault& b) { return a.LineNumber < b.LineNumber; });
    for (const TFault& fault : faults) {
        plan.Faults.push_back(AtLine(fault.LineNumber, fault.Text));
    }
    // A plan of comments or column names alone would otherwise pass as faultless.
    if (plan.Lines.empty() && plan.Faults.empty()) {
        plan.Faults.emplace_back("Plán neobsahuje žádné zařízení.");
    }
    return plan;
}

}  // namespace krt40
