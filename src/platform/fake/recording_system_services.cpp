#include "recording_system_services.h"

namespace kolm::platform::fake {

bool RecordingSystemServices::runProgram(std::string_view commandLine, bool wait) {
    programRuns_.push_back(ProgramRun{std::string(commandLine), wait});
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

}  // namespace kolm::platform::fake
