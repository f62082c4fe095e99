#pragma once

#include <string_view>

#include "pages/page_services.h"

namespace kolm::manager {

// The playback device that is the handset itself.
inline constexpr std::string_view kHandsetPlaybackDevice = "ORVANE USB VOIP Device";

// Whether playing on `device` needs the handset's line switched over by the middleware: the device
// is the handset (its name without regard to case) and the telephone line is the default one.
bool PlaysThroughHandsetLine(const PlaybackDevice& device, ProfileStore& store);

}  // namespace kolm::manager
