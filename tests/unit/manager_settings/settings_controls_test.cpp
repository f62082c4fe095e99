// The option box and the file utility the settings pages share.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "settings/file_utility.h"
#include "settings/skin_check_box.h"
#include "settings_test_support.h"

namespace kolm::manager::testing {
namespace {

namespace fs = std::filesystem;

class SkinCheckBoxTest : public SettingsTest {};

// Style 0 behaves as a radio box: repeated clicks keep it checked. Style 1 is a check box and
// flips on each click. clicked is emitted on all three clicks even when the state does not change.
TEST_F(SkinCheckBoxTest, ARadioBoxStaysCheckedAndACheckBoxFlips) {
    const SkinFolders folders = host_.skinFolders();
    struct Case {
        int style;
        std::vector<int> afterEachClick;
    };
    for (const Case& c : {Case{0, {1, 1, 1}}, Case{1, {1, 0, 1}}}) {
        CSkinCheckBox box;
        box.SetStyle(c.style, folders);
        box.resize(120, 20);
        QSignalSpy clicks(&box, &QAbstractButton::clicked);
        for (int expected : c.afterEachClick) {
            QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
            EXPECT_EQ(box.GetCheck(), expected) << "style " << c.style;
        }
        EXPECT_EQ(clicks.count(), 3) << "style " << c.style;
    }
}

TEST_F(SkinCheckBoxTest, ADisabledBoxIgnoresClicksAndKeys) {
    CSkinCheckBox box;
    box.SetStyle(1, host_.skinFolders());
    box.resize(120, 20);
    // Enable(0) blocks both mouse and space-bar clicks with no signal; Enable(1) restores them,
    // and one space flips 0 to 1.
    box.Enable(0);
    QSignalSpy clicks(&box, &QAbstractButton::clicked);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetCheck(), 0);
    EXPECT_EQ(clicks.count(), 0);
    box.Enable(1);
    QTest::keyClick(&box, Qt::Key_Space);
    EXPECT_EQ(box.GetCheck(), 1);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(FileUtilityTest, SizesAreKilobytesRoundedUp) {
    struct Case {
        std::uintmax_t bytes;
        std::int64_t kilobytes;
    };
    // Rounded up: 1023 and 1024 give 1, 1025 gives 2, and 1048577 gives 1025.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{1023, 1}, Case{1024, 1}, Case{1025, 2}, Case{1048576, 1024},
                          Case{1048577, 1025}}) {
        EXPECT_EQ(CFileUtility::SizeInKB(c.bytes), c.kilobytes) << c.bytes << " bytes";
    }
}

class FileUtilityFolderTest : public SettingsTest {
protected:
    void file(const char* name, std::size_t bytes) const {
        // Writes a file of the given size filled with 'x'.
        shared::testing::WriteBytes(folder_.path() / name, std::string(bytes, 'x'));
    }
};

TEST_F(FileUtilityFolderTest, ListsTheFilesOfAnExtensionInEitherCaseWithTheirSizes) {
    file("b.WAV", 1025);
    file("a.wav", 0);
    file("c.txt", 10);
    file(".wav", 5);  // only an extension: no name to list
    fs::create_directory(folder_.path() / "d.wav");

    // The extension matches in either case. The bare ".wav" file and the "d.wav" folder are
    // skipped, and 1025 bytes shows as 2 KB.
    const auto listing = CFileUtility::ListFilesWithSize(folder_.path(), ".WAV", true);
    EXPECT_EQ(listing.names, (QStringList{"a.wav", "b.WAV"}));
    EXPECT_EQ(listing.sizesKB, (std::vector<std::int64_t>{0, 2}));
    // false drops the extension from each name; an empty extension lists every file.
    EXPECT_EQ(CFileUtility::ListFiles(folder_.path(), ".wav", false), (QStringList{"a", "b"}));
    EXPECT_TRUE(CFileUtility::ListFiles(folder_.path(), "", true).contains("c.txt"));
    EXPECT_TRUE(CFileUtility::ListFiles(folder_.path() / "missing", ".wav", true).isEmpty());
    EXPECT_EQ(CFileUtility::FileSizeKB(folder_.path() / "b.WAV"), 2);
    // A missing file and an empty path both give 0.
    EXPECT_EQ(CFileUtility::FileSizeKB(folder_.path() / "missing.wav"), 0);
    EXPECT_EQ(CFileUtility::FileSizeKB({}), 0);
}

TEST_F(FileUtilityFolderTest, DeletesFilesEvenReadOnlyButNeverFoldersOrNothing) {
    file("ring.wav", 3);
    // The file is made read-only to show deletion still succeeds.
    fs::permissions(folder_.path() / "ring.wav", fs::perms::owner_read);
    fs::create_directory(folder_.path() / "temp");

    EXPECT_TRUE(CFileUtility::DeleteFile(folder_.path() / "ring.wav"));
    EXPECT_FALSE(fs::exists(folder_.path() / "ring.wav"));
    // Deleting again fails because the file is gone; a folder and an empty path also fail.
    EXPECT_FALSE(CFileUtility::DeleteFile(folder_.path() / "ring.wav"));
    EXPECT_FALSE(CFileUtility::DeleteFile(folder_.path() / "temp"));
    EXPECT_TRUE(fs::is_directory(folder_.path() / "temp"));
    EXPECT_FALSE(CFileUtility::DeleteFile({}));
}

TEST_F(FileUtilityFolderTest, MakesEachFolderOfTheChainAndPassesExistingOnes) {
    fs::create_directory(folder_.path() / "Tone");
    // "Tone" already exists and is passed over; each deeper folder is made in order after its
    // parent.
    EXPECT_TRUE(CFileUtility::CreateFolderChain(folder_.path(), {"Tone", "Tone/Call out", "Tone/Call out/temp"}));
    EXPECT_TRUE(fs::is_directory(folder_.path() / "Tone" / "Call out" / "temp"));
}

TEST_F(FileUtilityFolderTest, TheFolderBrowserIsTitledAndItsCancelIsNothing) {
    // With no answer set the browser gives nullopt; both calls record the same title.
    EXPECT_EQ(CFileUtility::BrowseForFolder(settingsDialogs_, nullptr), std::nullopt);
    settingsDialogs_.folderAnswer = "/home/user/VM";
    EXPECT_EQ(CFileUtility::BrowseForFolder(settingsDialogs_, nullptr), std::optional<QString>("/home/user/VM"));
    EXPECT_EQ(settingsDialogs_.browseTitles, (QStringList{"Browse Folders..", "Browse Folders.."}));
}

}  // namespace
}  // namespace kolm::manager::testing
