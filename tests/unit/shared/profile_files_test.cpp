#include "shared/profile_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "shared/settings_keys.h"
#include "temp_folder.h"

namespace kolm::shared {
namespace {

using testing::ModeOf;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;

class ProfileFilesTest : public ::testing::Test {
protected:
    // Sorted so the comparison does not depend on directory order.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempFolder folder;
    // Declared after folder because members are initialised in declaration order, and this path is
    // built from it.
    std::filesystem::path file = folder / "KolmSkype.ini";
    // Default-constructed, so it uses ProfileFiles::kLockTimeout unless a test changes it.
    ProfileFiles files;
};

TEST_F(ProfileFilesTest, MissingFileReadsDefaultsAndFirstWriteCreatesIt) {
    EXPECT_EQ(files.readText(file, "VM", "RINGTONE", "none"), "none");
    EXPECT_EQ(files.readInt(file, "VM", "RING2VM", 12), 12);
    EXPECT_EQ(files.find(file, "VM", "RINGTONE"), std::nullopt);
    // Reads of a missing file must not create it.
    EXPECT_FALSE(std::filesystem::exists(file));

    ASSERT_TRUE(files.writeText(file, "VM", "RING2VM", "5"));
    EXPECT_EQ(ReadBytes(file), "[VM]\nRING2VM=5\n");
    // Lower-case names find the key written in upper case.
    EXPECT_EQ(files.readInt(file, "vm", "ring2vm", 12), 5);
    // Only the file and its lock file remain: no temporary copy is left behind.
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"KolmSkype.ini", "KolmSkype.ini.lock"}));
}

TEST_F(ProfileFilesTest, MissingFolderIsAFailedWrite) {
    const std::filesystem::path lost = folder / "no-such-folder" / "KolmSkype.ini";
    EXPECT_FALSE(files.writeText(lost, "VM", "A", "1"));
    EXPECT_EQ(files.readText(lost, "VM", "A", "dflt"), "dflt");
    // A failed write must leave nothing behind, not even the lock file.
    EXPECT_TRUE(folderEntries().empty());
}

// Another program holding the settings lock, through its own open file (flock locks belong to the
// open file, so a second descriptor competes like a second process).
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& lockFile)
        : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {}
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    // Non-blocking, so it fails at once instead of waiting; it also fails when the lock file could
    // not be opened.
    bool take() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

TEST_F(ProfileFilesTest, LockHeldForGoodFailsTheWriteAfterTheTimeOut) {
    HeldLock other(folder / "KolmSkype.ini.lock");
    ASSERT_TRUE(other.take());
    // A short timeout keeps the test fast; the write gives up after it, returns false and does not
    // create the file.
    files.setLockTimeout(std::chrono::milliseconds(30));
    EXPECT_FALSE(files.writeText(file, "VM", "RING2VM", "5"));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(files.readInt(file, "VM", "RING2VM", 12), 12);

    // Closing the descriptor drops the flock, so the same write now succeeds.
    other.release();
    ASSERT_TRUE(files.writeText(file, "VM", "RING2VM", "5"));
    EXPECT_EQ(files.readInt(file, "VM", "RING2VM", 12), 5);
}

TEST_F(ProfileFilesTest, WriteWaitsForALockReleasedWithinTheTimeOut) {
    EXPECT_EQ(files.lockTimeout(), ProfileFiles::kLockTimeout);
    HeldLock other(folder / "KolmSkype.ini.lock");
    ASSERT_TRUE(other.take());
    // Releases after 20 ms; the write has to wait for it, which passes only while kLockTimeout is
    // longer than that, and the jthread joins when the test ends.
    std::jthread releaser([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        other.release();
    });
    EXPECT_TRUE(files.writeText(file, "VM", "RING2VM", "7"));
    EXPECT_EQ(ReadBytes(file), "[VM]\nRING2VM=7\n");
}

TEST_F(ProfileFilesTest, WrittenFilesAreOwnerOnlyEvenWhenTheOldOneWasNot) {
    WriteBytes(file, "[VM]\nAMPRODUCT=1123851\n");
    // The old file is group- and world-readable; the rewrite must not carry those bits over.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_TRUE(files.writeText(file, "VM", "CALLOUT", "1"));
    EXPECT_EQ(ModeOf(file), 0600);
    EXPECT_EQ(ModeOf(folder / "KolmSkype.ini.lock"), 0600);
    // A new key goes at the end of its section.
    EXPECT_EQ(ReadBytes(file), "[VM]\nAMPRODUCT=1123851\nCALLOUT=1\n");
}

TEST_F(ProfileFilesTest, UnchangedFileIsParsedOnce) {
    WriteBytes(file, "[VM]\nA=1\nB=2\n");
    EXPECT_EQ(files.readText(file, "VM", "A", ""), "1");
    EXPECT_EQ(files.readInt(file, "VM", "B", 0), 2);
    EXPECT_EQ(files.find(file, "VM", "A"), "1");
    // Three lookups of two kinds share one parse of the unchanged file.
    EXPECT_EQ(files.parseCount(), 1U);
}

