#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

#include "shared/wav_file.h"

namespace kolm::platform::linux_backend {

// Both channels live on the sound server's connection: every call, the constructor's and the
// destructor's included, is made under the connection's lock; their stream callbacks run on the
// connection's thread with the lock held. Neither ever waits for the server.

// Plays one WAV file (any PCM the WAV reader takes; the server converts it) into a sink once.
class PulseFilePlayer {
public:
    // Files larger than this are refused (an hour of 16-bit stereo at 8 kHz fits easily).
    static constexpr std::uint32_t kMaxFileBytes = 64U << 20;

    // The player for `file` on `sink`, already streaming; nothing when the file cannot be read or
    // is no PCM WAV, or the stream cannot be made.
    static std::unique_ptr<PulseFilePlayer> Start(pa_context* context, const std::string& sink,
                                                  const std::filesystem::path& file);
    PulseFilePlayer(const PulseFilePlayer&) = delete;
    PulseFilePlayer& operator=(const PulseFilePlayer&) = delete;
    ~PulseFilePlayer();

    // Until everything was played out of the sink, or the stream failed.
    bool playing() const { return playing_; }

private:
    PulseFilePlayer() = default;
    static void RoomMade(pa_stream* stream, std::size_t bytes, void* self);
    static void StateChanged(pa_stream* stream, void* self);
    static void Drained(pa_stream* stream, int success, void* self);

    pa_stream* stream_ = nullptr;
    pa_operation* drain_ = nullptr;
    std::vector<std::uint8_t> data_;
    std::size_t sent_ = 0;
    bool playing_ = true;
};

// Records 8000 Hz mono 16-bit PCM into a WAV file from one source, or from two sources mixed (both
// sides of a call). The file's header is completed by Finish() or the destructor.
class PulseCallRecorder {
public:
    static constexpr std::uint32_t kRate = 8000;

    // The recorder writing `file` (created or truncated, owner-only) from `sources` (one or two);
    // nothing when the file cannot be made or a stream cannot be started.
    static std::unique_ptr<PulseCallRecorder> Start(pa_context* context, const std::vector<std::string>& sources,
                                                    const std::filesystem::path& file);
    PulseCallRecorder(const PulseCallRecorder&) = delete;
    PulseCallRecorder& operator=(const PulseCallRecorder&) = delete;
    ~PulseCallRecorder();

    // Stops the streams, writes what they brought and completes the file; false when a write failed.
    bool Finish();
    // While the streams run and the file takes the samples.
    bool running() const { return !finished_ && !failed_; }

private:
    // One source's samples not yet written.
    struct Input {
        PulseCallRecorder* owner = nullptr;
        pa_stream* stream = nullptr;
        std::deque<std::int16_t> pending;
    };

    PulseCallRecorder() = default;
    static void Recorded(pa_stream* stream, std::size_t bytes, void* self);
    static void StateChanged(pa_stream* stream, void* self);
    // Writes the samples every input has; with `all`, also the rest, the missing part as silence.
    void writeMixed(bool all);
    void closeStreams();

    std::vector<std::unique_ptr<Input>> inputs_;
    shared::WavFile file_;
    bool finished_ = false;
    bool failed_ = false;
};

}  // namespace kolm::platform::linux_backend
