// SPDX-License-Identifier: MIT
// Writes to devices, pipes and inherited descriptors on Windows, where a console takes what it
// is given and a write to them is not waited on in parts.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <climits>

#include "platform/files/stream_out.h"

namespace krt40 {

TStreamOut TStreamOut::Open(const std::filesystem::path& path, std::optional<TOpenFault>& fault) {
    const int descriptor = ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        fault = TOpenFault::Failed;
        return {};
    }
    fault.reset();
    return {descriptor, false};
}

std::optional<TStreamOut> TStreamOut::OfDescriptor(int descriptor) {
    const int copy = ::_dup(descriptor);
    if (copy < 0) {
        return std::nullopt;
    }
    return TStreamOut(copy, false);
}

bool TStreamOut::IsTerminal() const {
    return Descriptor && ::_isatty(Descriptor.Get()) != 0;
}

TStreamWrite TStreamOut::Write(std::string_view text, const TStreamPatience&) {
    while (!text.empty()) {
        const auto part = static_cast<unsigned>(std::min<std::size_t>(text.size(), INT_MAX));
        const int written = ::_write(Descriptor.Get(), text.data(), part);
        if (written <= 0) {
            return TStreamWrite::Failed;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return TStreamWrite::Whole;
}

}  // namespace krt40