TEST_F(ProfileFilesTest, OwnWriteNeedsNoParseToReadBack) {
    WriteBytes(file, "[VM]\nA=1\n");
    files.readText(file, "VM", "A", "");
    ASSERT_TRUE(files.writeText(file, "VM", "A", "2"));
    ASSERT_TRUE(files.writeText(file, "VM", "B", "3"));
    EXPECT_EQ(files.readText(file, "VM", "A", ""), "2");
    EXPECT_EQ(files.readText(file, "VM", "B", ""), "3");
    // The only parse is the first read; both writes update the cached copy, so reading back needs
    // none.
    EXPECT_EQ(files.parseCount(), 1U);
}

TEST_F(ProfileFilesTest, WriteOfAnotherProgramIsSeenAndKept) {
    // A second instance has its own cache and behaves like another program sharing the file.
    ProfileFiles otherProgram;
    ASSERT_TRUE(files.writeText(file, "VM", "A", "mine"));
    EXPECT_EQ(files.readText(file, "VM", "A", ""), "mine");

    ASSERT_TRUE(otherProgram.writeText(file, "VM", "B", "theirs"));
    EXPECT_EQ(files.readText(file, "VM", "B", ""), "theirs");

    // Our next write starts from their file, not from our older copy.
    ASSERT_TRUE(files.writeText(file, "VM", "C", "mine too"));
    // otherProgram's cached copy must notice the write made through files.
    EXPECT_EQ(otherProgram.readText(file, "VM", "B", ""), "theirs");
    EXPECT_EQ(ReadBytes(file), "[VM]\nA=mine\nB=theirs\nC=mine too\n");
}

TEST_F(ProfileFilesTest, ConditionalWriteLosesToAnotherProgramsLaterWrite) {
    ProfileFiles otherProgram;
    ASSERT_TRUE(files.writeText(file, "VM", "A", "1"));
    // seen holds "1", taken before the other instance changes A.
    const std::optional<std::string> seen = files.findWhole(file, "VM", "A");
    ASSERT_TRUE(otherProgram.writeText(file, "VM", "A", "theirs"));

    // Our copy of the file is older than theirs: the condition is checked on the file under the lock.
    const std::vector<IniChange> batch = {IniChange::writeIfUnchanged("VM", "A", seen, "mine"),
                                          IniChange::writeIfUnchanged("VM", "B", std::nullopt, "mine")};
    // apply still succeeds: the A change is skipped because its condition no longer holds, while
    // B, expected absent and still absent, is written.
    ASSERT_TRUE(files.apply(file, batch));
    EXPECT_EQ(ReadBytes(file), "[VM]\nA=theirs\nB=mine\n");
}

TEST_F(ProfileFilesTest, InPlaceEditKeepingSizeAndModificationTimeIsSeen) {
    WriteBytes(file, "[VM]\nA=1\n");
    EXPECT_EQ(files.readText(file, "VM", "A", ""), "1");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    // Same inode and size; the utimensat call below then restores the earlier access and
    // modification times.
    WriteBytes(file, "[VM]\nA=2\n");  // same inode, same size
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    EXPECT_EQ(files.readText(file, "VM", "A", ""), "2");
    // The edit is found and parsed again, so a check on inode, size and modification time alone
    // would miss it.
    EXPECT_EQ(files.parseCount(), 2U);
}

TEST_F(ProfileFilesTest, EqualValueSkipsTheRewrite) {
    ASSERT_TRUE(files.writeText(file, "VM", "A", "1"));
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Same value under other-case names, then a delete of an absent key: neither changes the
    // content.
    ASSERT_TRUE(files.writeText(file, "vm", "a", "1"));
    ASSERT_TRUE(files.deleteKey(file, "VM", "never-there"));
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The test relies on a rewrite replacing the file with a new inode, so an equal inode shows
    // that neither call rewrote it.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(ProfileFilesTest, BatchAppliesEverythingInOneRewrite) {
    WriteBytes(file, "[FRIENDHANDLES]\nme_COUNT=2\nme_KEY0=old0\nme_KEY1=old1\n[CALLHISTORY]\nme_CALLCOUNT=1\n");
    std::vector<IniChange> changes;
    // 2000 key writes overwrite me_KEY0 and me_KEY1 and add the rest; the count and a
    // whole-section delete follow in the same apply.
    constexpr int kFriends = 2000;
    for (int i = 0; i < kFriends; ++i) {
        changes.push_back(IniChange::write("FRIENDHANDLES", ini::IndexedName("me_KEY", i), ini::IndexedName("f", i)));
    }
    changes.push_back(IniChange::write("FRIENDHANDLES", "me_COUNT", std::to_string(kFriends)));
    changes.push_back(IniChange::deleteSection("CALLHISTORY"));
    ASSERT_TRUE(files.apply(file, changes));

    // A fresh instance has no cache, so it reads what actually reached the disk.
    ProfileFiles reader;
    EXPECT_EQ(reader.readInt(file, "FRIENDHANDLES", "me_COUNT", 0), kFriends);
    for (int i = 0; i < kFriends; ++i) {
        ASSERT_EQ(reader.readText(file, "FRIENDHANDLES", ini::IndexedName("me_KEY", i), ""), ini::IndexedName("f", i));
    }
    EXPECT_EQ(reader.readInt(file, "CALLHISTORY", "me_CALLCOUNT", -1), -1);
}

