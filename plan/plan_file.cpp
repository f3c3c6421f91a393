// SPDX-License-Identifier: MIT
#include "plan/plan_file.h"

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <utility>

#include "plan/fault_list.h"
#include "plan/new_address_read.h"
#include "plan/plan_address.h"
#include "protocol/address_range.h"
#include "protocol/messages.h"
#include "text/shown_text.h"

namespace krt40 {
namespace {

// Turns a plan's text into checked lines and a list of faults. ReadPlan first splits and checks
// each line alone; ConvertDevices then resolves names and drops lines with a bad end;
// CheckAcrossLines last compares those that are left. The order matters, since lines are compared
// by address and a named device has none until it is resolved. A bad line is left out and reading
// goes on, so one run can report many faults, while UTF-16 text or too many devices end it at
// once. ReadPlanStream stands apart and gathers bytes up to a limit.
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";
constexpr std::string_view FieldSeparators = " \t,;";
constexpr std::string_view Blanks = " \t";
// How much of the start is looked at for the zero bytes of UTF-16.
constexpr std::size_t Utf16Sample = 4096;
constexpr std::size_t StreamChunk = std::size_t{64} * 1024;

constexpr std::string_view MsgUtf16 =
    "Plán je v kódování UTF-16 (tabulkové programy tak ukládají „text v Unicode“). Uložte ho "
    "jako CSV v kódování UTF-8 a zkuste to znovu.";
constexpr std::string_view MsgHeaderWithDigits =
    "je-li to řádek s názvy sloupců, čte se jako zařízení, protože obsahuje číslici; odstraňte "
    "ji, nebo řádek začněte znakem #.";

// UTF-16 text of Latin letters and digits has a zero byte in every other place; a UTF-8 plan
// has none, bar a stray one.
bool LooksUtf16(std::string_view text) {
    if (text.starts_with(Utf16LittleEndianMark) || text.starts_with(Utf16BigEndianMark)) {
        return true;
    }
    const std::string_view sample = text.substr(0, Utf16Sample);
    const auto zeros = static_cast<std::size_t>(std::count(sample.begin(), sample.end(), '\0'));
    // A quarter of the sample must be zero bytes: "10" in UTF-16 has 2 in 4, while one stray zero
    // in 40 bytes gives 4 against 40 and passes. Without the first test, empty text would count as
    // UTF-16, since 0 >= 0.
    return zeros > 0 && zeros * 4 >= sample.size();
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// The fields of a line. A field in quotes (as spreadsheets write them) may hold separators and
// doubled quotes, and its blanks at either end are dropped; nothing when the quotes do not close
// or text follows them.
std::optional<std::vector<std::string>> SplitFields(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t position = 0;
    while (true) {
        // A run of separators counts as one, so "a,;b" gives two fields and an unquoted empty
        // field vanishes.
        const std::size_t start = line.find_first_not_of(FieldSeparators, position);
        if (start == std::string_view::npos) {
            return fields;
        }
        if (line[start] != '"') {
            // npos is the largest value of its type, so min turns "no separator left" into the end
            // of the line.
            const std::size_t end =
                std::min(line.find_first_of(FieldSeparators, start), line.size());
            fields.emplace_back(line.substr(start, end - start));
            position = end;
            continue;
        }
        std::string field;
        std::size_t at = start + 1;
        while (true) {
            const std::size_t quote = line.find('"', at);
            if (quote == std::string_view::npos) {
                return std::nullopt;
            }
            field.append(line.substr(at, quote - at));
            // A doubled quote stands for one quote and the field goes on: "a""b" in quotes is read
            // as a"b. A single quote closes the field.
            if (quote + 1 < line.size() && line[quote + 1] == '"') {
                field += '"';
                at = quote + 2;
                continue;
            }
            at = quote + 1;
            break;
        }
        if (at < line.size() && FieldSeparators.find(line[at]) == std::string_view::npos) {
            return std::nullopt;
        }
        // Unlike an unquoted one, an empty quoted field is kept, and LineFault refuses it.
        fields.emplace_back(Trimmed(field));
        position = at;
    }
}

bool IsComment(std::string_view line) {
    const std::size_t first = line.find_first_not_of(Blanks);
    return first != std::string_view::npos && line[first] == '#';
}

bool HasDigit(std::string_view line) {
    return std::any_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string PlanLimitFault() {
    return "Plán má víc než " + std::to_string(MaxPlanDevices) +
           " zařízení; rozdělte ho na menší plány.";
}

// Worked out from the text each time, so the answer stays the same after ConvertDevices fills in
// Device.
bool IsNamed(const TPlanLine& line) {
    return !ParsePlanAddress(line.DeviceText);
}

std::string NameFault(const std::string& name, bool unanswered) {
    if (unanswered) {
        return "jméno ZAŘÍZENÍ nelze převést na IP adresu v časovém limitu " +
               std::to_string(NameLookupLimit.count()) +
               " s, překlad jmen neodpověděl: " + Shown(name);
    }
    return "jméno ZAŘÍZENÍ nelze převést na IP adresu: " + Shown(name);
}

// The faults of one line taken alone; a name is left for the resolver.
std::optional<std::string> LineFault(const std::vector<std::string>& fields, std::string_view raw,
                                     TPlanLine& line) {
    if (fields.size() != 2 || fields[0].empty() || fields[1].empty()) {
        return "očekávám dvě adresy, ZAŘÍZENÍ a NOVÁ: " + Shown(raw);
    }
    line.DeviceText = fields[0];
    line.NewText = fields[1];
    // The new address is judged before the device, so a line wrong at both ends reports only the
    // new one here.
    const TNewAddress newAddress = ReadNewAddress(line.NewText, TAddressForm::Plan);
    if (!newAddress.Address) {
        return newAddress.Fault;
    }
    line.NewAddress = *newAddress.Address;
    // For a name, Device keeps its default value until ConvertDevices sets it. Text that looks
    // numeric is refused instead of being passed to the resolver as a name.
    if (const auto device = ParsePlanAddress(line.DeviceText)) {
        line.Device = *device;
    } else if (LooksNumeric(line.DeviceText)) {
        return "ZAŘÍZENÍ není IP adresa ve tvaru a.b.c.d ani jméno: " + Shown(line.DeviceText);
    }
    return std::nullopt;
}

// The faults between lines: a device or a new address twice, and a new address that is another
// line's device, where the order of the exchanges would decide what the devices end up with.
void CheckAcrossLines(const std::vector<TPlanLine>& lines, TFaultList& faults) {
    std::map<TIPv4Address, std::size_t> deviceLines;
    std::map<TIPv4Address, std::size_t> newLines;
    for (const TPlanLine& line : lines) {
        if (const auto [it, added] = deviceLines.emplace(line.Device, line.LineNumber); !added) {
            faults.Add(line.LineNumber, "zařízení " + DeviceShown(line) + " je už na řádku " +
                                            std::to_string(it->second) + ".");
        }
        if (const auto [it, added] = newLines.emplace(line.NewAddress, line.LineNumber); !added) {
            faults.Add(line.LineNumber, "nová IP adresa " + FormatIPAddress(line.NewAddress) +
                                            " je už na řádku " + std::to_string(it->second) + ".");
        }
    }
    // A second pass, because the clashing device may stand on a later line than the new address. A
    // line whose new address is its own device is not a fault here.
    for (const TPlanLine& line : lines) {
        const auto device = deviceLines.find(line.NewAddress);
        if (device != deviceLines.end() && device->second != line.LineNumber) {
            faults.Add(line.LineNumber, "nová IP adresa " + FormatIPAddress(line.NewAddress) +
                                            " je ZAŘÍZENÍM na řádku " +
                                            std::to_string(device->second) +
                                            "; o výsledku by rozhodlo pořadí.");
        }
    }
}

// Gives the named lines their addresses, then keeps only the lines that reach one device each
// and move it where it can still be reached.
std::vector<TPlanLine> ConvertDevices(std::vector<TPlanLine> lines, const TNameResolver& resolve,
                                      std::span<const TLocalNetwork> networks, TEdgeOctet edge,
                                      TFaultList& faults) {
    // A set, so a name used on several lines is asked about once.
    std::set<std::string> names;
    for (const TPlanLine& line : lines) {
        if (IsNamed(line)) {
            names.insert(line.DeviceText);
        }
    }
    const TNamesFound found = names.empty()
                                  ? TNamesFound{}
                                  : resolve(std::vector<std::string>(names.begin(), names.end()));
    std::vector<TPlanLine> kept;
    for (TPlanLine& line : lines) {
        if (IsNamed(line)) {
            const auto address = found.Addresses.find(line.DeviceText);
            if (address == found.Addresses.end()) {
                faults.Add(line.LineNumber,
                           NameFault(line.DeviceText, found.Unanswered.contains(line.DeviceText)));
                continue;
            }
            line.Device = address->second;
        }
        // Needs line.Device, which for a named line was set just above.
        const std::vector<std::string> endFaults =
            LineEndFaults(line.Device, DeviceShown(line), line.NewAddress, networks, edge);
        for (const std::string& fault : endFaults) {
            faults.Add(line.LineNumber, fault);
        }
        if (endFaults.empty()) {
            kept.push_back(std::move(line));
        }
    }
    return kept;
}

}  // namespace

TPlan ReadPlan(std::string_view text, const TNameResolver& resolve,
               std::span<const TLocalNetwork> networks, TEdgeOctet edge) {
    TPlan plan;
    // Checked before the text is split, so the user gets one explanation for the whole plan
    // instead of a fault for line after line.
    if (LooksUtf16(text)) {
        plan.Faults.emplace_back(MsgUtf16);
        return plan;
    }
    if (text.starts_with(ByteOrderMark)) {
        text.remove_prefix(ByteOrderMark.size());
    }
    TFaultList faults;
    std::vector<TPlanLine> lines;
    bool firstContentLine = true;
    std::size_t devices = 0;
    std::size_t lineNumber = 0;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t end = std::min(text.find('\n', position), text.size());
        std::string_view raw = text.substr(position, end - position);
        // Without a final line feed, end is the text's size and position goes one past it, which
        // ends the loop.
        position = end + 1;
        // Counted before anything is skipped, so the numbers in faults match the lines of the
        // file.
        ++lineNumber;
        if (raw.ends_with('\r')) {
            raw.remove_suffix(1);
        }
        if (!IsValidUtf8(raw)) {
            faults.Add(lineNumber, "text není v kódování UTF-8.");
            // A line that is not UTF-8 uses up the place of the header, so a line of column names
            // after it is read as a device.
            firstContentLine = false;
            continue;
        }
        const std::optional<std::vector<std::string>> fields = SplitFields(raw);
        // IsComment is asked separately because a comment with an unclosed quote has no fields at
        // all.
        if ((fields && fields->empty()) || IsComment(raw)) {
            continue;
        }
        const bool first = std::exchange(firstContentLine, false);
        if (first) {
            // Taken before the header is skipped, so a line of column names can set the separator
            // too.
            plan.Separator = ReportSeparatorOf(raw);
            if (!HasDigit(raw)) {
                continue;
            }
        }
        if (++devices > MaxPlanDevices) {
            plan.Faults.push_back(PlanLimitFault());
            return plan;
        }
        TPlanLine line;
        line.LineNumber = lineNumber;
        const std::optional<std::string> fault =
            fields ? LineFault(*fields, raw, line)
                   : std::optional("uvozovky se neuzavírají nebo za nimi pokračuje text: " +
                                   Shown(raw));
        if (fault) {
            faults.Add(lineNumber, *fault);
            const bool anyAddress =
                fields && std::any_of(fields->begin(), fields->end(), [](const std::string& f) {
                    return ParsePlanAddress(f).has_value();
                });
            if (first && !anyAddress) {
                faults.Add(lineNumber, std::string(MsgHeaderWithDigits));
            }
            continue;
        }
        lines.push_back(std::move(line));
    }
    plan.Lines = ConvertDevices(std::move(lines), resolve, networks, edge, faults);
    // Only lines kept by ConvertDevices are compared, so a line already refused causes no further
    // faults here.
    CheckAcrossLines(plan.Lines, faults);
    plan.Faults = faults.Lines();
    // A plan of nothing but comments or a header gets a fault, so it cannot pass as a good plan
    // with no work.
    if (plan.Lines.empty() && plan.Faults.empty()) {
        plan.Faults.emplace_back("Plán neobsahuje žádné zařízení.");
    }
    return plan;
}

std::string DeviceShown(const TPlanLine& line) {
    const std::string dotted = FormatIPAddress(line.Device);
    return line.DeviceText == dotted ? dotted : dotted + " (" + Shown(line.DeviceText) + ")";
}

TPlanText ReadPlanStream(std::istream& in, std::size_t limit) {
    TPlanText text;
    std::array<char, StreamChunk> chunk{};
    while (in) {
        in.read(chunk.data(), chunk.size());
        const auto got = static_cast<std::size_t>(in.gcount());
        // Tested before appending, so Bytes never grows past limit; input of exactly limit bytes
        // is accepted.
        if (text.Bytes.size() + got > limit) {
            // Stops at once: what came so far is dropped, so memory stays at the limit.
            text = TPlanText{{}, true, false};
            return text;
        }
        text.Bytes.append(chunk.data(), got);
    }
    // A short last read sets the end and fail bits in normal use, so only bad() is taken as a read
    // error.
    text.Failed = in.bad();
    return text;
}

}  // namespace krt40
