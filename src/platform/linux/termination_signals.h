#pragma once

#include <QObject>
#include <memory>

#include "platform/event_loop.h"

class QSocketNotifier;

namespace kolm::platform::linux_backend {

// Turns SIGTERM and SIGINT into a message posted to the loop, so that a stop asked by the session
// runs the same clean shutdown as a stop asked by the user. One instance per program.
class TerminationSignals final : public QObject {
public:
    TerminationSignals(EventLoop& loop, MessageId message);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    bool active() const { return notifier_ != nullptr; }

private:
    void onSignal();

    EventLoop& loop_;
    MessageId message_;
    int pipe_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kolm::platform::linux_backend
