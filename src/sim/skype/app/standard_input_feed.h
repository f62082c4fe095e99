#pragma once

#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstddef>
#include <memory>

#include "sim/skype/script_runner.h"

namespace kolm::sim::skype {

// Feeds a pipe or terminal (skype-sim's standard input) to the script as text arrives. Reading
// pauses while kMaxWaitingLines script lines wait and resumes once the script has worked them
// off; only a paused feed runs a timer to look for that, so an idle simulator sleeps until input
// comes. The end of the input ends the script's input.
class StandardInputFeed {
public:
    static constexpr std::size_t kMaxWaitingLines = 1000;
    static constexpr std::chrono::milliseconds kResumeCheck{100};

    // `fd` stays open and owned by the caller.
    StandardInputFeed(ScriptRunner& script, int fd, std::chrono::milliseconds resumeCheck = kResumeCheck);

    void start();

    // Whether the feed waits for input now (not paused, not at the end).
    bool reading() const { return notifier_ && notifier_->isEnabled(); }
    // Whether the paused feed's resume check runs.
    bool resumeCheckRunning() const { return resume_.isActive(); }

private:
    void read();
    void resumeIfWorkedOff();

    ScriptRunner& script_;
    const int fd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    QTimer resume_;
};

}  // namespace kolm::sim::skype
