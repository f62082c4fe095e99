// The pauses of the call actions: later work waits for the pause, in order, without blocking.
#include "phone/deferred_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/fake_event_loop.h"

namespace kolm::middleware {
namespace {

using platform::Milliseconds;
// An arbitrary timer id. `onTimer` acts only for the id the steps were built with, as
// `CancelForgetsEverything` checks with `kTimer + 1`.
constexpr std::uint32_t kTimer = 4242;

// Routes the fake loop's timer messages to `steps.onTimer`, so advancing virtual time fires the
// pauses. The members are built in declaration order: time, then the loop on it, then the steps on
// the loop, then `start`.
struct StepsWorld {
    StepsWorld() {
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == platform::msg::kTimer) steps.onTimer(static_cast<std::uint32_t>(message.wParam));
            return 0;
        });
    }
    // Stamps each entry with the virtual milliseconds since `start`, so the expected list records
    // when each job ran.
    void log(const std::string& what) {
        const auto ms = std::chrono::duration_cast<Milliseconds>(time.now() - start).count();
        done.push_back(std::to_string(ms) + " " + what);
    }
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    DeferredSteps steps{loop, kTimer};
    platform::LoopTime start = time.now();
    std::vector<std::string> done;
};

// Trace: "a" runs at once because no pause is active. The 500 ms pause holds back "d". At 500, "b"
// runs and adds a 300 ms pause, which takes effect before "d", so "c" and "d" both run at 800. The
// last pause then puts "e" at 900. With the queue empty, the timer is stopped.
TEST(DeferredSteps, JobsWaitForThePauseAndItsFollowingPauses) {
    StepsWorld w;
    w.steps.runOrQueue([&] { w.log("a"); });
    w.steps.after(Milliseconds(500), [&] {
        w.log("b");
        w.steps.after(Milliseconds(300), [&] { w.log("c"); });
    });
    w.steps.runOrQueue([&] { w.log("d"); });
    w.steps.after(Milliseconds(100), [&] { w.log("e"); });
    EXPECT_TRUE(w.steps.busy());
    w.time.advance(Milliseconds(2000));
    EXPECT_EQ(w.done, (std::vector<std::string>{"0 a", "500 b", "800 c", "800 d", "900 e"}));
    EXPECT_FALSE(w.steps.busy());
    EXPECT_FALSE(w.loop.timerActive(kTimer));
}

// While a pause is active, `runOrQueue` accepts `kMaxQueued` jobs and refuses one more with
// `false`. The accepted jobs all run when the 10 ms pause ends.
TEST(DeferredSteps, TheQueueIsBounded) {
    StepsWorld w;
    w.steps.after(Milliseconds(10), [] {});
    int ran = 0;
    for (std::size_t i = 0; i < DeferredSteps::kMaxQueued; ++i) EXPECT_TRUE(w.steps.runOrQueue([&] { ++ran; }));
    EXPECT_FALSE(w.steps.runOrQueue([&] { ++ran; }));
    w.time.advance(Milliseconds(10));
    EXPECT_EQ(ran, static_cast<int>(DeferredSteps::kMaxQueued));
}

// `cancel` drops both the pending pause and the queued job, so nothing runs later and the steps
// are idle. `onTimer` with a foreign id reports `false`.
TEST(DeferredSteps, CancelForgetsEverything) {
    StepsWorld w;
    bool ran = false;
    w.steps.after(Milliseconds(10), [&] { ran = true; });
    w.steps.runOrQueue([&] { ran = true; });
    w.steps.cancel();
    w.time.advance(Milliseconds(100));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(w.steps.busy());
    EXPECT_FALSE(w.steps.onTimer(kTimer + 1));
}

}  // namespace
}  // namespace kolm::middleware
