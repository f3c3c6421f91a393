// SPDX-License-Identifier: MIT
// The plan that puts back what a plan run changed.
#include "plan/undo_format.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "plan/plan_address.h"
#include "text/filled_text.h"
#include "text/shown_text.h"

namespace krt40 {
namespace {

// A comment must stay on its one line.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Where the line went, as the comment names it: the device as the plan's table shows it; the
// name alone where its address is not known.
std::string LineShown(const TPlanLine& line) {
    return "řádek " + std::to_string(line.LineNumber) + ", " +
           (line.Device.IsUnspecified() ? Shown(line.DeviceText) : DeviceShown(line)) + " → " +
           FormatIPAddress(line.NewAddress);
}

// The line that moves the device back, without its line end.
std::string WayBackLine(const TPlanLine& line, char separator) {
    return FormatIPAddress(line.NewAddress) + separator + FormatIPAddress(line.Device);
}

std::string WayBack(const TPlanLine& line, char separator) {
    return WayBackLine(line, separator) + "\n";
}

// Why a plan would refuse the line that puts this one back, sentence after sentence; empty when
// it would take it.
struct TWayBackFaults {
    std::string Text;
    // Refused only as an address that may be a broadcast: the option takes it.
    bool OnlyEdgeOctet = false;
};

// Such an address is refused here whatever the run allowed, so that the undo plan sends to one
// only when its own run allows it again.
TWayBackFaults WayBackFaults(const TPlanLine& line, std::span<const TLocalNetwork> networks) {
    const auto faults = [&](TEdgeOctet edge) {
        std::string text;
        for (const std::string& fault : LineEndFaults(
                 line.NewAddress, FormatIPAddress(line.NewAddress), line.Device, networks, edge)) {
            if (!text.empty()) {
                text += ' ';
            }
            text += fault;
        }
        return text;
    };
    TWayBackFaults wayBack{faults(TEdgeOctet::Refused)};
    wayBack.OnlyEdgeOctet = !wayBack.Text.empty() && faults(TEdgeOctet::Allowed).empty();
    return wayBack;
}

// The end of a note on a line whose way back a plan would refuse: why, and the way back as a
// comment where the option takes it.
std::string RefusedWayBack(const TWayBackFaults& faults, const TPlanLine& line, char separator) {
    std::string text = " Plán by řádek zpět ";
    text += WayBackLine(line, separator) + " odmítl: " + faults.Text;
    if (faults.OnlyEdgeOctet) {
        return text + " Pro návrat odstraňte # na dalším řádku.\n# " + WayBack(line, separator);
    }
    return text + "\n";
}

// The end of a note on a line whose device address is not known: what to write in its stead.
std::string UnknownWayBack(char separator) {
    return std::string(" Adresu, na kterou jméno vedlo, zpráva neuvádí; řádek zpět (NOVÁ") +
           separator + "předchozí adresa) doplňte sami.\n";
}

// The end of a note on a line whose device may have moved without saying so: its way back as a
// comment, with takeBack telling when to take it, unless faults say that a plan would refuse it,
// or there are none for want of the device's address.
std::string MayBeBack(const TPlanLine& line, char separator,
                      const std::optional<TWayBackFaults>& faults, std::string_view takeBack) {
    if (!faults) {
        return std::string(".") + UnknownWayBack(separator);
    }
    if (!faults->Text.empty()) {
        return std::string(".") + RefusedWayBack(*faults, line, separator);
    }
    return std::string(takeBack) + "\n# " + WayBack(line, separator);
}

// Why a plan would refuse the line's way back, judged once for the lines the undo plan tells one
// for; nothing where the device's address is not known or the line has no way back to tell.
std::optional<TWayBackFaults> JudgedWayBack(const TPlanLine& line, const TUndoNote& undo,
                                            std::span<const TLocalNetwork> networks) {
    if (line.Device.IsUnspecified() || (!undo.PutBack && undo.TakeBack.empty())) {
        return std::nullopt;
    }
    return WayBackFaults(line, networks);
}

// The acknowledged lines that the undo plan puts back, by way of a line a plan takes.
bool PutsBack(const TUndoNote& undo, const std::optional<TWayBackFaults>& faults) {
    return undo.PutBack && faults && faults->Text.empty();
}

// The line's part of the undo plan, as the table of outcomes tells it, and whether it puts the
// line back.
struct TUndoLines {
    std::string Text;
    bool PutsBack = false;
};

TUndoLines UndoLines(const TPlanLine& line, const TLineResult& result, char separator,
                     std::span<const TLocalNetwork> networks) {
    const TUndoNote& undo = TellingOf(result).Undo;
    const std::optional<TWayBackFaults> faults = JudgedWayBack(line, undo, networks);
    if (PutsBack(undo, faults)) {
        return {WayBack(line, separator), true};
    }
    const std::string note = "# " + LineShown(line) + ": " +
                             Filled(undo.Said, {{"message", OneLine(LineMessage(result))}});
    if (undo.PutBack) {
        return {note +
                (faults ? RefusedWayBack(*faults, line, separator) : UnknownWayBack(separator))};
    }
    if (!undo.TakeBack.empty()) {
        return {note + MayBeBack(line, separator, faults, undo.TakeBack)};
    }
    return {note + "\n"};
}

}  // namespace

TUndoPlan UndoPlanOf(const std::vector<TPlanLine>& lines, const std::vector<TLineResult>& results,
                     char separator, std::span<const TLocalNetwork> networks) {
    const TLineResult notAttempted;
    std::string body;
    std::size_t putBack = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TPlanLine& line = lines[i];
        const TLineResult& result = i < results.size() ? results[i] : notAttempted;
        const TUndoLines undo = UndoLines(line, result, separator, networks);
        body += undo.Text;
        putBack += undo.PutsBack ? 1 : 0;
    }
    const std::string header =
        "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
        "# Vrací se " +
        std::to_string(putBack) + " z " + std::to_string(lines.size()) +
        " řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
        "zařízení" +
        separator + "nová adresa\n";
    return {header + body, putBack};
}

std::string BuildUndoPlan(const std::vector<TPlanLine>& lines,
                          const std::vector<TLineResult>& results, char separator,
                          std::span<const TLocalNetwork> networks) {
    return UndoPlanOf(lines, results, separator, networks).Text;
}

std::string IncompleteUndoPlan() {
    return "# Plán zpět není hotový: plán běží, nebo skončil dřív, než se plán zpět zapsal. Nic "
           "se z něj nevrací.\n"
           "# Plán zpět ze zprávy plánu sestaví: krt40-setip --undo-from ZPRÁVA SOUBOR\n";
}

}  // namespace krt40
