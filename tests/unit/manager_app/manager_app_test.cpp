/*
 * Tests the start of CManagerApp and the state it keeps afterwards: the language table, help and
 * skin folders, fonts, playback device and the warnings it raises. The fixture builds an
 * installation folder in a temporary directory. makeApp wires the app to a fake single-instance
 * guard, fake audio devices, the folder's settings files, a warning sink that collects texts and a
 * trace stream. Most tests call InitInstance first and then read the results. LoadLanguageStrings,
 * FindInputDevice, FindOutputDevice and setRaiseMainWindow are also called without it.
 */
#include "frame/app/manager_app.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "../shared/temp_folder.h"
#include "../qt_test_application.h"
#include "fake/fake_audio_devices.h"
#include "frame/app/qt_translations.h"
#include "shared/profile_files.h"
#include "shared/settings_path.h"

namespace kolm::manager {
namespace {

using shared::testing::ReadBytes;
using shared::testing::TempFolder;
using shared::testing::WriteBytes;

// The test sets claim_ to choose what the app is told. activateOwner counts its calls and always
// succeeds, and the stored raise handler lets a test fire it by hand.
class FakeSingleInstance final : public SingleInstance {
public:
    Claim claim() override { return claim_; }
    bool activateOwner() override {
        ++activations;
        return true;
    }
    void setRaiseHandler(std::function<void()> raise) override { raise_ = std::move(raise); }

    Claim claim_ = Claim::Owner;
    int activations = 0;
    std::function<void()> raise_;
};

// Default first argument: with it InitInstance returns Run, while "#WITHINFO" alone gives
// NotStartedByMiddleware.
constexpr const char* kMiddlewareTags = "#WITHTA#WITHINFO#MCUVERSION_0_";

// An installation folder with one language file per language, each naming its own language, and
// an (empty) default skin folder.
class ManagerAppTest : public ::testing::Test {
protected:
    // Each file's IDS_LANGUAGE is its own code, so a test can see which file was loaded. IDS_TITLE
    // holds the upper-case product name for the replacement tests.
    ManagerAppTest() {
        std::filesystem::create_directories(folder_ / "Skin");
        for (const char* code : {"Enu", "Chs", "Cht"}) {
            WriteBytes(folder_ / (std::string("ORVANELindrelRes") + code + ".dll"),
                       std::string("[STRING]\nIDS_LANGUAGE=") + code + "\nIDS_TITLE=Orvane ZEMBRA " + code + "\n");
        }
    }

    // trace_ and cacheFolder_ are passed in here, so tests set them before calling makeApp. Each
    // warning the app raises is appended to warnings_.
    std::unique_ptr<CManagerApp> makeApp(std::vector<std::string> arguments = {kMiddlewareTags},
                                         std::string locale = "en_US.UTF-8") {
        return std::make_unique<CManagerApp>(
            ManagerAppServices{instance_, audio_, settings_, [this](const QString& text) { warnings_.push_back(text); }},
            ManagerStartContext{folder_.path(), std::move(arguments), std::move(locale),
                                shared::Trace("KolmVMail", trace_, traceOut_), cacheFolder_});
    }
    void writeSetting(std::string_view section, std::string_view key, std::string_view value) {
        ASSERT_TRUE(files_.writeText(settingsFile(), section, key, value));
    }
    void writeConfig(std::string_view section, std::string_view key, std::string_view value) {
        ASSERT_TRUE(files_.writeText(folder_ / "OrvaneLindrel.dll", section, key, value));
    }
    std::filesystem::path settingsFile() const { return shared::SettingsFilePath(folder_.path()); }
    // The "<missing>" default keeps an absent entry apart from an empty one.
    std::string savedPlayDevice() { return files_.readText(settingsFile(), "VM", "PLAYDEV", "<missing>"); }

