// A program on the desktop bus that the system tests drive through stdin, one command a line, and
// that reports on stdout, one line per reply or event. It uses the real loop and the real D-Bus
// backend, exactly as the product's programs do.
//
// Commands (tokens separated by blanks; replies in brackets):
//   publish CLASS TITLE EXCLUSIVE(0|1)   [window HANDLE]          HANDLE 0 when refused
//   withdraw                             [withdrawn]
//   admit ID                             [admitted ID]            other programs may post ID to the window
//   register NAME                        [registered NAME ID]
//   broadcast NAME WPARAM LPARAM         [broadcast 1|0]
//   post TO NAME|#ID WPARAM LPARAM       [post 1|0]
//   copy TO TAG TEXT [FROM]              [copy ANSWER|none]       FROM defaults to the own window
//   copyfill TO TAG N                    [copy ANSWER|none]       copies N bytes 'x'
//   copylong TO TAG TEXT                 [copy ANSWER|none]       waits up to 60 s for the answer
//   diecopy                              [diecopy]                the next copy ends the program (0)
//   answer N                             [answer N]               what the copy handler answers
//   copyback 0|1                         [copyback 0|1]           handler copies back before answering
//   find CLASS TITLE                     [found HANDLE]          TITLE is the rest of the line
//   iswindow HANDLE                      [iswindow 1|0]
//   watch NAME                           [watching NAME]          the window watches NAME's arrivals
//   peers                                [peers N]                programs in the bus's table of PeerIds
//   exit CODE                            (the program ends with CODE)
// Events:
//   got NAME|#ID WPARAM LPARAM sentby=1|0            a message; sentby checks WPARAM as a handle
//   copied FROM TAG TEXT sentby=1|0 [watched=N]      a data copy reached the handler; a text of
//                                                    more than 64 bytes shows as "<N bytes>"; while
//                                                    watching, how many arrivals were seen before it
//   copiedback ANSWER|none                           the handler's own copy back to FROM

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cstdint>
#include <deque>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "linux/dbus_desktop_bus.h"
#include "linux/qt_event_loop.h"

namespace {

using namespace kolm::platform;
using kolm::platform::linux_backend::DBusDesktopBus;
using kolm::platform::linux_backend::QtEventLoop;

constexpr MessageId kReportWaiting = 0x402;
constexpr Milliseconds kCopyTimeout{3000};
constexpr Milliseconds kLongCopyTimeout{60000};
constexpr std::size_t kLongestShownText = 64;

// Reports handed from the bus thread to the loop thread.
class LineQueue {
public:
    void push(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::optional<std::string> pop() {
        std::lock_guard lock(mutex_);
        if (lines_.empty()) return std::nullopt;
        std::string line = std::move(lines_.front());
        lines_.pop_front();
        return line;
    }

private:
    std::mutex mutex_;
    std::deque<std::string> lines_;
};

std::string answerText(const std::optional<std::int64_t>& answer) {
    return answer ? std::to_string(*answer) : std::string("none");
}

class BusPeer {
public:
    BusPeer(QtEventLoop& loop, DBusDesktopBus& bus)
        : loop_(loop), bus_(bus), input_(STDIN_FILENO, QSocketNotifier::Read) {
        loop_.setWindowProc([this](const Message& message) { return handle(message); });
        QObject::connect(&input_, &QSocketNotifier::activated, [this] { readInput(); });
    }

    // The handler uses this object: it must not run once the object is gone.
    ~BusPeer() {
        if (window_ != 0) bus_.withdrawWindow(window_);
    }

private:
    // Runs the complete lines that arrived; the end of input ends the program.
    void readInput() {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            input_.setEnabled(false);
            loop_.quit(0);
            return;
        }
        pending_.append(chunk, static_cast<std::size_t>(got));
        for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
            const std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            execute(line);
        }
    }

    std::int64_t handle(const Message& message) {
        if (message.sender == 0 && message.id == kReportWaiting) {
            if (const auto line = reports_.pop()) say(*line);
        } else if (message.sender != 0) {
            say("got " + messageName(message.id) + " " + std::to_string(message.wParam) + " " +
                std::to_string(message.lParam) +
                " sentby=" + (bus_.sentBy(message.sender, message.wParam) ? "1" : "0"));
        }
        return 0;
    }

    // Runs on the bus thread: take a copy, maybe copy back, post the report.
    std::int64_t onCopy(const CopyData& copy) {
        if (dieOnCopy_) ::_exit(0);
        const std::string text = copy.bytes.size() > kLongestShownText
                                     ? "<" + std::to_string(copy.bytes.size()) + " bytes>"
                                     : std::string(copy.bytes.begin(), copy.bytes.end());
        const bool trusted = bus_.sentBy(copy.sender, copy.from);
        reports_.push("copied " + std::to_string(copy.from) + " " + std::to_string(copy.tag) + " " + text +
                      " sentby=" + (trusted ? "1" : "0") +
                      (watching_ ? " watched=" + std::to_string(watched_.load()) : std::string()));
        loop_.post(kReportWaiting);
        if (copyBack_) {
            const std::string back = "back";
            const auto answer = bus_.copyData(
                window_, copy.from, copy.tag,
                {reinterpret_cast<const std::uint8_t*>(back.data()), back.size()}, kCopyTimeout);
            reports_.push("copiedback " + answerText(answer));
            loop_.post(kReportWaiting);
        }
        return answer_;
    }

