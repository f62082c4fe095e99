#pragma once

#include <filesystem>

#include "frame/app/manager_app.h"
#include "platform/system_services.h"
#include "settings/settings_services.h"

namespace kolm::manager {

// The telephone set-up page's machine in the program: the window's loop and sound streams, the
// application's device lists and playback device, and the desktop's autostart entries. The main
// window's procedure hands every message to onMessage() (after the shared player's).
class AppTelephoneSetup final : public TelephoneSetupSystem {
public:
    AppTelephoneSetup(platform::EventLoop& loop, platform::AudioStreams& streams, platform::AudioDeviceList& devices,
                      CManagerApp& app, platform::SystemServices& system);

    bool onMessage(const platform::Message& message) { return handler_ && handler_(message); }

    platform::EventLoop& loop() override { return loop_; }
    platform::AudioStreams& streams() override { return streams_; }
    void setMessageHandler(MessageHandler handler) override { handler_ = std::move(handler); }
    QStringList playbackDevices() override;
    QStringList recordingDevices() override;
    PlaybackDevice playbackDevice() override;
    void setPlaybackDevice(const QString& name, int id) override;
    // Writes or removes the middleware's autostart entry: its program in the installation folder,
    // started with RUNSTART.
    bool setMiddlewareAutostart(bool on) override;

private:
    platform::EventLoop& loop_;
    platform::AudioStreams& streams_;
    platform::AudioDeviceList& devices_;
    CManagerApp& app_;
    platform::SystemServices& system_;
    MessageHandler handler_;
};

}  // namespace kolm::manager
