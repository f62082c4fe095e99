#pragma once

#include <string_view>

#include "platform/types.h"

namespace kolm::middleware {

// Private messages of the middleware's hidden window.
namespace wm {
// Posted by a second start (wParam 0: bring up the running instance) or by a start from a
// shortcut (wParam 1: open the manager shortly).
constexpr platform::MessageId kActivate = 2080;
// The handset mixer saw a line change (its mute may have changed) or a control change.
constexpr platform::MessageId kMixerLineChange = 976;
constexpr platform::MessageId kMixerControlChange = 977;
}  // namespace wm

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
