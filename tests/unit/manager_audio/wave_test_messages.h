#pragma once

#include "platform/types.h"

namespace kolm::manager::test {

// The messages the wave tests have the player and the recorder post: progress and end.
inline constexpr platform::MessageId kProgress = 2839;
inline constexpr platform::MessageId kEnd = 2840;

}  // namespace kolm::manager::test
