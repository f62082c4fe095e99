#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_streams.h"
#include "sim/tone_analysis.h"

namespace kolm::platform::linux_backend {
class PulseSoundServer;
class QtEventLoop;
}  // namespace kolm::platform::linux_backend

namespace kolm::sim {

// The handset's mouth and ear on the sound server: a tone played into the sink whose monitor is the
// handset's microphone (--audio-feed), and what the handset's speaker sink (--audio-sink) plays,
// recorded from that sink's monitor. One at a time. Everything runs from stream notices and timers
// on the Qt loop, so that the window stays responsive while a tone plays for up to a minute.
//
// The sound server is reached on the first use only: a handset that never speaks or listens never
// connects to it.
class HandsetSound final : public QObject {
    Q_OBJECT

public:
    // `problem` is empty when the tone was played.
    using Spoken = std::function<void(const std::string& problem)>;
    // What was heard, or why nothing could be recorded.
    using Heard = std::function<void(const HeardTone& heard, const std::string& problem)>;

    static constexpr std::uint32_t kRate = 16000;

    HandsetSound(std::string speakerSink, std::string feedSink);
    ~HandsetSound() override;
    HandsetSound(const HandsetSound&) = delete;
    HandsetSound& operator=(const HandsetSound&) = delete;

    // `done` is called once, possibly before this returns.
    void speak(int frequency, int milliseconds, Spoken done);
    void listen(int milliseconds, Heard done);

private:
    enum class Activity { kIdle, kSpeaking, kListening };

    bool begin(Activity activity, const std::string& device, const char* option, std::string& problem);
    void open();
    void onStreamEvent(platform::StreamEvent event);
    void writeTone();
    void takeRecording();
    void end(const std::string& problem);

    std::string speakerSink_;
    std::string feedSink_;
    std::unique_ptr<platform::linux_backend::QtEventLoop> loop_;
    std::unique_ptr<platform::linux_backend::PulseSoundServer> server_;
    QElapsedTimer sinceServerMade_;

    Activity activity_ = Activity::kIdle;
    std::string device_;
    std::chrono::milliseconds length_{0};
    // Notices of an earlier stream carry an older tag and are ignored.
    platform::LParam tag_ = 0;
    QTimer retryOpen_;
    QTimer deadline_;

    std::unique_ptr<platform::PlaybackStream> playback_;
    int frequency_ = 0;
    std::size_t toneFrames_ = 0;
    std::size_t writtenFrames_ = 0;
    bool toneFinished_ = false;
    Spoken spoken_;

    std::unique_ptr<platform::CaptureStream> capture_;
    std::size_t wantedFrames_ = 0;
    std::vector<std::int16_t> recording_;
    Heard heard_;
};

}  // namespace kolm::sim
