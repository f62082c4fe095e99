#include "termination_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>

namespace kolm::platform::linux_backend {

namespace {
// A signal handler can only reach plain data: the write end of the self-pipe, set while an
// instance exists.
std::atomic<int> gSignalPipe{-1};

void OnTerminationSignal(int signalNumber) {
    const int fd = gSignalPipe.load();
    if (fd < 0) return;
    const auto byte = static_cast<unsigned char>(signalNumber);
    // Nothing to do when the pipe is full: a stop is already on its way.
    [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
}

void SetHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
}  // namespace

TerminationSignals::TerminationSignals(EventLoop& loop, MessageId message) : loop_(loop), message_(message) {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { onSignal(); });
    gSignalPipe.store(pipe_[1]);
    SetHandler(OnTerminationSignal);
}

TerminationSignals::~TerminationSignals() {
    SetHandler(SIG_DFL);
    gSignalPipe.store(-1);
    notifier_.reset();
    for (int fd : pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

void TerminationSignals::onSignal() {
    unsigned char buffer[16];
    while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
    loop_.post(message_);
}

}  // namespace kolm::platform::linux_backend
