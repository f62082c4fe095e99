// The voicemail page's files: which files of the message folder are messages, in which order, and
// the heard mark given by a rename that never replaces another message.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "pages/voicemail_files.h"
#include "temp_folder.h"

namespace kolm::manager::test {
namespace {

using shared::testing::ReadBytes;
using shared::testing::TempFolder;
using shared::testing::WriteBytes;

// put sets each file's last-write time to an offset from kStart, so the listing order follows
// those offsets. kStart lies a day in the past, so every put time is in the past as well.
class VoicemailFolder : public ::testing::Test {
protected:
    // A file with its content and last-write time (seconds after an arbitrary start).
    void put(const std::string& name, int secondsLater, const std::string& content = "sound") {
        const auto file = folder / name;
        WriteBytes(file, content);
        std::filesystem::last_write_time(file, kStart + std::chrono::seconds(secondsLater));
    }
    std::vector<std::string> listed() {
        std::vector<std::string> names;
        for (const auto& message : ListVoicemailFiles(folder.path())) names.push_back(message.fileName());
        return names;
    }
    const std::filesystem::file_time_type kStart =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    TempFolder folder;
};

// The handle is everything before the last two underscore-separated parts, so underscores inside a
// handle survive, as in live:anna_berg. A name with a leading underscore gives an empty but
// present handle. A name with fewer than two underscores has no handle at all.
TEST(VoicemailNames, TheHandleIsTheTextBeforeTheSecondToLastUnderscore) {
    const struct {
        const char* baseName;
        std::optional<std::string> handle;
    } cases[] = {
        {"echo123_1700000000_N", "echo123"},
        {"live:anna_berg_1700000000_R", "live:anna_berg"},
        {"PSTN_1700000000_N", "PSTN"},
        {"_1700000000_N", ""},
        {"echo123_N", std::nullopt},
        {"greeting", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baseName);
        EXPECT_EQ(HandleOfMessage(c.baseName), c.handle);
    }
}

// Only files ending in .wav, in any case, whose name has a handle are listed. The .part file, a
// file named just "wav" and the folder are skipped.
TEST_F(VoicemailFolder, MessagesOfEitherExtensionCaseAreListedNewestFirst) {
    put("anna_1700000100_N.wav", 100);
    put("bert_1700000300_R.WAV", 300);
    put("PSTN_1700000200_N.Wav", 200);
    // The time comes from the file, not from the number in its name. PSTN and carl tie at 200, and
    // "PSTN..." is listed before "carl...", so the name comparison doesn't fold case.
    put("carl_1700000050_N.wav", 200);  // as new as the PSTN one: by name then
    put("notes.txt", 400);
    put("greeting.wav", 400);           // no caller in its name
    put("dora_1700000400_N.wav.part", 400);
    put("wav", 400);
    std::filesystem::create_directory(folder / "old_1700000000_N.wav");
    EXPECT_EQ(listed(), (std::vector<std::string>{"bert_1700000300_R.WAV", "PSTN_1700000200_N.Wav",
                                                  "carl_1700000050_N.wav", "anna_1700000100_N.wav"}));
    const auto messages = ListVoicemailFiles(folder.path());
    EXPECT_EQ(messages[0].handle, "bert");
    EXPECT_EQ(messages[0].baseName, "bert_1700000300_R");
    EXPECT_EQ(messages[0].extension, ".WAV");
    // The _R suffix marks a message as heard; _N leaves it unheard.
    EXPECT_TRUE(messages[0].markedHeard());
    EXPECT_FALSE(messages[1].markedHeard());
    // lastWrite is in seconds: 300 for bert minus 100 for anna gives 200.
    EXPECT_EQ(messages[0].lastWrite - messages[3].lastWrite, 200);
}

TEST_F(VoicemailFolder, AMissingFolderHasNoMessages) {
    EXPECT_TRUE(ListVoicemailFiles(folder / "nobody").empty());
    put("anna_1_N.wav", 0);
    // A path that names a file, not a folder, also gives no messages.
    EXPECT_TRUE(ListVoicemailFiles(folder / "anna_1_N.wav").empty());  // a file, not a folder
}

// Heard renames _N to _R and keeps the extension's case. A name already ending in _R is left
// alone. An existing target with the same extension blocks the rename, and the base name stays _N.
// A target that differs only in extension case is a separate file here, so the rename goes ahead
// beside it.
TEST_F(VoicemailFolder, HearingAMessageRenamesItWithoutReplacingAnother) {
    const struct {
        const char* name;
        std::vector<std::string> others;  // files there before
        HeardRename outcome;
        const char* baseNameAfter;
        std::vector<std::string> filesAfter;
    } cases[] = {
        {"anna_1700000100_N.wav", {}, HeardRename::kRenamed, "anna_1700000100_R", {"anna_1700000100_R.wav"}},
        {"anna_1700000100_N.WAV", {}, HeardRename::kRenamed, "anna_1700000100_R", {"anna_1700000100_R.WAV"}},
        {"anna_1700000100_R.wav", {}, HeardRename::kAlreadyMarked, "anna_1700000100_R", {"anna_1700000100_R.wav"}},
        {"anna_1700000100_N.wav",
         {"anna_1700000100_R.wav"},
         HeardRename::kTargetTaken,
         "anna_1700000100_N",
         {"anna_1700000100_N.wav", "anna_1700000100_R.wav"}},
        // Another case of the extension is another file here: it stays as it is.
        {"anna_1700000100_N.wav",
         {"anna_1700000100_R.WAV"},
         HeardRename::kRenamed,
         "anna_1700000100_R",
         {"anna_1700000100_R.WAV", "anna_1700000100_R.wav"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, so earlier renames don't leak into later cases.
        TempFolder box;
        for (const auto& other : c.others) WriteBytes(box / other, "other");
        WriteBytes(box / c.name, "mine");
        // The message is taken from the listing, as a page would get it, rather than built by
        // hand.
        const auto messages = ListVoicemailFiles(box.path());
        const auto message = std::find_if(messages.begin(), messages.end(),
                                          [&](const VoicemailFile& m) { return m.fileName() == c.name; });
        ASSERT_NE(message, messages.end());
        const HeardResult result = MarkVoicemailHeard(box.path(), *message);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.baseName, c.baseNameAfter);
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(box.path())) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, c.filesAfter);
        // Every other file kept its content; the message's content went with it.
        for (const auto& other : c.others) EXPECT_EQ(ReadBytes(box / other), "other");
        // Whether renamed or not, "mine" is found under the returned base name with the original
        // extension.
        EXPECT_EQ(ReadBytes(box / (result.baseName + message->extension)), "mine");
    }
}

TEST_F(VoicemailFolder, AMessageThatWentAwayIsReportedMissing) {
    put("anna_1700000100_N.wav", 0);
    const auto messages = ListVoicemailFiles(folder.path());
    ASSERT_EQ(messages.size(), 1u);
    std::filesystem::remove(folder / "anna_1700000100_N.wav");
    // The listing was taken before the file was removed. Marking it heard then reports kMissing
    // and creates no file.
    EXPECT_EQ(MarkVoicemailHeard(folder.path(), messages[0]).outcome, HeardRename::kMissing);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace kolm::manager::test
