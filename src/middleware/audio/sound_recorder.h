#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio_streams.h"
#include "platform/event_loop.h"
#include "shared/wav_file.h"

namespace kolm::middleware {

// How a recording in `format` is read: in blocks of `notifyBytes` (an eighth of a second of a
// format of more than 8191 bytes a second, else 1024 bytes; whole frames) from a buffer of 16
// blocks, which the stream's period and buffer span.
struct CaptureTiming {
    std::uint32_t notifyBytes = 0;
    std::uint32_t bufferBytes = 0;
    platform::Milliseconds period{0};
    platform::Milliseconds buffer{0};
};
// Nothing for a format that has no bytes per second or frame size.
std::optional<CaptureTiming> CaptureTimingFor(const shared::WavFormat& format);

// Records from the handset's source (the default source when it is not there) into a WAV file
// in any 8/16/24/32-bit PCM format. The stream's samples are read on the loop when its notices
// (`message`, `tag` in the low 16 bits of lParam) come; stop() reads what is left and closes the
// file, so nothing recorded is lost.
class SoundRecorder {
public:
    SoundRecorder(platform::EventLoop& loop, platform::AudioStreams& streams, platform::MessageId message,
                  platform::LParam tag)
        : loop_(loop), streams_(streams), message_(message), tag_(tag) {}
    SoundRecorder(const SoundRecorder&) = delete;
    SoundRecorder& operator=(const SoundRecorder&) = delete;
    ~SoundRecorder() { stop(); }

    // Ends any recording before, then records into `file`; false (and no file kept open) when
    // the format, the file or the device fails.
    bool start(const std::string& recordingDevice, const shared::WavFormat& format, const std::filesystem::path& file);
    void stop();
    bool recording() const { return stream_ != nullptr; }
    // Data bytes written to the file by this recording.
    std::uint64_t totalBytes() const { return total_; }
    const CaptureTiming& timing() const { return timing_; }

    // A notice of this recorder's stream; false for any other message.
    bool onNotice(const platform::Message& message);

private:
    void drain();

    platform::EventLoop& loop_;
    platform::AudioStreams& streams_;
    const platform::MessageId message_;
    const platform::LParam tag_;
    std::unique_ptr<platform::CaptureStream> stream_;
    shared::WavFile file_;
    std::size_t sampleBytes_ = 2;
    CaptureTiming timing_;
    std::uint32_t streamNumber_ = 0;
    std::uint64_t total_ = 0;
};

}  // namespace kolm::middleware
