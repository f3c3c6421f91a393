// SPDX-License-Identifier: MIT
#include "tools/setip/undo_file.h"

#include <system_error>

#include "tools/setip/setip_messages.h"
#include "tools/setip/shown_text.h"

namespace krt40 {

TUndoFile::TUndoFile(std::string path) : Path(std::move(path)) {}

TUndoFile::~TUndoFile() {
    if (Out.is_open()) {
        Out.close();
    }
    if (Place.Plain && !Written && !Place.Beside.empty()) {
        std::error_code notRemoved;
        std::filesystem::remove(Place.Beside, notRemoved);
    }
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
    Place = PlaceFile(Path);
    if (Place.Directory) {
        return "Plán zpět nemůže být složka: " + Shown(Path);
    }
    Out.open(Place.Plain ? Place.Beside : Place.Target, std::ios::binary | std::ios::trunc);
    if (!Out) {
        return std::string(MsgUndoFailed) + Shown(Path);
    }
    return std::nullopt;
}

bool TUndoFile::Write(const std::string& text) {
    Out << text;
    if (!Place.Plain) {
        Out.close();
        return !Out.fail();
    }
    Written = MoveIntoPlace(Out, Place);
    return Written;
}

}  // namespace krt40
