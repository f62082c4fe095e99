/*
 * Reads and renames answering-machine message files. ListVoicemailFiles scans one folder, keeps
 * regular files ending in ".wav" in any case whose base name yields a handle through
 * HandleOfMessage, stamps each with its last write time in seconds, sorts newest first and caps
 * the count. MarkVoicemailHeard swaps the last character of a listed base name for kHeardMark and
 * renames through RenameWithoutReplacing, turning errno into a HeardRename outcome.
 */
#include "pages/voicemail_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <system_error>

namespace kolm::manager {

namespace {

constexpr std::size_t kExtensionLength = 4;

// Only ASCII capitals of the input are lowered, and the target is already lower case, so ".WAV"
// and ".Wav" match while ".wave" fails on length.
bool IsWavExtension(std::string_view extension) {
    constexpr std::string_view kWav = ".wav";
    return extension.size() == kWav.size() &&
           std::equal(extension.begin(), extension.end(), kWav.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

// The file clock is converted to the system clock first, because file_time_type's epoch need not
// be 1970.
std::int64_t SecondsSinceEpoch(std::filesystem::file_time_type time) {
    const auto system = std::chrono::file_clock::to_sys(time);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

// Renames `from` to `to` unless `to` exists; errno says why not. File systems without the kernel's
// no-replace rename get a hard link under the new name, then the old name goes.
bool RenameWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL or ENOSYS means the no-replace flag is unsupported; any other errno, such as EEXIST,
    // goes back to the caller as it is.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // link() fails with EEXIST when the new name is taken, so the fallback never replaces a file
    // either.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    // When the old name cannot be removed, the new link is removed again so the message keeps one
    // name, and the first unlink's errno is restored for the caller.
    if (::unlink(from.c_str()) != 0) {
        const int why = errno;
        ::unlink(to.c_str());
        errno = why;
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> HandleOfMessage(std::string_view baseName) {
    // Example: "bob_123_N" gives "bob" and "a_b_123_N" gives "a_b"; "_123_N" gives an empty
    // handle, which is still returned.
    const std::size_t last = baseName.rfind('_');
    // A last "_" at position 0 is rejected here, before last - 1 could wrap around.
    if (last == std::string_view::npos || last == 0) return std::nullopt;
    const std::size_t secondToLast = baseName.rfind('_', last - 1);
    if (secondToLast == std::string_view::npos) return std::nullopt;
    return std::string(baseName.substr(0, secondToLast));
}

std::vector<VoicemailFile> ListVoicemailFiles(const std::filesystem::path& folder) {
    std::vector<VoicemailFile> messages;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // The loop stops at the first error from opening or advancing the folder; errors on a single
    // entry go into a separate code and only skip that entry or zero its time.
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) continue;
        const std::string name = entry.path().filename().string();
        // A name of four characters or fewer has no base name before the extension and is skipped.
        if (name.size() <= kExtensionLength) continue;
        const std::string extension = name.substr(name.size() - kExtensionLength);
        if (!IsWavExtension(extension)) continue;
        VoicemailFile message;
        message.baseName = name.substr(0, name.size() - kExtensionLength);
        auto handle = HandleOfMessage(message.baseName);
        if (!handle) continue;
        message.handle = std::move(*handle);
        message.extension = extension;
        const auto written = entry.last_write_time(ignored);
        // A failed time read stores 0, which places that message after every one written later
        // than 1970.
        message.lastWrite = ignored ? 0 : SecondsSinceEpoch(written);
        messages.push_back(std::move(message));
    }
    std::sort(messages.begin(), messages.end(), [](const VoicemailFile& a, const VoicemailFile& b) {
        if (a.lastWrite != b.lastWrite) return a.lastWrite > b.lastWrite;
        // Messages written in the same second fall back to name order, so repeated scans list them
        // alike.
        return a.fileName() < b.fileName();
    });
    // Trimming after the sort keeps the newest kMaxListedMessages.
    if (messages.size() > kMaxListedMessages) messages.resize(kMaxListedMessages);
    return messages;
}

HeardResult MarkVoicemailHeard(const std::filesystem::path& folder, const VoicemailFile& message) {
    HeardResult result{HeardRename::kAlreadyMarked, message.baseName};
    // An already marked name, or an empty one with no last character to change, comes back
    // unchanged as kAlreadyMarked.
    if (message.baseName.empty() || message.markedHeard()) return result;
    std::string heardBase = message.baseName;
    // Example: "bob_123_N" with ".WAV" becomes "bob_123_R.WAV"; the extension keeps its case.
    heardBase.back() = kHeardMark;
    const std::filesystem::path from = folder / message.fileName();
    const std::filesystem::path to = folder / (heardBase + message.extension);
    // The new name is taken only when it is free, so another message (a second one of the same
    // caller and second, or one marked already) is never replaced.
    if (!RenameWithoutReplacing(from, to)) {
        // errno is read straight after the failed rename, before another call can change it.
        result.outcome = errno == EEXIST ? HeardRename::kTargetTaken
                         : errno == ENOENT ? HeardRename::kMissing
                                           : HeardRename::kFailed;
        return result;
    }
    result.outcome = HeardRename::kRenamed;
    result.baseName = std::move(heardBase);
    return result;
}

}  // namespace kolm::manager
