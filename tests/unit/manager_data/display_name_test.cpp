#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "data/profile_store.h"
#include "shared/profile_files.h"
#include "store_fixture.h"

namespace kolm::manager {
namespace {

using ::testing::ElementsAre;
using testing::StoreTest;

// The middleware's lines as it writes them: UTF-8 bytes, CR LF, sections and comments around.
const std::string kSettings =
    "; written by the middleware\r\n"
    "[CURRENTUSER]\r\nLOGINNAME=me\r\n\r\n"
    "[DISPLAYNAME]\r\n"
    "me_ann=Ann\r\n"
    "x_me_bob=not this one\r\n"
    "me_bob = Bj\xC3\xB6rk \xE6\x97\xA5\xE6\x9C\xAC  \r\n"
    "other_bob=Bob for another user\r\n"
    "\r\n[ONLINESTATUS]\r\nme_bob=ONLINE\r\n";

TEST_F(StoreTest, DisplayNamesAreUtf8InHandleOrder) {
    writeSettings(kSettings);
    EXPECT_THAT(store_.GetDisplayNames({}, {"bob", "nobody", "ANN"}),
                ElementsAre(QString::fromUtf8("Bj\xC3\xB6rk \xE6\x97\xA5\xE6\x9C\xAC"), "", "Ann"));
    EXPECT_THAT(store_.GetDisplayNames("other", {"bob"}), ElementsAre("Bob for another user"));
}

TEST_F(StoreTest, RenameReplacesOnlyTheNameBytes) {
    writeSettings(kSettings);
    // Outside the basic plane too: the emoji is a surrogate pair in UTF-16, four bytes in UTF-8.
    const QString name = QString::fromUtf8("Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80");
    ASSERT_TRUE(store_.SetDisplayName({}, "bob", name));

    std::string expected = kSettings;
    const std::string oldValue = "Bj\xC3\xB6rk \xE6\x97\xA5\xE6\x9C\xAC";
    expected.replace(expected.find("me_bob = ") + 9, oldValue.size(), "Zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x98\x80");
    EXPECT_EQ(settingsBytes(), expected);
    EXPECT_THAT(store_.GetDisplayNames({}, {"bob"}), ElementsAre(name));
}

TEST_F(StoreTest, RenameNeverCreatesALineNorWritesWhatWouldBreakTheFile) {
    writeSettings(kSettings);
    EXPECT_FALSE(store_.SetDisplayName({}, "carl", "Carl"));
    EXPECT_FALSE(store_.SetDisplayName("stranger", "bob", "Bob"));
    EXPECT_FALSE(store_.SetDisplayName({}, "bob", "two\nlines"));
    EXPECT_EQ(settingsBytes(), kSettings);

    std::filesystem::remove(settingsFile());
    EXPECT_FALSE(store_.SetDisplayName({}, "bob", "Bob"));
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));
}

TEST_F(StoreTest, LongNamesAreCutWithoutHalfCharacters) {
    std::string value;
    for (int i = 0; i < 200; ++i) {
        value += "\xC3\xA9";  // é
    }
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[DISPLAYNAME]\nme_bob=" + value + "\n");
    // 259 bytes hold 129 whole letters; the lead byte of the 130th is dropped.
    EXPECT_THAT(store_.GetDisplayNames({}, {"bob"}), ElementsAre(QString(129, QChar(0xE9))));
}

// The write lock of the settings file cannot be had (its lock file is a folder): the rename is
// tried again after each wait, until the lock comes free or the attempts run out.
class BusySettingsTest : public StoreTest {
protected:
    std::filesystem::path lockFile() const { return folder_ / "KolmSkype.ini.lock"; }

    int waits_ = 0;
    std::function<void()> onWait_;
    ProfileStore busyStore_{folder_.path(), [this] {
                                ++waits_;
                                if (onWait_) {
                                    onWait_();
                                }
                            }};
};

TEST_F(BusySettingsTest, RenameWaitsWhileTheFileIsHeld) {
    writeSettings(kSettings);
    std::filesystem::create_directory(lockFile());
    onWait_ = [this] {
        if (waits_ == 3) {
            std::filesystem::remove(lockFile());
        }
    };
    ASSERT_TRUE(busyStore_.SetDisplayName({}, "ann", "Anna"));
    EXPECT_EQ(waits_, 3);
    EXPECT_THAT(busyStore_.GetDisplayNames({}, {"ann"}), ElementsAre("Anna"));
}

TEST_F(BusySettingsTest, RenameGivesUpAfterItsAttempts) {
    writeSettings(kSettings);
    std::filesystem::create_directory(lockFile());
    EXPECT_FALSE(busyStore_.SetDisplayName({}, "ann", "Anna"));
    EXPECT_EQ(waits_, ProfileStore::kBusyAttempts - 1);
    EXPECT_EQ(settingsBytes(), kSettings);
}

// The middleware writes other keys at the same time: neither side loses a write.
TEST_F(StoreTest, RenamesAndAConcurrentWriterLoseNothing) {
    writeSettings(kSettings);
    constexpr int kWrites = 60;
    std::thread middleware([file = settingsFile()] {
        shared::ProfileFiles files;
        for (int i = 0; i < kWrites; ++i) {
            files.writeText(file, "SKYPEINFO", "KEY" + std::to_string(i), std::to_string(i));
        }
    });
    int renamed = 0;
    for (int i = 0; i < kWrites; ++i) {
        renamed += store_.SetDisplayName({}, "ann", QString::fromUtf8("Ann \xC3\xA9") + QString::number(i)) ? 1 : 0;
    }
    middleware.join();

    EXPECT_EQ(renamed, kWrites);
    shared::ProfileFiles check;
    for (int i = 0; i < kWrites; ++i) {
        EXPECT_EQ(check.readText(settingsFile(), "SKYPEINFO", "KEY" + std::to_string(i), "lost"), std::to_string(i));
    }
    EXPECT_THAT(store_.GetDisplayNames({}, {"ann", "bob"}),
                ElementsAre(QString::fromUtf8("Ann \xC3\xA9") + QString::number(kWrites - 1),
                            QString::fromUtf8("Bj\xC3\xB6rk \xE6\x97\xA5\xE6\x9C\xAC")));
}

}  // namespace
}  // namespace kolm::manager
