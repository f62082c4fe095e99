/*
 * Runs kolmctl with the process arguments minus the program name, KOLM_HOME (or empty text when
 * unset) and the running program's folder, and exits with its result.
 */
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "kolmctl.h"
#include "platform/program_location.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const char* home = std::getenv("KOLM_HOME");
    const kolm::tools::KolmctlEnvironment environment{home != nullptr ? home : "",
                                                      kolm::platform::RunningProgramFolder()};
    return kolm::tools::RunKolmctl(arguments, environment, std::cout, std::cerr);
}
