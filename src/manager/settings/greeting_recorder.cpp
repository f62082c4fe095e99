/*
 * Runs the greeting's recording and playback through two wave engines and the window's loop
 * timers. Record and Play claim the handset's line; Record then waits kRecordStartDelay before
 * startRecording opens the microphone, and Stop after a recording waits kBeepDelay before
 * finishRecording appends the beep. startPending_, beepPending_, recordedPath_ and
 * handsetAudioHeld_ order these steps, and onMessage routes the timers and the playback end to
 * them.
 */
#include "greeting_recorder.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "audio/canonical_wave_header.h"
#include "audio/wave_errors.h"
#include "audio/wave_source.h"
#include "data/profile_store.h"
#include "settings/file_utility.h"
#include "settings/ring_list_dlg.h"

namespace kolm::manager {

namespace fs = std::filesystem;

namespace {
// Different tags for the two engines' stream notices, so each engine can pick out its own in
// onMessage.
constexpr platform::LParam kPlayerTag = 0x23;
constexpr platform::LParam kRecorderTag = 0x24;
// A beep longer than this is no beep: the greeting stays as recorded.
constexpr std::uintmax_t kMaxBeepBytes = 4U << 20;
}  // namespace

GreetingRecorder::GreetingRecorder(TelephoneSetupSystem& system, ProfileStore& store, MiddlewareNotifier& notifier,
                                   Files files, Listener listener)
    : system_(system), store_(store), notifier_(notifier), files_(std::move(files)), listener_(std::move(listener)),
      player_({system.loop(), system.streams(), SharedWavePlayer::kStreamNotice, kPlayerTag}),
      recorder_({system.loop(), system.streams(), SharedWavePlayer::kStreamNotice, kRecorderTag}) {}

GreetingRecorder::~GreetingRecorder() {
    platform::EventLoop& loop = system_.loop();
    // The timers go first, so none of them reaches this object while it is torn down.
    for (const std::uint32_t timer : {kProgressTimer, kRecordStartTimer, kBeepTimer}) loop.killTimer(timer);
    const bool wasRecording = recordedPath_.has_value() && !startPending_;
    recorder_.Stop();
    player_.Stop();
    // The beep timer was killed above, so a recording that began gets its beep here, at once.
    if (wasRecording || beepPending_) finishRecording();
    releaseHandsetAudio();
}

void GreetingRecorder::changed() {
    if (listener_.stateChanged) listener_.stateChanged();
}

void GreetingRecorder::holdHandsetAudio() {
    // The line is claimed only when the telephone line is the default; otherwise handsetAudioHeld_
    // stays false and the release does nothing.
    if (store_.GetDefaultPstn() != 1) return;
    handsetAudioHeld_ = true;
    notifier_.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 1);
}

void GreetingRecorder::releaseHandsetAudio() {
    if (!handsetAudioHeld_) return;
    handsetAudioHeld_ = false;
    notifier_.NotifyMiddleware(shared::ChangeCode::kLineDialMode, 0);
}

std::optional<std::string> GreetingRecorder::HandsetDevice(const QStringList& devices) {
    for (const QString& device : devices) {
        // Matched trimmed but returned as listed, which is the name the engines get.
        if (IsHandsetAudioDevice(device.trimmed())) return device.toStdString();
    }
    return std::nullopt;
}

void GreetingRecorder::ForgetDevices() {
    waveOut_.reset();
    waveIn_.reset();
}

bool GreetingRecorder::pauseOrResumeWhileBusy(WaveEngine& engine) {
    // With both engines idle the click starts anew; otherwise it only toggles `engine` and the
    // caller returns.
    if (!player_.busy() && !recorder_.busy()) return false;
    if (engine.state() == WaveEngine::State::kRunning) {
        engine.Pause();
    } else {
        engine.Resume();
    }
    changed();
    return true;
}

void GreetingRecorder::finishPendingBeep() {
    if (!beepPending_) return;
    system_.loop().killTimer(kBeepTimer);
    finishRecording();
}

