// SPDX-License-Identifier: MIT
// Where one output of a plan (its report, its undo plan) goes, checked before anything is sent,
// and how it is written there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/durable_file.h"
#include "platform/files/file_place.h"
#include "platform/files/stream_out.h"

namespace krt40 {

// How an output names what is wrong with its place; each text is followed by the path, Held by
// the programs that hold the file first, where the system names them.
struct TPlaceFaults {
    std::string_view Directory;
    std::string_view NoReader;
    std::string_view Plan;
    std::string_view StandardInput;
    std::string_view Held;
    std::string_view ReadOnly;
    std::string_view Failed;
};

// A plain file, or a path to none yet, is replaced whole in one step by a file written beside
// it. Anything else is a stream, written in order after what it holds and never replaced: a
// pipe, a terminal, a device, and any descriptor the program was started with, by whatever name
// (/dev/stdout, /dev/fd/2, or the path of the file the shell appends standard error to). The
// standard input is never an output.
class TOutputPlace {
public:
    TOutputPlace() = default;
    ~TOutputPlace();
    TOutputPlace(const TOutputPlace&) = delete;
    TOutputPlace& operator=(const TOutputPlace&) = delete;

    // Before the question: where path goes, and that it can be written there and is not the
    // plan (planFile, "-" for standard input; nothing when there is none). The fault, in the
    // output's own words, or nothing when the place is ready.
    std::optional<std::string> Prepare(const std::string& path,
                                       const std::optional<std::string>& planFile,
                                       const TPlaceFaults& faults);

    bool IsStream() const { return Stream.has_value(); }
    // A person reads it: what is written there must be terminal-safe.
    bool IsTerminal() const { return Stream && Stream->IsTerminal(); }

    // A plain file: replaced whole by the text; false, the file as it was, when it could not be.
    bool Replace(std::string_view text);
    // A plain file: opened to append to what it holds.
    std::optional<TDurableFile> OpenAppend() const;
    // A stream: the text, after what it has taken.
    TStreamWrite Write(std::string_view text, const TStreamPatience& patience);
    // The text whole: a plain file replaced by it, a stream given it after what it has taken.
    // False when it could not be written whole.
    bool WriteWhole(std::string_view text, const TStreamPatience& patience);

    // How a stream was given up, if it was: a request to end the program, or no reader.
    std::optional<TStreamWrite> GivenUp() const { return StreamEnd; }

private:
    TFilePlace File;
    std::optional<TStreamOut> Stream;
    std::optional<TStreamWrite> StreamEnd;
};

}  // namespace krt40
