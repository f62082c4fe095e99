/*
 * Runs the manager's start-up in a fixed order and then serves the resulting state to the rest of
 * the program. InitInstance claims the single instance and requires the middleware tags. It then
 * reads and repairs the skin folders, loads the UI texts, picks the help folder, resolves the
 * playback device and describes the two fonts. The product variant is read before the texts
 * because LoadLanguageStrings hands replaceProductName_ to the language table. Warnings go through
 * warn, which writes the trace and, when a showWarning callback is set, shows a box.
 */
#include "manager_app.h"

#include <QDir>
#include <system_error>

#include "shared/settings_path.h"
#include "skin_writer.h"

namespace kolm::manager {

namespace {
// Pixel heights for MakeFont, which sets a pixel size only when the height is above zero.
constexpr int kSmallFontHeight = 15;
constexpr int kLargeFontHeight = 16;
// The help folder is <install>/Help/<code>/, with the code picked from the system language.
constexpr std::string_view kHelpFolderName = "Help";
constexpr std::string_view kEnglishHelp = "ENU";
constexpr std::string_view kTraditionalChineseHelp = "CHT";

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Returns the index of the first device whose name, trimmed of whitespace, equals name ignoring
// case, or -1. The name argument itself is not trimmed here.
int FindDevice(const std::vector<std::string>& devices, const QString& name) {
    for (std::size_t id = 0; id < devices.size(); ++id) {
        if (FromUtf8(devices[id]).trimmed().compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(id);
    }
    return -1;
}
}  // namespace

// options_, systemLanguage_ and config_ read context_ after it was moved in, which works because
// members are initialized in declaration order and context_ is declared before them.
CManagerApp::CManagerApp(ManagerAppServices services, ManagerStartContext context)
    : services_(std::move(services)),
      context_(std::move(context)),
      options_(ParseStartOptions(context_.arguments)),
      systemLanguage_(SystemLanguageOfLocale(context_.locale)),
      config_(context_.installFolder),
      fontFace_(QString::fromLatin1(kFontFace)) {}

CManagerApp::~CManagerApp() = default;

CManagerApp::StartResult CManagerApp::InitInstance() {
    // Only HeldByAnother ends the start; Unavailable carries on, so the program still runs without
    // a session bus.
    switch (services_.instance.claim()) {
    case SingleInstance::Claim::Owner: break;
    case SingleInstance::Claim::HeldByAnother:
        trace().line(services_.instance.activateOwner() ? "already running: asked it to show itself"
                                                             : "already running: it did not answer");
        return StartResult::SecondInstance;
    case SingleInstance::Claim::Unavailable:
        trace().line("no session bus: running without the single-instance check");
        break;
    }
    // Checked after the claim, so a second start without the tags still asks the running manager
    // to show itself.
    if (!options_.fromMiddleware) return StartResult::NotStartedByMiddleware;

    defaultSkinFolder_ = config_.defaultSkinFolder();
    skinFolder_ = config_.skinFolder();
    // Must come before LoadLanguageStrings, which stores the texts with replaceProductName_ as it
    // stands at that moment.
    readProductVariant();

    checkSkinFolders();

    trace().line("Get String Resource!");
    // An absent or empty LANGUAGE/DEFAULT becomes -1, which is not one of the language numbers, so
    // the system language decides.
    if (!LoadLanguageStrings(config_.languageIndex().value_or(-1))) return StartResult::LanguageFailed;
    chooseHelpFolder();

    trace().line("Get Play Device!");
    ResolvePlaybackDevice();
    hasVoicemail_ = services_.settings.hasVoicemail();

    trace().line("Create Font!");
    largeFont_ = {fontFace_, kLargeFontHeight};
    smallFont_ = {fontFace_, kSmallFontHeight};

    trace().line("Start UI!");
    settingsOnly_ = options_.settingsOnly;
    return StartResult::Run;
}

void CManagerApp::ExitInstance() {
    // reset on an empty pointer does nothing, so a second ExitInstance is harmless.
    if (languageTable_) languageTable_->clear();
    languageTable_.reset();
}

void CManagerApp::readProductVariant() {
    // contains compares case-sensitively, so the product name is upper-cased first; a missing name
    // arrives as the default product name.
    const QString product = FromUtf8(services_.settings.productName()).toUpper();
    replaceProductName_ = !product.contains(kWrittenProductName);
}

void CManagerApp::chooseHelpFolder() {
    const std::string_view language =
        UsesTraditionalChineseHelp(systemLanguage_) ? kTraditionalChineseHelp : kEnglishHelp;
    // The trailing empty element makes the path end in a separator, e.g. <install>/Help/ENU/.
    helpFolder_ = context_.installFolder / kHelpFolderName / language / "";
}

QString CManagerApp::GetUiString(const QString& key) const {
    // Before the first successful load there is no table, so every key gives an empty string.
    return languageTable_ ? languageTable_->text(key) : QString();
}

QString CManagerApp::GetUiString(std::string_view key) const { return GetUiString(FromUtf8(key)); }

std::filesystem::path CManagerApp::languageFile(LanguageIndex index) const {
    std::string name(kLanguageFilePrefix);
    name += kLanguageCodes[index];
    name += kLanguageFileSuffix;
    return context_.installFolder / name;
}

bool CManagerApp::LoadLanguageStrings(int index) {
    LanguageIndex chosen = kEnglish;
    // A valid index equal to the loaded one returns false without reading any file. An invalid
    // index falls to the system language and is never compared with languageIndex_.
    if (IsLanguageIndex(index)) {
        if (index == languageIndex_) return false;
        chosen = static_cast<LanguageIndex>(index);
    } else {
        chosen = LanguageForSystem(systemLanguage_);
    }
    LanguageFileProblem problem = LanguageFileProblem::None;
    std::vector<LanguageEntry> entries = ReadLanguageFile(languageFile(chosen), &problem);
    // An empty result stands for every failure; problem says which one, and the message names the
    // file and that problem.
    if (entries.empty()) {
        QString what = QStringLiteral("The language file %1 %2.")
                           .arg(QString::fromStdString(languageFile(chosen).string()),
                                QString::fromLatin1(DescribeLanguageFileProblem(problem)));
        // English is tried only as a fallback for another language; when English itself was
        // chosen, nothing more is tried.
        if (chosen != kEnglish) {
            entries = ReadLanguageFile(languageFile(kEnglish), &problem);
            if (!entries.empty()) {
                chosen = kEnglish;
                what += QStringLiteral(" The English texts are used instead.");
            } else {
                what += QStringLiteral(" The English file %1 %2.")
                            .arg(QString::fromStdString(languageFile(kEnglish).string()),
                                 QString::fromLatin1(DescribeLanguageFileProblem(problem)));
            }
        }
        // With no texts at all, kLanguageFailureText leads the message on a line of its own.
        if (entries.empty()) what = FromUtf8(kLanguageFailureText) + QLatin1Char('\n') + what;
        warn(what);
        // On failure languageIndex_ and the earlier table stay as they were, so retrying the same
        // index reads the files again.
        if (entries.empty()) return false;
    }
    languageIndex_ = chosen;
    // The table is created once and refilled by later loads.
    if (!languageTable_) languageTable_ = std::make_unique<LanguageTable>();
    languageTable_->store(entries, replaceProductName_);
    return true;
}

void CManagerApp::warn(const QString& text) {
    trace().line(text.toStdString());
    if (services_.showWarning) services_.showWarning(text);
}

// The checks run in order, and the second may move both folders to the painted skin. Example:
// SKIN/DEFAULT=Blue with neither <install>/Blue/ nor <install>/Skin/ present gives skinFolder_ =
// <cache>/Skin/ and one two-line warning.
void CManagerApp::checkSkinFolders() {
    const auto folderText = [](const std::filesystem::path& folder) { return QString::fromStdString(folder.string()); };
    std::error_code error;
    QString what;
    // The error_code overload keeps is_directory from throwing; a folder that cannot be examined
    // counts as missing.
    if (skinFolder_ != defaultSkinFolder_ && !std::filesystem::is_directory(skinFolder_, error)) {
        what = QStringLiteral("The skin folder %1 is missing. The default skin is used instead.").arg(folderText(skinFolder_));
        skinFolder_ = defaultSkinFolder_;
    }
    if (!std::filesystem::is_directory(defaultSkinFolder_, error)) {
        if (!what.isEmpty()) what += QLatin1Char('\n');
        const std::filesystem::path painted = paintedDefaultSkin();
        if (painted.empty()) {
            what += QStringLiteral("The default skin folder %1 is missing. The window has no pictures.")
                        .arg(folderText(defaultSkinFolder_));
        } else {
            what += QStringLiteral("The default skin folder %1 is missing. A default skin painted into %2 is used.")
                        .arg(folderText(defaultSkinFolder_), folderText(painted));
            // A skin folder equal to the default one follows it to the painted copy.
            if (skinFolder_ == defaultSkinFolder_) skinFolder_ = painted;
            defaultSkinFolder_ = painted;
        }
    }
    if (!what.isEmpty()) warn(what);
}

std::filesystem::path CManagerApp::paintedDefaultSkin() {
    if (context_.cacheFolder.empty()) return {};
    const std::filesystem::path skin = context_.cacheFolder / kDefaultSkinFolderName / "";
    std::error_code error;
    if (std::filesystem::is_directory(skin, error)) return skin;
    // Painted beside it and renamed into place, so that a half-painted skin is never taken.
    const std::filesystem::path scratch = context_.cacheFolder / "skin-painting";
    // Leftovers of an interrupted painting are removed before painting again.
    std::filesystem::remove_all(scratch, error);
    std::filesystem::create_directories(scratch, error);
    // Each call taking an error_code resets it, so error here reflects create_directories alone; a
    // failed removal before it does not stop the painting.
    if (error || !assets::WriteSkinImages(QDir(QString::fromStdString(scratch.string())))) {
        std::filesystem::remove_all(scratch, error);
        return {};
    }
    // The target is skin without its trailing separator, <cache>/Skin; a failed rename is caught
    // by the is_directory check below.
    std::filesystem::rename(scratch / kDefaultSkinFolderName, skin.parent_path(), error);
    std::filesystem::remove_all(scratch, error);
    return std::filesystem::is_directory(skin, error) ? skin : std::filesystem::path();
}

void CManagerApp::EnumerateOutputDevices() {
    playbackDevices_.clear();
    // Names are trimmed so that list entries compare the same way as in FindDevice.
    for (const std::string& device : services_.audio.outputDevices()) playbackDevices_.append(FromUtf8(device).trimmed());
}

// The devices are fetched again on each call, so the index may not match PlaybackDeviceList if
// devices changed since it was filled.
int CManagerApp::FindOutputDevice(const QString& name) const { return FindDevice(services_.audio.outputDevices(), name); }

int CManagerApp::FindInputDevice(const QString& name) const { return FindDevice(services_.audio.inputDevices(), name); }

void CManagerApp::ResolvePlaybackDevice() {
    EnumerateOutputDevices();
    playbackDeviceName_ = FromUtf8(services_.settings.playDevice());
    playbackDeviceId_ = FindOutputDevice(playbackDeviceName_);
    // With no devices at all, the saved name stays, the id remains -1 and nothing is written.
    if (playbackDeviceId_ >= 0 || playbackDevices_.isEmpty()) return;
    playbackDeviceName_ = playbackDevices_.front();
    playbackDeviceId_ = 0;
    // The shared settings file is the file setPlayDevice writes to, so it is the one reported.
    if (!services_.settings.setPlayDevice(playbackDeviceName_.toStdString())) {
        ReportUnwritableFile(shared::SettingsFilePath(context_.installFolder));
    }
}

void CManagerApp::ReportUnwritableFile(const std::filesystem::path& file) {
    // insert gives false in .second for a path already in the set, so each file is reported once
    // per run.
    if (!unwritableFiles_.insert(file).second) return;
    QString text = GetUiString("IDS_SETTINGS_NOT_SAVED");
    // A translated text without %1, or the empty text when no table is loaded, gives way to the
    // English sentence, so arg always has a place for the file name.
    if (!text.contains(QLatin1String("%1"))) text = QStringLiteral("The settings could not be saved to %1.");
    warn(text.arg(QString::fromStdString(file.string())));
}

void CManagerApp::setPlaybackDevice(const QString& name, int id) {
    playbackDeviceName_ = name;
    playbackDeviceId_ = id;
}

void CManagerApp::setRaiseMainWindow(std::function<void()> raise) {
    // The single-instance service keeps the handler and calls it when a later start asks for the
    // window.
    services_.instance.setRaiseHandler(std::move(raise));
}

}  // namespace kolm::manager
