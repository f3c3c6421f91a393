// SPDX-License-Identifier: MIT
// The undo plan's file, replaced before the first send and again at the end.
#include "plan/undo_file.h"

#include <algorithm>
#include <utility>

#include "plan/setip_messages.h"
#include "plan/undo_format.h"
#include "text/shown_text.h"

namespace krt40 {
namespace {

// Line by line, so that the line ends stay.
std::string TerminalSafeLines(const std::string& text) {
    std::string safe;
    for (std::size_t start = 0; start < text.size();) {
        // On the last line without a line end, find gives npos and min turns it into the text's
        // size, so the rest is taken whole.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        safe += TerminalSafe(std::string_view(text).substr(start, end - start));
        // A line end is put back only where the text had one: "a\nb" gives "a", the line end and
        // "b", with none added after it.
        if (end < text.size()) {
            safe += '\n';
        }
        start = end + 1;
    }
    return safe;
}

}  // namespace

TUndoFile::TUndoFile(std::string path) : Path(std::move(path)) {}

std::optional<std::string> TUndoFile::Prepare(const std::optional<std::string>& planFile,
                                              const std::optional<std::string>& reportFile) {
    if (Path == "-") {
        return "Plán zpět potřebuje soubor, „-“ nelze.";
    }
    // Only a report that goes to a file is compared; "-" is not taken as a path.
    if (reportFile && *reportFile != "-" && SameFile(*reportFile, Path)) {
        return "Plán zpět by přepsal zprávu: " + Shown(Path);
    }
    return Place.Prepare(Path, planFile,
                         {.Directory = "Plán zpět nemůže být složka: ",
                          .NoReader = "Plán zpět by šel do roury, kterou nikdo nečte: ",
                          .Plan = "Plán zpět by přepsal plán: ",
                          .StandardInput = "Plán zpět nemůže jít na standardní vstup: ",
                          .Held = "Plán zpět nelze nahradit, soubor drží otevřený jiný program",
                          .ReadOnly = "Plán zpět nelze nahradit, soubor je jen pro čtení: ",
                          .Failed = MsgUndoFailed});
}

bool TUndoFile::Begin() {
    // A stream is sent nothing here and counts as a success, since what it had taken could not be
    // replaced by the undo plan later.
    return Place.IsStream() || Place.Replace(IncompleteUndoPlan());
}

bool TUndoFile::Write(const std::string& text, const TStreamPatience& patience) {
    // Only a terminal gets the altered text; elsewhere it goes out unchanged, so that a plan can
    // be read from it.
    return Place.WriteWhole(Place.IsTerminal() ? TerminalSafeLines(text) : text, patience);
}

}  // namespace krt40