    TempFolder folder_;
    FakeSingleInstance instance_;
    platform::fake::FakeAudioDevices audio_;
    // Built from folder_, which is declared earlier and so is already constructed when this runs.
    ProfileSettingsAccess settings_{folder_.path()};
    shared::ProfileFiles files_;
    std::vector<QString> warnings_;
    bool trace_ = false;
    std::ostringstream traceOut_;
    std::filesystem::path cacheFolder_;
};

TEST_F(ManagerAppTest, StartsReadyWithTheTagsOfTheMiddleware) {
    // With these tags gateway() is true. The default English locale with no language setting gives
    // the English file and ENU help.
    auto app = makeApp({"#WITHGBOX#WITHTA#WITHINFO#MCUVERSION_7_"});
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_TRUE(app->gateway());
    EXPECT_FALSE(app->settingsOnly());
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QStringLiteral("Enu"));
    EXPECT_EQ(app->helpFolder(), folder_.path() / "Help" / "ENU" / "");
    EXPECT_EQ(app->configFile(), folder_.path() / "OrvaneLindrel.dll");
    EXPECT_EQ(app->largeFont(), (FontSpec{QStringLiteral("Arial"), 16}));
    EXPECT_EQ(app->smallFont(), (FontSpec{QStringLiteral("Arial"), 15}));
    EXPECT_TRUE(warnings_.empty());
}

// Nothing past the tag check runs: no language is loaded, no output device is queried and nothing
// is reported.
TEST_F(ManagerAppTest, EndsSilentlyWithoutTheTagsOfTheMiddleware) {
    auto app = makeApp({"#WITHINFO"});
    EXPECT_EQ(app->InitInstance(), CManagerApp::StartResult::NotStartedByMiddleware);
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QString());
    EXPECT_TRUE(warnings_.empty());
    EXPECT_EQ(audio_.outputQueries(), 0);
}

TEST_F(ManagerAppTest, SettingsPageTagStartsTheSettingsOnlyWindow) {
    auto app = makeApp({"#WITHTA#WITHINFO#MCUVERSION_0_#ORVANEVER#SETTINGPAGE"});
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_TRUE(app->settingsOnly());
    EXPECT_FALSE(app->gateway());
}

// The running owner is asked once to show itself, and the language table stays empty.
TEST_F(ManagerAppTest, SecondStartAsksTheFirstToShowItselfAndEnds) {
    instance_.claim_ = SingleInstance::Claim::HeldByAnother;
    auto app = makeApp();
    EXPECT_EQ(app->InitInstance(), CManagerApp::StartResult::SecondInstance);
    EXPECT_EQ(instance_.activations, 1);
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QString());
}

TEST_F(ManagerAppTest, RunsWithoutABusToCheckOn) {
    // When the guard cannot be used, the app still starts and asks no owner to show itself.
    instance_.claim_ = SingleInstance::Claim::Unavailable;
    auto app = makeApp();
    EXPECT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(instance_.activations, 0);
}

TEST_F(ManagerAppTest, RaiseHookReachesTheInstanceGuard) {
    auto app = makeApp();
    int raised = 0;
    // Called before InitInstance: the hook reaches the guard through setRaiseHandler, so firing
    // the guard's handler calls it.
    app->setRaiseMainWindow([&raised] { ++raised; });
    ASSERT_TRUE(instance_.raise_);
    instance_.raise_();
    EXPECT_EQ(raised, 1);
}

struct LanguageCase {
    const char* name;
    const char* configured;  // LANGUAGE/DEFAULT; nullptr: absent
    const char* locale;
    const char* language;
    const char* helpFolder;
};

class ManagerLanguageTest : public ManagerAppTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(ManagerLanguageTest, PicksTheLanguageFileAndHelpFolder) {
    const LanguageCase& c = GetParam();
    // LANGUAGE/DEFAULT is written to the configuration file only when the case gives a value.
    if (c.configured != nullptr) writeConfig("LANGUAGE", "DEFAULT", c.configured);
    auto app = makeApp({kMiddlewareTags}, c.locale);
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QString::fromLatin1(c.language));
    EXPECT_EQ(app->helpFolder(), folder_.path() / "Help" / c.helpFolder / "");
}

