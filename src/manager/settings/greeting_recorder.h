#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "audio/wave_player.h"
#include "audio/wave_recorder.h"
#include "settings/settings_services.h"

namespace kolm::manager {

// The own greeting's recorder and player on the telephone set-up page. Both run on the handset's
// sound devices, on the window's loop: a progress timer ticks every 100 ms while either is busy and
// stops it after kMaxTicks ticks; the waits before a recording starts and before the beep is
// appended are loop timers too, so the window never sleeps. Every request for the handset's line
// (1848 with 1, when the default line is the telephone line) is paired with its release (1848
// with 0) when the recording or playback ends.
class GreetingRecorder {
public:
    static constexpr std::uint32_t kProgressTimer = 23;
    static constexpr std::uint32_t kRecordStartTimer = 24;
    static constexpr std::uint32_t kBeepTimer = 25;
    static constexpr platform::Milliseconds kTickPeriod{100};
    static constexpr platform::Milliseconds kRecordStartDelay{300};
    static constexpr platform::Milliseconds kBeepDelay{1000};
    // The tick after which recording or playing stops: about 18.6 seconds.
    static constexpr int kMaxTicks = 186;
    // The end of a played greeting, as a message of the window.
    static constexpr platform::MessageId kPlaybackEnd = 2842;
    static constexpr std::uint32_t kSampleRate = 8000;
    static constexpr std::uint16_t kBits = 16;
    static constexpr std::uint16_t kChannels = 1;

    struct Files {
        std::filesystem::path greeting;  // the own greeting, recorded and played here
        std::filesystem::path beep;      // appended to every recording
    };

    // Told after every change of state (busy, paused, idle) and of the progress.
    struct Listener {
        std::function<void()> stateChanged;
        std::function<void(int tick)> progress;
    };

    GreetingRecorder(TelephoneSetupSystem& system, ProfileStore& store, MiddlewareNotifier& notifier, Files files,
                     Listener listener);
    ~GreetingRecorder();
    GreetingRecorder(const GreetingRecorder&) = delete;
    GreetingRecorder& operator=(const GreetingRecorder&) = delete;

    // The page's three buttons.
    void Record();
    void Play();
    void Stop();
    // The devices came or went: the handset's devices are looked up again when next used.
    void ForgetDevices();

    // A message of the window; false when it was none of the recorder's.
    bool onMessage(const platform::Message& message);

    bool recording() const { return recorder_.state() == WaveEngine::State::kRunning; }
    bool playing() const { return player_.state() == WaveEngine::State::kRunning; }
    bool busy() const { return recorder_.busy() || player_.busy() || startPending_; }
    bool playerBusy() const { return player_.busy(); }
    int tick() const { return tick_; }
    bool handsetAudioHeld() const { return handsetAudioHeld_; }

private:
    // Record or Play while either is busy only pauses or resumes `engine`; true when it did.
    bool pauseOrResumeWhileBusy(WaveEngine& engine);
    // A beep still waiting to be appended is appended now, before anything new starts.
    void finishPendingBeep();
    void holdHandsetAudio();
    void releaseHandsetAudio();
    void startRecording();
    void onTick();
    void playbackEnded();
    void resetProgress();
    // Appends the beep to the recording just stopped and lets the handset's line go.
    void finishRecording();
    // A device of the handset by name in `devices`; empty when it is not there.
    static std::optional<std::string> HandsetDevice(const QStringList& devices);
    void changed();

    TelephoneSetupSystem& system_;
    ProfileStore& store_;
    MiddlewareNotifier& notifier_;
    Files files_;
    Listener listener_;
    WavePlayer player_;
    WaveRecorder recorder_;
    // Cleared by the source once its last sample was played; the end message follows.
    bool sourcePlaying_ = false;
    bool playStarted_ = false;
    std::optional<std::string> waveOut_;
    std::optional<std::string> waveIn_;
    std::optional<std::filesystem::path> recordedPath_;
    bool startPending_ = false;
    bool beepPending_ = false;
    bool handsetAudioHeld_ = false;
    int tick_ = 0;
};

// Appends the samples of the WAV file `beep` (all but its first 44 bytes) to the WAV file
// `recording` and rewrites the recording's 44-byte header for 8000 Hz, 16-bit mono with the sizes
// of the longer file. False, with the recording as it was, when either file cannot be used.
bool AppendGreetingBeep(const std::filesystem::path& recording, const std::filesystem::path& beep);

}  // namespace kolm::manager
