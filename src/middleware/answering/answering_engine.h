#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include "device/driver_properties.h"
#include "platform/driver_file_request.h"
#include "platform/event_loop.h"

namespace kolm::middleware {

// The driver side of the answering machine: the handset driver plays the greeting into the call
// and records the caller, and records whole calls, each into a WAV file it writes itself. One
// instance; everything runs on the loop (a one-second tick while a message is taken).
class AnsweringEngine {
public:
    enum class State { kGreeting = 1, kRecording = 2, kIdle = 3 };

    // `tickTimer`: the loop timer of the one-second tick. `messageFull`: the message reached its
    // longest length (called once per message).
    AnsweringEngine(platform::EventLoop& loop, HandsetDriver& driver, std::uint32_t tickTimer,
                    std::function<void()> messageFull);

    // The driver's play/record interface is held.
    bool available() const { return driver_.DriverAvailable(); }

    // Takes a message into `file`: the greeting first when one is given and plays, then the caller
    // for at most `maxSeconds`. False (nothing asked of the driver) unless available, idle and
    // given a file. A call recording that runs is the caller's to stop first.
    bool start(const std::filesystem::path& file, const std::filesystem::path& greeting, int maxSeconds);
    // The tick; false for other timers.
    bool onTimer(std::uint32_t id);
    // Ends a message being taken: both channels stop. Nothing is asked of an idle engine.
    void stop();

    // Records both sides of the call into `file`: only while idle with no recording running.
    bool startCallRecording(const std::filesystem::path& file);
    // True when a recording ran (it is stopped and its file complete).
    bool stopCallRecording();
    bool callRecording() const { return callRecording_; }

    State state() const { return state_; }
    // No message taken, no call recorded, no tick.
    bool idle() const;
    const std::filesystem::path& file() const { return file_; }

private:
    bool send(platform::driver_file::RequestType type, platform::driver_file::Stream stream,
              const std::filesystem::path& file = {});
    bool stillPlaying();
    void startRecording();

    platform::EventLoop& loop_;
    HandsetDriver& driver_;
    const std::uint32_t tickTimer_;
    std::function<void()> messageFull_;
    State state_ = State::kIdle;
    std::filesystem::path file_;
    int maxSeconds_ = 0;
    int seconds_ = 0;
    bool fullReported_ = false;
    bool callRecording_ = false;
};

}  // namespace kolm::middleware
