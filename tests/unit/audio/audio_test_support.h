#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/handset_audio.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "parts/skype_link.h"
#include "shared/wav_file.h"

namespace kolm::middleware::test {

inline constexpr platform::MessageId kMixerNotice = 976;
inline constexpr platform::MessageId kStreamNotice = 5125;
inline const std::string kSink = "Kolm Phone";
inline const std::string kSource = "Kolm Phone Mic";

// Skype as the audio part talks to it: the commands, in order.
class RecordingSkype final : public QuietSkypeLink {
public:
    bool attached() const override { return attached_; }
    void sendCommand(std::string_view command) override { commands.emplace_back(command); }
    bool attached_ = true;
    std::vector<std::string> commands;
};

// A desk with a handset (sink and source on one card with both switches), the computer's own
// speakers and HDMI output and a webcam microphone; a loop whose window hands the audio part its
// notices; a settings file in a folder of its own.
class AudioDesk : public ::testing::Test {
protected:
    AudioDesk();
    ~AudioDesk() override;

    // The part, made on first use with the configuration as the test left it.
    HandsetAudio& audio();
    void attach() { audio().useAudioDevices({kSink, kSource}); }
    std::vector<std::uint16_t> volumeOf(platform::AudioDirection side, const std::string& name);
    // Mixer log entries since `from`.
    std::vector<std::string> logSince(std::size_t from) const;
    // A 16-bit PCM file of `samples` in the test folder.
    std::filesystem::path writeWav(const std::string& name, const shared::WavFormat& format,
                                   const std::vector<std::uint8_t>& data);
    static std::vector<std::uint8_t> Bytes(const std::vector<std::int16_t>& samples);

    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    platform::fake::FakeAudioDevices sound;
    platform::fake::FakeAudioStreams streams{time, sound};
    std::filesystem::path folder;
    std::unique_ptr<SettingsFile> settings;
    DeviceConfig config;
    bool headphoneSet = false;
    RecordingSkype skype;
    std::vector<platform::Message> mixerNotices;
    std::vector<platform::Message> streamNotices;
    // Off: stream notices are not handed on (as if the loop had not come to them yet).
    bool deliverStreamNotices = true;

private:
    std::unique_ptr<HandsetAudio> audio_;
};

}  // namespace kolm::middleware::test
