#pragma once

#include <string_view>

#include "platform/types.h"
#include "window_ids.h"

namespace kolm::middleware {

// The messages Skype's desktop API registers by name.
inline constexpr std::string_view kSkypeAttachMessage = "SkypeControlAPIAttach";
inline constexpr std::string_view kSkypeDiscoverMessage = "SkypeControlAPIDiscover";

// The hidden window's identity: the title, not only the class, tells the instance that owns the
// handset.
inline constexpr std::string_view kWindowClassName = "Kolm Skype Hidden Window class";
inline constexpr std::string_view kWindowTitle = "Kolm Skype Hidden Window class Orvane Pavrin";

// Tray tooltip unless the settings name a product.
inline constexpr std::string_view kDefaultTooltip = "Kolm MiddleWare";

}  // namespace kolm::middleware
