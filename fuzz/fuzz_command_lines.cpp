// Arbitrary arguments on every command line the programs take: the middleware's words, the
// manager's start tags and both simulators' options must never crash, and an argument list quoted
// for the command line the middleware hands to its children must split back into the same list.
//
// Input: arguments separated by NUL bytes (at most 64 are looked at).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim_options.h"
#include "core/command_line.h"
#include "core/manager_link.h"
#include "frame/app/start_options.h"
#include "platform/system_services.h"
#include "sim/skype/sim_options.h"

namespace {

using namespace kolm;

void Require(bool condition) {
    if (!condition) std::abort();
}

constexpr std::size_t kMaxArguments = 64;

std::vector<std::string> SplitOnNul(std::string_view bytes) {
    std::vector<std::string> arguments;
    while (arguments.size() < kMaxArguments) {
        const std::size_t end = bytes.find('\0');
        arguments.emplace_back(bytes.substr(0, end));
        if (end == std::string_view::npos) break;
        bytes.remove_prefix(end + 1);
    }
    return arguments;
}

// The form the middleware starts its children in: the program in quotes (a path, which nothing
// escapes), then each argument quoted.
std::string QuotedLine(const std::vector<std::string>& arguments) {
    std::string line = "\"/opt/kolm/program\"";
    for (const std::string& argument : arguments) {
        line += ' ';
        line += middleware::QuoteArgument(argument);
    }
    return line;
}

void RequireRoundTrip(const std::vector<std::string>& arguments) {
    const std::string line = QuotedLine(arguments);
    if (line.size() > platform::kMaxCommandLineLength) return;
    const std::vector<std::string> split = platform::SplitCommandLine(line);
    Require(!split.empty() && split.front() == "/opt/kolm/program");
    Require(std::vector<std::string>(split.begin() + 1, split.end()) == arguments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> arguments = SplitOnNul(bytes);

    const middleware::CommandLine words = middleware::ParseCommandLine(arguments);
    Require(words.text.size() <= bytes.size() + arguments.size());
    Require(words.actionText.size() <= words.text.size());

    const manager::StartOptions tags = manager::ParseStartOptions(arguments);
    Require(!tags.gateway || tags.fromMiddleware);

    const sim::skype::ParsedSimOptions skypeOptions = sim::skype::ParseSimOptions(arguments);
    Require(skypeOptions.options.has_value() != !skypeOptions.error.empty());
    const sim::ParsedOptions handsetOptions = sim::ParseSimOptions(arguments);
    Require(handsetOptions.options.has_value() != !handsetOptions.error.empty());

    // Quoting is exact for every argument, blanks, quotes and backslashes included.
    RequireRoundTrip(arguments);
    // The arguments of any line the splitter accepts come back the same through quoting.
    const std::vector<std::string> split = platform::SplitCommandLine(bytes);
    if (!split.empty()) RequireRoundTrip(std::vector<std::string>(split.begin() + 1, split.end()));
    return 0;
}
