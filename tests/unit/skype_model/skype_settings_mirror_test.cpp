/*
 * Tests SettingsMirror, which holds settings writes in memory and commits them to an INI file from
 * a timer on the event loop. Manager notices that announce a change are held back until the commit
 * that carries it. The fixture routes timer messages from a fake loop on virtual time to
 * mirror.onTimer, so advancing time is what drives commits. The tests cover a burst of posted
 * writes, notice order and duplicates, the growing commit delay, entries that cannot be written,
 * and precedence between pending values and edits another program makes to the file meanwhile.
 */
#include "core/settings_mirror.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "skype_test_support.h"

namespace kolm::middleware {
namespace {

using testing::Journal;
using testing::RecordingManager;
using testing::TempFolder;

class SettingsMirrorTest : public ::testing::Test {
protected:
    SettingsMirrorTest() {
        // Without this routing, timer messages would never reach the mirror, and advancing virtual
        // time would commit nothing.
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == platform::msg::kTimer) mirror.onTimer(static_cast<std::uint32_t>(message.wParam));
            return 0;
        });
    }
    std::filesystem::path file() const { return folder.path() / "KolmSkype.ini"; }
    std::string inFile(std::string_view section, std::string_view key) {
        // Reads straight from disk with a "<missing>" fallback, so pending values that the mirror
        // has not committed are not seen here.
        return files.readText(file(), section, key, "<missing>");
    }

    TempFolder folder;
    Journal journal;
    RecordingManager manager{journal};
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    // Declared after loop and manager, which it uses, because members are built in declaration
    // order; the path lambda is called whenever the mirror needs the file.
    SettingsMirror mirror{loop, [this] { return file(); }, manager};
    shared::ProfileFiles files;
};

TEST_F(SettingsMirrorTest, BurstIsOneCommitAfterThePostedQueueDrains) {
    // A burst of posted notifications: the commit timer is due long before they are all handled,
    // but the loop delivers it only once the queue is empty.
    constexpr int kWrites = 50;
    for (int i = 0; i < kWrites; ++i) {
        // Any id other than the timer id takes the write branch of the window proc installed
        // below.
        loop.post(platform::Message{5000, static_cast<platform::WParam>(i), 0, 0});
    }
    // Each queued message writes K<i>=<i> and then waits inside the handler. A single commit at
    // the end shows that the due timer was held back until the posted queue drained.
    loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
        if (message.id == platform::msg::kTimer) return mirror.onTimer(static_cast<std::uint32_t>(message.wParam));
        mirror.write("S", "K" + std::to_string(message.wParam), std::to_string(message.wParam));
        loop.wait(platform::Milliseconds(5));
        return 0;
    });
    time.runPending();
    time.advance(SettingsMirror::kCommitDelay);
    // All 50 writes land in one commit, and the last one, K49, is in the file.
    EXPECT_EQ(mirror.commitCount(), 1U);
    EXPECT_EQ(inFile("S", "K49"), "49");
}

TEST_F(SettingsMirrorTest, NoticesFollowTheCommitThatTheyAnnounce) {
    // With nothing pending, the notice is passed to the manager immediately.
    mirror.notifyManager(static_cast<shared::ChangeCode>(1826));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"notify 1826"})) << "nothing pending: at once";

    journal.clear();
    mirror.write("SKYPEINFO", "CALLACTIVE", "ENABLE");
    mirror.notifyManager(static_cast<shared::ChangeCode>(1855));
    mirror.notifyManager(static_cast<shared::ChangeCode>(1830));
    // The repeated 1855 is merged: the journal later shows 1855 once, in its first position,
    // before 1830.
    mirror.notifyManager(static_cast<shared::ChangeCode>(1855));
    EXPECT_TRUE(journal.lines.empty());
    // Section and key are matched without regard to case, and a pending value is returned before
    // it reaches the file.
    EXPECT_EQ(mirror.readText("skypeinfo", "callactive", ""), "ENABLE") << "pending values are read back";
    EXPECT_EQ(inFile("SKYPEINFO", "CALLACTIVE"), "<missing>");

    time.advance(SettingsMirror::kCommitDelay);
    EXPECT_EQ(inFile("SKYPEINFO", "CALLACTIVE"), "ENABLE");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"notify 1855", "notify 1830"}));
    EXPECT_FALSE(mirror.pending());
    // After the commit nothing is pending and the commit timer is no longer running.
    EXPECT_FALSE(loop.timerActive(skype_timer::kSettingsCommit));
}

TEST_F(SettingsMirrorTest, CommitDelayBacksOffWhileWritesTrickleIn) {
    // Writes value n, reads the commit timer's current period, and advances by exactly that period
    // so the commit fires; it returns the period in milliseconds.
    const auto writeAndPeriod = [this](int n) {
        mirror.write("S", "K", std::to_string(n));
        const auto period = loop.timerPeriod(skype_timer::kSettingsCommit);
        time.advance(period.value_or(platform::Milliseconds(0)));
        return period.value_or(platform::Milliseconds(0)).count();
    };
    std::vector<long> periods;
    for (int n = 0; n < 7; ++n) periods.push_back(static_cast<long>(writeAndPeriod(n)));
    // Writes that follow each commit double the delay, 20, 40, 80 and so on, up to 640 ms, where
    // it stays.
    EXPECT_EQ(periods, (std::vector<long>{20, 40, 80, 160, 320, 640, 640}));
    time.advance(std::chrono::seconds(1));
    EXPECT_EQ(writeAndPeriod(7), 20) << "a quiet spell starts again at the short delay";
    // Each of the eight writes was committed separately, and the file holds the last value.
    EXPECT_EQ(mirror.commitCount(), 8U);
    EXPECT_EQ(inFile("S", "K"), "7");
}

