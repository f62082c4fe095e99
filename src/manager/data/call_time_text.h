#pragma once

#include <cstdint>

#include <QString>

namespace kolm::manager {

// A call's start time (seconds since 1970-01-01 UTC) as the call history shows it, in local time:
// "MM/DD/YY hh:mmAM". The hour is on a 12-hour dial on which 13..23 become 1..11 while 0 and 12
// stay as they are; "AM" before noon, "PM" from noon on. 15:05 on 1 July 2007 is "07/01/07 03:05PM".
// A time the C library cannot convert gives an empty text.
QString CallTimeText(std::int64_t secondsSinceEpoch);

}  // namespace kolm::manager
