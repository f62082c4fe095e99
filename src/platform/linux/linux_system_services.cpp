#include "linux_system_services.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "logind_client.h"
#include "xdg_autostart.h"

extern char** environ;

namespace kolm::platform::linux_backend {

namespace {

constexpr const char* kDesktopOpener = "xdg-open";
// How long the opener may take to say it found no application before it counts as successful.
constexpr std::chrono::milliseconds kOpenerVerdictWait{1000};
constexpr std::size_t kComputerNameBuffer = 260;
constexpr std::size_t kMaxLocaleName = 64;
constexpr int kFirstInheritedDescriptorToClose = 3;

// The spawn attributes and file actions of one start, released on every path.
class SpawnSetup {
public:
    SpawnSetup() {
        actionsReady_ = posix_spawn_file_actions_init(&actions_) == 0;
        attributesReady_ = posix_spawnattr_init(&attributes_) == 0;
    }
    ~SpawnSetup() {
        if (actionsReady_) posix_spawn_file_actions_destroy(&actions_);
        if (attributesReady_) posix_spawnattr_destroy(&attributes_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    // The child is a fresh program, not a fork of ours: it gets no descriptor beyond the standard
    // three (the bus socket and the device handles stay ours), no signal blocked by the calling
    // thread and no signal this program ignores (an ignored SIGPIPE would survive exec and upset
    // pipelines in the child).
    bool prepare(const std::filesystem::path& workingFolder) {
        if (!actionsReady_ || !attributesReady_) return false;
        sigset_t noSignals;
        sigset_t allSignals;
        sigemptyset(&noSignals);
        sigfillset(&allSignals);
        return posix_spawnattr_setsigmask(&attributes_, &noSignals) == 0 &&
               posix_spawnattr_setsigdefault(&attributes_, &allSignals) == 0 &&
               posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0 &&
               posix_spawn_file_actions_addclosefrom_np(&actions_, kFirstInheritedDescriptorToClose) == 0 &&
               (workingFolder.empty() ||
                posix_spawn_file_actions_addchdir_np(&actions_, workingFolder.c_str()) == 0);
    }

    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

private:
    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attributes_{};
    bool actionsReady_ = false;
    bool attributesReady_ = false;
};

// Starts arguments[0], looked up on PATH when it has no slash, with this process's environment.
// Nothing when it cannot be started: missing, not executable, or a working folder that cannot be
// entered (posix_spawn reports failures of the child's set-up and exec).
std::optional<pid_t> Spawn(const std::vector<std::string>& arguments, const std::filesystem::path& workingFolder) {
    if (arguments.empty() || arguments.front().empty()) return std::nullopt;
    SpawnSetup setup;
    if (!setup.prepare(workingFolder)) return std::nullopt;

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawnp(&child, argv.front(), setup.actions(), setup.attributes(), argv.data(), environ) != 0) {
        return std::nullopt;
    }
    return child;
}

void WaitForExit(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// The child's exit status when it ends within `bound` (reaped then), else nothing (still running).
std::optional<int> ExitStatusWithin(pid_t child, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void ReapInBackground(pid_t child) {
    try {
        std::thread([child] { WaitForExit(child); }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the program still runs; once it ends it stays a zombie until we end.
    }
}

bool IsLocaleNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string LocaleName(std::string_view value) {
    const std::string_view name = value.substr(0, value.find_first_of(".@"));
    const bool wellFormed = !name.empty() && name.size() <= kMaxLocaleName &&
                            std::all_of(name.begin(), name.end(), IsLocaleNameCharacter);
    if (!wellFormed || name == "POSIX") return "C";
    return std::string(name);
}

}  // namespace

bool LinuxSystemServices::runProgram(std::string_view commandLine, bool wait) {
    const std::optional<pid_t> child = Spawn(SplitCommandLine(commandLine), {});
    if (!child) return false;
    if (wait) {
        WaitForExit(*child);
    } else {
        ReapInBackground(*child);
    }
    return true;
}

bool LinuxSystemServices::openWithDesktop(std::string_view target, const std::filesystem::path& workingFolder) {
    // xdg-open reads any argument that starts with '-' as an option and has no "--" to end its
    // options, so such a target would never be opened as a document.
    if (target.empty() || target.front() == '-') return false;
    if (target.size() > kMaxCommandLineLength || target.find('\0') != std::string_view::npos) return false;
    const std::optional<pid_t> child = Spawn({kDesktopOpener, std::string(target)}, workingFolder);
    if (!child) return false;
    // The opener hands the target to an application and ends; when it finds none it ends at once
    // with a failure, which the user must hear of. One that is still busy after a moment counts as
    // having found its application.
    if (const std::optional<int> status = ExitStatusWithin(*child, kOpenerVerdictWait)) return *status == 0;
    ReapInBackground(*child);
    return true;
}

QDBusConnection LinuxSystemServices::logindBus() const {
    return logindBus_ ? *logindBus_ : QDBusConnection::systemBus();
}

LinuxSystemServices::~LinuxSystemServices() { releaseKeepAwake(); }

bool LinuxSystemServices::requestReboot() {
    // Interactive: logind may ask the user at the desk to authorise the restart.
    const LogindClient logind(logindBus());
    return logind.reboot(true);
}

bool LinuxSystemServices::holdKeepAwake(std::string_view why) {
    if (keepAwakeLock_ >= 0) return true;
    const LogindClient logind(logindBus());
    const std::optional<int> lock =
        logind.inhibit(QStringLiteral("sleep:idle"), QStringLiteral("Kolm handset"),
                       QString::fromUtf8(why.data(), static_cast<qsizetype>(why.size())), QStringLiteral("block"));
    if (!lock) return false;
    keepAwakeLock_ = *lock;
    return true;
}

void LinuxSystemServices::releaseKeepAwake() {
    if (keepAwakeLock_ < 0) return;
    ::close(keepAwakeLock_);
    keepAwakeLock_ = -1;
}

namespace {
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
}
}  // namespace

bool LinuxSystemServices::enableAutostart(std::string_view name, const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments) {
    const std::optional<std::filesystem::path> folder = AutostartFolder(Environment);
    return folder && WriteAutostartEntry(*folder, name, program, arguments);
}

bool LinuxSystemServices::disableAutostart(std::string_view name) {
    const std::optional<std::filesystem::path> folder = AutostartFolder(Environment);
    return folder && RemoveAutostartEntry(*folder, name);
}

bool LinuxSystemServices::autostartEnabled(std::string_view name) {
    const std::optional<std::filesystem::path> folder = AutostartFolder(Environment);
    return folder && AutostartEntryEnabled(*folder, name);
}

std::string LinuxSystemServices::computerName() {
    std::array<char, kComputerNameBuffer> buffer{};
    // The last byte stays 0: gethostname leaves a cut name unterminated.
    if (::gethostname(buffer.data(), buffer.size() - 1) != 0 && errno != ENAMETOOLONG) return {};
    return std::string(buffer.data());
}

std::string LinuxSystemServices::userLocale() { return UserLocaleFromEnvironment(Environment); }

std::string UserLocaleFromEnvironment(const EnvironmentLookup& lookup) {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::string value = lookup(name);
        if (!value.empty()) return LocaleName(value);
    }
    return "C";
}

}  // namespace kolm::platform::linux_backend
