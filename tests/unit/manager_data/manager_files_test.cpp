/*
 * Tests the store's reading and writing of the country list, the built-in ring tone list, and the
 * manager file's ring tone, read flag and reserve-folder entries. Every test runs in the fixture's
 * temporary program folder. Each one writes raw INI bytes or calls a setter, then checks the
 * returned values or the exact bytes left on disk. The reserve-folder test also builds a second
 * store over the same folder, showing that what one store registers another finds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/profile_store.h"
#include "store_fixture.h"

namespace kolm::manager {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::ReadBytes;
using testing::StoreTest;
using testing::WriteBytes;

// Converts a path to the QString form that the store's folder-taking methods accept, keeping the
// native encoding.
QString PathText(const std::filesystem::path& path) {
    return QString::fromStdString(path.native());
}

// Per letter, entries are read from index 1 upward until a section is missing or has an empty
// name. A stops at the empty A3, so A4 is never reached; B yields B1; C yields nothing because C1
// is absent. The expected order is A1, A2, B1, although the file lists B1 first.
TEST_F(StoreTest, CountriesKeepFileOrderAndEachLetterStopsAtItsFirstGap) {
    WriteBytes(folder_ / "KolmCount.ini",
               "[COUNTRYB1]\nNAME=Belgium\nCODE=32\n"
               "[COUNTRYA2]\nNAME=Austria\nDESC=AT\nCODE=43\n"
               "[COUNTRYA1]\nNAME=Albania\nDESC=AL\nCODE=355\n"
               "[COUNTRYA3]\nNAME=\nCODE=0\n"
               "[COUNTRYA4]\nNAME=Andorra\nCODE=376\n"
               "[COUNTRYC2]\nNAME=Chile\nCODE=56\n");
    const std::vector<Country> countries = store_.GetCountries();
    ASSERT_EQ(countries.size(), 3U);
    EXPECT_EQ(countries[0].name, "Albania");
    EXPECT_EQ(countries[0].description, "AL");
    EXPECT_EQ(countries[0].code, "355");
    EXPECT_EQ(countries[1].name, "Austria");
    EXPECT_EQ(countries[2].name, "Belgium");
    EXPECT_TRUE(countries[2].description.isEmpty());
}

TEST_F(StoreTest, BuiltInRingTonesComeInTheOrderOfTheirList) {
    const std::filesystem::path ringFolder = folder_ / "Tone" / "Call out";
    std::filesystem::create_directories(ringFolder);
    WriteBytes(ringFolder / "DefaultRing.ini",
               "[RINGDIALING]\nCOUNT=4\nRING0=b.wav\nRING1=A.WAV\nRING2=missing.wav\nRING4=c.wav\n");
    // Each RING entry up to COUNT maps to the index of the first given name that matches it
    // ignoring case. b.wav picks B.wav at 2 before b.wav at 3, A.WAV picks 0 and missing.wav is
    // dropped. RING4 lies past the last index 3 that COUNT=4 allows, so c.wav never appears. A
    // missing folder gives an empty result.
    EXPECT_THAT(store_.OrderRingTones(PathText(ringFolder), {"a.wav", "c.wav", "B.wav", "b.wav"}), ElementsAre(2, 0));
    EXPECT_TRUE(store_.OrderRingTones(PathText(folder_ / "nowhere"), {"a.wav"}).empty());
}

TEST_F(StoreTest, RingToneListRoundTripsAndIgnoresEntriesBeyondItsCount) {
    // With no manager file the list reads as one built-in tone, no added files and no chosen file.
    const RingToneListSetting fresh = store_.GetRingToneList();
    EXPECT_EQ(fresh.defaultCount, 1);
    EXPECT_TRUE(fresh.addedFiles.isEmpty());
    EXPECT_FALSE(fresh.chosenFile);

    ASSERT_TRUE(store_.SetRingToneDefaultCount(6));
    ASSERT_TRUE(store_.SetRingToneList({"mine.wav", "yours.wav", "third.wav"}, "yours.wav", true));
    // The second write shrinks the added list to one file. Reading stops at the new count, yet the
    // third file's old entry remains in the bytes.
    ASSERT_TRUE(store_.SetRingToneList({"mine.wav"}, "Ring 2.wav", false));
    const RingToneListSetting list = store_.GetRingToneList();
    EXPECT_EQ(list.defaultCount, 6);
    EXPECT_THAT(list.addedFiles, ElementsAre("mine.wav"));
    EXPECT_EQ(list.chosenFile, "Ring 2.wav");
    EXPECT_FALSE(list.chosenIsAdded);
    EXPECT_THAT(ReadBytes(managerFile()), HasSubstr("ADDFILE2=third.wav\n"));  // stale entries stay
}

TEST_F(StoreTest, ReadFlagsDefaultToUnheard) {
    // The message name is a non-ASCII UTF-8 string, checked to be written byte for byte as the
    // key's prefix.
    ASSERT_TRUE(store_.SetReadFlag(QString::fromUtf8("Caf\xC3\xA9 msg"), 1));
    // Names that were never flagged read as 0.
    EXPECT_THAT(store_.ReadFlags({QString::fromUtf8("Caf\xC3\xA9 msg"), "other"}), ElementsAre(1, 0));
    EXPECT_EQ(ReadBytes(managerFile()), "[ANSWERMACHINE]\nCaf\xC3\xA9 msg_READ=1\n");
}

TEST_F(StoreTest, DefaultReserveFolderIsRegisteredAndItsWorkingCopyMade) {
    // Asking for the folder with nothing stored makes the default under the program folder and its
    // working copy under temp, and registers it as folder 1.
    const QString folder = store_.VoiceReserveFolder();
    EXPECT_EQ(folder, PathText(folder_ / "Voice Reserve"));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "temp" / "Voice Reserve"));
    EXPECT_EQ(store_.FindReserveFolder(folder), 1);
    EXPECT_FALSE(store_.FindReserveFolder(folder + "/"));  // compared exactly

    EXPECT_TRUE(store_.GetReservedMessage(folder, "hello").time.isEmpty());
    ASSERT_TRUE(store_.SetReservedMessage(folder, "hello", {"07/01/07 03:05PM", "bob"}));
    const ReservedMessageInfo info = store_.GetReservedMessage(folder, "hello");
    EXPECT_EQ(info.time, "07/01/07 03:05PM");
    EXPECT_EQ(info.account, "bob");
    // Setting info for a folder that was never registered fails.
    EXPECT_FALSE(store_.SetReservedMessage(PathText(folder_ / "elsewhere"), "hello", {"t", "a"}));

    // A fresh store (the next run) finds the same registration.
    ProfileStore next{folder_.path()};
    EXPECT_EQ(next.VoiceReserveFolder(), folder);
    EXPECT_EQ(next.GetReservedMessage(folder, "hello").account, "bob");
}

TEST_F(StoreTest, StoredCurrentReserveFolderIsUsed) {
    WriteBytes(managerFile(),
               "[VOICERESERVE]\nCOUNTFOLDER=2\nCURRENTFOLDER=2\n[RESERVEFOLDER1]\nFOLDERNAME=/a\n"
               "[RESERVEFOLDER2]\nFOLDERNAME=/b/Saved\n/b/Saved_TIME=x\n");
    // CURRENTFOLDER picks which numbered section's FOLDERNAME is returned, and each stored folder
    // keeps its section number.
    EXPECT_EQ(store_.VoiceReserveFolder(), "/b/Saved");
    EXPECT_EQ(store_.FindReserveFolder("/a"), 1);
    EXPECT_EQ(store_.FindReserveFolder("/b/Saved"), 2);
}

}  // namespace
}  // namespace kolm::manager
