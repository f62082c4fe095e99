// The initial sync after an attach over a real session bus: skype-sim holds N friends (30-character
// handles), the middleware attaches, asks SEARCH FRIENDS and then each friend's full and display
// name. Then skype-sim sends a burst of N status notifications (one ONLINESTATUS per friend) that
// the middleware only takes in. Reported per run and as medians: the middleware's CPU seconds
// (user + system, from /proc) for the sync (from SEARCH FRIENDS until the last display name is in
// the settings file) and per notification of the burst.
//
// Run it on a private bus of its own: dbus-run-session -- bench_skype_sync_bus [FRIENDS] [RUNS]
// (defaults 5000 and 3). Build it in a release build (RelWithDebInfo or Release).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string Handle(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "friend.with.a.long.handle.%04d", i);
    return text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits until `file` contains `needle`; false after `bound`.
bool WaitForText(const fs::path& file, const std::string& needle, std::chrono::seconds bound) {
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < giveUp) {
        if (ReadFile(file).find(needle) != std::string::npos) return true;
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

// CPU seconds (user + system) the process has used so far.
double CpuSeconds(pid_t pid) {
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields after the name start at 3 (state); utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Waits until the process uses no more CPU for a while: it has taken in everything sent to it.
double CpuWhenIdle(pid_t pid) {
    double last = CpuSeconds(pid);
    for (int quiet = 0; quiet < 5;) {
        std::this_thread::sleep_for(100ms);
        const double now = CpuSeconds(pid);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

pid_t Spawn(const std::vector<std::string>& arguments, const fs::path& input, const fs::path& output,
            const std::vector<std::string>& extraEnvironment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment = extraEnvironment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(100ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

struct Run {
    double syncCpu = 0;
    double syncWall = 0;
    double burstCpuPerNotification = 0;
};

std::optional<Run> RunOnce(int friends) {
    std::string pattern = (fs::temp_directory_path() / "kolm-bench-bus-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
    const fs::path home = pattern;
    fs::copy_file(KOLM_SETUP_TEMPLATE, home / "_KolmSetup.dll");
    const std::string last = Handle(friends - 1);
    {
        std::ofstream script(home / "skype.txt");
        for (int i = 0; i < friends; ++i) script << "friend " << Handle(i) << " status=ONLINE Friend " << i << "\n";
        script << "echo friends loaded\n";
        script << "expect-command GET USER " << last << " DISPLAYNAME 300000ms\n";
        script << "wait 15000\necho burst\n";
        for (int i = 0; i < friends; ++i) script << "status " << Handle(i) << " AWAY\n";
        script << "echo burst sent\nwait 600000\n";
    }
    const pid_t skype = Spawn({KOLM_SKYPE_SIM, "--headless", "--transcript", (home / "skype.log").string()},
                              home / "skype.txt", home / "skype.out", {});
    std::optional<Run> run;
    pid_t middleware = -1;
    if (skype > 0 && WaitForText(home / "skype.out", "friends loaded", 120s)) {
        middleware = Spawn({KOLM_MIDDLEWARE, "--home", home.string()}, "/dev/null", home / "middleware.out",
                           {"XDG_CONFIG_HOME=" + (home / "config").string()});
        if (middleware > 0 && WaitForText(home / "skype.log", "SEARCH FRIENDS", 30s)) {
            const auto start = std::chrono::steady_clock::now();
            const double before = CpuSeconds(middleware);
            if (WaitForText(home / "KolmSkype.ini", "kolmuser_" + last + "=Friend " + std::to_string(friends - 1),
                            600s)) {
                Run result;
                result.syncCpu = CpuSeconds(middleware) - before;
                result.syncWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                // skype-sim pauses for 15 s before the burst: the middleware settles meanwhile.
                const double burstStart = CpuWhenIdle(middleware);
                if (ReadFile(home / "skype.out").find("burst") == std::string::npos) {
                    if (WaitForText(home / "skype.out", "burst sent", 300s)) {
                        const double burstEnd = CpuWhenIdle(middleware);
                        result.burstCpuPerNotification = (burstEnd - burstStart) / friends * 1e6;
                        run = result;
                    }
                }
            }
        }
    }
    Stop(middleware);
    Stop(skype);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        std::cerr << "run me under dbus-run-session\n";
        return 2;
    }
    const int friends = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::vector<double> syncCpu, syncWall, perNotification;
    for (int i = 0; i < runs; ++i) {
        const auto run = RunOnce(friends);
        if (!run) {
            std::cerr << "run " << i + 1 << " did not complete\n";
            return 1;
        }
        std::cout << "run " << i + 1 << ": sync of " << friends << " friends: middleware CPU " << run->syncCpu
                  << " s (wall " << run->syncWall << " s); burst: " << run->burstCpuPerNotification
                  << " us of middleware CPU per notification" << std::endl;
        syncCpu.push_back(run->syncCpu);
        syncWall.push_back(run->syncWall);
        perNotification.push_back(run->burstCpuPerNotification);
    }
    std::cout << "median: sync middleware CPU " << Median(syncCpu) << " s, wall " << Median(syncWall)
              << " s, " << Median(perNotification) << " us per notification" << std::endl;
    return 0;
}
