// SPDX-License-Identifier: MIT
#include "tools/setip/input_file.h"

#include <filesystem>
#include <fstream>

#include "plan/plan_file.h"
#include "platform/files/descriptor_path.h"
#include "platform/files/file_path.h"
#include "text/shown_text.h"
#include "tools/setip/cli_messages.h"

namespace krt40 {
namespace {

// Reads a whole input, a named file or standard input for "-", up to a byte limit. An input that
// cannot be read comes back from here as nothing, while one over the limit comes back marked
// TooLarge, so ReadInputFile can word the two refusals differently. Either way the caller gets
// nothing and the message is already written.
std::optional<TPlanText> ReadBounded(const std::string& file, const TInputFile& what,
                                     TConsole& console) {
    const bool fromInput = file == "-";
    // Said before the file is opened, because opening a named pipe can itself block until a writer
    // comes, and the tool would seem to hang.
    if (fromInput ? console.InIsTerminal : ReadingMayWait(file)) {
        console.Err << "Čekám na " << what.NameAwaited << ' '
                    << (fromInput ? "ze standardního vstupu" : "z " + Shown(file))
                    << "; čte se do konce vstupu, Ctrl+C čekání ukončí.\n"
                    << std::flush;
    }
    std::ifstream in;
    if (!fromInput) {
        // A folder opens as a stream on Linux and reads as empty, which would pass for an empty
        // file.
        std::error_code notChecked;
        const std::filesystem::path path = FilePath(file);
        // Binary, so that Windows does not translate line ends and the bytes arrive as stored.
        in.open(path, std::ios::binary);
        if (!in || std::filesystem::is_directory(path, notChecked)) {
            return std::nullopt;
        }
    }
    TPlanText text = ReadPlanStream(fromInput ? console.In : in, what.MaxBytes);
    if (text.Failed) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::string> ReadInputFile(const std::string& file, const TInputFile& what,
                                         TConsole& console) {
    std::optional<TPlanText> text = ReadBounded(file, what, console);
    if (!text) {
        console.Err << what.NameRead << " nelze přečíst: " << Shown(file) << '\n';
        return std::nullopt;
    }
    if (text->TooLarge) {
        // MaxBytes does the limiting and MaxMebibytes only words it, so the two have to be changed
        // together.
        console.Err << TooLargeMessage(what.Name, what.MaxMebibytes) << ' ' << what.NotDone << '\n';
        return std::nullopt;
    }
    // A member of a local is not moved by a plain return; the explicit move spares a copy of the
    // whole contents.
    return std::move(text->Bytes);
}

}  // namespace krt40
