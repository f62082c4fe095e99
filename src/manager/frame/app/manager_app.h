#pragma once

#include <QString>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frame/app/language_table.h"
#include "frame/app/manager_config.h"
#include "frame/app/manager_fonts.h"
#include "frame/app/manager_settings_access.h"
#include "frame/app/single_instance.h"
#include "frame/app/start_options.h"
#include "shared/trace.h"
#include "frame/app/ui_language.h"
#include "platform/audio_devices.h"

namespace kolm::manager {

// What the application object runs on: real backends in the program, fakes in tests.
struct ManagerAppServices {
    SingleInstance& instance;
    platform::AudioDeviceList& audio;
    ManagerSettingsAccess& settings;
    // Shows a warning box with this text; empty: nobody to show it to.
    std::function<void(const QString&)> showWarning;
};

// How the program was started.
struct ManagerStartContext {
    std::filesystem::path installFolder;
    std::vector<std::string> arguments;  // without the program name
    std::string locale;                  // the user's locale for messages, e.g. "zh_TW.UTF-8"
    shared::Trace trace;
    // The user's cache folder for the manager: a default skin is painted there when the installed
    // one is missing. Empty: none is painted.
    std::filesystem::path cacheFolder = {};
};

// The manager's application object: one per run, owned by main() and handed to the main window and
// its pages. It checks that it is the only manager and that the middleware started it, loads the UI
// texts, reads the configuration file, picks the playback device and describes the shared fonts.
class CManagerApp {
public:
    enum class StartResult {
        Run,                     // everything is ready: run the main window
        SecondInstance,          // another manager runs and was asked to show itself
        NotStartedByMiddleware,  // the feature tags are missing: end without a word
        LanguageFailed,          // no language file could be used (the user was told)
    };

    static constexpr std::string_view kLanguageFilePrefix = "ORVANELindrelRes";
    static constexpr std::string_view kLanguageFileSuffix = ".dll";
    static constexpr std::string_view kLanguageFailureText = "Failed to find resource file!";

    CManagerApp(ManagerAppServices services, ManagerStartContext context);
    ~CManagerApp();
    CManagerApp(const CManagerApp&) = delete;
    CManagerApp& operator=(const CManagerApp&) = delete;

    // The start-up, up to the point where the main window runs.
    StartResult InitInstance();
    // The end of the run, after the main window closed: the language table goes first.
    void ExitInstance();

    // The UI text of `key` (exact, case-sensitive); empty when the loaded language lacks it.
    QString GetUiString(const QString& key) const;
    QString GetUiString(std::string_view key) const;
    QString GetUiString(const char* key) const { return GetUiString(std::string_view(key)); }

    // Loads the language `index` (0 English, 1 Simplified, 2 Traditional Chinese; anything else: by
    // the system language). False when that language is the one already loaded, or when no language
    // file can be used (the user is told, and the texts loaded before stay). A file that gives no
    // texts (missing, empty, UTF-16, garbage) is replaced by the English one; the user is told once
    // what was wrong, in the trace and in a warning.
    bool LoadLanguageStrings(int index);
    int languageIndex() const { return languageIndex_; }
    // <install>/ORVANELindrelRes<code>.dll
    std::filesystem::path languageFile(LanguageIndex index) const;

    // Refills PlaybackDeviceList from the sound system.
    void EnumerateOutputDevices();
    // The output (input) device whose name, without blanks at its ends, equals `name` ignoring case;
    // -1 when none does. Asks the sound system afresh.
    int FindOutputDevice(const QString& name) const;
    int FindInputDevice(const QString& name) const;
    // The playback devices by name, in device-id order, without blanks at their ends.
    const QStringList& PlaybackDeviceList() const { return playbackDevices_; }

    // Refills the device list and takes the saved playback device (VM/PLAYDEV); when that one is
    // gone, the first device becomes the playback device and is saved. At start-up and whenever
    // devices come or go.
    void ResolvePlaybackDevice();
    const QString& playbackDeviceName() const { return playbackDeviceName_; }
    int playbackDeviceId() const { return playbackDeviceId_; }
    // The settings page's choice (the caller saves it).
    void setPlaybackDevice(const QString& name, int id);

    // A settings file could not be written: tells the user once per file, with its name (a
    // warning box and the trace).
    void ReportUnwritableFile(const std::filesystem::path& file);

    // Whoever builds the main window says how to raise it when a later start asks for it.
    void setRaiseMainWindow(std::function<void()> raise);

    const std::filesystem::path& installFolder() const { return context_.installFolder; }
    const std::filesystem::path& configFile() const { return config_.file(); }
    const std::filesystem::path& skinFolder() const { return skinFolder_; }
    const std::filesystem::path& defaultSkinFolder() const { return defaultSkinFolder_; }
    // <install>/Help/ENU/ or <install>/Help/CHT/
    const std::filesystem::path& helpFolder() const { return helpFolder_; }

    const StartOptions& startOptions() const { return options_; }
    bool gateway() const { return options_.gateway; }
    bool settingsOnly() const { return settingsOnly_; }
    int hasVoicemail() const { return hasVoicemail_; }
    // Set unless the product is the one the language files name ("ZEMBRA" is then shown as
    // "Pavrin").
    bool replacesProductName() const { return replaceProductName_; }

    const FontSpec& smallFont() const { return smallFont_; }
    const FontSpec& largeFont() const { return largeFont_; }
    const QString& fontFace() const { return fontFace_; }

    const shared::Trace& trace() const { return context_.trace; }

private:
    void readProductVariant();
    void chooseHelpFolder();
    // A configured skin folder that is missing gives way to the default skin, a missing default
    // skin to one painted into the cache folder; the user is told once.
    void checkSkinFolders();
    // <cache>/Skin/, painted when it is not there yet; empty when it cannot be painted.
    std::filesystem::path paintedDefaultSkin();
    // Tells the user (a warning box) and the trace.
    void warn(const QString& text);

    ManagerAppServices services_;
    ManagerStartContext context_;
    StartOptions options_;
    SystemLanguage systemLanguage_;
    ManagerConfig config_;
    std::filesystem::path skinFolder_;
    std::filesystem::path defaultSkinFolder_;
    std::filesystem::path helpFolder_;
    QString fontFace_;
    FontSpec smallFont_;
    FontSpec largeFont_;
    QString playbackDeviceName_;
    int playbackDeviceId_ = -1;
    QStringList playbackDevices_;
    bool settingsOnly_ = false;
    int hasVoicemail_ = 0;
    bool replaceProductName_ = true;
    int languageIndex_ = -1;
    std::unique_ptr<LanguageTable> languageTable_;
    std::set<std::filesystem::path> unwritableFiles_;  // the user was told about these
};

}  // namespace kolm::manager
