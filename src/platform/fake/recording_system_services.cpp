/*
 * Records system requests instead of carrying them out. Program runs and desktop opens are logged
 * with their arguments, reboots are counted, and keep-awake and autostart are kept as state the
 * test can read. Each call's outcome comes from a result flag, combined with argument checks.
 */
#include "recording_system_services.h"

namespace kolm::platform::fake {

bool RecordingSystemServices::runProgram(std::string_view commandLine, bool wait) {
    programRuns_.push_back(ProgramRun{std::string(commandLine), wait});
    // Logged even when it fails; a command line that splits into nothing fails whatever
    // runProgramResult_ says.
    return !SplitCommandLine(commandLine).empty() && runProgramResult_;
}

bool RecordingSystemServices::openWithDesktop(std::string_view target, const std::filesystem::path& workingFolder) {
    desktopOpens_.push_back(DesktopOpen{std::string(target), workingFolder});
    return !target.empty() && openWithDesktopResult_;
}

bool RecordingSystemServices::requestReboot() {
    ++rebootRequests_;
    return rebootResult_;
}

bool RecordingSystemServices::holdKeepAwake(std::string_view why) {
    // Holding again while held succeeds without changing the reason or the hold count.
    if (keepAwakeHeld_) return true;
    if (!keepAwakeResult_) return false;
    // keepAwakeHolds_ counts only holds that took effect.
    keepAwakeHeld_ = true;
    keepAwakeReason_ = std::string(why);
    ++keepAwakeHolds_;
    return true;
}

void RecordingSystemServices::releaseKeepAwake() {
    // Releasing when nothing is held changes nothing.
    keepAwakeHeld_ = false;
    keepAwakeReason_.clear();
}

bool RecordingSystemServices::enableAutostart(std::string_view name, const std::filesystem::path& program,
                                              const std::vector<std::string>& arguments) {
    if (!IsAutostartName(name) || !IsAutostartCommand(program, arguments) || !autostartResult_) return false;
    // An existing entry of the same name is replaced.
    autostartEntries_[std::string(name)] = AutostartEntry{program, arguments};
    return true;
}

bool RecordingSystemServices::disableAutostart(std::string_view name) {
    if (!IsAutostartName(name) || !autostartResult_) return false;
    // Disabling a name that has no entry still succeeds.
    autostartEntries_.erase(std::string(name));
    return true;
}

bool RecordingSystemServices::autostartEnabled(std::string_view name) {
    // Reads only the recorded entries; autostartResult_ has no effect here.
    return autostartEntries_.contains(std::string(name));
}

}  // namespace kolm::platform::fake
