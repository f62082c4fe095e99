#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/settings_file.h"
#include "core/trace.h"
#include "parts/system_actions.h"
#include "platform/event_loop.h"
#include "platform/system_services.h"
#include "shared/middleware_autostart.h"

namespace kolm::middleware {

// The computer-wide actions of the program:
// - the keep-awake hold while the phone is usable, taken only when POWERSCHEME/POLICY is 1 and
//   always let go when the phone stops being usable or the program ends;
// - the autostart entry of a flash-device handset, which starts this program with "RUNSTART";
// - closing Skype through CUSTOMER/INVOKESKYPEPATH, and restarting it: the program named by
//   CUSTOMER/SKYPEPATH (or found on PATH) is asked to shut down ("/shutdown") and started again
//   three seconds later, on a loop timer rather than by sleeping on the loop.
class SystemActions final : public SystemActionsPort {
public:
    struct Program {
        std::filesystem::path file;           // this program, for the autostart entry
        std::filesystem::path installFolder;  // given to it as "--home" when not its own folder
    };

    SystemActions(platform::EventLoop& loop, platform::SystemServices& system, SettingsFile& settings,
                  Program program, Trace trace);

    void writeAutostart() override;
    void deleteAutostart() override;
    void startSkype() override;
    void closeSkype() override;
    void restorePowerScheme() override;
    void usePowerScheme(bool on) override;
    bool onTimer(std::uint32_t id) override;

    bool keepingAwake() const { return keepingAwake_; }

private:
    std::optional<std::filesystem::path> skypeProgram();

    platform::EventLoop& loop_;
    platform::SystemServices& system_;
    SettingsFile& settings_;
    Program program_;
    Trace trace_;
    bool keepingAwake_ = false;
    // The Skype program to start again once the restart's wait is over.
    std::optional<std::filesystem::path> restarting_;
};

// Creates every missing folder of `path`, from the root down. Paths of two characters or fewer and
// paths that exist are left alone. False when a folder could not be made (or a file is in the way).
bool MakePath(const std::filesystem::path& path);

// The autostart entry's name, shared with the manager's start-up option.
inline constexpr std::string_view kAutostartName = shared::kMiddlewareAutostartName;

}  // namespace kolm::middleware
