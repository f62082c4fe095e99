#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The few POSIX file operations the settings layer builds on. Every file written here is owner-only
// (0600): the settings file holds the answering machine's password.
namespace kolm::shared::file_io {

inline constexpr mode_t kOwnerOnlyMode = 0600;

// Identity and version of a file's content as stat() reports it. A rename puts a new inode in
// place, and an in-place edit moves the size or the nanosecond times, so equal stamps mean the
// content read before is still current.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const;
};

enum class FileStatus { kPresent, kAbsent, kUnreadable };

struct StatResult {
    FileStatus status = FileStatus::kAbsent;
    FileStamp stamp;
};

// kAbsent when the path or one of its folders does not exist; kUnreadable for other failures and
// for anything that is not a regular file.
StatResult StatFile(const std::filesystem::path& file);

struct ReadResult {
    FileStatus status = FileStatus::kAbsent;
    std::optional<FileStamp> stamp;  // of the content read, or of a file refused for its size
    std::string bytes;
};

// Reads a whole regular file; a file larger than `maxBytes` is kUnreadable.
ReadResult ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes);

// Holds an exclusive advisory lock (flock) on a lock file that is created when missing and never
// replaced, so that every writer of the guarded file queues on the same inode. The lock is tried
// again and again (a few milliseconds apart) until `timeout` has passed, so that a program that
// holds it for good cannot hang its other users: then locked() is false.
class ExclusiveFileLock {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    explicit ExclusiveFileLock(const std::filesystem::path& lockFile,
                               std::chrono::milliseconds timeout = kDefaultTimeout);
    ~ExclusiveFileLock();
    ExclusiveFileLock(const ExclusiveFileLock&) = delete;
    ExclusiveFileLock& operator=(const ExclusiveFileLock&) = delete;

    bool locked() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// Writes `bytes` to a new owner-only file beside `file`, flushes it to disk and renames it over
// `file`: a reader opens either the old or the new content, never a part.
bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Creates `file` with `bytes` only when it does not exist yet, all at once (written beside it, then
// hard-linked into place, which never overwrites). False when it already existed or on failure.
bool CreateFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// Makes an existing regular file owner-only when it is not. False when it is missing, not a regular
// file, or cannot be changed.
bool MakeOwnerOnly(const std::filesystem::path& file);

}  // namespace kolm::shared::file_io
