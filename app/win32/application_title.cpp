// SPDX-License-Identifier: MIT
#include "app/win32/application_title.h"

#include <windows.h>

#include "app/core/application_title.h"
#include "text/wide_text.h"

namespace krt40 {

std::string ApplicationTitle() {
    // Paths may be longer than MAX_PATH; the buffer grows until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return ApplicationTitleOf(Utf8FromWide(path));
}

}  // namespace krt40
