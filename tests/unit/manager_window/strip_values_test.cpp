/*
 * Tests three manager-window helpers: BalanceText, which formats a currency and a balance;
 * StatusIconIndex and StatusIconIndexForCode, which map a status word or a number to an icon
 * index; and RestartableOneShot, a timer that runs its callback once, one period after its last
 * trigger. The timer tests build a FakeEventLoop on VirtualTime. Its window procedure hands every
 * message to the timer's onTimer, so advancing virtual time is what delivers the timer's messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "frame/window/balance_text.h"
#include "frame/window/restartable_one_shot.h"
#include "frame/window/status_icon.h"

namespace kolm::manager {
namespace {

using namespace std::chrono_literals;
using platform::fake::FakeEventLoop;
using platform::fake::VirtualTime;

// In these cases a blank currency falls back to EUR, and amounts are rounded to two decimals
// (1234.567 gives 1234.57). Negatives keep their sign, and both NaN and 1e300 come out as 0.00.
TEST(BalanceTextTest, CurrencyBlankAndTwoDecimals) {
    const struct {
        const char* currency;
        double balance;
        const char* expected;
    } cases[] = {
        {"USD", 3.5, "USD 3.50"},
        {"", 3.5, "EUR 3.50"},
        {"EUR", 0.0, "EUR 0.00"},
        {"GBP", 1234.567, "GBP 1234.57"},
        {"EUR", -0.25, "EUR -0.25"},
        {"EUR", std::numeric_limits<double>::quiet_NaN(), "EUR 0.00"},
        {"EUR", 1e300, "EUR 0.00"},
    };
    // Streaming c.balance after the check puts the input value into any failure message.
    for (const auto& c : cases) EXPECT_EQ(BalanceText(c.currency, c.balance), c.expected) << c.balance;
}

// The nine upper-case words give 1 to 9. Matching is case-sensitive, so "away" gives 1, the same
// as OFFLINE, and so do unknown and empty words. Codes from 0 to 9 come back unchanged, and codes
// outside that range give 0.
TEST(StatusIconTest, StatusWordsAndCodesGiveTheirIcon) {
    const struct {
        const char* word;
        int index;
    } words[] = {{"OFFLINE", 1}, {"ONLINE", 2},    {"AWAY", 3},      {"NA", 4},   {"DND", 5},     {"SKYPEOUT", 6},
                 {"SKYPEME", 7}, {"INVISIBLE", 8}, {"LOGGEDOUT", 9}, {"away", 1}, {"BUSY", 1}, {"", 1}};
    for (const auto& w : words) EXPECT_EQ(StatusIconIndex(w.word), w.index) << w.word;
    // The index is also a position in kStatusIconResources; AWAY's entry is checked against its
    // resource value.
    EXPECT_EQ(kStatusIconResources[static_cast<std::size_t>(StatusIconIndex("AWAY"))], 130);
    for (const int code : {-1, 10, 1000}) EXPECT_EQ(StatusIconIndexForCode(code), 0) << code;
    for (const int code : {0, 3, 9}) EXPECT_EQ(StatusIconIndexForCode(code), code) << code;
}

class RestartableOneShotTest : public ::testing::Test {
protected:
    // The timer has id 1, a period of 500 ms and a callback that counts runs. Members are built in
    // declaration order, so time_ exists before loop_ uses it, and loop_ and runs_ exist before
    // timer_ is built from them.
    RestartableOneShotTest() : loop_(time_), timer_(loop_, 1, 500ms, [this] { ++runs_; }) {
        loop_.setWindowProc([this](const platform::Message& m) {
            timer_.onTimer(m);
            return 0;
        });
    }
    VirtualTime time_;
    FakeEventLoop loop_;
    int runs_ = 0;
    RestartableOneShot timer_;
};

// Triggers at 0, 200 and 400 ms each restart the period, so the only run comes at 400 + 500 = 900
// ms: nothing has run at 899 ms, and one run has happened at 900 ms.
TEST_F(RestartableOneShotTest, ABurstRunsOnceOnePeriodAfterItsLastTrigger) {
    timer_.trigger();
    time_.advance(200ms);
    timer_.trigger();
    time_.advance(200ms);
    timer_.trigger();  // at 400 ms
    time_.advance(499ms);
    EXPECT_EQ(runs_, 0);
    time_.advance(1ms);
    EXPECT_EQ(runs_, 1);
    EXPECT_FALSE(timer_.pending());
    time_.advance(5s);
    EXPECT_EQ(runs_, 1);  // one-shot: no repeat
}

// onTimer refuses a timer message with another id (2), one whose last field is non-zero (77), and
// a non-timer message. It reports true and runs the callback only for kTimer with id 1 and a zero
// last field.
TEST_F(RestartableOneShotTest, ForeignTimerMessagesAreNotItsOwn) {
    EXPECT_FALSE(timer_.onTimer({platform::msg::kTimer, 2, 0, 0}));
    EXPECT_FALSE(timer_.onTimer({platform::msg::kTimer, 1, 0, 77}));  // sent by another program
    EXPECT_FALSE(timer_.onTimer({platform::msg::kClose, 1, 0, 0}));
    EXPECT_EQ(runs_, 0);
    EXPECT_TRUE(timer_.onTimer({platform::msg::kTimer, 1, 0, 0}));
    EXPECT_EQ(runs_, 1);
}

}  // namespace
}  // namespace kolm::manager
