#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

#include "audio/canonical_wave_header.h"
#include "platform/event_loop.h"

namespace kolm::manager {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading or writing (owner-only when created), never blocking on a FIFO
// or a device; FileOperation when it cannot. `write` creates or truncates it.
FileHandle OpenRegularFile(const std::filesystem::path& name, bool write);

// A canonical PCM WAV file as the source of a playback: its samples in order, in blocks the engine
// asks for, with progress and end told to a window.
//
// Only the canonical layout is taken (see CheckRiffBlock and the others): the data starts at byte
// 44. A "data" chunk that claims more than the file holds (a recording cut off) is read as far as
// the file goes; a trailing partial sample frame is left out, so that every read gives whole frames.
class WaveInputFile {
public:
    // Opens and checks the file; throws a WaveErrors member when it cannot be used.
    explicit WaveInputFile(const std::filesystem::path& name);
    // The same for a file already open for reading at any position (a converted copy).
    explicit WaveInputFile(FileHandle file);

    WaveInputFile(const WaveInputFile&) = delete;
    WaveInputFile& operator=(const WaveInputFile&) = delete;

    // The window that hears about the playback: `progress` after each read that left data (wParam
    // the bytes read so far, lParam the bytes per second), `end` once the last bytes were played
    // (wParam and lParam 0), when `*playing` is cleared too. Null or 0 leaves that part out.
    void SetNotify(platform::EventLoop* window, platform::MessageId progress, platform::MessageId end, bool* playing);

    // Copies the next bytes of the data into `buffer`, at most the bytes that remain; returns how
    // many (0 at the end of the data). A failing read ends the data.
    std::size_t Fill(std::span<std::uint8_t> buffer);
    // Absolute: to byte `position` of the data; relative: `position` bytes forward (or back when
    // negative). Clamped to the data, and moved back to the start of its sample frame.
    void Seek(std::int64_t position, bool absolute);
    // The samples read last have been played: posts the end message, and clears the playing flag,
    // when the data was read to its end since the last time, or at once when `cutShort` (the
    // device went away).
    void FinishPlaying(bool cutShort);

    const WaveFormatInfo& Format() const { return format_; }
    std::uint32_t dataSize() const { return dataSize_; }
    std::uint32_t remaining() const { return remaining_; }
    // Bytes of the data read so far.
    std::uint32_t position() const { return dataSize_ - remaining_; }

private:
    void readHeader();

    FileHandle file_;
    WaveFormatInfo format_;
    std::uint32_t dataSize_ = 0;
    std::uint32_t remaining_ = 0;
    // The data was read to its end and the end message is still to be posted.
    bool endDue_ = false;
    platform::EventLoop* window_ = nullptr;
    platform::MessageId progressMessage_ = 0;
    platform::MessageId endMessage_ = 0;
    bool* playing_ = nullptr;
};

}  // namespace kolm::manager
