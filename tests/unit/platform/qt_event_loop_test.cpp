#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "linux/qt_event_loop.h"

// The real loop runs on real time, so these tests never measure it: a loop runs until the test's
// own handler quits it, and a guard timer ends a run that would otherwise hang. They assert what
// was handled and in which order.

namespace kolm::platform::linux_backend {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// One application object serves every test of the binary and is never destroyed, so tests of
// other files can share it.
QCoreApplication& application() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "unit_platform";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

constexpr MessageId kProbe = 0x400;
constexpr std::uint32_t kGuardTimer = 0xFFFFFFFF;
constexpr int kGaveUp = -99;

class QtEventLoopTest : public ::testing::Test {
protected:
    QtEventLoopTest() {
        loop_.setWindowProc([this](const Message& message) -> std::int64_t {
            if (message.id == msg::kTimer && message.wParam == kGuardTimer) {
                loop_.quit(kGaveUp);
                return 0;
            }
            handled_.push_back(message);
            if (message.id == msg::kTimer) ++ticks_[static_cast<std::uint32_t>(message.wParam)];
            return onMessage_ ? onMessage_(message) : 0;
        });
    }

    // Runs until a handler quits, or gives up with kGaveUp after a generous bound.
    int runBounded() {
        loop_.setTimer(kGuardTimer, 10s);
        const int code = loop_.run();
        loop_.killTimer(kGuardTimer);
        return code;
    }

    std::vector<WParam> probesHandled() const {
        std::vector<WParam> values;
        for (const Message& message : handled_) {
            if (message.id == kProbe) values.push_back(message.wParam);
        }
        return values;
    }

