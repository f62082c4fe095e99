/*
 * Builds, writes, removes and reads a desktop autostart entry for a program. AutostartEntryText
 * checks the name, turns program and arguments into an Exec value through QuoteArgument and
 * EscapeBackslashes, and wraps it in a fixed [Desktop Entry] group. WriteAutostartEntry writes
 * that text to a per-process temporary file and renames it over "<name>.desktop" in the folder.
 * AutostartEntryEnabled scans at most about kMaxEntryBytes of an entry's main group for the two
 * keys desktops use to switch it off.
 */
#include "xdg_autostart.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace kolm::platform::linux_backend {

namespace {

// Larger files are no entry of ours; they are read no further.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

std::filesystem::path EntryPath(const std::filesystem::path& folder, std::string_view name) {
    return folder / (std::string(name) + ".desktop");
}

bool NeedsQuotes(std::string_view argument) {
    // "a b" and "" need quotes; "-v" does not.
    return argument.empty() || argument.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string_view::npos;
}

std::string QuoteArgument(std::string_view argument) {
    std::string text;
    const bool quoted = NeedsQuotes(argument);
    if (quoted) text += '"';
    for (const char c : argument) {
        // An unquoted argument holds none of these four, since each of them forces quoting.
        if (quoted && (c == '"' || c == '`' || c == '$' || c == '\\')) text += '\\';
        text += c;
        // '%' starts a field code in Exec, so it is doubled quoted or not: 50% becomes 50%%.
        if (c == '%') text += '%';
    }
    if (quoted) text += '"';
    return text;
}

// The string-value escape of the desktop entry format, applied after the quoting above.
std::string EscapeBackslashes(std::string_view value) {
    std::string text;
    for (const char c : value) {
        // Worked: the argument a\b is quoted to "a\\b", which this turns into "a\\\\b" in the
        // file.
        text += c;
        if (c == '\\') text += '\\';
    }
    return text;
}

std::string Trimmed(std::string_view text) {
    // Only blanks, tabs and carriage returns are trimmed, so a CRLF line reads like an LF one; an
    // all-blank line gives empty text.
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace

std::optional<std::filesystem::path> AutostartFolder(const EnvironmentLookup& lookup) {
    // An empty or relative XDG_CONFIG_HOME is skipped for the HOME fallback; an empty path is
    // never absolute.
    const std::filesystem::path configHome = lookup("XDG_CONFIG_HOME");
    if (configHome.is_absolute()) return configHome / "autostart";
    const std::filesystem::path home = lookup("HOME");
    if (home.is_absolute()) return home / ".config" / "autostart";
    return std::nullopt;
}

std::optional<std::string> DesktopEntryExec(const std::filesystem::path& program,
                                            const std::vector<std::string>& arguments) {
    // A refused program or argument gives nothing rather than a partly built line.
    if (!IsAutostartCommand(program, arguments)) return std::nullopt;
    std::string exec = QuoteArgument(program.native());
    for (const std::string& argument : arguments) exec += ' ' + QuoteArgument(argument);
    // Backslash escaping runs once over the whole joined line, after every argument is quoted.
    return EscapeBackslashes(exec);
}

std::optional<std::string> AutostartEntryText(std::string_view name, const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments) {
    if (!IsAutostartName(name)) return std::nullopt;
    const std::optional<std::string> exec = DesktopEntryExec(program, arguments);
    if (!exec) return std::nullopt;
    // NoDisplay=true keeps the entry out of application menus; Terminal=false starts it without a
    // terminal.
    return "[Desktop Entry]\nType=Application\nName=" + std::string(name) + "\nExec=" + *exec +
           "\nTerminal=false\nNoDisplay=true\n";
}

bool WriteAutostartEntry(const std::filesystem::path& folder, std::string_view name,
                         const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    const std::optional<std::string> text = AutostartEntryText(name, program, arguments);
    if (!text) return false;
    std::error_code error;
    // An existing folder is no error; only a failure to create it stops the write.
    std::filesystem::create_directories(folder, error);
    if (error) return false;
    const std::filesystem::path target = EntryPath(folder, name);
    std::filesystem::path temporary = target;
    // The pid suffix keeps two processes from writing the same temporary file.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << *text;
        // Flushed before the check so a failed write shows in the stream state before anything is
        // renamed.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return false;
        }
    }
    // The temporary file sits in the same folder, so the rename replaces the old entry in one step
    // and a reader sees the old or the new file whole.
    std::filesystem::rename(temporary, target, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool RemoveAutostartEntry(const std::filesystem::path& folder, std::string_view name) {
    if (!IsAutostartName(name)) return false;
    std::error_code error;
    std::filesystem::remove(EntryPath(folder, name), error);
    // Removing a missing file sets no error, so a missing entry counts as removed.
    return !error;
}

bool AutostartEntryEnabled(const std::filesystem::path& folder, std::string_view name) {
    if (!IsAutostartName(name)) return false;
    const std::filesystem::path path = EntryPath(folder, name);
    std::error_code error;
    // A missing path or a directory is not enabled.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    std::size_t read = 0;
    bool inMainGroup = false;
    // The bound is checked before each line, with +1 for the newline getline strips, so reading
    // stops once about 64 KiB have gone by.
    while (read < kMaxEntryBytes && std::getline(in, line)) {
        read += line.size() + 1;
        const std::string text = Trimmed(line);
        if (!text.empty() && text.front() == '[') {
            // Each group header switches the state, so keys in any other group are ignored.
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inMainGroup || equals == std::string::npos) continue;
        const std::string key = Trimmed(std::string_view(text).substr(0, equals));
        const std::string value = Trimmed(std::string_view(text).substr(equals + 1));
        // Key and value are trimmed, so "Hidden = true" matches while "Hidden=True" does not.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false")) {
            return false;
        }
    }
    // Reaching the end or the byte bound without either key means enabled.
    return true;
}

}  // namespace kolm::platform::linux_backend
