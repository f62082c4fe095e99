#pragma once

#include "shared/trace.h"

namespace kolm::middleware {

using Trace = shared::Trace;

}  // namespace kolm::middleware
