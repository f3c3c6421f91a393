// SPDX-License-Identifier: MIT
#include "tools/setip/undo_file.h"

#include "tools/setip/setip_messages.h"
#include "tools/setip/shown_text.h"

namespace krt40 {

// Writes the undo plan in two steps that share Place and Out. Prepare refuses unsuitable targets
// and readies the place; Write then sends the text, directly when the place is not plain,
// otherwise through a file beside it that is moved into place. Write relies on Prepare having
// returned nothing first.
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
    // A "-" names a standard stream, not a path, so there is no file to compare.
    if (planFile != "-" && SameFile(planFile, Path)) {
        return "Plán zpět by přepsal plán: " + Shown(Path);
    }
    if (reportFile && *reportFile != "-" && SameFile(*reportFile, Path)) {
        return "Plán zpět by přepsal zprávu: " + Shown(Path);
    }
    Place = PlaceFile(Path);
    if (Place.Directory) {
        return "Plán zpět nemůže být složka: " + Shown(Path);
    }
    switch (PreparePlace(Place, Out)) {
        case TPlaceReady::Ready:
            return std::nullopt;
        case TPlaceReady::NoReader:
            return "Plán zpět by šel do roury, kterou nikdo nečte: " + Shown(Path);
        case TPlaceReady::Failed:
            break;
    }
    return std::string(MsgUndoFailed) + Shown(Path);
}

bool TUndoFile::Write(const std::string& text) {
    if (!Place.Plain) {
        Out << text;
        Out.close();
        // Checked after the close, because buffered text may fail only when it is flushed there.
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