TEST_F(SettingsMirrorTest, UnwritableChangesAreDroppedAloneAndReadsFallBackToTheFile) {
    { std::ofstream(file()) << "[VM]\nRING2VM=7\n"; }
    // A key containing '=' and a value containing a line break cannot form one INI line. The
    // commit still runs once and keeps the good entry, while the value with the line break stays
    // out of the file.
    mirror.write("DISPLAYNAME", "me_a=b", "x");
    mirror.write("DISPLAYNAME", "me_ok", "line\nbreak");
    mirror.write("DISPLAYNAME", "me_good", "Good");
    mirror.commit();
    EXPECT_EQ(mirror.commitCount(), 1U);
    EXPECT_EQ(inFile("DISPLAYNAME", "me_good"), "Good");
    EXPECT_EQ(inFile("DISPLAYNAME", "me_ok"), "<missing>");
    // Keys with nothing pending are read from the file, and the default is returned when the file
    // lacks them.
    EXPECT_EQ(mirror.readInt("VM", "RING2VM", 12), 7);
    EXPECT_EQ(mirror.readInt("VM", "RING2AM", 6), 6);
}

// The manager writes keys that Skype also changes (mute, status, call forwarding, ...). A write it
// makes while the mirror's batch waits is the later one and must survive the commit.
struct OtherWriterCase {
    // Shown as the case name by PrintTo and used as the suffix of the test instance name.
    const char* name;
    const char* fileBefore;
    // What the other program does to SKYPEINFO/MUTE after the mirror queued its write.
    std::optional<std::string> otherValue;  // nothing: it deletes the key
    // When true, the mirror is read between the other program's edit and the commit.
    bool readBeforeCommit;
};

// Makes gtest print the case by its name instead of as raw bytes.
void PrintTo(const OtherWriterCase& c, std::ostream* out) { *out << c.name; }

class SettingsMirrorOtherWriter : public SettingsMirrorTest,
                                       public ::testing::WithParamInterface<OtherWriterCase> {};

// The mirror queues MUTE and CONNECTSTATUS, and then a separate ProfileFiles writes or deletes
// MUTE in the file before the commit. Reads and the commit must both yield to the file's newer
// MUTE, while CONNECTSTATUS still commits.
TEST_P(SettingsMirrorOtherWriter, LaterWriteOfTheOtherProgramWins) {
    const OtherWriterCase& c = GetParam();
    { std::ofstream(file()) << c.fileBefore; }
    mirror.write("SKYPEINFO", "MUTE", "1");
    mirror.write("SKYPEINFO", "CONNECTSTATUS", "ONLINE");
    EXPECT_EQ(mirror.readText("SKYPEINFO", "MUTE", "<missing>"), "1");

    shared::ProfileFiles manager;
    if (c.otherValue) {
        ASSERT_TRUE(manager.writeText(file(), "SKYPEINFO", "MUTE", *c.otherValue));
    } else {
        ASSERT_TRUE(manager.deleteKey(file(), "SKYPEINFO", "MUTE"));
    }
    const std::string theirs = c.otherValue.value_or("<missing>");
    if (c.readBeforeCommit) {
        EXPECT_EQ(mirror.readText("skypeinfo", "mute", "<missing>"), theirs) << "the file overrode the pending value";
        // readInt follows readText; for a deleted key it falls back to the -1 default.
        EXPECT_EQ(mirror.readInt("SKYPEINFO", "MUTE", -1), c.otherValue ? std::stoi(*c.otherValue) : -1);
    }
    time.advance(SettingsMirror::kCommitDelay);
    EXPECT_FALSE(mirror.pending());
    EXPECT_EQ(inFile("SKYPEINFO", "MUTE"), theirs);
    EXPECT_EQ(mirror.readText("SKYPEINFO", "MUTE", "<missing>"), theirs);
    EXPECT_EQ(inFile("SKYPEINFO", "CONNECTSTATUS"), "ONLINE") << "keys the other program left alone commit";
}

// Covers changing a key, changing it and then reading, creating it in an empty file, creating it
// in a file without its section, and deleting it.
const OtherWriterCase kOtherWriterCases[] = {
    {"ChangesAnExistingKey", "[SKYPEINFO]\nMUTE=0\n", "0x", false},
    {"ChangesAnExistingKeyThenMiddlewareReads", "[SKYPEINFO]\nMUTE=0\n", "2", true},
    {"CreatesTheKeyInAnEmptyFile", "", "0", true},
    {"CreatesAMissingKey", "[VM]\nRING2VM=7\n", "3", false},
    {"DeletesTheKey", "[SKYPEINFO]\nMUTE=0\n", std::nullopt, true},
};

// The lambda names each instance after its case, for example
// Cases/SettingsMirrorOtherWriter.DeletesTheKey.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsMirrorOtherWriter, ::testing::ValuesIn(kOtherWriterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// This is the reverse order: a mirror write queued after the other program's edit is newer, so it
// wins and reaches the file.
TEST_F(SettingsMirrorTest, WriteQueuedAfterTheOtherProgramsWriteWins) {
    { std::ofstream(file()) << "[SKYPEINFO]\nMUTE=0\n"; }
    mirror.write("SKYPEINFO", "MUTE", "1");
    ASSERT_TRUE(files.writeText(file(), "SKYPEINFO", "MUTE", "2"));
    mirror.write("SKYPEINFO", "MUTE", "3");  // Skype reports a newer state after the manager's write
    EXPECT_EQ(mirror.readText("SKYPEINFO", "MUTE", ""), "3");
    mirror.commit();
    EXPECT_EQ(inFile("SKYPEINFO", "MUTE"), "3");
}

}  // namespace
}  // namespace kolm::middleware
