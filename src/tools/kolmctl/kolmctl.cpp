/*
 * Implements the kolmctl command line. RunKolmctl answers a lone --help, then ParseOptions splits
 * off the leading --home or --file option, and CheckCommand validates the command word and its
 * operand count and shape against kCommands. Execute then runs the command through
 * shared::ProfileFiles on the file chosen by SettingsFileOf. Usage problems become one line on err
 * with kKolmctlUsageError before any file is touched, while a failed set or delete gives
 * kKolmctlFailed.
 */
#include "kolmctl.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/program_location.h"
#include "shared/ini_document.h"
#include "shared/profile_files.h"
#include "shared/settings_path.h"

namespace kolm::tools {

namespace {

constexpr std::string_view kUsage =
    "usage: kolmctl [--home DIR | --file PATH] COMMAND\n"
    "  get SECTION KEY [DEFAULT]   print a text value (DEFAULT, or empty, when the key is missing)\n"
    "  getint SECTION KEY DEFAULT  print an integer value\n"
    "  set SECTION KEY VALUE       write a value\n"
    "  delete SECTION KEY          remove a key\n"
    "The file is KolmSkype.ini in the installation folder: --home DIR, else $KOLM_HOME, else the\n"
    "folder of this program.\n";

// Filled by ParseOptions. When parsing succeeds, home and file are never both set and command is
// never empty.
struct Options {
    std::optional<std::string> home;
    std::optional<std::string> file;
    std::vector<std::string> command;  // the command word and its operands
};

int ReportUsageError(std::ostream& err, std::string_view problem) {
    err << "kolmctl: " << problem << " (see kolmctl --help)\n";
    return kKolmctlUsageError;
}

// The options and the rest of the command line; a problem is reported by the returned text.
std::optional<std::string> ParseOptions(std::span<const std::string> arguments, Options& options) {
    std::size_t next = 0;
    // Options are read only while words begin with "--". The first other word starts the command,
    // so a later "--home" is taken as an operand.
    while (next < arguments.size() && arguments[next].starts_with("--")) {
        const std::string& option = arguments[next];
        if (option != "--home" && option != "--file") {
            return "unknown option " + option;
        }
        // An empty following word counts as missing, so `--file ""` is rejected.
        if (next + 1 >= arguments.size() || arguments[next + 1].empty()) {
            return option + " needs a value";
        }
        // slot refers to whichever field this option fills, which lets one check catch a repeat of
        // the same option.
        std::optional<std::string>& slot = option == "--home" ? options.home : options.file;
        if (slot) {
            return option + " given twice";
        }
        slot = arguments[next + 1];
        next += 2;
    }
    if (options.home && options.file) {
        return "--home and --file exclude each other";
    }
    // For example, [--file, a.ini, get, S, K] leaves next at 2 and command as [get, S, K].
    options.command.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
    if (options.command.empty()) {
        return "no command";
    }
    return std::nullopt;
}

// --file is used as given. Otherwise a --home value is handed back in the argument form
// ChooseInstallationFolder takes, together with the KOLM_HOME value and the program folder.
std::filesystem::path SettingsFileOf(const Options& options, const KolmctlEnvironment& environment) {
    if (options.file) {
        return *options.file;
    }
    std::vector<std::string> homeArguments;
    if (options.home) {
        homeArguments = {"--home", *options.home};
    }
    return shared::GetSettingsPath(
        platform::ChooseInstallationFolder(homeArguments, environment.homeVariable, environment.programFolder));
}

// from_chars must consume the whole text. "12" gives 12, while "12a", "", " 12", "+12" or a number
// beyond int's range give nullopt.
std::optional<int> ParseDecimal(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

struct Command {
    std::string_view name;
    std::size_t minOperands;
    std::size_t maxOperands;
};

// Operand counts exclude the command word; only get accepts a range, its third operand being the
// optional DEFAULT.
constexpr Command kCommands[] = {
    {"get", 2, 3},
    {"getint", 3, 3},
    {"set", 3, 3},
    {"delete", 2, 2},
};

// What is wrong with the command word and its operands, if anything.
std::optional<std::string> CheckCommand(const std::vector<std::string>& command) {
    for (const Command& known : kCommands) {
        if (known.name != command[0]) {
            continue;
        }
        // Once past this check, operands is at least 2. So command[1] and command[2] exist below,
        // and command[3] exists for getint and set, whose minimum is 3.
        const std::size_t operands = command.size() - 1;
        if (operands < known.minOperands || operands > known.maxOperands) {
            return "wrong number of operands for " + command[0];
        }
        if (!shared::IsWritableSectionName(command[1])) {
            return "not a section name: " + command[1];
        }
        if (!shared::IsWritableKeyName(command[2])) {
            return "not a key name: " + command[2];
        }
        // The same ParseDecimal is used again in Execute, so a DEFAULT accepted here always
        // converts there.
        if (command[0] == "getint" && !ParseDecimal(command[3])) {
            return "DEFAULT is not an integer: " + command[3];
        }
        if (command[0] == "set" && !shared::IsWritableValue(command[3])) {
            return "a value cannot hold line breaks or NUL bytes";
        }
        return std::nullopt;
    }
    return "unknown command " + command[0];
}

// Runs a checked command.
int Execute(const std::vector<std::string>& command, const std::filesystem::path& file, std::ostream& out,
            std::ostream& err) {
    // Execute runs only after CheckCommand, so every index used for the verb at hand is in range.
    shared::ProfileFiles files;
    const std::string& verb = command[0];
    const std::string& section = command[1];
    const std::string& key = command[2];
    if (verb == "get") {
        // A missing DEFAULT is passed as empty text.
        out << files.readText(file, section, key, command.size() > 3 ? command[3] : "") << '\n';
        return kKolmctlOk;
    }
    if (verb == "getint") {
        // CheckCommand has already parsed this operand, so the fallback 0 is never taken.
        out << files.readInt(file, section, key, ParseDecimal(command[3]).value_or(0)) << '\n';
        return kKolmctlOk;
    }
    // A verb other than set is delete here, since get and getint returned above and CheckCommand
    // lets through only four verbs.
    const bool written =
        verb == "set" ? files.writeText(file, section, key, command[3]) : files.deleteKey(file, section, key);
    if (!written) {
        err << "kolmctl: cannot write " << file.native() << '\n';
        return kKolmctlFailed;
    }
    return kKolmctlOk;
}

}  // namespace

int RunKolmctl(std::span<const std::string> arguments, const KolmctlEnvironment& environment, std::ostream& out,
               std::ostream& err) {
    // --help is recognised only as the sole argument; mixed with other words, it reaches
    // ParseOptions and is reported as an unknown option.
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        out << kUsage;
        return kKolmctlOk;
    }
    Options options;
    if (const auto problem = ParseOptions(arguments, options)) {
        return ReportUsageError(err, *problem);
    }
    if (const auto problem = CheckCommand(options.command)) {
        return ReportUsageError(err, *problem);
    }
    return Execute(options.command, SettingsFileOf(options, environment), out, err);
}

}  // namespace kolm::tools
