#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "tools/setip/setip_cli.h"

int main(int argc, char** argv) {
    krt40::TConsole console{std::cin, std::cout, std::cerr, ::isatty(STDIN_FILENO) == 1,
                            ::isatty(STDERR_FILENO) == 1};
    return krt40::RunSetIpCli(std::vector<std::string>(argv + 1, argv + argc), console);
}