// Traced cases: a configured 0, 1 or 2 picks Enu, Chs or Cht whatever the locale, and a leading
// number counts, so "1abc" gives Chs. The values 7, -1 and empty fall back to the locale. zh_TW,
// zh_HK and zh_MO give Cht, zh_CN and zh_SG give Chs, and others give Enu. The help folder follows
// the locale alone: CHT for those three locales, ENU otherwise, so "2" on en_US shows Cht texts
// with ENU help.
INSTANTIATE_TEST_SUITE_P(
    Choices, ManagerLanguageTest,
    ::testing::Values(LanguageCase{"ConfiguredTraditionalOnEnglish", "2", "en_US.UTF-8", "Cht", "ENU"},
                      LanguageCase{"ConfiguredTraditionalOnSimplified", "2", "zh_CN.UTF-8", "Cht", "ENU"},
                      LanguageCase{"ConfiguredEnglishOnTaiwan", "0", "zh_TW.UTF-8", "Enu", "CHT"},
                      LanguageCase{"ConfiguredSimplifiedWithTrailingText", "1abc", "en_US", "Chs", "ENU"},
                      LanguageCase{"OutOfRangeMeansSystem", "7", "zh_TW.UTF-8", "Cht", "CHT"},
                      LanguageCase{"NegativeMeansSystem", "-1", "zh_CN", "Chs", "ENU"},
                      LanguageCase{"EmptyMeansSystem", "", "zh_SG", "Chs", "ENU"},
                      LanguageCase{"AbsentEnglish", nullptr, "en_US.UTF-8", "Enu", "ENU"},
                      LanguageCase{"AbsentTaiwan", nullptr, "zh_TW.UTF-8", "Cht", "CHT"},
                      LanguageCase{"AbsentChina", nullptr, "zh_CN.UTF-8", "Chs", "ENU"},
                      LanguageCase{"AbsentHongKong", nullptr, "zh_HK.UTF-8", "Cht", "CHT"},
                      LanguageCase{"AbsentMacau", nullptr, "zh_MO", "Cht", "CHT"},
                      LanguageCase{"AbsentSingapore", nullptr, "zh_SG", "Chs", "ENU"},
                      LanguageCase{"AbsentPosix", nullptr, "C", "Enu", "ENU"}),
    [](const auto& info) { return std::string(info.param.name); });

// The setting is written only from the second case on, and each write replaces the last, so the
// absent case must come first. Without PRODUCT, or with PRODUCT equal to the replacement name, the
// upper-case name is replaced. Another letter case or extra words keep the text as written, and
// replacesProductName reports which of these happened.
TEST_F(ManagerAppTest, ProductNameInTextsFollowsTheProduct) {
    const struct {
        const char* product;  // nullptr: absent
        const char* title;
    } cases[] = {
        {nullptr, "Orvane Pavrin Enu"},
        {"Orvane Pavrin", "Orvane Pavrin Enu"},
        {"orvane zembra", "Orvane ZEMBRA Enu"},
        {"Orvane Zembra Plus", "Orvane ZEMBRA Enu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product ? c.product : "(absent)");
        if (c.product != nullptr) writeSetting("CUSTOMER", "PRODUCT", c.product);
        auto app = makeApp();
        ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
        EXPECT_EQ(app->GetUiString("IDS_TITLE"), QString::fromLatin1(c.title));
        EXPECT_EQ(app->replacesProductName(), std::string_view(c.title).find("Pavrin") != std::string_view::npos);
    }
}

TEST_F(ManagerAppTest, MissingKeyGivesEmptyText) {
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    // A later load replaces the table chosen at start.
    ASSERT_TRUE(app->LoadLanguageStrings(kTraditionalChinese));
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QStringLiteral("Cht"));
    EXPECT_EQ(app->GetUiString("IDS_NOT_THERE"), QString());
    EXPECT_EQ(app->GetUiString("ids_language"), QString());
}

// A language file that gives no texts, as it lies in the installation folder; nullptr: no file.
struct BadLanguageFile {
    const char* name;
    std::optional<std::string> content;
    const char* problem;  // what the warning says about it
};

// Puts two fixed bytes first, then each character followed by a zero byte; only ASCII input fits
// this scheme.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// Blank content counts as empty, since the second entry expects "is empty". The length 16 keeps
// the embedded zero bytes in the binary sample.
const BadLanguageFile kBadLanguageFiles[] = {
    {"empty", std::string(), "is empty"},
    {"blank", std::string(" \r\n\n"), "is empty"},
    {"binary garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "is not UTF-8 text"},
    {"bad UTF-8", std::string("\xC3\x28\xFF\xFE garbage \xE2\x82"), "is not UTF-8 text"},
    {"UTF-16", Utf16Le("[STRING]\r\nIDS_LANGUAGE=Cht\r\n"), "is not UTF-8 text"},
    {"no STRING section", std::string("[OTHER]\nIDS_LANGUAGE=Cht\n"), "holds no texts in section [STRING]"},
    {"missing", std::nullopt, "is missing"},
};

TEST_F(ManagerAppTest, UnusableLanguageFileFallsBackToEnglishWithOneWarning) {
    const auto file = folder_ / "ORVANELindrelResCht.dll";
    writeConfig("LANGUAGE", "DEFAULT", "2");
    trace_ = true;
    // Each round removes the file and rewrites it only when content is given, then clears warnings
    // and trace, so no round sees another round's results.
    for (const BadLanguageFile& bad : kBadLanguageFiles) {
        SCOPED_TRACE(bad.name);
        std::filesystem::remove(file);
        if (bad.content) WriteBytes(file, *bad.content);
        warnings_.clear();
        traceOut_.str({});
        auto app = makeApp();
        ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
        EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QStringLiteral("Enu"));
        EXPECT_EQ(app->languageIndex(), kEnglish);
        // Expects exactly one warning naming the file, its problem and the fallback. With trace_
        // on, the same text must also appear in the trace.
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_TRUE(warnings_[0].contains(QString::fromStdString(file.string()))) << warnings_[0].toStdString();
        EXPECT_TRUE(warnings_[0].contains(QString::fromLatin1(bad.problem))) << warnings_[0].toStdString();
        EXPECT_TRUE(warnings_[0].contains(QStringLiteral("English texts are used"))) << warnings_[0].toStdString();
        EXPECT_NE(traceOut_.str().find(warnings_[0].toStdString()), std::string::npos);
    }
}

