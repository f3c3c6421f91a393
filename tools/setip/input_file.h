// SPDX-License-Identifier: MIT
// A file the command line reads whole (a plan, a report), read no further than its limit, with
// why it could not be read told.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tools/setip/terminal.h"

namespace krt40 {

// What the file is, as its messages name it, and how much of it is read.
struct TInputFile {
    // As the one that is too large: "Plán", "Zpráva".
    std::string_view Name;
    // As the one that cannot be read: "Plán", "Zprávu".
    std::string_view NameRead;
    // As the one waited for: "plán", "zprávu".
    std::string_view NameAwaited;
    std::size_t MaxBytes = 0;
    std::size_t MaxMebibytes = 0;
    // What was not done for want of the file, after a file too large.
    std::string_view NotDone;
};

// The bytes of file ("-" for standard input), read in bounded chunks; nothing when the file cannot
// be read or is larger than its limit, which is then told on console.Err. Where the reading waits
// for someone (a terminal, a named pipe), it says so first; a request to end the program ends the
// waiting as it ends the program.
std::optional<std::string> ReadInputFile(const std::string& file, const TInputFile& what,
                                         TConsole& console);

}  // namespace krt40
