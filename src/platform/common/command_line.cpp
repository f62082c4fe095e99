#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_services.h"

// The rules are those of the desktop's C runtime since 2008: inside a quoted run, "" is a literal
// quote and the run goes on. (Older runtimes ended the run there as well; command lines written for
// either read the same unless they rely on that corner.)

namespace kolm::platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos;
}

// The program is a path, and a desktop path is full of backslashes: quotes group it but nothing
// escapes them.
std::size_t ReadProgram(std::string_view text, std::size_t pos, std::string& program) {
    bool quoted = false;
    for (; pos < text.size() && (quoted || !IsBlank(text[pos])); ++pos) {
        if (text[pos] == '"') {
            quoted = !quoted;
        } else {
            program += text[pos];
        }
    }
    return pos;
}

std::size_t ReadArgument(std::string_view text, std::size_t pos, std::string& argument) {
    bool quoted = false;
    while (pos < text.size() && (quoted || !IsBlank(text[pos]))) {
        const char c = text[pos];
        if (c == '\\') {
            const std::size_t runEnd = text.find_first_not_of('\\', pos);
            const std::size_t run = (runEnd == std::string_view::npos ? text.size() : runEnd) - pos;
            pos += run;
            if (pos < text.size() && text[pos] == '"') {
                argument.append(run / 2, '\\');
                // An odd run escapes the quote; after an even run the quote groups, handled below.
                if (run % 2 == 1) {
                    argument += '"';
                    ++pos;
                }
            } else {
                argument.append(run, '\\');
            }
        } else if (c == '"') {
            if (quoted && pos + 1 < text.size() && text[pos + 1] == '"') {
                argument += '"';
                pos += 2;
            } else {
                quoted = !quoted;
                ++pos;
            }
        } else {
            argument += c;
            ++pos;
        }
    }
    return pos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> arguments;
    if (commandLine.size() > kMaxCommandLineLength) return arguments;
    if (commandLine.find('\0') != std::string_view::npos) return arguments;

    std::size_t pos = SkipBlanks(commandLine, 0);
    if (pos == commandLine.size()) return arguments;
    pos = ReadProgram(commandLine, pos, arguments.emplace_back());
    for (pos = SkipBlanks(commandLine, pos); pos < commandLine.size(); pos = SkipBlanks(commandLine, pos)) {
        pos = ReadArgument(commandLine, pos, arguments.emplace_back());
    }
    return arguments;
}

}  // namespace kolm::platform
