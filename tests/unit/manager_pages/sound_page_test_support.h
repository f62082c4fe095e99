#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "audio/shared_wave_player.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "page_test_support.h"

namespace kolm::manager::testing {

inline const std::string kSpeakers = "Desk Speakers";
inline const std::string kHandset = "Orvane USB VOIP Device";

// A page that plays through the shared player, on the fake sound streams in virtual time, with the
// desk speakers and the handset as playback devices.
class SoundPageTest : public PageTest {
protected:
    SoundPageTest() {
        sound_.setOutputDevices({kSpeakers, kHandset});
        loop_.setWindowProc([this](const platform::Message& message) {
            player_.onNotice(message);
            return 0;
        });
        services_.sound.player = &player_;
        services_.sound.device = [this] { return device_; };
    }

    // What the device played so far.
    std::vector<std::int16_t>& played(const std::string& device) {
        return sound_.device(platform::AudioDirection::kPlayback, device)->played;
    }
    bool sent(ChangeCode code, platform::LParam value) const {
        return std::find(notifier_.sent.begin(), notifier_.sent.end(), std::make_pair(code, value)) !=
               notifier_.sent.end();
    }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    platform::fake::FakeAudioDevices sound_;
    platform::fake::FakeAudioStreams streams_{time_, sound_};
    SharedWavePlayer player_{loop_, streams_};
    PlaybackDevice device_{QString::fromStdString(kSpeakers), 0};
};

}  // namespace kolm::manager::testing
