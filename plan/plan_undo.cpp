// SPDX-License-Identifier: MIT
// The undo plan of a plan run, built from its lines' results.
#include "plan/plan_undo.h"

#include <algorithm>

#include "text/shown_text.h"

namespace krt40 {
namespace {

// A comment must stay on its one line.
std::string OneLine(std::string text) {
    // Each break becomes one space, so "a\r\nb" ends up with two. Left in, a break would put the
    // rest of the message on a line without its #, where it would read as a line of the plan.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Where the line went, as the comment names it: the dotted device, and its name when it had one.
std::string LineShown(const TPlanLine& line) {
    const std::string device = FormatIPAddress(line.Device);
    const std::string named = line.Device == 0 ? Shown(line.DeviceText)
                              : line.DeviceText == device
                                  ? device
                                  : Shown(line.DeviceText) + " (" + device + ")";
    return "řádek " + std::to_string(line.LineNumber) + ", " + named + " → " +
           FormatIPAddress(line.NewAddress);
}

// Whether the way back is a live line or stands behind a #. It makes no difference for a line
// whose Device is 0, which gets the same remark either way.
enum class TWayBack { ToRun, Commented };

// The line that puts the device back, or, where its address is not known, what to write there.
std::string WayBack(const TPlanLine& line, char separator, TWayBack form) {
    if (line.Device == 0) {
        return "# Adresu, na kterou jméno vedlo, zpráva neuvádí; řádek zpět (NOVÁ" +
               std::string(1, separator) + "předchozí adresa) doplňte sami.\n";
    }
    return (form == TWayBack::Commented ? "# " : "") + FormatIPAddress(line.NewAddress) +
           separator + FormatIPAddress(line.Device) + "\n";
}

}  // namespace

std::string BuildUndoPlan(const std::vector<TPlanLine>& lines,
                          const std::vector<TLineResult>& results, char separator) {
    // Its Outcome is NotAttempted by default. The reference in the loop binds to it for a line
    // past the end of results, so it has to outlive the loop.
    const TLineResult notAttempted;
    std::string body;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TPlanLine& line = lines[i];
        const TLineResult& result = i < results.size() ? results[i] : notAttempted;
        const std::string note = "# " + LineShown(line) + ": ";
        // A new outcome needs a case here; without one its line would leave no trace in the body,
        // though the header still counts it among the plan's lines.
        switch (result.Outcome) {
            case TLineOutcome::Acknowledged:
                // An acknowledged line normally needs no note. Here WayBack gives only a remark
                // that does not name the line, so the note has to say which one it belongs to.
                if (line.Device == 0) {
                    body += note + "potvrzeno.\n";
                }
                body += WayBack(line, separator, TWayBack::ToRun);
                break;
            case TLineOutcome::NotAttempted:
                body += note + "nezahájeno, zařízení se neměnilo.\n";
                break;
            case TLineOutcome::NoReply:
                body += note + "nepotvrzeno (" + OneLine(result.Message) +
                        "). Požadavky odešly, zařízení už může mít novou adresu; jestli ji má, "
                        "odstraňte # na dalším řádku.\n" +
                        WayBack(line, separator, TWayBack::Commented);
                break;
            case TLineOutcome::ProbablyChanged:
                body += note +
                        "nepotvrzeno, na nové adrese ale odpovídá; zařízení ji nejspíš má, pro "
                        "návrat odstraňte # na dalším řádku.\n" +
                        WayBack(line, separator, TWayBack::Commented);
                break;
            case TLineOutcome::Sending:
                body += note +
                        "odesílalo se, výsledek ve zprávě chybí (běh skončil dřív). Zařízení "
                        "mohlo požadavek přijmout; jestli má novou adresu, odstraňte # na dalším "
                        "řádku.\n" +
                        WayBack(line, separator, TWayBack::Commented);
                break;
            case TLineOutcome::SendFailed:
            case TLineOutcome::SocketsFailed:
            case TLineOutcome::Failed:
                body += note + "nepotvrzeno (" + OneLine(result.Message) + ").\n";
                break;
        }
    }
    // LinesPutBack has to count just the lines that WayBack wrote live above. With one line
    // acknowledged at a known address, one acknowledged with Device 0 and one unanswered, the
    // header says 1 of 3.
    return "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
           "# Vrací se " +
           std::to_string(LinesPutBack(lines, results)) + " z " + std::to_string(lines.size()) +
           " řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
           "zařízení" +
           separator + "nová adresa\n" + body;
}

std::size_t LinesPutBack(const std::vector<TPlanLine>& lines,
                         const std::vector<TLineResult>& results) {
    std::size_t putBack = 0;
    // The shorter list sets the end: a line without a result is treated as not attempted by
    // BuildUndoPlan, so it puts nothing back.
    for (std::size_t i = 0; i < std::min(lines.size(), results.size()); ++i) {
        putBack += results[i].Outcome == TLineOutcome::Acknowledged && lines[i].Device != 0 ? 1 : 0;
    }
    return putBack;
}

std::string IncompleteUndoPlan() {
    // Each line is a comment, with no row of column names, so the text holds no change to carry
    // out.
    return "# Plán zpět není hotový: plán běží, nebo skončil dřív, než se plán zpět zapsal. Nic "
           "se z něj nevrací.\n"
           "# Plán zpět ze zprávy plánu sestaví: krt40-setip --undo-from ZPRÁVA SOUBOR\n";
}

}  // namespace krt40
