#pragma once

#include <array>
#include <string_view>

namespace kolm::manager {

// The status icons of the window, by index: the icon resources they were drawn from, in order.
inline constexpr std::array<int, 11> kStatusIconResources = {140, 136, 137, 130, 135, 132, 140, 139, 134, 136, 131};

// The status icon index for SKYPEINFO/CONNECTSTATUS: OFFLINE 1 ... LOGGEDOUT 9, anything else 1.
int StatusIconIndex(std::string_view connectStatus);

// The index for a status code as the data layer reports it (1..9); codes outside 0..9 give 0.
int StatusIconIndexForCode(int statusCode);

}  // namespace kolm::manager
