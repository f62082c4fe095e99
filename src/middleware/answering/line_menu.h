#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "answering/answering_sound.h"
#include "answering/voice_settings.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// The spoken menu for a caller on the gateway controller's telephone line: leave a message, or key
// the four-digit password and then a number to be put through to. Driven by its timer (the prompts'
// ends and the waits for keys) and by the keyed digits; prompts and the message go through the
// sound player and recorder.
class LineMenu {
public:
    enum State : int {
        kSelectGreeting = 1,
        kWaitSelection = 2,
        kSelectionFailed = 3,
        kPasswordGreeting = 4,
        kWaitPassword = 5,
        kPasswordFailed = 7,
        kPassGreeting = 8,
        kWaitNumber = 9,
        kWrongNumber = 10,
        kGreeting = 11,
        kRecording = 12,
        kIdle = 13,
    };
    enum Mode : int { kSelect = 1, kPassword = 2, kLeaveMessage = 3, kWrongNumberMessage = 4 };

    static constexpr std::size_t kPasswordDigits = 4;
    static constexpr std::size_t kMaxNumberDigits = 20;
    // The handset's on-hook code: what the menu hands back when it ends the caller's call.
    static constexpr platform::WParam kHangUpCode = 0xB7;

    struct Environment {
        platform::EventLoop& loop;
        AnsweringSoundPort& sound;
        // The prompts' folder (the installation folder).
        std::filesystem::path promptFolder;
        const VoiceSettings& voice;
        // The signed-in user's message folder.
        std::function<std::filesystem::path()> messageFolder;
        std::uint32_t timer;
    };

    explicit LineMenu(Environment environment) : environment_(std::move(environment)) {}

    // Restarts the menu in any state.
    void start(int mode);
    // One keyed digit '0'..'9'; true when it became part of the number to put through to.
    bool digit(char character);
    // The number keyed after the password; empty in other states.
    std::string number() const;
    void end();
    bool active() const { return state_ != kIdle; }
    State state() const { return state_; }
    // The menu's timer; false for others.
    bool onTimer(std::uint32_t id);

private:
    void play(std::string_view prompt);
    void playFile(const std::filesystem::path& file);
    void wait(platform::Milliseconds duration);
    void startPasswordEntry();
    void passwordRetry();
    void startRecording();
    void endAndHangUp();

    Environment environment_;
    State state_ = kIdle;
    std::string password_;
    std::string number_;
    int retries_ = 0;
};

}  // namespace kolm::middleware
