// SPDX-License-Identifier: MIT
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <memory>
#include <new>

#include "platform/process/program_arguments.h"
#include "text/wide_text.h"

namespace krt40 {
namespace {

struct TLocalFree {
    void operator()(LPWSTR* block) const { ::LocalFree(block); }
};

}  // namespace

// Split as CommandLineToArgvW splits, which is how nearly every Windows program takes its
// command line apart. It fails only for want of memory; the ANSI arguments are no way out, since
// they may name other files.
std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    const std::unique_ptr<LPWSTR, TLocalFree> wide(
        ::CommandLineToArgvW(::GetCommandLineW(), &count));
    if (!wide) {
        throw std::bad_alloc();
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8FromWide(wide.get()[i]));
    }
    return arguments;
}

}  // namespace krt40
