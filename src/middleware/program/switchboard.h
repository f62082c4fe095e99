#pragma once

#include <filesystem>

#include "answering/answering_machine.h"
#include "answering/answering_sound.h"
#include "audio/handset_audio.h"
#include "core/handset_stack.h"
#include "core/main_dispatch.h"
#include "core/main_window.h"
#include "core/manager_link.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/plugins.h"
#include "parts/system_actions.h"
#include "platform/library_loader.h"
#include "platform/skype_automation.h"
#include "plugins/plugin_host.h"
#include "plugins/voice_effects.h"
#include "skype/skype_session.h"
#include "core/phone_part.h"
#include "core/status_refresh.h"
#include "core/system_actions.h"
#include "core/tray_controller.h"

namespace kolm::middleware {

// What the switchboard reaches besides the program's context and window.
struct SwitchboardPlatform {
    HandsetBackendSet handset;
    // The sound server: the mixer, the device list and the streams of the handset's sound.
    AudioBackends audio;
    Tray& tray;
    TrayDialogs& dialogs;
    platform::SkypeAutomation& skypeWindows;
    // Where Skype keeps its per-user profiles.
    std::filesystem::path skypeProfileBase;
    // This program's file, for the autostart entry.
    std::filesystem::path programFile;
    // Loads the optional libraries from the installation folder; none: every such feature is off.
    platform::LibraryLoader* libraries = nullptr;
};

// The program's parts and their wiring: the handset, Skype, the phone, the answering machine, the
// audio, the plug-ins, the system actions, the tray and the manager link, each held by one member
// and reached by the others through the faces of its header in parts/. A part that is not built
// yet is its quiet stand-in; it lands by replacing its member. Everything the hidden window does
// after its creation goes through here: the dispatch of handset events, timers and device changes,
// Skype's messages and the manager's.
class Switchboard final {
public:
    // Made before the window is created, so that it can fill the window's creation steps.
    Switchboard(MiddlewareContext& context, MainWindow& window, SwitchboardPlatform platform);
    Switchboard(const Switchboard&) = delete;
    Switchboard& operator=(const Switchboard&) = delete;
    ~Switchboard();

    // Fills the window's creation and stop steps.
    void prepare();
    // Once the window exists: takes its messages from now on.
    void install();

    HandsetStack& handset() { return handset_; }
    MainDispatch& dispatch() { return dispatch_; }
    ManagerLink& managerLink() { return managerLink_; }
    TrayController& tray() { return tray_; }
    SkypeSession& skype() { return skype_; }
    HandsetAudio& audio() { return audio_; }
    PhonePart& phone() { return phone_; }
    AnsweringMachine& answeringMachine() { return answeringMachine_; }

private:
    std::int64_t handle(const platform::Message& message);
    void startSkypeLink();

    MiddlewareContext& context_;
    MainWindow& window_;
    SwitchboardPlatform platform_;

    HandsetStack handset_;
    AnsweringMachine answeringMachine_;
    HandsetAudio audio_;
    // The player and recorder as the answering machine uses them.
    HandsetAudioSound answeringSound_;
    PluginHost plugins_;
    VoiceEffects voiceEffects_;
    SystemActions systemActions_;
    StatusRefresh status_;
    PhonePart phone_;
    HandsetManagerActions managerActions_;
    ManagerLink managerLink_;
    SkypeSession skype_;
    TrayController tray_;
    MainDispatch dispatch_;
};

}  // namespace kolm::middleware
