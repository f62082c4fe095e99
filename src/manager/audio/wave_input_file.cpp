#include "audio/wave_input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "audio/wave_errors.h"

namespace kolm::manager {

namespace {

constexpr mode_t kOwnerOnly = 0600;

// Reads up to `out.size()` bytes; fewer only at the end of the file or on an error.
std::size_t ReadBlock(std::FILE* file, std::span<std::uint8_t> out) {
    return std::fread(out.data(), 1, out.size(), file);
}

}  // namespace

FileHandle OpenRegularFile(const std::filesystem::path& name, bool write) {
    // Not blocking, so that a FIFO in the file's place fails here instead of waiting for a peer.
    const int flags = write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, kOwnerOnly);
    if (fd < 0) throw FileOperation("cannot open " + name.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw FileOperation(name.string() + " is not a regular file");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FileHandle file(::fdopen(fd, write ? "wb" : "rb"));
    if (file == nullptr) {
        ::close(fd);
        throw FileOperation("cannot open " + name.string() + ": " + std::strerror(errno));
    }
    return file;
}

WaveInputFile::WaveInputFile(const std::filesystem::path& name) : file_(OpenRegularFile(name, false)) { readHeader(); }

WaveInputFile::WaveInputFile(FileHandle file) : file_(std::move(file)) {
    if (file_ == nullptr) throw FileOperation("no file to read");
    readHeader();
}

void WaveInputFile::readHeader() {
    if (std::fseek(file_.get(), 0, SEEK_SET) != 0) throw FileOperation("cannot read the file's start");
    std::array<std::uint8_t, kRiffBlockBytes> riff{};
    CheckRiffBlock(std::span(riff).first(ReadBlock(file_.get(), riff)));
    std::array<std::uint8_t, kFmtBlockBytes> fmt{};
    format_ = CheckFmtBlock(std::span(fmt).first(ReadBlock(file_.get(), fmt)));
    std::array<std::uint8_t, kDataBlockBytes> data{};
    const std::uint32_t stated = CheckDataBlock(std::span(data).first(ReadBlock(file_.get(), data)), fmt);

    struct stat info {};
    if (::fstat(::fileno(file_.get()), &info) != 0) throw FileOperation("cannot tell the file's size");
    const auto held = static_cast<std::uint64_t>(std::max<off_t>(info.st_size, kCanonicalHeaderBytes)) -
                      kCanonicalHeaderBytes;
    const auto size = static_cast<std::uint32_t>(std::min<std::uint64_t>(stated, held));
    dataSize_ = size - size % format_.blockAlign();
    remaining_ = dataSize_;
}

void WaveInputFile::SetNotify(platform::EventLoop* window, platform::MessageId progress, platform::MessageId end,
                              bool* playing) {
    window_ = window;
    progressMessage_ = progress;
    endMessage_ = end;
    playing_ = playing;
}

std::size_t WaveInputFile::Fill(std::span<std::uint8_t> buffer) {
    // Whole sample frames only, whatever the buffer: a device takes no part of a frame, and the
    // position must stay on a frame for the next read and for seeks.
    std::size_t wanted = std::min<std::size_t>(buffer.size(), remaining_);
    wanted -= wanted % std::max<std::uint16_t>(1, format_.blockAlign());
    if (wanted == 0) return 0;
    const auto offset = static_cast<long>(kCanonicalHeaderBytes + position());
    std::size_t got = 0;
    if (std::fseek(file_.get(), offset, SEEK_SET) == 0) got = ReadBlock(file_.get(), buffer.first(wanted));
    // A file that shrank or failed under us ends here: what cannot be read is not played.
    remaining_ = got < wanted ? 0 : remaining_ - static_cast<std::uint32_t>(got);
    if (remaining_ == 0) {
        endDue_ = true;
    } else if (window_ != nullptr && progressMessage_ != 0) {
        window_->post(progressMessage_, position(), format_.bytesPerSecond());
    }
    return got;
}

void WaveInputFile::Seek(std::int64_t position, bool absolute) {
    const std::int64_t target = std::clamp<std::int64_t>(absolute ? position : this->position() + position, 0,
                                                         dataSize_);
    const auto aligned = static_cast<std::uint32_t>(target - target % format_.blockAlign());
    remaining_ = dataSize_ - aligned;
    if (remaining_ > 0) endDue_ = false;
}

void WaveInputFile::FinishPlaying(bool cutShort) {
    if (!endDue_ && !cutShort) return;
    endDue_ = false;
    if (playing_ != nullptr) *playing_ = false;
    if (window_ != nullptr && endMessage_ != 0) window_->post(endMessage_, 0, 0);
}

}  // namespace kolm::manager