    QCoreApplication& app_ = application();
    QtEventLoop loop_;
    std::vector<Message> handled_;
    std::map<std::uint32_t, int> ticks_;
    std::function<std::int64_t(const Message&)> onMessage_;
};

TEST_F(QtEventLoopTest, PostedMessagesKeepTheirOrderAcrossThreads) {
    constexpr WParam kPerThread = 500;
    loop_.post(kProbe, 0);
    auto postRange = [this](LParam thread) {
        for (WParam i = 1; i <= kPerThread; ++i) loop_.post(Message{kProbe + 1, i, thread, 0});
    };
    std::thread first(postRange, 1);
    std::thread second(postRange, 2);
    first.join();
    second.join();
    loop_.post(kProbe, 1);
    loop_.quit(0);

    ASSERT_EQ(runBounded(), 0);

    ASSERT_EQ(handled_.size(), 2 + 2 * kPerThread);
    EXPECT_EQ(handled_.front().id, kProbe);
    EXPECT_EQ(handled_.back().id, kProbe);
    std::map<LParam, WParam> lastOfThread;
    for (const Message& message : handled_) {
        if (message.id != kProbe + 1) continue;
        EXPECT_EQ(message.wParam, lastOfThread[message.lParam] + 1) << "thread " << message.lParam;
        lastOfThread[message.lParam] = message.wParam;
    }
    EXPECT_EQ(lastOfThread[1], kPerThread);
    EXPECT_EQ(lastOfThread[2], kPerThread);
}

TEST_F(QtEventLoopTest, AFullQueueRefusesPostsFromAnyThreadButTakesQuit) {
    constexpr auto kCap = EventLoop::kMaxPostedMessages;
    for (std::size_t i = 0; i < kCap; ++i) ASSERT_TRUE(loop_.post(kProbe, i));
    bool refusedElsewhere = true;
    std::thread([&] { refusedElsewhere = !loop_.post(kProbe, kCap); }).join();
    EXPECT_TRUE(refusedElsewhere);
    EXPECT_FALSE(loop_.post(kProbe, kCap + 1));
    EXPECT_EQ(loop_.droppedCount(), 2u);
    loop_.quit(6);

    EXPECT_EQ(runBounded(), 6);
    const auto values = probesHandled();
    ASSERT_EQ(values.size(), kCap);
    for (std::size_t i = 0; i < kCap; ++i) ASSERT_EQ(values[i], i);
    EXPECT_TRUE(loop_.post(kProbe, 0)) << "room again once the queue drained";
}

TEST_F(QtEventLoopTest, SendCallsTheProcedureAtOnceAndReturnsItsResult) {
    onMessage_ = [](const Message& message) { return static_cast<std::int64_t>(message.wParam) * 2; };
    EXPECT_EQ(loop_.send(kProbe, 21), 42);
    EXPECT_THAT(probesHandled(), ElementsAre(21));
}

TEST_F(QtEventLoopTest, QuitEndsTheRunAfterEarlierPostsAndKeepsLaterOnes) {
    loop_.post(kProbe, 1);
    std::thread([this] { loop_.quit(3); }).join();
    loop_.post(kProbe, 2);

    EXPECT_EQ(runBounded(), 3);
    EXPECT_THAT(probesHandled(), ElementsAre(1));

    loop_.quit(4);
    EXPECT_EQ(runBounded(), 4);
    EXPECT_THAT(probesHandled(), ElementsAre(1, 2));
    for (const Message& message : handled_) EXPECT_NE(message.id, msg::kQuit);
}

TEST_F(QtEventLoopTest, RestartWithAShorterPeriodReplacesTheLongOne) {
    loop_.setTimer(1, 1h);
    loop_.setTimer(1, 1ms);
    onMessage_ = [this](const Message& message) {
        if (message.id == msg::kTimer && ticks_[1] == 3) loop_.quit(0);
        return 0;
    };
    EXPECT_EQ(runBounded(), 0);
    EXPECT_EQ(ticks_[1], 3);
}

TEST_F(QtEventLoopTest, RestartWithALongerPeriodReplacesTheShortOne) {
    loop_.setTimer(1, 1ms);
    loop_.setTimer(1, 1h);
    loop_.setTimer(2, 50ms);
    onMessage_ = [this](const Message& message) {
        if (message.id == msg::kTimer && message.wParam == 2) loop_.quit(0);
        return 0;
    };
    EXPECT_EQ(runBounded(), 0);
    EXPECT_EQ(ticks_[1], 0);
    EXPECT_TRUE(loop_.timerActive(1));
}

TEST_F(QtEventLoopTest, KilledTimersStopTicking) {
    // Timer 1 is a one-shot (it kills itself at once), timer 2 kills itself on its third tick;
    // timer 3 ends the run long after both would have ticked again.
    const std::map<std::uint32_t, int> killAfter{{1, 1}, {2, 3}};
    for (const auto& [id, ticks] : killAfter) loop_.setTimer(id, 1ms);
    loop_.setTimer(3, 100ms);
    onMessage_ = [&](const Message& message) {
        if (message.id != msg::kTimer) return 0;
        const auto id = static_cast<std::uint32_t>(message.wParam);
        if (id == 3) loop_.quit(0);
        if (killAfter.contains(id) && ticks_[id] == killAfter.at(id)) loop_.killTimer(id);
        return 0;
    };
    EXPECT_EQ(runBounded(), 0);
    EXPECT_EQ(ticks_[1], 1);
    EXPECT_EQ(ticks_[2], 3);
    EXPECT_FALSE(loop_.timerActive(1));
    EXPECT_FALSE(loop_.timerActive(2));
}

TEST_F(QtEventLoopTest, AHandlerCanKillAnotherTimerThatIsAlsoDue) {
    // Both timers fall due together; whichever comes first kills the other, which must then stay
    // silent even though it was due in the same pass.
    loop_.setTimer(1, 1ms);
    loop_.setTimer(2, 1ms);
    loop_.setTimer(3, 100ms);
    onMessage_ = [this](const Message& message) {
        if (message.id != msg::kTimer) return 0;
        if (message.wParam == 3) {
            loop_.quit(0);
        } else {
            loop_.killTimer(1);
            loop_.killTimer(2);
        }
        return 0;
    };
    EXPECT_EQ(runBounded(), 0);
    EXPECT_EQ(ticks_[1] + ticks_[2], 1);
}

}  // namespace
}  // namespace kolm::platform::linux_backend
