#include "standard_input_feed.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <array>
#include <functional>
#include <string>

#include "fake/fake_event_loop.h"

namespace kolm::sim::skype {
namespace {

using platform::Message;
using platform::Milliseconds;

QCoreApplication& Application() {
    if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
    static int argc = 1;
    static char name[] = "unit_skype_sim_feed";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// A script on a virtual-time loop, fed through a pipe.
class FeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Application();
        ASSERT_EQ(::pipe(ends_.data()), 0);
        loop_.setWindowProc([this](const Message& message) {
            if (message.id == platform::msg::kTimer) script_.onTimer(static_cast<std::uint32_t>(message.wParam));
            return std::int64_t{0};
        });
    }
    void TearDown() override {
        for (const int end : ends_) {
            if (end >= 0) ::close(end);
        }
    }

    void write(const std::string& text) {
        ASSERT_EQ(::write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Handles Qt's events until `done` holds, for at most five seconds (never reached unless the
    // feed is broken).
    bool processUntil(const std::function<bool()>& done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.hasExpired(5000)) return false;
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return true;
    }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    int echoed_ = 0;
    ScriptRunner script_{loop_, ScriptRunner::Hooks{
                                    [](const ScriptCommand&) { return std::string(); },
                                    [this](const std::string& line) {
                                        if (line == "x") ++echoed_;
                                    },
                                    [](const std::string&) {},
                                    [](int) {},
                                }};
    std::array<int, 2> ends_{-1, -1};
};

TEST_F(FeedTest, LooksForResumingOnlyWhileReadingIsPaused) {
    StandardInputFeed feed(script_, ends_[0], std::chrono::milliseconds{1});
    feed.start();
    EXPECT_TRUE(feed.reading());
    EXPECT_FALSE(feed.resumeCheckRunning());  // idle: nothing to wake the simulator

    // A line that holds the script, then more lines than may wait: reading pauses.
    std::string lines = "wait 60000\n";
    for (std::size_t i = 0; i < StandardInputFeed::kMaxWaitingLines; ++i) lines += "echo x\n";
    write(lines);
    ASSERT_TRUE(processUntil([&] { return !feed.reading(); }));
    EXPECT_TRUE(feed.resumeCheckRunning());
    EXPECT_EQ(echoed_, 0);

    // The wait ends and the script works its lines off: reading resumes and the check stops.
    time_.advance(Milliseconds{60000});
    EXPECT_EQ(echoed_, static_cast<int>(StandardInputFeed::kMaxWaitingLines));
    ASSERT_TRUE(processUntil([&] { return feed.reading(); }));
    EXPECT_FALSE(feed.resumeCheckRunning());

    // The end of the input ends the script's input.
    ::close(ends_[1]);
    ends_[1] = -1;
    ASSERT_TRUE(processUntil([&] { return script_.done(); }));
    EXPECT_EQ(script_.exitCode(), 0);
    EXPECT_FALSE(feed.resumeCheckRunning());
}

}  // namespace
}  // namespace kolm::sim::skype
