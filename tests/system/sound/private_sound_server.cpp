/*
 * Runs a PulseAudio daemon of its own in a fresh temporary folder, which serves as its HOME and
 * XDG_RUNTIME_DIR, and reaches it through the unix socket "native" in that folder with pactl at
 * address(). The constructor makes the folder. start spawns the daemon with the given modules and
 * polls "pactl info" until the daemon answers. stop sends SIGTERM and reaps the process, and the
 * destructor stops the daemon and deletes the folder. Every child process is started by Spawn and
 * reaped by Wait.
 */
#include "private_sound_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

namespace kolm::testing {
namespace {

// Builds the null-terminated char* array that execvpe expects. The pointers point into `words`, so
// they stay valid only while those strings are unchanged.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts `program` with `arguments`, HOME and XDG_RUNTIME_DIR in `home`; its standard output goes
// to `output` when given, else to /dev/null like its standard error.
pid_t Spawn(std::vector<std::string> words, const std::filesystem::path& home, int output) {
    // Everything is made before the fork: the test runs threads (the sound connection's).
    std::vector<std::string> environment{"HOME=" + home.string(), "XDG_RUNTIME_DIR=" + home.string()};
    // Copies the environment without HOME, XDG_RUNTIME_DIR and PULSE_SERVER. The child then sees
    // only the private folder and no outside server setting.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("HOME=") && !text.starts_with("XDG_RUNTIME_DIR=") && !text.starts_with("PULSE_SERVER=")) {
            environment.emplace_back(text);
        }
    }
    std::vector<char*> argv = Pointers(words);
    std::vector<char*> envp = Pointers(environment);
    // /dev/null is opened with O_CLOEXEC, but the dup2 copies made in the child do not carry that
    // flag. Standard output and standard error therefore survive the exec, while the original
    // descriptor closes.
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        // An `output` of -1 sends standard output to /dev/null.
        dup2(output >= 0 ? output : quiet, 1);
        dup2(quiet, 2);
        execvpe(argv[0], argv.data(), envp.data());
        // A failed exec ends the child with 127, which Wait then returns.
        _exit(127);
    }
    close(quiet);
    return pid;
}

// Returns the child's exit code. It returns -1 when waitpid fails, for instance on the -1 of a
// failed fork, or when the child was ended by a signal.
int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// mkdtemp fills in the XXXXXX. If it fails, folder_ stays empty and the destructor has no folder
// to remove.
PrivateSoundServer::PrivateSoundServer(std::vector<std::string> modules) : modules_(std::move(modules)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kolm-sound-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
}

PrivateSoundServer::~PrivateSoundServer() {
    stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

bool PrivateSoundServer::start() {
    if (running()) return true;
    std::vector<std::string> words{"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                                   "--use-pid-file=no", "--disallow-exit=no", "--log-target=stderr",
                                   "-L", "module-native-protocol-unix auth-anonymous=1 socket=" +
                                             (folder_ / "native").string()};
    for (const std::string& module : modules_) {
        words.push_back("-L");
        words.push_back(module);
    }
    pid_ = Spawn(std::move(words), folder_, -1);
    if (pid_ < 0) return false;
    // Tries up to 100 times, 100 ms apart, which is about ten seconds. The loop stops early if the
    // daemon has already exited, and stop then reaps it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (pactl({"info"}) == 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    stop();
    return false;
}

void PrivateSoundServer::stop() {
    // A pid_ of zero or less means nothing runs, so calling stop again (as the destructor does)
    // does nothing.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    Wait(pid_);
    pid_ = -1;
}

int PrivateSoundServer::pactl(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words{"pactl", "--server=" + address()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return Wait(Spawn(std::move(words), folder_, -1));
}

std::string PrivateSoundServer::pactlOutput(const std::vector<std::string>& arguments) const {
    std::vector<std::string> words{"pactl", "--server=" + address()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return {};
    const pid_t pid = Spawn(std::move(words), folder_, pipeEnds[1]);
    // The parent closes its write end so that read reaches end of file once pactl exits. Without
    // this, the loop would block forever.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    Wait(pid);
    return output;
}

}  // namespace kolm::testing
