// SPDX-License-Identifier: MIT
#include <iostream>

#include "platform/console/console.h"
#include "platform/process/program_arguments.h"
#include "tools/setip/setip_cli.h"

// Sets up the standard streams and the console before anything reads or writes, then hands the
// arguments to the command line, whose result becomes the exit code.
int main(int argc, char** argv) {
    using krt40::IsTerminal;
    using krt40::TStandardStream;
    krt40::KeepStandardStreamsTaken();
    krt40::PrepareConsoleForUtf8();
    // The flags go Input, Error, Output, unlike the streams above them; a swap would still
    // compile.
    krt40::TConsole console{std::cin,
                            std::cout,
                            std::cerr,
                            IsTerminal(TStandardStream::Input),
                            IsTerminal(TStandardStream::Error),
                            IsTerminal(TStandardStream::Output)};
    return krt40::RunSetIpCli(krt40::ProgramArguments(argc, argv), console);
}
