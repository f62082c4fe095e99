// kolm-phonebook-user: the manager's real main window (as KolmVMail builds it), with a user played
// from a line script on standard input (see phonebook_user.h). It prints "ready" once the
// middleware attached the window. For the system tests and the demo only: it is not installed with
// the programs.
#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "frame/window/manager_dlg.h"
#include "phonebook_user.h"
#include "program/manager_run.h"

namespace {

constexpr int kAttachPollMs = 50;
constexpr int kAttachPolls = 300;  // 15 s

// Lines from standard input, handed over one at a time; the reading pauses while a command runs
// (its menus and dialogs run event loops of their own).
class LineReader {
public:
    explicit LineReader(kolm::manager::PhonebookUser& user)
        : user_(user), notifier_(STDIN_FILENO, QSocketNotifier::Read) {
        notifier_.setEnabled(false);
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] { readSome(); });
    }
    void start() { notifier_.setEnabled(true); }

private:
    void readSome() {
        notifier_.setEnabled(false);
        char chunk[512];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // The script ended: the user closes the window.
            user_.run(QStringLiteral("quit"));
            return;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos;) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            if (line.size() > kolm::manager::PhonebookUser::kMaxLine) {
                std::cout << "ERR the line is too long" << std::endl;
                continue;
            }
            if (!user_.run(QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())))) return;
        }
        if (pending_.size() > kolm::manager::PhonebookUser::kMaxLine) {
            std::cout << "ERR the line is too long" << std::endl;
            pending_.clear();
        }
        notifier_.setEnabled(true);
    }

    kolm::manager::PhonebookUser& user_;
    QSocketNotifier notifier_;
    std::string pending_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    namespace manager = kolm::manager;
    std::unique_ptr<manager::PhonebookUser> user;
    std::unique_ptr<LineReader> reader;
    QTimer attach;
    int polls = kAttachPolls;
    int result = 0;
    bool started = false;
    manager::RunManager(arguments, [&](manager::CManagerDlg& window) {
        started = true;
        user = std::make_unique<manager::PhonebookUser>(window, std::cout);
        reader = std::make_unique<LineReader>(*user);
        // The commands start once the middleware knows the window: before that its notices are lost.
        QObject::connect(&attach, &QTimer::timeout, &attach, [&, shown = &window] {
            if (shown->link().middlewareWindow() != 0) {
                attach.stop();
                std::cout << "ready" << std::endl;
                reader->start();
            } else if (--polls == 0) {
                attach.stop();
                std::cout << "ERR the middleware did not attach" << std::endl;
                result = 1;
                shown->reject();
            }
        });
        attach.start(kAttachPollMs);
    });
    attach.stop();
    if (!started) {
        std::cout << "ERR the manager did not start" << std::endl;
        return 1;
    }
    return result;
}
