/*
 * Carries out the computer-wide actions through SystemServices, reading its program paths and
 * power policy from the settings and logging failures to the trace. A Skype restart is split in
 * two: startSkype launches the shutdown command and arms a timer, and onTimer starts the
 * remembered program when the timer fires. The keep-awake hold is tracked in keepingAwake_, so
 * taking or releasing it twice does nothing. MakePath creates folders one level at a time.
 */
#include "core/system_actions.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/manager_link.h"
#include "shared/settings_keys.h"
#include "window_ids.h"

namespace kolm::middleware {

namespace ini = shared::ini;

namespace {

// Three seconds pass between the shutdown command and the new start.
constexpr platform::Milliseconds kSkypeRestartWait{3000};
constexpr std::string_view kShutdownArgument = "/shutdown";
constexpr std::string_view kKeepAwakeReason = "The handset is ready for calls";
// The names Skype's Linux packages install their program under.
constexpr std::string_view kSkypeProgramNames[] = {"skypeforlinux", "skype"};

// A relative path always fails. Filesystem errors go into `error`, so they count as "not a
// program" instead of throwing.
bool IsProgramFile(const std::filesystem::path& file) {
    std::error_code error;
    return file.is_absolute() && std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
}

// Tries each PATH entry in order and returns the first executable match. Empty entries are
// skipped, so "/usr/bin::/bin" tries /usr/bin, then /bin. An unset PATH gives nullopt.
std::optional<std::filesystem::path> FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view folders = path != nullptr ? path : "";
    while (!folders.empty()) {
        const auto colon = folders.find(':');
        const std::string_view folder = folders.substr(0, colon);
        folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (IsProgramFile(candidate)) return candidate;
    }
    return std::nullopt;
}

// The program and the optional argument are each quoted and joined by one space; an empty argument
// is left off.
std::string ProgramCommandLine(const std::filesystem::path& program, std::string_view argument = {}) {
    std::string line = QuoteArgument(program.string());
    if (!argument.empty()) line += " " + QuoteArgument(argument);
    return line;
}

}  // namespace

SystemActions::SystemActions(platform::EventLoop& loop, platform::SystemServices& system, SettingsFile& settings,
                             Program program, Trace trace)
    : loop_(loop), system_(system), settings_(settings), program_(std::move(program)), trace_(std::move(trace)) {}

void SystemActions::writeAutostart() {
    // With file /opt/k/bin/prog and installFolder /opt/k the arguments become {"--home", "/opt/k",
    // RUNSTART}; with an empty installFolder, or one equal to the program's folder, RUNSTART
    // stands alone.
    std::vector<std::string> arguments{std::string(shared::kRunStartArgument)};
    if (!program_.installFolder.empty() && program_.installFolder != program_.file.parent_path()) {
        arguments.insert(arguments.begin(), {"--home", program_.installFolder.string()});
    }
    if (!system_.enableAutostart(kAutostartName, program_.file, arguments)) {
        trace_.line("system: the autostart entry cannot be written");
    }
}

void SystemActions::deleteAutostart() {
    if (!system_.disableAutostart(kAutostartName)) trace_.line("system: the autostart entry cannot be removed");
}

// A configured SKYPEPATH takes priority; if it is not a program, PATH is not searched. Otherwise
// skypeforlinux is tried before skype.
std::optional<std::filesystem::path> SystemActions::skypeProgram() {
    const std::string configured = settings_.readString(ini::section::kCustomer, ini::key::kSkypePath, "");
    if (!configured.empty()) {
        if (IsProgramFile(configured)) return std::filesystem::path(configured);
        trace_.line("system: " + configured + " (CUSTOMER/SKYPEPATH) is no program");
        return std::nullopt;
    }
    for (const std::string_view name : kSkypeProgramNames) {
        if (auto found = FindOnPath(name)) return found;
    }
    trace_.line("system: no Skype program to start (CUSTOMER/SKYPEPATH is empty and none is on PATH)");
    return std::nullopt;
}

void SystemActions::startSkype() {
    // restarting_ doubles as the "restart pending" flag, so calls made before the timer fires are
    // ignored.
    if (restarting_) return;  // a restart is already on its way
    auto program = skypeProgram();
    if (!program) return;
    trace_.line("system: restarting Skype: " + program->string());
    system_.runProgram(ProgramCommandLine(*program, kShutdownArgument), /*wait=*/false);
    restarting_ = std::move(program);
    loop_.setTimer(main_timer::kSkypeRestart, kSkypeRestartWait);
}

bool SystemActions::onTimer(std::uint32_t id) {
    if (id != main_timer::kSkypeRestart) return false;
    // The timer is killed at once, which makes it one-shot. The id counts as handled even when no
    // restart is pending.
    loop_.killTimer(id);
    if (restarting_) {
        if (!system_.runProgram(ProgramCommandLine(*restarting_), /*wait=*/false)) {
            trace_.line("system: Skype cannot be started: " + restarting_->string());
        }
        // Cleared whether or not the start succeeded, so the next startSkype can run again.
        restarting_.reset();
    }
    return true;
}

void SystemActions::closeSkype() {
    // INVOKESKYPEPATH is used as given, without the IsProgramFile check; an empty value does
    // nothing.
    const std::string program = settings_.readString(ini::section::kCustomer, ini::key::kInvokeSkypePath, "");
    if (program.empty()) return;
    trace_.line("system: closing Skype: " + program);
    if (!system_.runProgram(ProgramCommandLine(program, kShutdownArgument), /*wait=*/false)) {
        trace_.line("system: " + program + " (CUSTOMER/INVOKESKYPEPATH) cannot be started");
    }
}

void SystemActions::usePowerScheme(bool on) {
    if (!on) {
        restorePowerScheme();
        return;
    }
    // This does nothing while the hold is already taken or when the policy is not 1.
    if (keepingAwake_ || settings_.readInt(ini::section::kPowerScheme, ini::key::kPolicy, 0) != 1) return;
    // Stores whether the hold succeeded, so a refused hold is tried again at the next call.
    keepingAwake_ = system_.holdKeepAwake(kKeepAwakeReason);
    if (!keepingAwake_) trace_.line("system: the computer cannot be kept awake (the session manager refused)");
}

void SystemActions::restorePowerScheme() {
    if (!keepingAwake_) return;
    system_.releaseKeepAwake();
    keepingAwake_ = false;
}

bool MakePath(const std::filesystem::path& path) {
    // Very short paths such as "/" count as done. An existing path succeeds only if it is a
    // directory.
    if (path.native().size() <= 2) return true;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return std::filesystem::is_directory(path, error);
    std::filesystem::path partial;
    // Builds the path one prefix at a time: "/a/b" checks "/", then "/a", then "/a/b". A failed
    // create still succeeds if the folder exists by then, for example when another process made
    // it.
    for (const auto& part : path) {
        partial /= part;
        if (std::filesystem::is_directory(partial, error)) continue;
        if (!std::filesystem::create_directory(partial, error) && !std::filesystem::is_directory(partial, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace kolm::middleware
