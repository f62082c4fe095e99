#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kolm::manager {

// What the manager's command line says. The middleware passes one argument made of feature tags
// ("#WITHTA#WITHINFO#MCUVERSION_3_..."); tags are found as substrings of the whole command line,
// so their order and separators do not matter.
struct StartOptions {
    bool fromMiddleware = false;  // "WITHTA" or "WITHGBOX": started by the middleware
    bool gateway = false;         // "WITHGBOX": the handset has a telephone-line gateway
    bool settingsOnly = false;    // "SETTINGPAGE": only the settings sheet is shown
    bool trace = false;           // --trace: start-up milestones on standard error
    std::string tagText;          // the arguments that carry tags, joined by blanks

    bool holds(std::string_view tag) const { return tagText.find(tag) != std::string::npos; }
};

// Reads the program's arguments (without the program name). "--home DIR" and "--trace" are the
// program's own options and never count as tags.
StartOptions ParseStartOptions(std::span<const std::string> arguments);

}  // namespace kolm::manager