TEST_F(ManagerAppTest, UnusableEnglishFileEndsTheStartWithTheResourceFailure) {
    const auto file = folder_ / "ORVANELindrelResEnu.dll";
    writeConfig("LANGUAGE", "DEFAULT", "0");
    // English is the last fallback: when its file is unusable the start fails, and the one warning
    // still names the problem.
    for (const BadLanguageFile& bad : kBadLanguageFiles) {
        SCOPED_TRACE(bad.name);
        std::filesystem::remove(file);
        if (bad.content) WriteBytes(file, *bad.content);
        warnings_.clear();
        auto app = makeApp();
        EXPECT_EQ(app->InitInstance(), CManagerApp::StartResult::LanguageFailed);
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_TRUE(warnings_[0].startsWith(QStringLiteral("Failed to find resource file!")));
        EXPECT_TRUE(warnings_[0].contains(QString::fromLatin1(bad.problem))) << warnings_[0].toStdString();
    }
}

TEST_F(ManagerAppTest, LanguageFailsWhenNeitherTheChosenNorTheEnglishFileCanBeUsed) {
    std::filesystem::remove(folder_ / "ORVANELindrelResEnu.dll");
    WriteBytes(folder_ / "ORVANELindrelResChs.dll", "");
    writeConfig("LANGUAGE", "DEFAULT", "1");
    auto app = makeApp();
    // Chs is empty and Enu is missing, and one warning carries both problems rather than one
    // warning each.
    EXPECT_EQ(app->InitInstance(), CManagerApp::StartResult::LanguageFailed);
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(warnings_[0].startsWith(QStringLiteral("Failed to find resource file!")));
    EXPECT_TRUE(warnings_[0].contains(QStringLiteral("is empty")));
    EXPECT_TRUE(warnings_[0].contains(QStringLiteral("is missing")));
}

TEST_F(ManagerAppTest, LoadingTheCurrentLanguageAgainFails) {
    // Without InitInstance, loading the language that is already current returns false, while
    // switching to another one succeeds.
    auto app = makeApp();
    EXPECT_TRUE(app->LoadLanguageStrings(kSimplifiedChinese));
    EXPECT_EQ(app->languageIndex(), kSimplifiedChinese);
    EXPECT_FALSE(app->LoadLanguageStrings(kSimplifiedChinese));
    EXPECT_TRUE(app->LoadLanguageStrings(kEnglish));
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QStringLiteral("Enu"));
}

TEST_F(ManagerAppTest, ExitDropsTheLanguageTable) {
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    // ExitInstance empties the table, so later lookups give empty text.
    app->ExitInstance();
    EXPECT_EQ(app->GetUiString("IDS_LANGUAGE"), QString());
}

TEST_F(ManagerAppTest, SavedPlaybackDeviceIsFoundIgnoringCaseAndBlanks) {
    // Device names are matched with leading and trailing blanks ignored and letter case ignored,
    // so the saved lower-case name finds index 1. The saved name stays as written, and the list
    // shows trimmed names.
    audio_.setOutputDevices({" Built-in Audio ", "Orvane USB VOIP Device"});
    writeSetting("VM", "PLAYDEV", "orvane usb voip device");
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(app->playbackDeviceId(), 1);
    EXPECT_EQ(app->playbackDeviceName(), QStringLiteral("orvane usb voip device"));
    EXPECT_EQ(app->PlaybackDeviceList(),
              (QStringList{QStringLiteral("Built-in Audio"), QStringLiteral("Orvane USB VOIP Device")}));
    EXPECT_EQ(savedPlayDevice(), "orvane usb voip device");
}