void GreetingRecorder::Record() {
    if (startPending_ || pauseOrResumeWhileBusy(recorder_)) return;
    // The pending beep goes onto the previous recording before the hold below, because
    // finishRecording releases the line and would drop a hold taken first.
    finishPendingBeep();
    holdHandsetAudio();
    // The middleware needs a moment to hand the handset's line over before the microphone is opened.
    startPending_ = true;
    // onMessage calls startRecording for this timer only while startPending_ is still set, so a
    // Stop in between cancels the start.
    system_.loop().setTimer(kRecordStartTimer, kRecordStartDelay);
}

void GreetingRecorder::startRecording() {
    startPending_ = false;
    player_.Stop();
    changed();
    notifier_.NotifyMiddleware(shared::ChangeCode::kStopRespondingTone, 0);
    // Set before the device is opened so that Stop and the destructor know a beep is owed; it is
    // cleared below if nothing records.
    recordedPath_ = files_.greeting;
    CFileUtility::DeleteFile(files_.greeting);
    if (!waveIn_) waveIn_ = HandsetDevice(system_.recordingDevices());
    if (waveIn_) {
        try {
            auto sink = std::make_unique<WaveOutputFile>(files_.greeting, kSampleRate, kBits, kChannels);
            // A failed Attach and a thrown WaveErrors both leave the recorder idle, which the
            // check below handles.
            if (recorder_.Attach(std::move(sink), *waveIn_)) recorder_.Resume();
        } catch (const WaveErrors&) {
        }
    }
    if (!recorder_.busy()) {
        // No handset microphone (or no file): nothing records, and the handset's line goes back now
        // rather than whenever Stop is pressed.
        recorder_.Stop();
        recordedPath_.reset();
        releaseHandsetAudio();
        changed();
        return;
    }
    system_.loop().setTimer(kProgressTimer, kTickPeriod);
    changed();
}

void GreetingRecorder::Play() {
    if (startPending_ || pauseOrResumeWhileBusy(player_)) return;
    finishPendingBeep();
    holdHandsetAudio();
    player_.Stop();
    changed();
    notifier_.NotifyMiddleware(shared::ChangeCode::kStopRespondingTone, 0);
    if (!waveOut_) waveOut_ = HandsetDevice(system_.playbackDevices());
    std::error_code error;
    if (fs::is_regular_file(files_.greeting, error) && waveOut_) {
        try {
            std::unique_ptr<WaveInputFile> source = OpenWaveSource(files_.greeting);
            // Set to true just before playing, so the flag the source clears belongs to this file.
            source->SetNotify(&system_.loop(), 0, kPlaybackEnd, &sourcePlaying_);
            sourcePlaying_ = true;
            if (player_.Attach(std::move(source), *waveOut_)) player_.Resume();
        } catch (const WaveErrors&) {
        }
    }
    playStarted_ = player_.busy();
    if (!playStarted_) {
        // Nothing to play (no greeting yet, or no handset): the handset's line goes back at once.
        player_.Stop();
        releaseHandsetAudio();
        return;
    }
    system_.loop().setTimer(kProgressTimer, kTickPeriod);
    changed();
}

void GreetingRecorder::resetProgress() {
    system_.loop().killTimer(kProgressTimer);
    tick_ = 0;
    if (listener_.progress) listener_.progress(0);
}

void GreetingRecorder::Stop() {
    if (startPending_) {
        // Stopped before the recording began: nothing was recorded.
        startPending_ = false;
        system_.loop().killTimer(kRecordStartTimer);
        releaseHandsetAudio();
        changed();
        return;
    }
    recorder_.Stop();
    player_.Stop();
    playStarted_ = false;
    resetProgress();
    changed();
    // Stop after a recording arms the beep timer and keeps the line until finishRecording; Stop
    // during playback has no recordedPath_ and releases the line below.
    if (recordedPath_ && !beepPending_) {
        // The recording's file is complete on disk a moment after the device let go of it.
        beepPending_ = true;
        system_.loop().setTimer(kBeepTimer, kBeepDelay);
        return;
    }
    if (!beepPending_) releaseHandsetAudio();
}

