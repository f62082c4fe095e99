/*
 * Drives FakeEventLoop on a shared VirtualTime and checks the order in which posted messages,
 * timers and alarms reach the window procedure, along with wait, quit, run and the cap on queued
 * posts. Through record, the fixture installs a window procedure that logs each message with its
 * loop name and the virtual time since the test began. It then passes the message to react_, so a
 * test can post, wait, or restart and kill timers from inside a handler. Expected entries are
 * built with Timer and Posted and compared as a whole list, so both order and timing are checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "fake/fake_event_loop.h"

namespace kolm::platform::fake {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Ids that only tell posts apart; kPostedByHandler marks messages that a handler posts while
// another message is being handled.
constexpr MessageId kFirst = 0x400;
constexpr MessageId kSecond = 0x401;
constexpr MessageId kPostedByHandler = 0x402;

// What a window procedure saw: the message and the virtual time, counted from the test's start.
struct Handled {
    std::string loop;
    MessageId id;
    WParam wParam;
    Milliseconds at;
    // Defaulted equality lets ElementsAre compare whole entries.
    bool operator==(const Handled&) const = default;
};

// gtest finds this through argument lookup, so a failing list prints as loop:id/wParam@ms.
void PrintTo(const Handled& h, std::ostream* os) {
    *os << h.loop << ":" << h.id << "/" << h.wParam << "@" << h.at.count() << "ms";
}

// A timer arrives as msg::kTimer with the timer's id in wParam.
Handled Timer(std::uint32_t id, Milliseconds at, std::string loop = "a") { return {loop, msg::kTimer, id, at}; }
Handled Posted(MessageId id, Milliseconds at, std::string loop = "a", WParam wParam = 0) {
    return {loop, id, wParam, at};
}

class FakeEventLoopTest : public ::testing::Test {
protected:
    FakeEventLoopTest() { record(loop_, "a"); }

    // Records every message of `loop`, then hands it to `react` (for handlers that act).
    void record(FakeEventLoop& loop, std::string name) {
        // The loop is captured by reference, so it must outlive its procedure. The entry is logged
        // before react_ runs, so anything a reaction posts is handled and logged later.
        loop.setWindowProc([this, &loop, name](const Message& m) {
            handled_.push_back({name, m.id, m.wParam, elapsed()});
            if (react_) react_(loop, m);
            return 0;
        });
    }
    Milliseconds elapsed() const { return std::chrono::duration_cast<Milliseconds>(time_.now() - start_); }

    VirtualTime time_;
    // Must follow time_ in declaration order, since it is read from time_ during construction.
    const LoopTime start_ = time_.now();
    FakeEventLoop loop_{time_};
    std::function<void(FakeEventLoop&, const Message&)> react_;
    std::vector<Handled> handled_;
};

// At 9 ms nothing is dispatched until advance. Advance first drains the posts at the current time,
// including the one a handler adds, and only then lets the clock reach the timer due at 10 ms.
// react_ is set after the posts but before they are handled, so it sees kFirst.
TEST_F(FakeEventLoopTest, PostedMessagesRunInOrderBeforeADueTimer) {
    loop_.setTimer(1, 10ms);
    time_.advance(9ms);
    loop_.post(kFirst);
    loop_.post(kSecond);
    react_ = [](FakeEventLoop& loop, const Message& m) {
        if (m.id == kFirst) loop.post(kPostedByHandler);
    };
    time_.advance(1ms);
    EXPECT_THAT(handled_, ElementsAre(Posted(kFirst, 9ms), Posted(kSecond, 9ms), Posted(kPostedByHandler, 9ms),
                                      Timer(1, 10ms)));
}

// Two threads post 500 messages each, with wParam counting up. The interleaving is free, but each
// id's wParams must arrive as 0, 1, 2 and so on.
TEST_F(FakeEventLoopTest, PostsFromOtherThreadsKeepTheirOrder) {
    constexpr int kPerThread = 500;
    auto poster = [this](MessageId id) {
        for (int i = 0; i < kPerThread; ++i) loop_.post(id, static_cast<WParam>(i));
    };
    std::thread first(poster, kFirst);
    std::thread second(poster, kSecond);
    first.join();
    second.join();
    time_.runPending();

    ASSERT_EQ(handled_.size(), 2u * kPerThread);
    WParam next[2] = {0, 0};
    for (const Handled& h : handled_) {
        // kFirst and kSecond differ by one, so id - kFirst indexes that sender's next expected
        // count.
        EXPECT_EQ(h.wParam, next[h.id - kFirst]++);
    }
}

TEST_F(FakeEventLoopTest, TimerFiresAtEachPeriodUntilRestartedOrKilled) {
    loop_.setTimer(7, 100ms);
    time_.advance(99ms);
    EXPECT_THAT(handled_, IsEmpty());
    time_.advance(251ms);  // to 350
    EXPECT_THAT(handled_, ElementsAre(Timer(7, 100ms), Timer(7, 200ms), Timer(7, 300ms)));

    handled_.clear();
    loop_.setTimer(7, 30ms);  // counts from now, not from the old due time (400)
    EXPECT_EQ(loop_.timerPeriod(7), 30ms);
    time_.advance(60ms);
    // From the restart at 350 ms, the 30 ms period gives firings at 380 and 410 within the 60 ms.
    EXPECT_THAT(handled_, ElementsAre(Timer(7, 380ms), Timer(7, 410ms)));

    handled_.clear();
    loop_.killTimer(7);
    EXPECT_FALSE(loop_.timerActive(7));
    time_.advance(1000ms);
    EXPECT_THAT(handled_, IsEmpty());
    // 350 + 60 + 1000 ms: the clock ran the full time, with nothing firing after the kill.
    EXPECT_EQ(elapsed(), 1410ms);
}

// Trace: timer 2 fires at 20 ms and restarts with 40 ms, so it fires next at 60. Then it restarts
// with 80 ms (fires at 140), then 160 ms (fires at 300), and 320 ms puts the next firing at 620,
// past 500. Timer 1 fires once at 50 and kills itself.
TEST_F(FakeEventLoopTest, HandlerMayRestartOrKillTimers) {
    loop_.setTimer(1, 50ms);  // one-shot: kills itself
    loop_.setTimer(2, 20ms);  // restarts itself slower each time
    react_ = [](FakeEventLoop& loop, const Message& m) {
        if (m.id != msg::kTimer) return;
        if (m.wParam == 1) loop.killTimer(1);
        if (m.wParam == 2) loop.setTimer(2, *loop.timerPeriod(2) * 2);
    };
    time_.advance(500ms);
    EXPECT_THAT(handled_, ElementsAre(Timer(2, 20ms), Timer(1, 50ms), Timer(2, 60ms), Timer(2, 140ms),
                                      Timer(2, 300ms)));
    EXPECT_FALSE(loop_.timerActive(1));
    EXPECT_TRUE(loop_.timerActive(2));
}

TEST_F(FakeEventLoopTest, AlarmsRunInTimeOrderWithTimersAndMayRepeatThemselves) {
    // A device clock: posts kFirst every 4 ms until cancelled; a one-off alarm at 10 ms posts kSecond.
    std::uint64_t tick = 0;
    // The alarm reschedules itself from its own callback and stores the new id in tick, so
    // cancelling tick at 10 ms removes the one due at 12.
    std::function<void()> device = [&] {
        loop_.post(kFirst);
        tick = time_.setAlarm(time_.now() + 4ms, device);
    };
    tick = time_.setAlarm(start_ + 4ms, device);
    loop_.setTimer(1, 8ms);
    const std::uint64_t cancelled = time_.setAlarm(start_ + 6ms, [this] { loop_.post(kPostedByHandler); });
    time_.setAlarm(start_ + 10ms, [this] { loop_.post(kSecond); });
    // Cancelled before it is due, the 6 ms alarm never posts.
    time_.cancelAlarm(cancelled);
    time_.advance(10ms);
    time_.cancelAlarm(tick);
    time_.advance(10ms);
    // At 8 ms the timer's message is handled before the one posted by the alarm due at the same
    // moment. No kFirst follows at 12, since that alarm was cancelled, and the timer carries on to
    // 16.
    EXPECT_THAT(handled_, ElementsAre(Posted(kFirst, 4ms), Timer(1, 8ms), Posted(kFirst, 8ms), Posted(kSecond, 10ms),
                                      Timer(1, 16ms)));
    // The remaining alarms have all run or been cancelled, so none is left.
    EXPECT_EQ(time_.alarmCount(), 0U);
}

TEST_F(FakeEventLoopTest, WaitMovesTheClockAndRunsNothing) {
    loop_.setTimer(1, 10ms);
    loop_.post(kFirst);
    const std::int64_t unixBefore = loop_.unixTime();
    // wait moves virtual time without dispatching the post or the due timer.
    loop_.wait(2500ms);
    EXPECT_THAT(handled_, IsEmpty());
    EXPECT_EQ(elapsed(), 2500ms);
    // unixTime counts whole seconds, here 2 more after 2.5 s.
    EXPECT_EQ(loop_.unixTime(), unixBefore + 2);

    // The overdue timer fires once, not once per missed period, and keeps its period from then.
    time_.advance(10ms);
    EXPECT_THAT(handled_, ElementsAre(Posted(kFirst, 2500ms), Timer(1, 2500ms), Timer(1, 2510ms)));
}

// A wait inside one loop's handler stalls every loop on the shared time.
TEST_F(FakeEventLoopTest, WaitInAHandlerHoldsBackTheOtherLoops) {
    FakeEventLoop other(time_);
    record(other, "b");
    other.setTimer(2, 10ms);
    loop_.post(kFirst);
    react_ = [](FakeEventLoop& loop, const Message& m) {
        if (m.id == kFirst) loop.wait(25ms);
    };
    time_.advance(30ms);
    // The other loop's timer was due at 10 ms but could only run after the wait.
    EXPECT_THAT(handled_, ElementsAre(Posted(kFirst, 0ms), Timer(2, 25ms, "b")));
}

// Trace: b fires at 20 and a at 30, and a's handler posts to b, which handles it at 30 before b's
// next timer at 40. a's next timer, at 60, lies past 59 ms.
TEST_F(FakeEventLoopTest, LoopsSharingTimeInterleaveInDueOrder) {
    FakeEventLoop other(time_);
    record(other, "b");
    loop_.setTimer(1, 30ms);
    other.setTimer(2, 20ms);
    react_ = [&other](FakeEventLoop& loop, const Message& m) {
        if (&loop != &other && m.id == msg::kTimer) other.post(kPostedByHandler);
    };
    time_.advance(59ms);
    EXPECT_THAT(handled_, ElementsAre(Timer(2, 20ms, "b"), Timer(1, 30ms), Posted(kPostedByHandler, 30ms, "b"),
                                      Timer(2, 40ms, "b")));
}

// The queue is filled to kMaxPostedMessages, and both forms of post are then refused and counted
// as dropped. Each kept message carries its index as wParam, so the handled list proves the order.
TEST_F(FakeEventLoopTest, AFullQueueRefusesPostsButTakesQuitAndKeepsTheOrder) {
    constexpr auto kCap = EventLoop::kMaxPostedMessages;
    for (std::size_t i = 0; i < kCap; ++i) ASSERT_TRUE(loop_.post(kFirst, i));
    EXPECT_FALSE(loop_.post(kSecond, kCap));
    EXPECT_FALSE(loop_.post(Message{kSecond, kCap + 1, 0, 7}));
    EXPECT_EQ(loop_.droppedCount(), 2u);
    EXPECT_EQ(loop_.pendingCount(), kCap);
    // quit is taken even though the queue is full, and run returns its code only after every
    // queued message has been handled.
    loop_.quit(5);

    EXPECT_EQ(loop_.run(), 5);
    ASSERT_EQ(handled_.size(), kCap);
    for (std::size_t i = 0; i < kCap; ++i) ASSERT_EQ(handled_[i], Posted(kFirst, 0ms, "a", i)) << i;
    EXPECT_TRUE(loop_.post(kSecond)) << "room again once the queue drained";
}

// quit comes after the posts, so both are handled before run returns 3.
TEST_F(FakeEventLoopTest, QuitEndsRunAfterEarlierPostsWithItsCode) {
    loop_.post(kFirst);
    loop_.post(kSecond);
    loop_.quit(3);
    EXPECT_EQ(loop_.run(), 3);
    EXPECT_THAT(handled_, ElementsAre(Posted(kFirst, 0ms), Posted(kSecond, 0ms)));
}

// run advances virtual time itself to reach each timer, so it ends at 300 ms, the third tick.
TEST_F(FakeEventLoopTest, RunFollowsVirtualTimeUntilAHandlerQuits) {
    loop_.setTimer(1, 100ms);
    int ticks = 0;
    react_ = [&ticks](FakeEventLoop& loop, const Message& m) {
        if (m.id == msg::kTimer && ++ticks == 3) loop.quit(-2);
    };
    EXPECT_EQ(loop_.run(), -2);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(elapsed(), 300ms);
}

// With no posts and no timers left, run returns 0, and no quit was asked for.
TEST_F(FakeEventLoopTest, RunReturnsWhenNothingIsLeft) {
    loop_.post(kFirst);
    loop_.setTimer(1, 40ms);
    react_ = [](FakeEventLoop& loop, const Message& m) {
        if (m.id == msg::kTimer) loop.killTimer(1);
    };
    EXPECT_EQ(loop_.run(), 0);
    EXPECT_THAT(handled_, ElementsAre(Posted(kFirst, 0ms), Timer(1, 40ms)));
    EXPECT_FALSE(loop_.quitRequested());
}

}  // namespace
}  // namespace kolm::platform::fake