TEST_F(ManagerAppTest, GonePlaybackDeviceIsReplacedByTheFirstInTheSettingsFile) {
    // The saved device is gone, so index 0 is taken, and its trimmed name is shown and written
    // back as PLAYDEV.
    audio_.setOutputDevices({" Built-in Audio ", "HDMI Output"});
    writeSetting("VM", "PLAYDEV", "Unplugged Headset");
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(app->playbackDeviceId(), 0);
    EXPECT_EQ(app->playbackDeviceName(), QStringLiteral("Built-in Audio"));
    EXPECT_EQ(savedPlayDevice(), "Built-in Audio");
}

TEST_F(ManagerAppTest, NoOutputDeviceLeavesTheSavedNameAndNoId) {
    writeSetting("VM", "PLAYDEV", "Unplugged Headset");
    // With no output device the id is -1, the saved name is kept, and the settings file stays byte
    // for byte the same.
    const std::string before = ReadBytes(settingsFile());
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(app->playbackDeviceId(), -1);
    EXPECT_EQ(app->playbackDeviceName(), QStringLiteral("Unplugged Headset"));
    EXPECT_EQ(ReadBytes(settingsFile()), before);
}

TEST_F(ManagerAppTest, DeviceChangeResolvesThePlaybackDeviceAgain) {
    audio_.setOutputDevices({"Built-in Audio", "Orvane USB VOIP Device"});
    writeSetting("VM", "PLAYDEV", "Orvane USB VOIP Device");
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    ASSERT_EQ(app->playbackDeviceId(), 1);
    // Removing device 1 and resolving again moves to index 0 and saves that name.
    audio_.setOutputDevices({"Built-in Audio"});
    app->ResolvePlaybackDevice();
    EXPECT_EQ(app->playbackDeviceId(), 0);
    EXPECT_EQ(savedPlayDevice(), "Built-in Audio");
}

TEST_F(ManagerAppTest, FindsInputDevicesSeparately) {
    audio_.setOutputDevices({"Speakers"});
    // Input and output lists are searched separately: an output name is not found among inputs,
    // nor an input name among outputs, and an empty name gives -1.
    audio_.setInputDevices({"Webcam Microphone", "  Orvane USB VOIP Device"});
    auto app = makeApp();
    EXPECT_EQ(app->FindInputDevice(QStringLiteral("ORVANE USB VOIP DEVICE")), 1);
    EXPECT_EQ(app->FindInputDevice(QStringLiteral("Speakers")), -1);
    EXPECT_EQ(app->FindOutputDevice(QStringLiteral("Webcam Microphone")), -1);
    EXPECT_EQ(app->FindOutputDevice(QString()), -1);
}

TEST_F(ManagerAppTest, ReadsTheHasVoicemailFlag) {
    writeSetting("VM", "HASVOICEMAIL", "1");
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(app->hasVoicemail(), 1);
}

TEST_F(ManagerAppTest, SkinFolderComesFromTheConfigurationWhenItIsAPlainName) {
    const struct {
        const char* configured;  // nullptr: absent
        const char* folder;
    } cases[] = {{nullptr, "Skin"}, {"Blue", "Blue"}, {"", "Skin"}, {"../outside", "Skin"}, {"..", "Skin"}};
    std::filesystem::create_directories(folder_ / "Blue");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured ? c.configured : "(absent)");
        if (c.configured != nullptr) writeConfig("SKIN", "DEFAULT", c.configured);
        auto app = makeApp();
        ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
        // Folders are compared with a trailing separator, which the empty last path element adds.
        EXPECT_EQ(app->skinFolder(), folder_.path() / c.folder / "");
        EXPECT_EQ(app->defaultSkinFolder(), folder_.path() / "Skin" / "");
    }
}

TEST_F(ManagerAppTest, MissingSkinFolderGivesWayToTheDefaultSkinWithOneWarning) {
    // A configured folder that does not exist falls back to Skin, with one warning naming the
    // missing folder.
    writeConfig("SKIN", "DEFAULT", "Gone");
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    EXPECT_EQ(app->skinFolder(), folder_.path() / "Skin" / "");
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(warnings_[0].contains(QString::fromStdString((folder_.path() / "Gone" / "").string())));
}

