#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio_streams.h"
#include "platform/desktop_bus.h"
#include "platform/event_loop.h"
#include "sim/skype/api_transport.h"
#include "sim/skype/call_audio.h"
#include "sim/skype/script.h"
#include "sim/skype/script_runner.h"
#include "sim/skype/skype_engine.h"
#include "sim/skype/transcript.h"

namespace kolm::sim::skype {

// The stand-in Skype as one piece: the engine behind the API transport, a transcript of all
// traffic, and a script that plays the world (callers, friends, the far end of calls).
//
// Commands from the client are answered by the engine; every reply and notification goes to the
// attached client (or is marked undelivered in the transcript). Logging out detaches the client and
// answers discoveries with "not available" until the next log-in, which announces the API again.
class SkypeSimulator {
public:
    // The status lines a new client gets come this long after the attach answer by default: the
    // answer is a posted message, and a client may take Skype's texts only once it has read it.
    static constexpr platform::Milliseconds kGreetingDelay{200};
    static constexpr std::uint32_t kGreetingTimer = 0x5A10;

    struct Settings {
        std::string handle = "kolmuser";
        AttachResult attachResult = AttachResult::Success;
        platform::Milliseconds greetingDelay = kGreetingDelay;
        // The sound of calls in progress (see CallAudio); null: calls are silent.
        platform::AudioStreams* audio = nullptr;
        // Where what the callers heard is written.
        std::filesystem::path heardFolder = ".";
    };
    struct Io {
        Transcript::Sink transcript;                                // formatted lines
        std::function<void(const std::string& line)> scriptOutput;  // echo texts, "OK <line>"
        std::function<void(const std::string& problem)> scriptErrors;
        std::function<void(int exitCode)> scriptFinished;
        std::function<void()> closeRequested;  // the loop got msg::kClose (a stop signal)
        std::function<void(const std::string& note)> soundNotes = nullptr;  // also in the transcript
        // FOCUS (true) or MINIMIZE (false) received: Skype's main window comes to the front or goes
        // down, as the real one does for these commands.
        std::function<void(bool front)> mainWindowRequest = nullptr;
    };

    SkypeSimulator(platform::EventLoop& loop, platform::DesktopBus& bus, Settings settings, Io io);
    SkypeSimulator(const SkypeSimulator&) = delete;
    SkypeSimulator& operator=(const SkypeSimulator&) = delete;

    // Publishes Skype's API window and announces the API; false when the bus refuses.
    bool start();

    // Runs one line at once, as the control interface does (wait, expect-command and quit belong
    // to scripts). Returns a problem, empty when done.
    std::string runLine(std::string_view line);
    // An outgoing call from Skype's own call button.
    Outcome placeCall(const std::string& target);

    SkypeEngine& engine() { return engine_; }
    ApiTransport& transport() { return transport_; }
    ScriptRunner& script() { return script_; }
    const Transcript& transcript() const { return transcript_; }
    const CallAudio& callAudio() const { return callAudio_; }

private:
    std::string perform(const ScriptCommand& command);
    void onCommand(const std::string& text);
    void onOtherMessage(const platform::Message& message);
    void sendLine(OutputKind kind, const std::string& line);
    void followCallStatus(const std::string& line);

    platform::EventLoop& loop_;
    Transcript transcript_;
    SkypeEngine engine_;
    ApiTransport transport_;
    ScriptRunner script_;
    CallAudio callAudio_;
    std::function<void()> closeRequested_;
    std::function<void(bool)> mainWindowRequest_;
    platform::Milliseconds greetingDelay_;
};

}  // namespace kolm::sim::skype
