#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/system_services.h"

namespace kolm::platform::fake {

// Records what the code under test asked of the system and answers with the results the test set.
// Empty text is refused as by the real services; nothing is ever started.
class RecordingSystemServices final : public SystemServices {
public:
    struct ProgramRun {
        std::string commandLine;
        bool wait = false;
        bool operator==(const ProgramRun&) const = default;
    };
    struct DesktopOpen {
        std::string target;
        std::filesystem::path workingFolder;
        bool operator==(const DesktopOpen&) const = default;
    };

    bool runProgram(std::string_view commandLine, bool wait) override;
    bool openWithDesktop(std::string_view target, const std::filesystem::path& workingFolder) override;
    bool requestReboot() override;
    std::string computerName() override { return computerName_; }
    std::string userLocale() override { return userLocale_; }
    bool holdKeepAwake(std::string_view why) override;
    void releaseKeepAwake() override;
    bool enableAutostart(std::string_view name, const std::filesystem::path& program,
                         const std::vector<std::string>& arguments) override;
    bool disableAutostart(std::string_view name) override;
    bool autostartEnabled(std::string_view name) override;

    void setRunProgramResult(bool result) { runProgramResult_ = result; }
    void setOpenWithDesktopResult(bool result) { openWithDesktopResult_ = result; }
    void setRebootResult(bool result) { rebootResult_ = result; }
    void setComputerName(std::string name) { computerName_ = std::move(name); }
    void setUserLocale(std::string locale) { userLocale_ = std::move(locale); }
    // When false, holdKeepAwake fails (the system refuses) and nothing is held.
    void setKeepAwakeResult(bool result) { keepAwakeResult_ = result; }
    // When false, enabling and disabling autostart fail and change nothing.
    void setAutostartResult(bool result) { autostartResult_ = result; }

    // Every call in order, refused ones included.
    const std::vector<ProgramRun>& programRuns() const { return programRuns_; }
    const std::vector<DesktopOpen>& desktopOpens() const { return desktopOpens_; }
    int rebootRequests() const { return rebootRequests_; }
    bool keepAwakeHeld() const { return keepAwakeHeld_; }
    // Why the current hold was taken ("" when none is held).
    const std::string& keepAwakeReason() const { return keepAwakeReason_; }
    // How many holds were taken (a hold taken again while held does not count).
    int keepAwakeHolds() const { return keepAwakeHolds_; }
    // The autostart entries now present: name -> program and arguments.
    struct AutostartEntry {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        bool operator==(const AutostartEntry&) const = default;
    };
    const std::map<std::string, AutostartEntry>& autostartEntries() const { return autostartEntries_; }

private:
    bool runProgramResult_ = true;
    bool openWithDesktopResult_ = true;
    bool rebootResult_ = true;
    std::string computerName_ = "TESTPC";
    std::string userLocale_ = "en_US";
    std::vector<ProgramRun> programRuns_;
    std::vector<DesktopOpen> desktopOpens_;
    int rebootRequests_ = 0;
    bool keepAwakeResult_ = true;
    bool keepAwakeHeld_ = false;
    std::string keepAwakeReason_;
    int keepAwakeHolds_ = 0;
    bool autostartResult_ = true;
    std::map<std::string, AutostartEntry> autostartEntries_;
};

}  // namespace kolm::platform::fake
