#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return lansong::cli::runCli(
        arguments, {std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1, true});
}
