/*
 * Records a capture stream into a WAV file from the event loop. start() derives the block and
 * buffer sizes with CaptureTimingFor(), then opens the file and after it the stream. Each progress
 * notice drains the available samples into the file, and stop() drains the rest before dropping
 * the stream and closing the file. Samples arrive as 16-bit values and are converted to the file's
 * sample width on the way out.
 */
#include "audio/sound_recorder.h"

#include <algorithm>
#include <vector>

#include "shared/pcm_samples.h"
#include "audio/stream_tags.h"

namespace kolm::middleware {

namespace {
constexpr std::uint32_t kNotifyFloorBytes = 8191;
constexpr std::uint32_t kSmallNotifyBytes = 1024;
constexpr std::uint32_t kBlocksPerBuffer = 16;
}  // namespace

std::optional<CaptureTiming> CaptureTimingFor(const shared::WavFormat& format) {
    if (format.avgBytesPerSec == 0 || format.blockAlign == 0) return std::nullopt;
    // Rounding bytes per second down to a multiple of 8 makes the eighth below exact: 16000 bytes
    // a second gives 2000-byte blocks and a 32000-byte buffer.
    const std::uint32_t perSecond = format.avgBytesPerSec & ~7u;
    // Formats of at most 8191 bytes a second use 1024-byte blocks; at 8000 bytes a second the
    // period is then (1024000 + 4000) / 8000 = 128 ms.
    std::uint32_t notify = perSecond > kNotifyFloorBytes ? perSecond / 8 : kSmallNotifyBytes;
    notify -= notify % format.blockAlign;
    // This is zero when a frame is larger than the block, for example a blockAlign above 1024 in
    // the small case.
    if (notify == 0) return std::nullopt;
    CaptureTiming timing;
    timing.notifyBytes = notify;
    timing.bufferBytes = kBlocksPerBuffer * notify;
    // The stream counts in whole milliseconds, to the nearest.
    const auto millis = [&](std::uint64_t bytes) {
        const std::uint64_t perSecond = format.avgBytesPerSec;
        return platform::Milliseconds(std::max<std::uint64_t>(1, (bytes * 1000 + perSecond / 2) / perSecond));
    };
    timing.period = millis(timing.notifyBytes);
    timing.buffer = millis(timing.bufferBytes);
    return timing;
}

bool SoundRecorder::start(const std::string& recordingDevice, const shared::WavFormat& format,
                          const std::filesystem::path& file) {
    // Completes any earlier recording before its members are reused.
    stop();
    const auto sampleBytes = shared::PcmSampleBytes(format);
    const auto timing = CaptureTimingFor(format);
    const platform::PcmFormat pcm{format.sampleRate, format.channels};
    if (!sampleBytes || !timing || !platform::IsSupportedPcmFormat(pcm)) return false;

    platform::StreamRequest request;
    request.device = recordingDevice;
    request.format = pcm;
    request.loop = &loop_;
    request.message = message_;
    ++streamNumber_;
    request.tag = StreamTag(tag_, streamNumber_);
    request.period = timing->period;
    request.buffer = timing->buffer;
    // The file first, so that no samples wait for it; the stream starts when it is opened.
    if (file_.open(file, &format, shared::WavFile::Mode::kWrite) != shared::WavResult::kOk) return false;
    auto opened = OpenOnDeviceOrDefault(
        request, [&](const platform::StreamRequest& on) { return streams_.openCapture(on); });
    if (!opened.ok() || opened.value == nullptr) {
        // The file was already created, so a stream that cannot open also removes it.
        file_.close();
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return false;
    }
    stream_ = std::move(opened.value);
    sampleBytes_ = *sampleBytes;
    timing_ = *timing;
    total_ = 0;
    return true;
}

void SoundRecorder::drain() {
    if (stream_ == nullptr) return;
    std::vector<std::int16_t> samples;
    std::vector<std::uint8_t> bytes;
    // Reads in blocks of one notice's worth of file bytes, counted in samples: 2000 bytes of
    // 16-bit samples are 1000 samples.
    const std::size_t blockSamples = timing_.notifyBytes / sampleBytes_;
    samples.resize(blockSamples);
    while (stream_->availableFrames() > 0) {
        const std::size_t read = stream_->read(samples);
        if (read == 0) break;
        bytes.clear();
        shared::AppendAsPcm(std::span(samples).first(read), sampleBytes_, bytes);
        std::size_t written = 0;
        // A failed write ends this drain; what the stream still holds is read on the next notice
        // or at stop().
        if (file_.write(bytes, written) != shared::WavResult::kOk) break;
        total_ += written;
    }
}

void SoundRecorder::stop() {
    if (stream_ == nullptr) return;
    drain();
    stream_.reset();
    file_.close();
}

bool SoundRecorder::onNotice(const platform::Message& message) {
    if (message.id != message_ || !IsPartsTag(message.lParam, tag_)) return false;
    const auto number = StreamNumberOf(message.lParam);
    if (stream_ == nullptr || number != streamNumber_) return true;
    switch (static_cast<platform::StreamEvent>(message.wParam)) {
    case platform::StreamEvent::kProgress: drain(); break;
    case platform::StreamEvent::kEnded: break;
    // The device went away: what came is kept, the file completed.
    case platform::StreamEvent::kFailed: stop(); break;
    }
    return true;
}

}  // namespace kolm::middleware
