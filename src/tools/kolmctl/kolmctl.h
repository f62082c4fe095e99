#pragma once

#include <filesystem>
#include <ostream>
#include <span>
#include <string>

namespace kolm::tools {

// What kolmctl takes from its process, handed in so that tests choose it.
struct KolmctlEnvironment {
    std::string homeVariable;            // KOLM_HOME, empty when unset
    std::filesystem::path programFolder;  // the folder of the running program
};

inline constexpr int kKolmctlOk = 0;
inline constexpr int kKolmctlFailed = 1;      // a write that did not happen
inline constexpr int kKolmctlUsageError = 2;  // wrong command line

// Reads and writes one key of a settings file from the command line (arguments without the program
// name):
//   [--home DIR | --file PATH] get SECTION KEY [DEFAULT] | getint SECTION KEY DEFAULT
//                              | set SECTION KEY VALUE | delete SECTION KEY
//   --help
// Without --file the file is KolmSkype.ini of the installation folder (--home, else KOLM_HOME,
// else the program's folder), created from the template like the middleware does. A value is
// printed on one line exactly as the profile functions read it. Errors are one line on `err`.
int RunKolmctl(std::span<const std::string> arguments, const KolmctlEnvironment& environment, std::ostream& out,
               std::ostream& err);

}  // namespace kolm::tools
