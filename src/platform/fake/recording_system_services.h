#pragma once

#include <filesystem>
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

    void setRunProgramResult(bool result) { runProgramResult_ = result; }
    void setOpenWithDesktopResult(bool result) { openWithDesktopResult_ = result; }
    void setRebootResult(bool result) { rebootResult_ = result; }
    void setComputerName(std::string name) { computerName_ = std::move(name); }
    void setUserLocale(std::string locale) { userLocale_ = std::move(locale); }

    // Every call in order, refused ones included.
    const std::vector<ProgramRun>& programRuns() const { return programRuns_; }
    const std::vector<DesktopOpen>& desktopOpens() const { return desktopOpens_; }
    int rebootRequests() const { return rebootRequests_; }

private:
    bool runProgramResult_ = true;
    bool openWithDesktopResult_ = true;
    bool rebootResult_ = true;
    std::string computerName_ = "TESTPC";
    std::string userLocale_ = "en_US";
    std::vector<ProgramRun> programRuns_;
    std::vector<DesktopOpen> desktopOpens_;
    int rebootRequests_ = 0;
};

}  // namespace kolm::platform::fake