void GreetingRecorder::finishRecording() {
    beepPending_ = false;
    // The append's result is not checked: on failure the greeting stays as recorded.
    if (recordedPath_) AppendGreetingBeep(*recordedPath_, files_.beep);
    recordedPath_.reset();
    releaseHandsetAudio();
}

void GreetingRecorder::onTick() {
    if (!player_.busy() && !recorder_.busy()) return;
    ++tick_;
    if (listener_.progress) listener_.progress(tick_);
    // 186 ticks of 100 ms stop the engine at about 18.6 seconds; the listener sees tick 186 before
    // Stop resets the progress to 0.
    if (tick_ >= kMaxTicks) Stop();
}

void GreetingRecorder::playbackEnded() {
    playStarted_ = false;
    player_.Stop();
    resetProgress();
    changed();
    releaseHandsetAudio();
}

bool GreetingRecorder::onMessage(const platform::Message& message) {
    if (player_.onNotice(message) || recorder_.onNotice(message)) return true;
    if (message.id == kPlaybackEnd) {
        // Only the end of what plays now counts; a stopped file's late end is dropped.
        if (playStarted_ && !sourcePlaying_) playbackEnded();
        return true;
    }
    if (message.id != platform::msg::kTimer) return false;
    switch (static_cast<std::uint32_t>(message.wParam)) {
    case kProgressTimer: onTick(); return true;
    case kRecordStartTimer:
        // The start and beep timers are killed when they fire, so each fires once; the progress
        // timer repeats until resetProgress.
        system_.loop().killTimer(kRecordStartTimer);
        if (startPending_) startRecording();
        return true;
    case kBeepTimer:
        system_.loop().killTimer(kBeepTimer);
        if (beepPending_) finishRecording();
        return true;
    default: return false;
    }
}

bool AppendGreetingBeep(const fs::path& recording, const fs::path& beep) {
    std::error_code error;
    const std::uintmax_t beepSize = fs::file_size(beep, error);
    // The size is checked before the beep is read whole into memory: above 4 MiB nothing is
    // appended.
    if (error || beepSize > kMaxBeepBytes) return false;
    const std::uintmax_t recordedSize = fs::file_size(recording, error);
    if (error || recordedSize < kCanonicalHeaderBytes) return false;
    std::ifstream beepFile(beep, std::ios::binary);
    if (!beepFile) return false;
    std::vector<char> samples((std::istreambuf_iterator<char>(beepFile)), std::istreambuf_iterator<char>());
    // The beep's own header is skipped; a beep of 44 bytes or fewer adds nothing.
    const std::size_t skip = std::min<std::size_t>(samples.size(), kCanonicalHeaderBytes);
    const std::uintmax_t newSize = recordedSize + (samples.size() - skip);
    // A WAV header holds sizes in 32-bit fields, so a longer file cannot be described.
    if (newSize > 0xFFFFFFFFU) return false;

    // in and out without trunc keep the recording's bytes while allowing the append and the
    // rewrite at the start.
    std::fstream file(recording, std::ios::binary | std::ios::in | std::ios::out);
    if (!file) return false;
    file.seekp(0, std::ios::end);
    file.write(samples.data() + skip, static_cast<std::streamsize>(samples.size() - skip));
    CanonicalWaveHeader header;
    header.format = {GreetingRecorder::kSampleRate, GreetingRecorder::kBits, GreetingRecorder::kChannels};
    // Example: a 16044-byte recording and an 844-byte beep give 800 appended bytes, 16844 in all
    // and a data size of 16800.
    header.dataSize = static_cast<std::uint32_t>(newSize - kCanonicalHeaderBytes);
    const auto bytes = header.bytes();
    file.seekp(0, std::ios::beg);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // If a write fails here, the recording may already have been changed.
    return static_cast<bool>(file);
}

}  // namespace kolm::manager