TEST_F(ManagerAppTest, MissingDefaultSkinIsPaintedIntoTheCacheWithOneWarning) {
    kolm::testing::TestApplication();  // the painter draws text
    // With the default skin gone as well, pictures are painted under the cache folder and both
    // skin folders point there. This holds for an empty and a missing configured folder alike. One
    // warning names the missing default, and no skin-painting entry is left behind.
    std::filesystem::remove_all(folder_ / "Skin");
    cacheFolder_ = folder_ / "cache";
    const auto painted = cacheFolder_ / "Skin" / "";
    for (const char* configured : {"", "Gone"}) {
        SCOPED_TRACE(configured);
        writeConfig("SKIN", "DEFAULT", configured);
        warnings_.clear();
        auto app = makeApp();
        ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
        EXPECT_EQ(app->skinFolder(), painted);
        EXPECT_EQ(app->defaultSkinFolder(), painted);
        EXPECT_TRUE(std::filesystem::is_regular_file(painted / "Menu" / "DialMain_n.bmp"));
        ASSERT_EQ(warnings_.size(), 1u);
        EXPECT_TRUE(warnings_[0].contains(QString::fromStdString((folder_.path() / "Skin" / "").string())));
        EXPECT_FALSE(std::filesystem::exists(cacheFolder_ / "skin-painting"));
    }
    cacheFolder_.clear();  // nowhere to paint: the user hears why the window is bare
    warnings_.clear();
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    // Without a cache folder nothing is painted, and the single warning says there are no
    // pictures.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(warnings_[0].contains(QStringLiteral("no pictures")));
}

TEST_F(ManagerAppTest, UnwritableSettingsFileIsReportedOncePerFileWithItsName) {
    audio_.setOutputDevices({"Speakers"});  // the saved device is gone: the first one is to be saved
    std::filesystem::create_directory(settingsFile());  // a folder: no write reaches it
    auto app = makeApp();
    ASSERT_EQ(app->InitInstance(), CManagerApp::StartResult::Run);
    // The failed save of the first device gives one warning carrying the file name.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_TRUE(warnings_[0].contains(QString::fromStdString(settingsFile().string()))) << warnings_[0].toStdString();
    // Another failed write to the same file and a direct report of it add nothing, because each
    // path is reported once.
    app->ResolvePlaybackDevice();
    app->ReportUnwritableFile(settingsFile());
    EXPECT_EQ(warnings_.size(), 1u);
    // A different path adds a second warning.
    app->ReportUnwritableFile(folder_ / "KolmAVOP.ini");
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_TRUE(warnings_[1].contains(QStringLiteral("KolmAVOP.ini")));
}

// English installs no Qt translation. Both Chinese languages must load Qt's own catalog, which
// then translates the "OK" button.
TEST(QtTranslationTest, QtsOwnButtonsFollowTheLanguage) {
    kolm::testing::TestApplication();
    const struct {
        LanguageIndex language;
        bool loaded;
    } cases[] = {{kEnglish, false}, {kSimplifiedChinese, true}, {kTraditionalChinese, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        QTranslator translator;
        ASSERT_EQ(InstallQtTranslation(c.language, translator), c.loaded) << "is qt6-translations-l10n installed?";
        const QString ok = QCoreApplication::translate("QPlatformTheme", "OK");
        EXPECT_EQ(ok == QStringLiteral("OK"), !c.loaded) << ok.toStdString();
    }
    QTranslator translator;
    // The third argument names the folder to load from; a folder with no catalog gives false.
    EXPECT_FALSE(InstallQtTranslation(kSimplifiedChinese, translator, QStringLiteral("/nonexistent")));
}

// Each search starts where the last milestone was found, so the four must appear in this order.
// One missed milestone makes every later search fail as well.
TEST_F(ManagerAppTest, TracesMilestonesOnlyWhenAskedTo) {
    makeApp()->InitInstance();
    // With trace_ false, nothing is written to the stream.
    EXPECT_TRUE(traceOut_.str().empty());
    trace_ = true;
    makeApp()->InitInstance();
    const std::string trace = traceOut_.str();
    std::size_t at = 0;
    for (const char* milestone : {"Get String Resource!", "Get Play Device!", "Create Font!", "Start UI!"}) {
        at = trace.find(milestone, at);
        EXPECT_NE(at, std::string::npos) << milestone;
    }
}

}  // namespace
}  // namespace kolm::manager
