/*
 * Checks the voicemail file helpers: how a partner handle is cut down to one safe file-name part,
 * how message paths are built from kind, partner and time, whether a folder holds a new message,
 * and which recording is newest. The name tests need no files. The folder tests make real files in
 * a temporary folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "../shared/temp_folder.h"
#include "answering/message_files.h"

namespace kolm::middleware {
namespace {

using shared::testing::TempFolder;
namespace fs = std::filesystem;

// Only the file's name and time matter to these tests; the four bytes just make it exist.
void Touch(const fs::path& file) { std::ofstream(file) << "RIFF"; }

TEST(MessageFiles, HandlesBecomeOneSafeNamePart) {
    struct Case {
        const char* handle;
        const char* safe;
    };
    // Letters, digits, ':', '.', '_' and '+' stay. '/', '\\' and space each become '_'. Empty, "."
    // and ".." become "_". The two-byte UTF-8 letter gives "__", so the replacement works per
    // byte, not per character.
    const Case cases[] = {
        {"echo123", "echo123"},
        {"live:ann.b_c", "live:ann.b_c"},
        {"+4930123", "+4930123"},
        {"../../etc/passwd", ".._.._etc_passwd"},
        {"a/b\\c d", "a_b_c_d"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"\xC3\xA9", "__"},
    };
    for (const Case& c : cases) EXPECT_EQ(SafeNamePart(c.handle), c.safe) << c.handle;
    // A 100-character handle comes back cut to 64 characters.
    EXPECT_EQ(SafeNamePart(std::string(100, 'a')).size(), 64u);
}

TEST(MessageFiles, NamesFollowKindPartnerAndTime) {
    const fs::path folder = "/inst/VM/ann";
    // The name is partner_time_kind.wav, with N for a message and W for a call recording.
    EXPECT_EQ(MessageFile(folder, MessageKind::kMessage, "bob", 1700000000), "/inst/VM/ann/bob_1700000000_N.wav");
    EXPECT_EQ(MessageFile(folder, MessageKind::kCallRecording, "bob", 5), "/inst/VM/ann/bob_5_W.wav");
    // A line message ignores the partner and always uses PSTN.
    EXPECT_EQ(MessageFile(folder, MessageKind::kLineMessage, "ignored", 5), "/inst/VM/ann/PSTN_5_N.wav");
    EXPECT_EQ(MessageFile(folder, MessageKind::kMessage, "../x", 5), "/inst/VM/ann/.._x_5_N.wav");
    EXPECT_EQ(UserFolder("/inst/VM", "ann"), "/inst/VM/ann");
    // The user name goes through the same replacement, so "../.." cannot climb out of the base
    // folder.
    EXPECT_EQ(UserFolder("/inst/VM", "../.."), "/inst/VM/.._..");
}

TEST(MessageFiles, OnlyUnheardMessagesCountAsNew) {
    TempFolder folder;
    const fs::path user = folder / "VM" / "ann";
    // A missing folder gives false, not an error.
    EXPECT_FALSE(NewMessageExists(user));  // missing folder
    ASSERT_TRUE(MakeFolder(user));
    Touch(user / "bob_1_W.wav");
    Touch(user / "bob_2.wav");
    fs::create_directory(user / "dir_N.wav");
    // A W recording, a name without the kind letter and a folder named like a message do not count
    // as new.
    EXPECT_FALSE(NewMessageExists(user));
    Touch(user / "bob_3_N.wav");
    EXPECT_TRUE(NewMessageExists(user));
}

TEST(MessageFiles, NewestRecordingIsByLastWriteTime) {
    TempFolder folder;
    EXPECT_FALSE(NewestRecording(folder.path()));
    Touch(folder / "a_1_W.wav");
    Touch(folder / "b_2_W.wav");
    Touch(folder / "notes.txt");
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(folder / "a_1_W.wav", now);
    fs::last_write_time(folder / "b_2_W.wav", now - std::chrono::hours(1));
    // notes.txt is newest of all but is not a recording name, so a_1_W.wav wins over the
    // hour-older b_2_W.wav.
    fs::last_write_time(folder / "notes.txt", now + std::chrono::hours(1));
    EXPECT_EQ(NewestRecording(folder.path()), folder / "a_1_W.wav");
}

}  // namespace
}  // namespace kolm::middleware
