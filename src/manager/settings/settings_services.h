#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "pages/page_services.h"
#include "platform/audio_streams.h"
#include "platform/event_loop.h"

class QWidget;

namespace kolm::manager {

// The settings pages' modal boxes. The program runs real dialogs; tests answer them at once.
class SettingsDialogs {
public:
    virtual ~SettingsDialogs() = default;
    // A box with the exclamation icon under `caption` (the pages' validation failures).
    virtual void warning(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A plain box under the program's title.
    virtual void notice(QWidget* parent, const QString& text) = 0;
    // A Yes/No question with the exclamation icon; true on Yes.
    virtual bool askYesNo(QWidget* parent, const QString& caption, const QString& text) = 0;
    // The folder the user picked in the folder browser titled `title`; nothing on cancel.
    virtual std::optional<QString> browseForFolder(QWidget* parent, const QString& title) = 0;
    // The file the user picked in the open dialog, offered files matching `filter` (a Qt name
    // filter such as "(*.wav *.WAV)"); nothing on cancel.
    virtual std::optional<QString> openFile(QWidget* parent, const QString& filter) = 0;
    // The set-password dialog opened on `current` (0..9999): the four-digit password the user typed
    // and confirmed, as a number; nothing on cancel.
    virtual std::optional<int> askPassword(QWidget* parent, int current) = 0;
};

// What the manager knew at start and the settings pages look at instead of reading it again.
struct SettingsStart {
    // [VM] HASVOICEMAIL as read at start: the voicemail pages and controls exist only with it.
    bool hasVoicemail = false;
    // The handset has a telephone-line gateway ("WITHGBOX").
    bool gateway = false;
    // The product is the Zembra handset: the ring group and the start-up title are shown.
    bool zembra = true;
};

// What the telephone set-up page reaches beyond the settings files: the window's loop (its timers
// and the sound streams' notices), the sound devices, the program-wide playback device and the
// middleware's start at log-on. The program gives the real ones; tests give fakes.
class TelephoneSetupSystem {
public:
    using MessageHandler = std::function<bool(const platform::Message&)>;

    virtual ~TelephoneSetupSystem() = default;
    virtual platform::EventLoop& loop() = 0;
    virtual platform::AudioStreams& streams() = 0;
    // The window hands its messages to `handler` (the page's timers and its player's and recorder's
    // notices) until it is replaced or cleared with an empty one.
    virtual void setMessageHandler(MessageHandler handler) = 0;
    // The playback (recording) devices by name, in device order, as the sound system has them now.
    virtual QStringList playbackDevices() = 0;
    virtual QStringList recordingDevices() = 0;
    // The manager's playback device, which every page plays its sound on (-1: none).
    virtual PlaybackDevice playbackDevice() = 0;
    virtual void setPlaybackDevice(const QString& name, int id) = 0;
    // Makes the desktop start the middleware at log-on, or no longer; false when that failed.
    virtual bool setMiddlewareAutostart(bool on) = 0;
};

// Everything a settings page is built with.
struct SettingsServices {
    PageServices& pages;
    SettingsDialogs& dialogs;
    SettingsStart start = {};
    // None: the telephone set-up page lists no devices and its recorder does nothing.
    TelephoneSetupSystem* telephone = nullptr;
};

}  // namespace kolm::manager
