#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The answering machine's messages as files of the user's message folder:
// <handle>_<time>_<mark>.wav, where the mark (the base name's last character) is "N" for a new
// message and "R" once it was heard.
namespace kolm::manager {

inline constexpr char kHeardMark = 'R';
// A folder holding more messages than this lists the newest ones only.
inline constexpr std::size_t kMaxListedMessages = 10000;

struct VoicemailFile {
    std::string baseName;   // the file name without its 4-character extension
    std::string extension;  // ".wav" in the case the file has it (".WAV", ".wav", ...)
    std::string handle;     // the caller: the base name before its second-to-last "_"
    std::int64_t lastWrite = 0;  // seconds since 1970-01-01 UTC

    std::string fileName() const { return baseName + extension; }
    bool markedHeard() const { return !baseName.empty() && baseName.back() == kHeardMark; }
};

// The caller's handle in a message's base name, or nothing when the name has fewer than two "_".
std::optional<std::string> HandleOfMessage(std::string_view baseName);

// The messages of `folder`: regular files whose extension is ".wav" in any case and whose base name
// names a caller, newest first (by last write, then by name). Other files, folders and names without
// two "_" are left out. A missing or unreadable folder gives an empty list.
std::vector<VoicemailFile> ListVoicemailFiles(const std::filesystem::path& folder);

// What marking a message heard did to its file.
enum class HeardRename {
    kRenamed,       // the file now carries the heard mark
    kAlreadyMarked, // its name carried the mark already
    kTargetTaken,   // another file has the marked name: nothing was renamed nor overwritten
    kMissing,       // the file is not there (any more)
    kFailed,        // the rename failed otherwise
};

struct HeardResult {
    HeardRename outcome = HeardRename::kFailed;
    // The message's base name from now on (the old one unless renamed).
    std::string baseName;
};

// Gives the message file the heard mark: the last character of its base name becomes kHeardMark,
// the extension stays as it is. Another file of that name is never replaced.
HeardResult MarkVoicemailHeard(const std::filesystem::path& folder, const VoicemailFile& message);

}  // namespace kolm::manager
