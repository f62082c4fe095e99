/*
 * Tests the text forms of stored values. CallTimeText turns seconds since the epoch into a local
 * MM/DD/YY hh:mm text with AM or PM, and StatusCodeOf maps status words to codes. For each time
 * case a TimeZone guard sets TZ and restores it when the case ends.
 */
#include "data/call_time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "data/status_code.h"

namespace kolm::manager {
namespace {

// Runs a test in a fixed time zone and puts the previous one back afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Remembers any TZ already set, so the destructor can put it back or remove TZ when none
        // was set.
        if (const char* old = std::getenv("TZ")) {
            previous_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // Calling tzset after each change makes the C library reread TZ.
    ~TimeZone() {
        if (previous_) {
            ::setenv("TZ", previous_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // Copying would restore the saved zone twice.
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> previous_;
};

// Midnight UTC on the day used by most cases.
constexpr std::int64_t kJuly1st2007 = 1183248000;  // 00:00 UTC
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kMinute = 60;

struct TimeCase {
    const char* zone;
    std::int64_t seconds;
    const char* expected;
};

TEST(CallTimeText, TwelveHourDialAroundNoonAndMidnight) {
    // Morning hours run 00 to 11, so midnight reads 00:00AM, not 12:00AM. After noon the hours run
    // 12, then 01 to 11. 951825600 is noon UTC on 29 February 2000, a leap day. EST5 is a fixed
    // five hours west with no daylight saving.
    const TimeCase cases[] = {
        {"UTC0", kJuly1st2007, "07/01/07 00:00AM"},
        {"UTC0", kJuly1st2007 + 11 * kHour + 59 * kMinute, "07/01/07 11:59AM"},
        {"UTC0", kJuly1st2007 + 12 * kHour, "07/01/07 12:00PM"},
        {"UTC0", kJuly1st2007 + 12 * kHour + 30 * kMinute, "07/01/07 12:30PM"},
        {"UTC0", kJuly1st2007 + 13 * kHour, "07/01/07 01:00PM"},
        {"UTC0", kJuly1st2007 + 15 * kHour + 5 * kMinute, "07/01/07 03:05PM"},
        {"UTC0", kJuly1st2007 + 23 * kHour + 59 * kMinute, "07/01/07 11:59PM"},
        {"UTC0", 951825600, "02/29/00 12:00PM"},
        {"UTC0", 0, "01/01/70 00:00AM"},
        // Local time: five hours west of UTC the day before's evening.
        {"EST5", kJuly1st2007, "06/30/07 07:00PM"},
        {"EST5", kJuly1st2007 + 15 * kHour + 5 * kMinute, "07/01/07 10:05AM"},
        {"EST5", 0, "12/31/69 07:00PM"},
    };
    for (const TimeCase& c : cases) {
        // The guard lives for one iteration, so each case gets its own zone and the previous one
        // returns before the next.
        const TimeZone zone(c.zone);
        EXPECT_EQ(CallTimeText(c.seconds).toStdString(), c.expected) << c.zone << " " << c.seconds;
    }
}

// Matching is exact and case-sensitive: lower case, a trailing space, the empty word and UNKNOWN
// all map to offline.
TEST(StatusCodeOf, SkypeWordsAndEverythingElse) {
    const std::pair<const char16_t*, StatusCode> cases[] = {
        {u"OFFLINE", StatusCode::kOffline},
        {u"ONLINE", StatusCode::kOnline},
        {u"AWAY", StatusCode::kAway},
        {u"NA", StatusCode::kNa},
        {u"DND", StatusCode::kDnd},
        {u"SKYPEOUT", StatusCode::kSkypeOut},
        {u"SKYPEME", StatusCode::kSkypeMe},
        {u"INVISIBLE", StatusCode::kInvisible},
        {u"LOGGEDOUT", StatusCode::kLoggedOut},
        {u"UNKNOWN", StatusCode::kOffline},
        {u"", StatusCode::kOffline},
        {u"online", StatusCode::kOffline},
        {u"ONLINE ", StatusCode::kOffline},
    };
    for (const auto& [word, code] : cases) {
        EXPECT_EQ(StatusCodeOf(QStringView(word)), code) << QString::fromUtf16(word).toStdString();
    }
}

}  // namespace
}  // namespace kolm::manager
