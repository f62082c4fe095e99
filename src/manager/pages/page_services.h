#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "audio/shared_wave_player.h"
#include "data/profile_store.h"
#include "frame/window/main_window_host.h"
#include "pages/contact_directory.h"
#include "platform/desktop_bus.h"
#include "shared/message_codes.h"

class QWidget;

namespace kolm::manager {

class CManagerDlg;

// The pages' way to ring the middleware with a change code.
class MiddlewareNotifier {
public:
    virtual ~MiddlewareNotifier() = default;
    virtual void NotifyMiddleware(shared::ChangeCode code, platform::LParam value) = 0;
};

// Rings through the main window's link; the window is set once it exists (the pages are built
// while it is being constructed and ring nothing before it is).
class MainWindowNotifier final : public MiddlewareNotifier {
public:
    void setWindow(CManagerDlg* window) { window_ = window; }
    void NotifyMiddleware(shared::ChangeCode code, platform::LParam value) override;
    // The main menu's voicemail button, in its unheard look or not.
    void SetVoicemailButtonState(bool unheard);

private:
    CManagerDlg* window_ = nullptr;
};

// What the text input dialog asks.
struct TextRequest {
    QString title;
    QString label;
    QString initialText;
    int maxLength = 0;        // 0: no limit
    QString validCharacters;  // empty: every character
    bool allowEmpty = true;
    QString errorText;  // shown when an empty text is refused
    bool showHelpButton = false;
    QString helpFile;  // empty: the help button only says there is no help
    int helpSizeMode = 0;
};

// A held call as the held-calls dialog lists it.
struct HeldCallRow {
    QString callId;
    QString name;
    QString handle;
};

// The modal boxes the pages open. The program runs real dialogs; tests answer them at once.
class PageDialogs {
public:
    virtual ~PageDialogs() = default;
    // A Yes/No question with the exclamation icon; true on Yes.
    virtual bool confirm(QWidget* parent, const QString& title, const QString& text) = 0;
    // The entered text on OK, nothing on cancel.
    virtual std::optional<QString> askText(QWidget* parent, const TextRequest& request) = 0;
    // The index of the held call chosen for resuming, nothing when none was.
    virtual std::optional<int> chooseHeldCall(QWidget* parent, const std::vector<HeldCallRow>& calls) = 0;
    // A local help page; an empty help folder gives the question box instead (the caller decides).
    virtual void showHelp(QWidget* parent, const QString& file, const QString& title, int sizeMode) = 0;
    // An information box with the question icon.
    virtual void question(QWidget* parent, const QString& title, const QString& text) = 0;
    // The name to save a voice message under in `folder` (which holds `names`), as typed; nothing
    // on cancel.
    virtual std::optional<QString> askMessageName(QWidget* parent, const QString& folder, const QStringList& names,
                                                  const QString& proposed) = 0;
};

// The playback device the settings chose: its name and its index in the device list (-1: none).
struct PlaybackDevice {
    QString name;
    int id = -1;
};

// The sound the pages share: the manager's one player, the chosen playback device and the main
// menu's voicemail look. Without a player nothing plays.
struct PageSound {
    SharedWavePlayer* player = nullptr;
    std::function<PlaybackDevice()> device;
    // Switches the main menu's voicemail button to its unheard look, or back.
    std::function<void(bool unheard)> voicemailLook;
    // Copies a message into the voice-reserve folder, replacing a file there; none: on a thread of
    // its own that nobody waits for.
    std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)> copyFile;
};

// Everything a page is built with.
struct PageServices {
    MainWindowHost& host;
    ProfileStore& store;
    MiddlewareNotifier& notifier;
    PageDialogs& dialogs;
    // The phonebook's friends, shared with the pages that show names for handles.
    ContactDirectory& contacts;
    // The handset has a telephone-line gateway: contacts have telephone numbers.
    bool gateway = false;
    PageSound sound = {};
};

}  // namespace kolm::manager
