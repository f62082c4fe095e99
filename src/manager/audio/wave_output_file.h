#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "audio/canonical_wave_header.h"
#include "audio/wave_input_file.h"
#include "platform/event_loop.h"

namespace kolm::manager {

// A canonical PCM WAV file as the sink of a recording: the provisional header at once (data size
// 0), the samples appended as they come, the sizes completed by Close(). A file cut off before
// Close() still reads as a valid WAV to the reader, which takes the data as far as it goes.
class WaveOutputFile {
public:
    // Creates (or truncates) the file, owner-only; FileOperation when it cannot be created or its
    // header not written, FmtDoesntMatch for a format the streams cannot carry.
    WaveOutputFile(const std::filesystem::path& name, std::uint32_t sampleRate, std::uint16_t bits,
                   std::uint16_t channels);
    // Completes the header when Close() was not called.
    ~WaveOutputFile();

    WaveOutputFile(const WaveOutputFile&) = delete;
    WaveOutputFile& operator=(const WaveOutputFile&) = delete;

    // Progress after each delivery goes to `window` as `progress` with wParam the bytes written so
    // far (lParam 0). Null or 0 leaves it out.
    void SetNotify(platform::EventLoop* window, platform::MessageId progress);

    // Appends the bytes. After a write failure (a full disk) or beyond what the 32-bit sizes hold
    // nothing more is written and failed() says so; what was written stays in the file.
    void Deliver(std::span<const std::uint8_t> data);
    // Writes the final sizes into the header and closes the file; false (and failed()) when that
    // did not succeed. Closing again does nothing.
    bool Close();

    const WaveFormatInfo& Format() const { return format_; }
    std::uint32_t bytesWritten() const { return written_; }
    bool failed() const { return failed_; }
    bool isOpen() const { return file_ != nullptr; }

private:
    FileHandle file_;
    WaveFormatInfo format_;
    std::uint32_t written_ = 0;
    bool failed_ = false;
    platform::EventLoop* window_ = nullptr;
    platform::MessageId progressMessage_ = 0;
};

}  // namespace kolm::manager
