/*
 * Implements the POSIX helpers declared in file_io.h: stat-based content stamps, size-bounded
 * whole-file reads, a polling flock lock and atomic publication through a temporary sibling file.
 * A writer can take ExclusiveFileLock, read with ReadWholeFile, then publish with
 * ReplaceFileAtomically or CreateFileAtomically. Both of those go through WriteTemporaryBeside,
 * which removes its temporary on any failure. FileDescriptor closes the descriptors opened in this
 * file, except the lock's, which ExclusiveFileLock closes itself.
 */
#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

namespace kolm::shared::file_io {

namespace {

// timespec has no operator==, so both fields are compared, down to the nanosecond.
bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

FileStamp StampOf(const struct stat& info) {
    // Aggregate order must follow FileStamp's fields: device, inode, size, modified, changed.
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

// Owns a file descriptor; closes it on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports whether the close (the last chance to see a write error) succeeded.
    bool close() {
        // fd_ is cleared before ::close so the destructor never closes the same number twice, even
        // when this close fails.
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than offered; the loop resumes after what was written.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A new owner-only file beside `file` holding `bytes`, flushed to disk; its path, or empty on
// failure (nothing left behind then).
std::filesystem::path WriteTemporaryBeside(const std::filesystem::path& file, std::string_view bytes) {
    // mkostemp replaces the six X's in place; staying in the target's folder keeps the later
    // rename or link within one filesystem.
    std::string name = file.native() + ".XXXXXX";
    std::vector<char> pattern(name.begin(), name.end());
    // mkostemp needs a mutable, NUL-terminated buffer, which std::string::native() does not give.
    pattern.push_back('\0');
    FileDescriptor fd(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fd.valid()) {
        return {};
    }
    // The buffer now holds the generated name, needed to unlink or rename it.
    const std::filesystem::path temporary(pattern.data());
    // fsync before the rename: without it a crash could leave the new name on an empty file.
    if (::fchmod(fd.get(), kOwnerOnlyMode) != 0 || !WriteAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        !fd.close()) {
        ::unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

}  // namespace

bool FileStamp::operator==(const FileStamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           SameTime(modified, other.modified) && SameTime(changed, other.changed);
}

StatResult StatFile(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        // ENOTDIR means a folder on the path is a file, so the target cannot exist either.
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        return {absent ? FileStatus::kAbsent : FileStatus::kUnreadable, {}};
    }
    if (!S_ISREG(info.st_mode)) {
        // A non-regular file is refused but still reports its stamp.
        return {FileStatus::kUnreadable, StampOf(info)};
    }
    return {FileStatus::kPresent, StampOf(info)};
}

ReadResult ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes) {
    ReadResult result;
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        result.status = errno == ENOENT || errno == ENOTDIR ? FileStatus::kAbsent : FileStatus::kUnreadable;
        return result;
    }
    struct stat info {};
    result.status = FileStatus::kUnreadable;
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return result;
    }
    result.stamp = StampOf(info);
    // The size is checked before any allocation, so an oversized file costs nothing to refuse.
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        return result;
    }
    // Read to the end rather than trusting st_size: the file may grow while we read. Stop one byte
    // past the limit, which is enough to refuse it.
    result.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t filled = 0;
    while (true) {
        // Buffer full: with st_size 100 and maxBytes 150, the buffer starts at 101; once 101 bytes
        // are in, it grows to min(151, 202) = 151, and a fill of 151 exceeds 150 and is refused.
        if (filled == result.bytes.size()) {
            if (filled > maxBytes) {
                result.bytes.clear();
                return result;
            }
            result.bytes.resize(std::min(maxBytes + 1, filled * 2));
        }
        const ssize_t got = ::read(fd.get(), result.bytes.data() + filled, result.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            result.bytes.clear();
            return result;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // Shrinks to the bytes actually read, in case the file shrank.
    result.bytes.resize(filled);
    result.status = FileStatus::kPresent;
    return result;
}

// O_CREAT makes the lock file when missing; the 0600 mode applies only then.
ExclusiveFileLock::ExclusiveFileLock(const std::filesystem::path& lockFile, std::chrono::milliseconds timeout)
    : fd_(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, kOwnerOnlyMode)) {
    if (fd_ < 0) {
        return;
    }
    // Short pauses first (another writer holds the lock for a rewrite of a few milliseconds), then
    // longer ones, up to the deadline.
    constexpr std::chrono::milliseconds kLongestPause{20};
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::chrono::milliseconds pause{1};
    int rc = 0;
    for (;;) {
        // Non-blocking so the loop, not the kernel, decides how long to wait.
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
        // Any error other than contention or interruption ends the attempt at once.
        if (rc == 0 || (errno != EWOULDBLOCK && errno != EINTR)) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            break;
        }
        // Pauses run 1, 2, 4, 8, 16, then 20 ms each, never sleeping past the deadline.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, kLongestPause);
    }
    // On failure the descriptor is dropped so locked() reports false.
    if (rc != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

ExclusiveFileLock::~ExclusiveFileLock() {
    if (fd_ >= 0) {
        ::close(fd_);  // releases the lock
    }
}

bool ReplaceFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path temporary = WriteTemporaryBeside(file, bytes);
    if (temporary.empty()) {
        return false;
    }
    // rename swaps the name in one step; on failure the temporary is removed so nothing is left
    // beside the file.
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool CreateFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path temporary = WriteTemporaryBeside(file, bytes);
    if (temporary.empty()) {
        return false;
    }
    // link fails when the name already exists; the temporary name is unlinked either way, and a
    // created file keeps the content through its new link.
    const bool created = ::link(temporary.c_str(), file.c_str()) == 0;
    ::unlink(temporary.c_str());
    return created;
}

bool MakeOwnerOnly(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    // 07777 covers the permission, setuid, setgid and sticky bits, so chmod runs only when any of
    // them differ from 0600.
    return (info.st_mode & 07777) == kOwnerOnlyMode || ::chmod(file.c_str(), kOwnerOnlyMode) == 0;
}

}  // namespace kolm::shared::file_io
