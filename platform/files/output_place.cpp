// SPDX-License-Identifier: MIT
// An output's place: a plain file replaced in one step, or a stream written in order.
#include "platform/files/output_place.h"

#include <initializer_list>

#include "platform/files/descriptor_path.h"
#include "text/shown_text.h"

namespace krt40 {
namespace {

// " (A, B)", the programs as the system names them, or nothing when it does not say.
std::string HoldersShown(const std::vector<std::string>& holders) {
    // While shown is empty the next holder opens the bracket, later ones follow a comma; with no
    // holder no bracket is opened, so none may be closed.
    std::string shown;
    for (const std::string& holder : holders) {
        shown += (shown.empty() ? " (" : ", ") + Shown(holder);
    }
    return shown.empty() ? shown : shown + ")";
}

}  // namespace

// Runs however far Prepare got, also when the output became a stream and File was never placed.
TOutputPlace::~TOutputPlace() {
    RemoveBeside(File);
}

std::optional<std::string> TOutputPlace::Prepare(const std::string& path,
                                                 const std::optional<std::string>& planFile,
                                                 const TPlaceFaults& faults) {
    const auto fault = [&path](std::string_view words) { return std::string(words) + Shown(path); };
    const std::optional<int> named = DescriptorByName(path);
    // With the plan on standard input, both a name for descriptor 0 and the path of the file
    // redirected into it count as the plan. Without a plan file this is false.
    const bool plan = planFile == "-" ? named == 0 || IsFileOfDescriptor(path, 0)
                                      : planFile && SameFile(*planFile, path);
    if (plan) {
        return fault(faults.Plan);
    }
    // Standard output and error first: a terminal may be all three at once.
    std::optional<int> descriptor = named;
    for (const int standard : {1, 2, 0}) {
        if (!descriptor && IsFileOfDescriptor(path, standard)) {
            descriptor = standard;
        }
    }
    // Descriptor 0 is left only when the path names it, or when neither 1 nor 2 is the same file.
    if (descriptor == 0) {
        return fault(faults.StandardInput);
    }
    if (descriptor) {
        Stream = TStreamOut::OfDescriptor(*descriptor);
        return Stream ? std::nullopt : std::optional(fault(faults.Failed));
    }
    // From here the path is none of the descriptors checked above. For a plain file Stream stays
    // empty, which is how IsStream and WriteWhole tell the two kinds apart.
    File = PlaceFile(path);
    if (File.Directory) {
        return fault(faults.Directory);
    }
    if (File.Plain) {
        const TPlaceState state = PreparePlace(File);
        switch (state.Ready) {
            case TPlaceReady::Ready:
                return std::nullopt;
            case TPlaceReady::Held:
                return std::string(faults.Held) + HoldersShown(state.Holders) + ": " + Shown(path);
            case TPlaceReady::ReadOnly:
                return fault(faults.ReadOnly);
            case TPlaceReady::Failed:
                break;
        }
        return fault(faults.Failed);
    }
    // Open reports through openFault, so the result is kept aside until that is checked; a failed
    // open must not leave Stream set, or IsStream would be true.
    std::optional<TStreamOut::TOpenFault> openFault;
    TStreamOut opened = TStreamOut::Open(File.Target, openFault);
    if (openFault) {
        return fault(*openFault == TStreamOut::TOpenFault::NoReader ? faults.NoReader
                                                                    : faults.Failed);
    }
    Stream = std::move(opened);
    return std::nullopt;
}

bool TOutputPlace::Replace(std::string_view text) {
    return ReplaceWith(File, text);
}

std::optional<TDurableFile> TOutputPlace::OpenAppend() const {
    return TDurableFile::OpenAppend(File.Target);
}

TStreamWrite TOutputPlace::Write(std::string_view text, const TStreamPatience& patience) {
    // Only for a stream: Stream is dereferenced unchecked, so Prepare must have set it.
    const TStreamWrite written = Stream->Write(text, patience);
    // A later whole write does not clear StreamEnd, so GivenUp still tells of the earlier end.
    if (written != TStreamWrite::Whole) {
        StreamEnd = written;
    }
    return written;
}

bool TOutputPlace::WriteWhole(std::string_view text, const TStreamPatience& patience) {
    return IsStream() ? Write(text, patience) == TStreamWrite::Whole : Replace(text);
}

}  // namespace krt40
