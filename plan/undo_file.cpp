// SPDX-License-Identifier: MIT
#include "plan/undo_file.h"

#include "plan/setip_messages.h"
#include "text/shown_text.h"

namespace krt40 {

TUndoFile::TUndoFile(std::string path) : Path(std::move(path)) {}

TUndoFile::~TUndoFile() {
    if (Out.is_open()) {
        Out.close();
    }
    RemoveBeside(Place);
}

std::optional<std::string> TUndoFile::Prepare(const std::string& planFile,
                                              const std::optional<std::string>& reportFile) {
    if (Path == "-") {
        return "Plán zpět potřebuje soubor, „-“ nelze.";
    }
    if (planFile != "-" && SameFile(planFile, Path)) {
        return "Plán zpět by přepsal plán: " + Shown(Path);
    }
    if (reportFile && *reportFile != "-" && SameFile(*reportFile, Path)) {
        return "Plán zpět by přepsal zprávu: " + Shown(Path);
    }
    return PrepareOutputPlace(
        Path, Place, Out,
        {.Directory = "Plán zpět nemůže být složka: ",
         .NoReader = "Plán zpět by šel do roury, kterou nikdo nečte: ",
         .Held = "Plán zpět nelze nahradit, soubor drží otevřený jiný program",
         .ReadOnly = "Plán zpět nelze nahradit, soubor je jen pro čtení: ",
         .Failed = MsgUndoFailed});
}

bool TUndoFile::Write(const std::string& text) {
    if (!Place.Plain) {
        Out << text;
        Out.close();
        return !Out.fail();
    }
    if (!MakeBeside(Place)) {
        return false;
    }
    Out.open(Place.Beside, std::ios::binary | std::ios::trunc);
    Out << text;
    return MoveIntoPlace(Out, Place);
}

}  // namespace krt40
