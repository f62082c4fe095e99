/*
 * Splits the start arguments into the trace switch and a space-joined tag text. It then sets the
 * gateway, middleware and settings-only flags by looking for fixed tags in that text.
 */
#include "start_options.h"

namespace kolm::manager {

namespace {
constexpr std::string_view kHomeOption = "--home";
constexpr std::string_view kTraceOption = "--trace";
constexpr std::string_view kTagThreeWay = "WITHTA";
constexpr std::string_view kTagGateway = "WITHGBOX";
constexpr std::string_view kTagSettingsOnly = "SETTINGPAGE";
}  // namespace

StartOptions ParseStartOptions(std::span<const std::string> arguments) {
    StartOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A trailing --home with no folder after it simply ends the loop.
        if (argument == kHomeOption) {
            ++i;  // the folder after it may hold any text
            continue;
        }
        if (argument == kTraceOption) {
            options.trace = true;
            continue;
        }
        if (!options.tagText.empty()) options.tagText += ' ';
        options.tagText += argument;
    }
    options.gateway = options.holds(kTagGateway);
    // The gateway tag alone also counts as a middleware start.
    options.fromMiddleware = options.gateway || options.holds(kTagThreeWay);
    options.settingsOnly = options.holds(kTagSettingsOnly);
    return options;
}

}  // namespace kolm::manager
