/*
 * Starts a child program whose stdin and stdout are both joined to one end of a Unix socket pair,
 * then exchanges newline-ended lines with it. Bytes read are split into lines kept in a queue.
 * waitForLine scans that queue before reading more, so lines no wait wanted stay for later waits.
 * Each wait runs against a steady-clock deadline. The destructor half-closes the socket so the
 * child sees end of input, waits up to three seconds, then kills it.
 */
#include "peer_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

extern char** environ;

namespace kolm::systemtest {

namespace {
using Clock = std::chrono::steady_clock;

// Time left until `deadline`, clamped at zero so poll never receives a negative time-out, which
// would mean waiting forever.
std::chrono::milliseconds remaining(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}
}  // namespace

PeerProcess::PeerProcess(const std::string& program, const std::vector<std::string>& arguments) {
    // A socket pair rather than pipes: writes to a peer that died fail instead of raising SIGPIPE.
    int ends[2];
    // On failure pid_ and channel_ stay -1, so running() reports false.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
    std::vector<std::string> argvStrings{program};
    argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into argvStrings, which must stay alive until posix_spawn returns.
    for (std::string& argument : argvStrings) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies, so stdin and stdout survive the exec while both
    // original socket ends close in the child.
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (failed != 0) {
        ::close(ends[0]);
        return;
    }
    pid_ = pid;
    channel_ = ends[0];
}

PeerProcess::~PeerProcess() {
    if (pid_ > 0) {
        closeInput();
        // If it has not exited within three seconds, SIGKILL and a blocking waitpid reap it.
        if (!waitForExit(std::chrono::milliseconds(3000))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    if (channel_ >= 0) ::close(channel_);
}

void PeerProcess::closeInput() {
    // SHUT_WR lets the child read end of file while this side can still read its remaining output.
    if (channel_ >= 0) ::shutdown(channel_, SHUT_WR);
}

void PeerProcess::terminate() {
    // Skipped once the child has been reaped, when the pid may already name another process.
    if (pid_ > 0 && !exitStatus_) ::kill(pid_, SIGTERM);
}

void PeerProcess::send(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::send(channel_, text.data() + written, text.size() - written, MSG_NOSIGNAL);
        // On an error the rest of the line is dropped without notice.
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

bool PeerProcess::readSome(std::chrono::milliseconds bound) {
    if (ended_) return false;
    pollfd ready{channel_, POLLIN, 0};
    // A time-out or a poll error returns false without setting ended_.
    if (::poll(&ready, 1, static_cast<int>(bound.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(channel_, chunk, sizeof chunk);
    if (got <= 0) {
        ended_ = true;
        return false;
    }
    partial_.append(chunk, static_cast<std::size_t>(got));
    // A trailing piece without a newline waits in partial_: "ok\nwin" yields the line "ok" and
    // keeps "win".
    for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
    return true;
}

std::optional<std::string> PeerProcess::waitFor(const std::string& prefix, std::chrono::milliseconds bound) {
    return waitForLine([&](const std::string& line) { return line.starts_with(prefix); }, bound);
}

std::optional<std::string> PeerProcess::waitForLine(const std::function<bool(const std::string&)>& wanted,
                                                    std::chrono::milliseconds bound) {
    const auto deadline = Clock::now() + bound;
    for (;;) {
        const auto match = std::find_if(lines_.begin(), lines_.end(), wanted);
        if (match != lines_.end()) {
            std::string line = *match;
            lines_.erase(match);
            return line;
        }
        // Gives up only when output has ended or no time is left; a false readSome with time left,
        // such as an interrupted poll, loops again.
        if (!readSome(remaining(deadline)) && (ended_ || remaining(deadline).count() == 0))
            return std::nullopt;
    }
}

std::optional<std::string> PeerProcess::ask(const std::string& line, const std::string& replyWord) {
    send(line);
    const auto reply = waitForLine(
        [&](const std::string& candidate) {
            // Matches the whole first word: for "copy", "copy 42" matches but "copyback 1" does
            // not.
            return candidate.starts_with(replyWord) &&
                   (candidate.size() == replyWord.size() || candidate[replyWord.size()] == ' ');
        },
        kDefaultWait);
    if (!reply) return std::nullopt;
    // Strips the word and its blank; a reply that is only the word gives an empty string.
    return reply->size() == replyWord.size() ? std::string() : reply->substr(replyWord.size() + 1);
}

std::optional<int> PeerProcess::waitForExit(std::chrono::milliseconds bound) {
    if (exitStatus_) return exitStatus_;
    const auto deadline = Clock::now() + bound;
    for (;;) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            // A child ended by a signal reports 128 plus the signal number, so SIGKILL gives 137.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return exitStatus_;
        }
        if (remaining(deadline).count() == 0) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace kolm::systemtest
