// main() of lansong-cli on POSIX: the run of the arguments on the standard streams, the bar drawn
// when standard error is a terminal.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/cli_runner.h"
#include "app/cli/terminal.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return lansong::cli::runCli(
        arguments, {std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                    [] { return lansong::cli::terminalColumns(STDERR_FILENO); }, true});
}
