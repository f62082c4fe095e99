/*
 * Reads the descriptor whenever QSocketNotifier reports it readable and hands each chunk to the
 * ScriptRunner, pausing and resuming as its header describes.
 */
#include "standard_input_feed.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace kolm::sim::skype {

StandardInputFeed::StandardInputFeed(ScriptRunner& script, int fd, std::chrono::milliseconds resumeCheck)
    : script_(script), fd_(fd) {
    resume_.setInterval(resumeCheck);
    QObject::connect(&resume_, &QTimer::timeout, [this] { resumeIfWorkedOff(); });
}

void StandardInputFeed::start() {
    // Nothing is read until start creates the notifier, so reading() is false before it.
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { read(); });
}

void StandardInputFeed::read() {
    char buffer[4096];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    // An interrupted or would-block read changes nothing and does not pump.
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of input and any other read error both end the script's input. Destroying the notifier
    // stops all further reads.
    if (count <= 0) {
        notifier_.reset();
        resume_.stop();
        script_.endInput();
    } else {
        script_.addText(std::string_view(buffer, static_cast<std::size_t>(count)));
        // One read takes up to 4096 bytes, so the backlog can pass kMaxWaitingLines by one chunk's
        // lines before the pause.
        if (script_.pendingLines() >= kMaxWaitingLines) {
            notifier_->setEnabled(false);
            resume_.start();
        }
    }
    // Pumping after every read, including the final one, runs the lines just added.
    script_.pump();
}

void StandardInputFeed::resumeIfWorkedOff() {
    // After the end of input the notifier is gone, so the feed never resumes.
    if (!notifier_ || script_.pendingLines() >= kMaxWaitingLines) return;
    notifier_->setEnabled(true);
    resume_.stop();
}

}  // namespace kolm::sim::skype
