#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio_streams.h"
#include "platform/event_loop.h"

namespace kolm::sim::skype {

// The far end's sound of a call in progress. While a call is INPROGRESS the caller's voice (a tone,
// a WAV file played over and over, or silence) goes to Skype's speaker device (AUDIO_OUT, empty: the
// default sink), and what arrives on Skype's microphone device (AUDIO_IN, empty: the default source)
// is kept as what the caller heard; when the call ends that is written to
// `<folder>/heard_<call id>.wav`. One call at a time carries sound: Skype's own devices serve one.
//
// Without streams (sound not asked for) calls are silent without a word; when the sound server does
// not answer or a device cannot be opened, the call goes on silent and a note says why.
class CallAudio {
public:
    // Stream notices arrive on the loop as this message; the owner hands them to onStreamNotice().
    static constexpr platform::MessageId kStreamNotice = 0x8A10;
    static constexpr std::uint32_t kToneRate = 16000;
    // What the caller heard is kept for at most this long; a longer call keeps its beginning.
    static constexpr std::uint64_t kMaxHeardSeconds = 600;

    using Notes = std::function<void(const std::string& note)>;

    CallAudio(platform::EventLoop& loop, platform::AudioStreams* streams, std::filesystem::path folder, Notes notes);
    ~CallAudio();
    CallAudio(const CallAudio&) = delete;
    CallAudio& operator=(const CallAudio&) = delete;

    // The voice of the callers from now on: a tone in Hz (> 0), else a 16-bit PCM WAV file, else
    // (both empty) silence. Returns the problem when the file cannot be used; the voice stays as it was.
    std::string setVoice(int toneHz, const std::string& file);

    // A call's status as Skype reports it, with the devices Skype uses at that moment.
    void callStatus(int callId, std::string_view status, const std::string& audioOut, const std::string& audioIn);
    void onStreamNotice(const platform::Message& message);

    // The call whose sound runs, 0 when none.
    int activeCall() const { return activeCall_; }

private:
    void start(int callId, const std::string& audioOut, const std::string& audioIn);
    void stop();
    void feed();
    void takeHeard();
    std::string saveHeard();

    platform::EventLoop& loop_;
    platform::AudioStreams* streams_;
    std::filesystem::path folder_;
    Notes notes_;

    platform::PcmFormat voiceFormat_{kToneRate, 1};
    int toneHz_ = 0;
    std::vector<std::int16_t> voiceSamples_;  // a file's samples, played in a loop

    int activeCall_ = 0;
    std::unique_ptr<platform::PlaybackStream> playback_;
    std::unique_ptr<platform::CaptureStream> capture_;
    std::uint64_t voicePosition_ = 0;  // samples of the voice played so far
    std::vector<std::int16_t> heard_;
};

}  // namespace kolm::sim::skype
