/*
 * Names and finds the answering machine's message files. SafeNamePart turns a handle into one
 * file-name part, UserFolder and MessageFile build paths from it, and MakeFolder creates the
 * folder the files go in. NewMessageExists and NewestRecording walk a folder through ForEachFile,
 * which skips anything that is not a regular file, gives up quietly on read errors and stops after
 * a fixed count of entries.
 */
#include "answering/message_files.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace kolm::middleware {

namespace fs = std::filesystem;

namespace {

// Handles are cut to this many bytes before their characters are replaced, so a name part is never
// longer.
constexpr std::size_t kMaxNamePart = 64;
// Looking through a folder stops here: a folder of messages is not a file system.
constexpr std::size_t kMaxFilesLooked = 100000;

bool KeptInName(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return std::isalnum(byte) != 0 || c == '.' || c == ',' || c == '_' || c == '+' || c == '-' || c == '@' ||
           c == ':';
}

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Calls `each` for the regular files of the folder; quiet when it cannot be read.
template <typename Each>
void ForEachFile(const fs::path& folder, Each each) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    std::size_t looked = 0;
    // looked counts every entry, folders included, so the cap bounds the walk itself; a failed
    // increment sets error and ends the loop.
    for (; !error && it != fs::directory_iterator() && looked < kMaxFilesLooked; it.increment(error), ++looked) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || typeError) continue;
        // each returns false to stop the walk early.
        if (!each(*it)) return;
    }
}

}  // namespace

std::string SafeNamePart(std::string_view handle) {
    std::string safe;
    for (const char c : handle.substr(0, kMaxNamePart)) safe.push_back(KeptInName(c) ? c : '_');
    // Only the exact strings "." and ".." are replaced, while "..." stays; a slash is already '_'
    // here, so "a/b" is the single part "a_b".
    if (safe.empty() || safe == "." || safe == "..") return "_";
    return safe;
}

fs::path UserFolder(const fs::path& folder, std::string_view userHandle) { return folder / SafeNamePart(userHandle); }

fs::path MessageFile(const fs::path& userFolder, MessageKind kind, std::string_view partnerHandle,
                     std::int64_t unixTime) {
    const std::string time = std::to_string(unixTime);
    switch (kind) {
    // For partner "a b" and time 42 this is "a_b_42_N.wav".
    case MessageKind::kMessage: return userFolder / (SafeNamePart(partnerHandle) + "_" + time + "_N.wav");
    case MessageKind::kCallRecording: return userFolder / (SafeNamePart(partnerHandle) + "_" + time + "_W.wav");
    case MessageKind::kLineMessage: return userFolder / ("PSTN_" + time + "_N.wav");
    }
    // Reached only by a value outside the three kinds, which gets the empty path.
    return {};
}

bool MakeFolder(const fs::path& folder) {
    std::error_code error;
    // The creation error is ignored: a folder that already existed also ends as a directory and
    // gives true.
    fs::create_directories(folder, error);
    return fs::is_directory(folder, error);
}

bool NewMessageExists(const fs::path& userFolder) {
    bool found = false;
    ForEachFile(userFolder, [&](const fs::directory_entry& entry) {
        found = EndsWithNoCase(entry.path().filename().string(), "_N.wav");
        // Stops at the first match; the suffix test ignores case, so "x_n.WAV" counts.
        return !found;
    });
    return found;
}

std::optional<fs::path> NewestRecording(const fs::path& userFolder) {
    std::optional<fs::path> newest;
    fs::file_time_type newestTime{};
    ForEachFile(userFolder, [&](const fs::directory_entry& entry) {
        if (!EndsWithNoCase(entry.path().filename().string(), ".wav")) return true;
        std::error_code error;
        const fs::file_time_type written = entry.last_write_time(error);
        // Files whose time cannot be read are passed over; among equal times the first one listed
        // stays.
        if (!error && (!newest || written > newestTime)) {
            newest = entry.path();
            newestTime = written;
        }
        return true;
    });
    return newest;
}

}  // namespace kolm::middleware