TEST_F(ProfileFilesTest, BatchWithOneUnwritableChangeWritesNothing) {
    WriteBytes(file, "[VM]\nA=1\n");
    // The second value holds a line break, which is refused, so the valid first change must not be
    // written either.
    const std::vector<IniChange> changes = {IniChange::write("VM", "A", "2"), IniChange::write("VM", "B", "x\ny")};
    EXPECT_FALSE(files.apply(file, changes));
    EXPECT_EQ(ReadBytes(file), "[VM]\nA=1\n");
}

TEST_F(ProfileFilesTest, BinaryFileReadsWhatParsesAndKeepsItsBytesOnWrite) {
    std::string binary;
    // Four rounds of all 256 byte values, 1024 bytes that include NUL, CR, LF and '['.
    for (int round = 0; round < 4; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            binary += static_cast<char>(byte);
        }
    }
    WriteBytes(file, binary);
    EXPECT_EQ(files.readText(file, "VM", "A", "dflt"), "dflt");
    ASSERT_TRUE(files.writeText(file, "KOLMTEST", "A", "1"));
    // The original bytes stay unchanged at the start of the file; the new section follows them.
    EXPECT_EQ(ReadBytes(file).substr(0, binary.size()), binary);
    // A new instance parses the file with its binary head and still finds the appended key.
    EXPECT_EQ(ProfileFiles().readText(file, "KOLMTEST", "A", ""), "1");
}

TEST_F(ProfileFilesTest, HugeLineWithoutNewLineIsReadable) {
    // The value is 1 << 20 bytes with no terminating newline; the read must end it at end of file
    // and cut it to kMaxProfileText.
    WriteBytes(file, "[VM]\nA=" + std::string(1 << 20, 'z'));
    EXPECT_EQ(files.readText(file, "VM", "A", ""), std::string(kMaxProfileText, 'z'));
}

// fillerBytes copies of filler follow a valid section, pushing the file past one of the size
// limits.
struct OversizedCase {
    const char* name;
    std::size_t fillerBytes;
    char filler;
};

void PrintTo(const OversizedCase& c, std::ostream* out) { *out << c.name; }

class OversizedFile : public ProfileFilesTest, public ::testing::WithParamInterface<OversizedCase> {};

TEST_P(OversizedFile, ReadsDefaultsAndIsNeverReplaced) {
    // The 9-byte header plus the filler exceeds kMaxSettingsFileBytes in one case and, with the
    // header's own two lines, kMaxSettingsFileLines in the other.
    const std::string content = "[VM]\nA=1\n" + std::string(GetParam().fillerBytes, GetParam().filler);
    WriteBytes(file, content);
    EXPECT_EQ(files.readText(file, "VM", "A", "dflt"), "dflt");
    EXPECT_FALSE(files.writeText(file, "VM", "A", "2"));
    EXPECT_EQ(std::filesystem::file_size(file), content.size());
    // No parse was counted: the read gave the default without parsing the oversized file.
    EXPECT_EQ(files.parseCount(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Cases, OversizedFile,
                         ::testing::Values(OversizedCase{"TooManyBytes", kMaxSettingsFileBytes, 'x'},
                                           OversizedCase{"TooManyLines", kMaxSettingsFileLines, '\n'}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProfileFilesTest, FolderInPlaceOfTheFileReadsDefaultsAndRefusesWrites) {
    // A directory at the settings path must read as missing and survive the refused write.
    std::filesystem::create_directory(file);
    EXPECT_EQ(files.readText(file, "VM", "A", "dflt"), "dflt");
    EXPECT_FALSE(files.writeText(file, "VM", "A", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST_F(ProfileFilesTest, DeletesRemoveKeysAndSections) {
    WriteBytes(file, "[VM]\nA=1\nB=2\n\n[HOLDCALLS]\nme_1=5_bob\n");
    ASSERT_TRUE(files.deleteKey(file, "vm", "a"));
    ASSERT_TRUE(files.deleteSection(file, "holdcalls"));
    // Names match case-insensitively; deleting a section drops its header and keys, while the
    // blank line in front of it stays with VM.
    EXPECT_EQ(ReadBytes(file), "[VM]\nB=2\n\n");
}

}  // namespace
}  // namespace kolm::shared
