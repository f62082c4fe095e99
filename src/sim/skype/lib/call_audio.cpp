/*
 * Gives calls sound when an AudioStreams object was supplied. It plays the far end's voice (a sine
 * tone, a looped WAV file or silence) into a playback stream and records a capture stream as mono
 * samples. callStatus drives the life cycle: the first INPROGRESS while no call is active opens
 * the streams, and an ending status for that call closes them and writes heard_<call id>.wav into
 * folder_. The streams report through kStreamNotice messages on loop_, tagged 1 for playback and 2
 * for capture. onStreamNotice answers progress with feed(), which refills playback, or
 * takeHeard(), which drains capture. setVoice changes what feed() produces next, and
 * voicePosition_ counts interleaved samples already written.
 */
#include "sim/skype/call_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "shared/wav_file.h"

namespace kolm::sim::skype {

namespace {
using platform::AudioStatus;
using platform::StreamEvent;

constexpr platform::LParam kPlaybackTag = 1;
constexpr platform::LParam kCaptureTag = 2;
// The recording format is mono at kToneRate, and saveHeard writes the WAV at that same rate.
constexpr platform::PcmFormat kHeardFormat{CallAudio::kToneRate, 1};
// A voice file longer than this is refused: the simulator keeps it in memory.
constexpr std::uint32_t kMaxVoiceFileBytes = 64U << 20;
constexpr double kToneAmplitude = 12000;
constexpr std::size_t kFeedChunk = 1600;

// True only for an exact, case-sensitive match with one of the six final call statuses.
bool EndsCall(std::string_view status) {
    constexpr std::array<std::string_view, 6> kEnds{"FINISHED", "MISSED", "REFUSED", "FAILED", "CANCELLED", "BUSY"};
    return std::find(kEnds.begin(), kEnds.end(), status) != kEnds.end();
}

// Builds the device phrase for a note. An empty device with side "sink" gives "the default sink",
// so kNoDevice, which drops the leading "the ", yields "there is no default sink". Device "hw0"
// gives "the sink hw0" and "there is no sink hw0".
std::string Problem(AudioStatus status, const std::string& device, const char* side) {
    const std::string name = device.empty() ? std::string("the default ") + side : "the " + std::string(side) + " " + device;
    switch (status) {
        case AudioStatus::kNoDevice: return "there is no " + name.substr(4);
        case AudioStatus::kRefused: return name + " refuses the format";
        default: return "no sound server answers for " + name;
    }
}
}  // namespace

CallAudio::CallAudio(platform::EventLoop& loop, platform::AudioStreams* streams, std::filesystem::path folder,
                     Notes notes)
    : loop_(loop), streams_(streams), folder_(std::move(folder)), notes_(std::move(notes)) {}

CallAudio::~CallAudio() = default;

// A positive tone, or an empty file name, selects the tone path: a tone of 0 or less with no file
// clamps to 0 and means silence. That path discards any file samples and resets the format to mono
// kToneRate. The result is an empty string on success, otherwise the problem. A refused file
// leaves the previous voice untouched.
std::string CallAudio::setVoice(int toneHz, const std::string& file) {
    if (toneHz > 0 || file.empty()) {
        toneHz_ = std::max(toneHz, 0);
        voiceSamples_.clear();
        voiceFormat_ = {kToneRate, 1};
        return {};
    }
    shared::WavFile wav;
    if (wav.open(file, nullptr, shared::WavFile::Mode::kRead) != shared::WavResult::kOk) {
        return "cannot read the voice " + file + ": " + wav.error();
    }
    const shared::WavFormat& format = wav.format();
    const platform::PcmFormat pcm{format.sampleRate, format.channels};
    if (!format.isPcm() || format.bitsPerSample != 16 || !platform::IsSupportedPcmFormat(pcm)) {
        return "the voice " + file + " is not 16-bit PCM at 8 to 192 kHz";
    }
    // The file must hold at least one whole frame and at most 64 MiB of sample data.
    if (wav.dataSize() > kMaxVoiceFileBytes || wav.dataSize() < pcm.bytesPerFrame()) {
        return "the voice " + file + " is empty or larger than 64 MiB";
    }
    std::vector<std::uint8_t> bytes(wav.dataSize());
    std::size_t got = 0;
    if (wav.read(bytes, got) != shared::WavResult::kOk) return "cannot read the voice " + file + ": " + wav.error();
    // Rounds down to whole frames. For example, got = 10 with 4 bytes a frame and 2 channels gives
    // 2 frames, or 4 samples, and the trailing partial frame is ignored.
    std::vector<std::int16_t> samples(got / pcm.bytesPerFrame() * pcm.channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Each sample is two little-endian bytes, low byte first.
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    }
    if (samples.empty()) return "the voice " + file + " holds no whole frame";
    voiceSamples_ = std::move(samples);
    voiceFormat_ = pcm;
    toneHz_ = 0;
    return {};
}

// An INPROGRESS for a second call while one is active is ignored, as is an ending status for any
// other call id.
void CallAudio::callStatus(int callId, std::string_view status, const std::string& audioOut,
                           const std::string& audioIn) {
    if (status == "INPROGRESS" && activeCall_ == 0) {
        start(callId, audioOut, audioIn);
    } else if (callId == activeCall_ && EndsCall(status)) {
        stop();
    }
}

// activeCall_ is set before the streams open, so their notices are accepted. feed() fills playback
// at once, and either stream may fail to open without affecting the other. With no streams_,
// activeCall_ stays 0 and later statuses do nothing.
void CallAudio::start(int callId, const std::string& audioOut, const std::string& audioIn) {
    // Sound was not asked for: calls are silent, as they always were, and say nothing about it.
    if (streams_ == nullptr) return;
    activeCall_ = callId;
    voicePosition_ = 0;
    heard_.clear();
    const platform::Milliseconds period{50};
    auto played = streams_->openPlayback({audioOut, voiceFormat_, &loop_, kStreamNotice, kPlaybackTag,
                                          platform::Milliseconds{300}, period});
    if (played.status == AudioStatus::kOk) {
        playback_ = std::move(played.value);
        feed();
    } else {
        notes_("call " + std::to_string(callId) + ": the caller is not heard: " +
               Problem(played.status, audioOut, "sink"));
    }
    auto taken = streams_->openCapture({audioIn, kHeardFormat, &loop_, kStreamNotice, kCaptureTag,
                                        platform::Milliseconds{2000}, period});
    if (taken.status == AudioStatus::kOk) {
        capture_ = std::move(taken.value);
    } else {
        notes_("call " + std::to_string(callId) + ": what the caller hears is not recorded: " +
               Problem(taken.status, audioIn, "source"));
    }
    notes_("call " + std::to_string(callId) + " sound: the caller's voice is " +
           (toneHz_ > 0 ? "a " + std::to_string(toneHz_) + " Hz tone" : voiceSamples_.empty() ? "silence" : "a file") +
           (playback_ ? "" : " (not played)"));
}

// The order matters. Capture is drained before it is closed so the last samples are kept. The file
// is written only if a capture stream existed, and activeCall_ is cleared only after saveHeard has
// used it in the file name.
void CallAudio::stop() {
    takeHeard();
    playback_.reset();
    const bool recorded = capture_ != nullptr;
    capture_.reset();
    if (recorded) notes_(saveHeard());
    activeCall_ = 0;
    heard_.clear();
}

// wParam carries the stream event and lParam the tag. A failed capture is drained but not closed,
// so what it recorded is still saved at stop().
void CallAudio::onStreamNotice(const platform::Message& message) {
    if (message.id != kStreamNotice || activeCall_ == 0) return;
    const auto event = static_cast<StreamEvent>(message.wParam);
    const bool playing = message.lParam == kPlaybackTag;
    if (event == StreamEvent::kFailed) {
        notes_("call " + std::to_string(activeCall_) + ": the " + (playing ? "caller's voice" : "recording") +
               " stopped: the sound device went away");
        if (playing) {
            playback_.reset();
        } else {
            takeHeard();
        }
        return;
    }
    if (event != StreamEvent::kProgress) return;
    if (playing) {
        feed();
    } else {
        takeHeard();
    }
}

// Fills chunks of whole frames: with 2 channels, the 1600 samples are 800 frames. It keeps writing
// until the stream takes fewer samples than offered. A file voice loops, taking position at modulo
// its length, and with neither a tone nor a file every sample is 0.
void CallAudio::feed() {
    if (!playback_) return;
    std::array<std::int16_t, kFeedChunk> chunk{};
    const std::size_t channels = voiceFormat_.channels;
    const std::size_t frames = chunk.size() / channels;
    for (;;) {
        for (std::size_t frame = 0; frame < frames; ++frame) {
            for (std::size_t channel = 0; channel < channels; ++channel) {
                const std::uint64_t at = voicePosition_ + frame * channels + channel;
                std::int16_t sample = 0;
                if (toneHz_ > 0) {
                    // at modulo rate, divided by rate, gives the time within the current second.
                    // With a whole number of Hz the sine repeats every second, so dropping whole
                    // seconds keeps the phase.
                    const double time = static_cast<double>(at % voiceFormat_.rate) / voiceFormat_.rate;
                    sample = static_cast<std::int16_t>(kToneAmplitude * std::sin(2 * std::numbers::pi * toneHz_ * time));
                } else if (!voiceSamples_.empty()) {
                    sample = voiceSamples_[at % voiceSamples_.size()];
                }
                chunk[frame * channels + channel] = sample;
            }
        }
        const std::size_t taken = playback_->write(std::span(chunk.data(), frames * channels));
        // Only samples the stream accepted advance the position, so the rest are generated again
        // on the next call.
        voicePosition_ += taken;
        // Keep the tone's phase counter small; whole seconds of a tone repeat exactly.
        if (toneHz_ > 0) voicePosition_ %= voiceFormat_.rate;
        if (taken < frames * channels) return;
    }
}

// Reads until the stream returns nothing. Past kMaxHeardSeconds of audio, samples are still
// drained but dropped: with heard_ 100 short of the limit and 1600 read, only 100 are kept.
void CallAudio::takeHeard() {
    if (!capture_) return;
    std::array<std::int16_t, kFeedChunk> chunk{};
    const std::size_t limit = kMaxHeardSeconds * kHeardFormat.rate;
    for (std::size_t got = capture_->read(chunk); got > 0; got = capture_->read(chunk)) {
        const std::size_t room = limit - std::min(limit, heard_.size());
        heard_.insert(heard_.end(), chunk.begin(), chunk.begin() + static_cast<long>(std::min(got, room)));
    }
}

// The result is the note text either way. Samples are written as 16-bit little-endian mono, and
// the length is samples divided by rate: for example, 12000 samples at 8000 Hz print "1.5".
std::string CallAudio::saveHeard() {
    const std::filesystem::path path = folder_ / ("heard_" + std::to_string(activeCall_) + ".wav");
    const shared::WavFormat format = shared::WavFormat::pcm(1, kHeardFormat.rate, 16);
    shared::WavFile wav;
    std::vector<std::uint8_t> bytes(heard_.size() * 2);
    for (std::size_t i = 0; i < heard_.size(); ++i) {
        const auto sample = static_cast<std::uint16_t>(heard_[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(sample >> 8);
    }
    std::size_t written = 0;
    if (wav.open(path, &format, shared::WavFile::Mode::kWrite) != shared::WavResult::kOk ||
        wav.write(bytes, written) != shared::WavResult::kOk || wav.close() != shared::WavResult::kOk) {
        return "call " + std::to_string(activeCall_) + ": cannot write " + path.string() + ": " + wav.error();
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(heard_.size()) / kHeardFormat.rate);
    return "call " + std::to_string(activeCall_) + ": what the caller heard (" + seconds + " s) is in " + path.string();
}

}  // namespace kolm::sim::skype
