/*
 * Builds the audio test desk: a per-test folder with a settings file, a fake sound server with the
 * handset's sink and source on one card plus other devices, and a window procedure that records
 * notices and hands them to the audio part. The part is made lazily by audio(), so a test can set
 * config and headphoneSet before its first use. The destructor drops the part before the settings
 * and the folder.
 */
#include "audio_test_support.h"

namespace kolm::middleware::test {

using platform::AudioDirection;
using platform::fake::FakeSoundDevice;

AudioDesk::AudioDesk() {
    // Seed and test name in the folder name keep tests apart. remove_all clears what an earlier
    // run with the same seed left.
    folder = std::filesystem::temp_directory_path() /
             ("kolm-audio-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    settings = std::make_unique<SettingsFile>(loop, folder);

    // Only the handset's two devices get the card name, so the card switches added below belong to
    // them alone. Speakers is added before HDMI, and the Webcam Mic before the handset microphone.
    FakeSoundDevice handsetSink = FakeSoundDevice::named(kSink);
    handsetSink.card = "kolm-card";
    FakeSoundDevice handsetSource = FakeSoundDevice::named(kSource, 1);
    handsetSource.card = "kolm-card";
    sound.addDevice(AudioDirection::kPlayback, FakeSoundDevice::named("Speakers"));
    sound.addDevice(AudioDirection::kPlayback, std::move(handsetSink));
    sound.addDevice(AudioDirection::kPlayback, FakeSoundDevice::named("HDMI"));
    sound.addDevice(AudioDirection::kCapture, FakeSoundDevice::named("Webcam Mic", 1));
    sound.addDevice(AudioDirection::kCapture, std::move(handsetSource));
    sound.addCardSwitch("kolm-card", platform::CardSwitch::kAutomaticGain, true);
    sound.addCardSwitch("kolm-card", platform::CardSwitch::kMicrophoneMonitor, true);

    // Mixer notices are always recorded and passed to the part once it exists. Stream notices are
    // always recorded but passed on only while deliverStreamNotices is set.
    loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
        if (message.id == kMixerNotice) {
            mixerNotices.push_back(message);
            if (audio_) audio_->onMixerChange(message);
        }
        if (message.id == kStreamNotice) streamNotices.push_back(message);
        if (message.id == kStreamNotice && deliverStreamNotices && audio_) audio_->onStreamNotice(message);
        return 0;
    });
}

AudioDesk::~AudioDesk() {
    // The part is built with *settings, so it is destroyed first. The folder is removed only after
    // the settings file is gone.
    audio_.reset();
    settings.reset();
    std::filesystem::remove_all(folder);
}

HandsetAudio& AudioDesk::audio() {
    if (!audio_) {
        audio_ = std::make_unique<HandsetAudio>(loop, AudioBackends{sound, sound, streams},
                                                AudioMessages{kMixerNotice, kStreamNotice},
                                                HandsetAudio::Environment{*settings, config,
                                                                          [this] { return headphoneSet; }, skype});
    }
    return *audio_;
}

std::vector<std::uint16_t> AudioDesk::volumeOf(AudioDirection side, const std::string& name) {
    // The device is dereferenced without a check, so the name must be one the fake server knows.
    return sound.device(side, name)->volume;
}

std::vector<std::string> AudioDesk::logSince(std::size_t from) const {
    const auto& log = sound.mixerLog();
    // `from` is a log size taken earlier in the test, so it never passes the end.
    return {log.begin() + static_cast<std::ptrdiff_t>(from), log.end()};
}

std::filesystem::path AudioDesk::writeWav(const std::string& name, const shared::WavFormat& format,
                                          const std::vector<std::uint8_t>& data) {
    const std::filesystem::path path = folder / name;
    shared::WavFile file;
    // EXPECT rather than ASSERT: a failed write is reported, and the path is still returned.
    EXPECT_EQ(file.open(path, &format, shared::WavFile::Mode::kWrite), shared::WavResult::kOk);
    std::size_t written = 0;
    EXPECT_EQ(file.write(data, written), shared::WavResult::kOk);
    EXPECT_EQ(file.close(), shared::WavResult::kOk);
    return path;
}

std::vector<std::uint8_t> AudioDesk::Bytes(const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes;
    for (const std::int16_t sample : samples) {
        // Each sample goes through uint16 so its two's-complement bits are kept, then low byte
        // first. For example, -2 becomes 0xFFFE and gives FE, FF.
        const auto bits = static_cast<std::uint16_t>(sample);
        bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
    }
    return bytes;
}

}  // namespace kolm::middleware::test
