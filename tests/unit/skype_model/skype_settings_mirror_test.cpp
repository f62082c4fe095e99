#include "skype/skype_settings_mirror.h"

#include <gtest/gtest.h>

#include <fstream>

#include "skype_test_support.h"

namespace kolm::middleware {
namespace {

using testing::Journal;
using testing::RecordingManager;
using testing::TempFolder;

class SkypeSettingsMirrorTest : public ::testing::Test {
protected:
    SkypeSettingsMirrorTest() {
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == platform::msg::kTimer) mirror.onTimer(static_cast<std::uint32_t>(message.wParam));
            return 0;
        });
    }
    std::filesystem::path file() const { return folder.path() / "KolmSkype.ini"; }
    std::string inFile(std::string_view section, std::string_view key) {
        return files.readText(file(), section, key, "<missing>");
    }

    TempFolder folder;
    Journal journal;
    RecordingManager manager{journal};
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    SkypeSettingsMirror mirror{loop, [this] { return file(); }, manager};
    shared::ProfileFiles files;
};

TEST_F(SkypeSettingsMirrorTest, BurstIsOneCommitAfterThePostedQueueDrains) {
    // A burst of posted notifications: the commit timer is due long before they are all handled,
    // but the loop delivers it only once the queue is empty.
    constexpr int kWrites = 50;
    for (int i = 0; i < kWrites; ++i) {
        loop.post(platform::Message{5000, static_cast<platform::WParam>(i), 0, 0});
    }
    loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
        if (message.id == platform::msg::kTimer) return mirror.onTimer(static_cast<std::uint32_t>(message.wParam));
        mirror.write("S", "K" + std::to_string(message.wParam), std::to_string(message.wParam));
        loop.wait(platform::Milliseconds(5));
        return 0;
    });
    time.runPending();
    time.advance(SkypeSettingsMirror::kCommitDelay);
    EXPECT_EQ(mirror.commitCount(), 1U);
    EXPECT_EQ(inFile("S", "K49"), "49");
}

TEST_F(SkypeSettingsMirrorTest, NoticesFollowTheCommitThatTheyAnnounce) {
    mirror.notifyManager(static_cast<shared::ChangeCode>(1826));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"notify 1826"})) << "nothing pending: at once";

    journal.clear();
    mirror.write("SKYPEINFO", "CALLACTIVE", "ENABLE");
    mirror.notifyManager(static_cast<shared::ChangeCode>(1855));
    mirror.notifyManager(static_cast<shared::ChangeCode>(1830));
    mirror.notifyManager(static_cast<shared::ChangeCode>(1855));
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(mirror.readText("skypeinfo", "callactive", ""), "ENABLE") << "pending values are read back";
    EXPECT_EQ(inFile("SKYPEINFO", "CALLACTIVE"), "<missing>");

    time.advance(SkypeSettingsMirror::kCommitDelay);
    EXPECT_EQ(inFile("SKYPEINFO", "CALLACTIVE"), "ENABLE");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"notify 1855", "notify 1830"}));
    EXPECT_FALSE(mirror.pending());
    EXPECT_FALSE(loop.timerActive(skype_timer::kSettingsCommit));
}

TEST_F(SkypeSettingsMirrorTest, CommitDelayBacksOffWhileWritesTrickleIn) {
    const auto writeAndPeriod = [this](int n) {
        mirror.write("S", "K", std::to_string(n));
        const auto period = loop.timerPeriod(skype_timer::kSettingsCommit);
        time.advance(period.value_or(platform::Milliseconds(0)));
        return period.value_or(platform::Milliseconds(0)).count();
    };
    std::vector<long> periods;
    for (int n = 0; n < 7; ++n) periods.push_back(static_cast<long>(writeAndPeriod(n)));
    EXPECT_EQ(periods, (std::vector<long>{20, 40, 80, 160, 320, 640, 640}));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(writeAndPeriod(7), 20) << "a quiet spell starts again at the short delay";
    EXPECT_EQ(mirror.commitCount(), 8U);
    EXPECT_EQ(inFile("S", "K"), "7");
}

TEST_F(SkypeSettingsMirrorTest, UnwritableChangesAreDroppedAloneAndReadsFallBackToTheFile) {
    { std::ofstream(file()) << "[VM]\nRING2VM=7\n"; }
    mirror.write("DISPLAYNAME", "me_a=b", "x");
    mirror.write("DISPLAYNAME", "me_ok", "line\nbreak");
    mirror.write("DISPLAYNAME", "me_good", "Good");
    mirror.commit();
    EXPECT_EQ(mirror.commitCount(), 1U);
    EXPECT_EQ(inFile("DISPLAYNAME", "me_good"), "Good");
    EXPECT_EQ(inFile("DISPLAYNAME", "me_ok"), "<missing>");
    EXPECT_EQ(mirror.readInt("VM", "RING2VM", 12), 7);
    EXPECT_EQ(mirror.readInt("VM", "RING2AM", 6), 6);
}

}  // namespace
}  // namespace kolm::middleware
