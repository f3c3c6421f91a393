// SPDX-License-Identifier: MIT
#include "plan/plan_undo.h"

#include <algorithm>

#include "text/shown_text.h"

namespace krt40 {
namespace {

// A comment must stay on its one line.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Where the line went, as the comment names it: the dotted device, and its name when it had one.
std::string LineShown(const TPlanLine& line) {
    const std::string device = FormatIPAddress(line.Device);
    const std::string named =
        line.DeviceText == device ? device : Shown(line.DeviceText) + " (" + device + ")";
    return "řádek " + std::to_string(line.LineNumber) + ", " + named + " → " +
           FormatIPAddress(line.NewAddress);
}

std::string WayBack(const TPlanLine& line, char separator) {
    return FormatIPAddress(line.NewAddress) + separator + FormatIPAddress(line.Device) + "\n";
}

}  // namespace

std::string BuildUndoPlan(const std::vector<TPlanLine>& lines,
                          const std::vector<TLineResult>& results, char separator) {
    const TLineResult notAttempted;
    std::size_t putBack = 0;
    std::string body;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TPlanLine& line = lines[i];
        const TLineResult& result = i < results.size() ? results[i] : notAttempted;
        switch (result.Outcome) {
            case TLineOutcome::Acknowledged:
                ++putBack;
                body += WayBack(line, separator);
                break;
            case TLineOutcome::NotAttempted:
                body += "# " + LineShown(line) + ": nezahájeno, zařízení se neměnilo.\n";
                break;
            case TLineOutcome::NoReply:
                body += "# " + LineShown(line) + ": nepotvrzeno (" + OneLine(result.Message) +
                        "). Požadavky odešly, zařízení už může mít novou adresu; jestli ji má, "
                        "odstraňte # na dalším řádku.\n# " +
                        WayBack(line, separator);
                break;
            case TLineOutcome::ProbablyChanged:
                body += "# " + LineShown(line) +
                        ": nepotvrzeno, na nové adrese ale odpovídá; zařízení ji nejspíš má, "
                        "pro návrat odstraňte # na dalším řádku.\n# " +
                        WayBack(line, separator);
                break;
            case TLineOutcome::SendFailed:
            case TLineOutcome::SocketsFailed:
            case TLineOutcome::Failed:
                body +=
                    "# " + LineShown(line) + ": nepotvrzeno (" + OneLine(result.Message) + ").\n";
                break;
        }
    }
    return "# Plán zpět: vrátí zařízení, která změnu potvrdila, na jejich předchozí adresy.\n"
           "# Vrací se " +
           std::to_string(putBack) + " z " + std::to_string(lines.size()) +
           " řádků plánu; ostatní jsou uvedeny jako poznámky.\n"
           "zařízení" +
           separator + "nová adresa\n" + body;
}

}  // namespace krt40
