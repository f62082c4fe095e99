/*
 * Formats a call's start time as local time by converting it with localtime_r and printing fixed
 * two-digit fields on a 12-hour clock.
 */
#include "data/call_time_text.h"

#include <ctime>

namespace kolm::manager {

namespace {

int YearOfCentury(const std::tm& local) {
    // Adding 100 before the second modulo keeps the result within 0..99 for years before year 0,
    // where C++ gives a negative remainder.
    return ((local.tm_year + 1900) % 100 + 100) % 100;
}

}  // namespace

QString CallTimeText(std::int64_t secondsSinceEpoch) {
    const auto when = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (::localtime_r(&when, &local) == nullptr) {
        return {};
    }
    const int hour = local.tm_hour > 12 ? local.tm_hour - 12 : local.tm_hour;
    const char* const halfOfDay = local.tm_hour < 12 ? "AM" : "PM";
    return QString::asprintf("%02d/%02d/%02d %02d:%02d%s", local.tm_mon + 1, local.tm_mday, YearOfCentury(local), hour,
                             local.tm_min, halfOfDay);
}

}  // namespace kolm::manager