    void execute(const std::string& line) {
        std::istringstream in(line);
        std::string command;
        in >> command;
        if (command == "publish") {
            std::string className, title;
            int exclusive = 0;
            in >> className >> title >> exclusive;
            window_ = bus_.publishWindow(loop_, WindowIdentity{className, title}, exclusive != 0);
            if (window_ != 0)
                bus_.setCopyDataHandler(window_, [this](const CopyData& copy) { return onCopy(copy); });
            say("window " + std::to_string(window_));
        } else if (command == "admit") {
            MessageId id = 0;
            in >> id;
            bus_.admitFromOtherPrograms(window_, id);
            say("admitted " + std::to_string(id));
        } else if (command == "withdraw") {
            bus_.withdrawWindow(window_);
            say("withdrawn");
        } else if (command == "register") {
            std::string name;
            in >> name;
            const MessageId id = bus_.registerMessage(name);
            names_[id] = name;
            say("registered " + name + " " + std::to_string(id));
        } else if (command == "broadcast") {
            std::string name;
            WParam wParam = 0;
            LParam lParam = 0;
            in >> name >> wParam >> lParam;
            say(std::string("broadcast ") +
                (bus_.broadcast(idOf(name), wParam, lParam, kCopyTimeout) ? "1" : "0"));
        } else if (command == "post") {
            WindowHandle to = 0;
            std::string name;
            WParam wParam = 0;
            LParam lParam = 0;
            in >> to >> name >> wParam >> lParam;
            say(std::string("post ") + (bus_.post(to, idOf(name), wParam, lParam) ? "1" : "0"));
        } else if (command == "copy") {
            WindowHandle to = 0;
            std::uint64_t tag = 0;
            std::string text;
            WindowHandle from = window_;
            in >> to >> tag >> text >> from;
            const std::vector<std::uint8_t> bytes(text.begin(), text.end());
            say("copy " + answerText(bus_.copyData(from, to, tag, bytes, kCopyTimeout)));
        } else if (command == "copyfill") {
            WindowHandle to = 0;
            std::uint64_t tag = 0;
            std::size_t size = 0;
            in >> to >> tag >> size;
            const std::vector<std::uint8_t> bytes(size, 'x');
            say("copy " + answerText(bus_.copyData(window_, to, tag, bytes, kCopyTimeout)));
        } else if (command == "copylong") {
            WindowHandle to = 0;
            std::uint64_t tag = 0;
            std::string text;
            in >> to >> tag >> text;
            const std::vector<std::uint8_t> bytes(text.begin(), text.end());
            say("copy " + answerText(bus_.copyData(window_, to, tag, bytes, kLongCopyTimeout)));
        } else if (command == "diecopy") {
            dieOnCopy_ = true;
            say("diecopy");
        } else if (command == "answer") {
            std::int64_t answer = 0;
            in >> answer;
            answer_ = answer;
            say("answer " + std::to_string(answer));
        } else if (command == "copyback") {
            int on = 0;
            in >> on;
            copyBack_ = on != 0;
            say("copyback " + std::to_string(on));
        } else if (command == "find") {
            std::string className, title;
            in >> className;
            std::getline(in >> std::ws, title);
            say("found " + std::to_string(bus_.findWindow(WindowIdentity{className, title})));
        } else if (command == "iswindow") {
            WindowHandle window = 0;
            in >> window;
            say(std::string("iswindow ") + (bus_.isWindow(window) ? "1" : "0"));
        } else if (command == "watch") {
            std::string name;
            in >> name;
            watching_ = true;
            bus_.watchArrivals(window_, idOf(name), [this](const Message&) { ++watched_; });
            say("watching " + name);
        } else if (command == "peers") {
            say("peers " + std::to_string(bus_.knownPeers()));
        } else if (command == "exit") {
            int code = 0;
            in >> code;
            loop_.quit(code);
        } else {
            say("unknown " + command);
        }
    }

    // "#1570" is a message by number, anything else a name registered earlier.
    MessageId idOf(const std::string& token) const {
        if (!token.empty() && token.front() == '#')
            return static_cast<MessageId>(std::stoul(token.substr(1)));
        for (const auto& [id, name] : names_) {
            if (name == token) return id;
        }
        return 0;
    }

    std::string messageName(MessageId id) const {
        const auto it = names_.find(id);
        return it != names_.end() ? it->second : "#" + std::to_string(id);
    }

    static void say(const std::string& line) { std::cout << line << std::endl; }

    QtEventLoop& loop_;
    DBusDesktopBus& bus_;
    QSocketNotifier input_;
    std::string pending_;
    LineQueue reports_;
    std::map<MessageId, std::string> names_;
    WindowHandle window_ = 0;
    std::atomic<std::int64_t> answer_{1};
    std::atomic<bool> copyBack_{false};
    std::atomic<bool> dieOnCopy_{false};
    std::atomic<bool> watching_{false};
    std::atomic<int> watched_{0};
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QtEventLoop loop;
    DBusDesktopBus bus;
    if (!bus.connected()) {
        std::cout << "nobus" << std::endl;
        return 2;
    }
    BusPeer peer(loop, bus);
    std::cout << "ready" << std::endl;
    return loop.run();
}
