#pragma once

#include <string_view>

namespace kolm::shared {

// The desktop's autostart entry that starts the middleware at log-on. The middleware writes it for
// a flash-device handset; the manager's start-up option writes or removes it. The start it makes
// carries kRunStartArgument, and such a start ends at once while APSETTINGS/AUTOSTARTAP is 0.
inline constexpr std::string_view kMiddlewareAutostartName = "KolmSkypeFlash";
inline constexpr std::string_view kRunStartArgument = "RUNSTART";
// The middleware's program in the installation folder.
inline constexpr std::string_view kMiddlewareProgramName = "middleware";

}  // namespace kolm::shared
