/*
 * Runs MiddlewareApp end to end on fakes. Each Program holds one process's loop, bus connection,
 * system services, HID, USB, driver, audio, tray and dialogs. All programs share one VirtualTime
 * and one InProcessBus, so several of them can see each other. makeApp builds a fresh SettingsFile
 * in the per-test folder and wires every fake, together with the parsed command-line words, into
 * the app. Tests start the app, move virtual time, post messages as other programs, and then read
 * what the fakes recorded: programs run, settings written, tray state, virtual handset display
 * values and driver property blocks. The virtual handset answers through a real reader thread, so
 * the handset helpers mix virtual time with short real sleeps and bounded loops.
 */
#include "program/middleware_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include "core/fake_tray.h"
#include "core/main_dispatch.h"
#include "device/driver_properties.h"
#include "core/window_messages.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "fake/fake_handset_driver.h"
#include "fake/fake_hid_backend.h"
#include "fake/fake_usb_lookup.h"
#include "fake/in_process_bus.h"
#include "fake/no_skype_windows.h"
#include "fake/recording_system_services.h"
#include "sim/virtual_handset.h"
#include "shared/profile_files.h"
#include "shared/settings_keys.h"

namespace kolm::middleware {
namespace {

namespace ini = shared::ini;
using platform::Message;
using platform::WindowIdentity;
using platform::fake::FakeEventLoop;
using platform::fake::InProcessBus;
using platform::fake::RecordingSystemServices;
using platform::fake::VirtualTime;

// One simulated program of the session: its own loop, bus connection and system services.
struct Program {
    // streams is declared after sound, so it receives a sound object that is already built.
    // settings stays null until makeApp creates it.
    explicit Program(VirtualTime& time, InProcessBus& hub) : loop(time), bus(hub.connect()), streams(time, sound) {}
    FakeEventLoop loop;
    std::unique_ptr<platform::DesktopBus> bus;
    RecordingSystemServices system;
    // No handset is attached.
    platform::fake::FakeHidBackend hid;
    platform::fake::FakeUsbLookup usb;
    platform::fake::FakeHandsetDriver driver;
    RealTimeDeviceWaits waits;
    // No sound devices.
    platform::fake::FakeAudioDevices sound;
    platform::fake::FakeAudioStreams streams;
    FakeTray tray;
    FakeTrayDialogs dialogs;
    platform::fake::NoSkypeWindows skypeWindows;
    std::ostringstream out;
    std::ostringstream err;
    // Owned here and replaced on each makeApp call. The app holds references into this Program, so
    // the Program must outlive the app.
    std::unique_ptr<SettingsFile> settings;
};

class MiddlewareAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name make the folder name unique per run and per test.
        // Removing it first keeps leftovers from an earlier run from changing defaults such as
        // template and settings lookup.
        folder_ = std::filesystem::temp_directory_path() /
                  ("kolm-app-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::unique_ptr<MiddlewareApp> makeApp(Program& program, std::vector<std::string> words) {
        program.settings = std::make_unique<SettingsFile>(program.loop, folder_);
        // The one fake sound object fills both of the first two audio slots. Profile and
        // middleware data folders sit inside the test folder, and a fixed home folder string is
        // passed for actions that need one.
        return std::make_unique<MiddlewareApp>(MiddlewarePlatform{program.loop, *program.bus, program.system,
                                                                  *program.settings,
                                                                  {{program.hid, program.usb, program.driver,
                                                                    program.waits},
                                                                   {program.sound, program.sound, program.streams},
                                                                   program.tray, program.dialogs, program.skypeWindows,
                                                                   folder_ / "skype-profiles", folder_ / "middleware"}},
                                               ParseCommandLine(words), "/home/user", program.out,
                                               program.err);
    }

    // Tests write this file before start to choose settings, and read it afterwards to see what
    // the app stored.
    std::filesystem::path settingsPath() const { return folder_ / "KolmSkype.ini"; }

    // The virtual handset, plugged into the program's USB; null when it cannot be made.
    static std::unique_ptr<sim::VirtualHandset> plugVirtualHandset(Program& program,
                                                                   const sim::HandsetConfig& config = {}) {
        // Any reason for failure written to problem is dropped. Callers only check for null.
        std::string problem;
        auto handset = sim::VirtualHandset::Create(config, problem);
        if (!handset) return nullptr;
        // The firmware callback sends each output report to the simulated handset through a raw
        // pointer. The returned handset must therefore stay alive while the app can still write to
        // the device.
        auto& device = program.hid.addDevice({"fake:handset", 0x1209, 0x4B4D, "Orvane Pavrin USB Phone"}, 5, 5);
        device.setFirmware([raw = handset.get()](std::span<const std::uint8_t> report) {
            return raw->onOutputReport(report);
        });
        // The USB lookup gets the same vendor and product ids, so the app's search for the
        // handset's USB device succeeds.
        program.usb.addDevice(0x1209, 0x4B4D);
        return handset;
    }

    // The controller's answer comes through the reader thread (for at most a second); the start-up
    // screen it brings ends with the computer's name.
    // The controller's answer comes through the reader thread; the start-up screen then goes out at
    // the controller's pace on the window's timer, which runs until the output is done.
    void runUntilStartScreen(const sim::VirtualHandset& handset, PhoneOutput& output) {
        // At most 500 rounds with a 2 ms real sleep each, so about a second of real time. Virtual
        // time moves 1 ms only while output is pending, so the app's timers do not run ahead of
        // the reader thread. The loop stops once display field 44 has text.
        for (int i = 0; i < 500 && !handset.display().text(44).has_value(); ++i) {
            time_.runPending();
            if (output.outputPending()) time_.advance(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        runUntilOutputDone(output);
    }

    void runUntilOutputDone(PhoneOutput& output) {
        time_.runPending();
        // This is capped at 100000 virtual milliseconds, so it cannot loop forever if output never
        // finishes.
        for (int i = 0; i < 100'000 && output.outputPending(); ++i) time_.advance(std::chrono::milliseconds(1));
    }

    void writeSettings(const std::string& text) { std::ofstream(settingsPath()) << text; }

    std::string readSetting(std::string_view section, std::string_view key) {
        shared::ProfileFiles files;
        return files.readText(settingsPath(), section, key, "<missing>");
    }

    std::filesystem::path folder_;
    VirtualTime time_;
    InProcessBus hub_;
};

TEST_F(MiddlewareAppTest, SecondStartActivatesTheFirstAndNeverCreatesASecondWindow) {
    Program first(time_, hub_);
    auto firstApp = makeApp(first, {});
    // No value from start() means the app stays running with its window. The second start below
    // returns 0 and ends.
    ASSERT_FALSE(firstApp->start().has_value());
    std::vector<platform::WParam> activations;
    firstApp->window()->setActivateHandler([&](platform::WParam w) { activations.push_back(w); });

    Program second(time_, hub_);
    auto secondApp = makeApp(second, {});
    EXPECT_EQ(secondApp->start(), 0);
    EXPECT_EQ(secondApp->window(), nullptr);

    // Only now is the second start's activation request delivered to the first window. Its wParam
    // is 0 because no word was given.
    time_.runPending();
    EXPECT_EQ(activations, std::vector<platform::WParam>{0});
    const WindowIdentity identity{std::string(kWindowClassName), std::string(kWindowTitle)};
    // The second program's own bus finds the first program's window under the shared identity, and
    // no second window was made.
    EXPECT_EQ(second.bus->findWindow(identity), firstApp->window()->handle());
}

TEST_F(MiddlewareAppTest, ShortcutStartAsksItsOwnWindowToOpenTheManager) {
    Program program(time_, hub_);
    auto app = makeApp(program, {"SHORTCUT"});
    ASSERT_FALSE(app->start().has_value());
    std::vector<platform::WParam> activations;
    app->window()->setActivateHandler([&](platform::WParam w) { activations.push_back(w); });
    time_.runPending();
    // The SHORTCUT word sends the app's own window an activation with wParam 1.
    EXPECT_EQ(activations, std::vector<platform::WParam>{1});
    // Skype gets a while to show up before the program starts it.
    EXPECT_EQ(program.loop.timerPeriod(main_timer::kSkypeLaunch), platform::Milliseconds{5000});
}

TEST_F(MiddlewareAppTest, TheManagerWordStartsTheManagersMainWindowWithTheUsualTagsButTheSettingsSheets) {
    std::ofstream(folder_ / "KolmVMail") << "#!/bin/sh\n";
    writeSettings("[CUSTOMER]\nORVANEMODEL=1\n");  // the vendor model: its tray starts the settings sheet
    // The word reaches a running middleware through a second start, or is a first start's own.
    for (const bool secondStart : {true, false}) {
        SCOPED_TRACE(secondStart);
        // Each round makes new Programs on the same hub and folder. The same settings and manager
        // file serve both the forwarded word and the first start's own word.
        Program first(time_, hub_);
        auto firstApp = makeApp(first, secondStart ? std::vector<std::string>{} : std::vector<std::string>{"MANAGER"});
        ASSERT_FALSE(firstApp->start().has_value());
        Program second(time_, hub_);
        auto secondApp = makeApp(second, {"MANAGER"});
        if (secondStart) {
            EXPECT_EQ(secondApp->start(), 0);
        }
        time_.runPending();

        // No handset is attached: the tray's route would show the set-up notice, the menu's opens the manager.
        ASSERT_EQ(first.system.programRuns().size(), 1u);
        const std::string& commandLine = first.system.programRuns()[0].commandLine;
        // The expected part shows the quoted program path followed by the opening of the tag line,
        // including the vendor-model tag.
        EXPECT_NE(commandLine.find("KolmVMail\" \"#WITHTA#WITHINFO#MCUVERSION_0_#ORVANEVER"), std::string::npos)
            << commandLine;
        EXPECT_EQ(commandLine.find("SETTINGPAGE"), std::string::npos) << commandLine;
        // The first app is freed at the end of the round, so its window leaves the bus. Otherwise
        // the next round's first start would find that window and act as a second start.
        firstApp.reset();
    }
}

TEST_F(MiddlewareAppTest, OneShotActionsRunAndEndWithoutAWindow) {
    struct Case {
        std::vector<std::string> words;
        int reboots;
        std::vector<RecordingSystemServices::ProgramRun> runs;
        std::vector<RecordingSystemServices::DesktopOpen> opens;
    };
    // The UNINTALL rows expect the rest of the word as the command line, with the run's flag
    // false.
    const Case cases[] = {
        // Reboot is tested first, so it wins over a word that comes earlier on the line.
        {{"NOSKYPE", "REBOOTSYSTEM"}, 1, {}, {}},
        {{"SKYPELINK-https://example.org/a b"}, 0, {}, {{"https://example.org/a b", "/home/user"}}},
        {{"UNINTALL:/opt/kolm/uninstall --quiet"}, 0, {{"/opt/kolm/uninstall --quiet", false}}, {}},
        // Nothing after the word: the empty command line is refused and the run ends all the same.
        {{"UNINTALL:"}, 0, {{"", false}}, {}},
    };
    for (const Case& c : cases) {
        Program program(time_, hub_);
        auto app = makeApp(program, c.words);
        EXPECT_EQ(app->start(), 0);
        EXPECT_EQ(app->window(), nullptr);
        EXPECT_EQ(program.system.rebootRequests(), c.reboots);
        EXPECT_EQ(program.system.programRuns(), c.runs);
        EXPECT_EQ(program.system.desktopOpens(), c.opens);
    }
    // None of the one-shot actions creates the settings file.
    EXPECT_FALSE(std::filesystem::exists(settingsPath()));
}

TEST_F(MiddlewareAppTest, StartsWithDefaultsWithoutSettingsOrTemplateAndTheStopCreatesTheFile) {
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    // With no settings and no template, the defaults apply: modelFlag is on, the tooltip is
    // kDefaultTooltip, and the computer name comes from the recording system services.
    EXPECT_TRUE(app->window()->modelFlag());
    EXPECT_EQ(app->window()->tooltip(), kDefaultTooltip);
    EXPECT_EQ(app->window()->computerName(), "TESTPC");

    // The close message is posted and then run() processes it. run() returns 0 once the stop is
    // done, and the stop writes MUTE=0 into the new file.
    program.loop.post(platform::msg::kClose);
    EXPECT_EQ(program.loop.run(), 0);
    EXPECT_TRUE(app->window()->destroyed());
    EXPECT_EQ(readSetting(ini::section::kSkypeInfo, ini::key::kMute), "0");
}

TEST_F(MiddlewareAppTest, TheTemplateBecomesTheSettingsFile) {
    // The template's presence alone makes it the settings file, and its ORVANEMODEL=0 clears
    // modelFlag.
    std::ofstream(folder_ / "_KolmSetup.dll") << "[CUSTOMER]\r\nORVANEMODEL=0\r\n";
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    EXPECT_FALSE(app->window()->modelFlag());
    EXPECT_EQ(readSetting(ini::section::kCustomer, ini::key::kOrvaneModel), "0");
}

TEST_F(MiddlewareAppTest, LogOnStartEndsAtOnceWhenAutostartIsOff) {
    const struct {
        std::string settings;
        std::vector<std::string> words;
        bool closes;
    } cases[] = {
        {"[APSETTINGS]\nAUTOSTARTAP=0\n", {"RUNSTART"}, true},
        {"[APSETTINGS]\nAUTOSTARTAP=1\n", {"RUNSTART"}, false},
        {"[APSETTINGS]\nAUTOSTARTAP=0\n", {}, false},
        // Without the vendor model the autostart setting is not the program's business.
        {"[APSETTINGS]\nAUTOSTARTAP=0\n[CUSTOMER]\nORVANEMODEL=0\n", {"RUNSTART"}, false},
    };
    // writeSettings replaces the whole file on each round. A window left open is closed with send
    // so the next round starts from a clean loop.
    for (const auto& c : cases) {
        writeSettings(c.settings);
        Program program(time_, hub_);
        auto app = makeApp(program, c.words);
        ASSERT_FALSE(app->start().has_value());
        time_.runPending();
        // Only the RUNSTART word on the vendor model with autostart off both destroys the window
        // and asks the loop to quit.
        EXPECT_EQ(app->window()->destroyed(), c.closes) << c.settings;
        EXPECT_EQ(program.loop.quitRequested(), c.closes);
        if (!c.closes) program.loop.send(platform::msg::kClose);
    }
}

TEST_F(MiddlewareAppTest, TheStopRunsEveryStepInOrderAndFreesTheWindow) {
    writeSettings("[SKYPEINFO]\nMUTE=1\n");
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    MainWindow& window = *app->window();
    const platform::WindowHandle handle = window.handle();
    ASSERT_TRUE(program.bus->isWindow(handle));

    std::vector<std::string> order;
    // One hook per destroy step records its name in the order the stop runs them.
    for (int i = 0; i < static_cast<int>(DestroyStep::Count); ++i) {
        const auto step = static_cast<DestroyStep>(i);
        window.setDestroyHook(step, [&order, step, this] {
            // The mute reset comes between the power scheme and the manager.
            if (step == DestroyStep::CloseManager) order.push_back("mute=" + readSetting("SKYPEINFO", "MUTE"));
            order.emplace_back(StepName(step));
        });
    }
    program.loop.post(platform::msg::kClose);
    EXPECT_EQ(program.loop.run(), 0);
    // This close is sent after run() has returned. It leaves the recorded order unchanged.
    program.loop.send(platform::msg::kClose);  // a late close finds the window gone

    const std::vector<std::string> expected{
        "stop Skype link",
        "close notice dialog",  "restore power scheme",  "mute=0",
        "close manager",        "stop driver player",    "end line menu",
        "destroy file icons",   "close sound device",    "remove tray icon",
        "tell handset the program ends", "stop buzzer",  "close handset",
        "remove device notifications",   "stop plug-ins"};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(program.bus->isWindow(handle));
}

TEST_F(MiddlewareAppTest, CreationRunsTheHooksInOrderAndRegistersTheFiveMessages) {
    Program program(time_, hub_);
    // Hooks are set on the window before it is created, so the app is driven step by step here.
    SettingsFile settings(program.loop, folder_);
    // Building MainWindow directly lets creation hooks be set before create() runs, which makeApp
    // would not allow.
    MiddlewareContext context{program.loop, *program.bus, program.system, settings, Trace()};
    StartFlags flags;
    flags.shortcut = true;
    MainWindow window(context, flags);
    std::vector<CreationStep> order;
    for (int i = 0; i < static_cast<int>(CreationStep::Count); ++i) {
        const auto step = static_cast<CreationStep>(i);
        window.setCreationHook(step, [&order, step] { order.push_back(step); });
    }
    ASSERT_TRUE(window.create());
    ASSERT_EQ(order.size(), static_cast<std::size_t>(CreationStep::Count));
    // Every creation step ran exactly once, in the order of its enum value.
    for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], static_cast<CreationStep>(i));

    const auto& ids = window.registered();
    for (auto id : {ids.skypeAttach, ids.skypeDiscover, ids.managerDiscover, ids.managerAttach, ids.managerChanging}) {
        EXPECT_TRUE(platform::isRegisteredMessage(id));
    }
    // Registering a name again on the same bus gives back the id the window already holds.
    EXPECT_EQ(program.bus->registerMessage("SkypeControlAPIDiscover"), ids.skypeDiscover);
    EXPECT_EQ(program.bus->registerMessage("VMSetting_Changing"), ids.managerChanging);

    // With NOSKYPE a shortcut start does not arm the Skype launch timer.
    program.loop.send(platform::msg::kClose);
    // The designated initializer sets only these two flags and leaves the rest at their defaults.
    MainWindow noSkype(context, StartFlags{.noSkype = true, .shortcut = true});
    bool launchTimer = false;
    noSkype.setCreationHook(CreationStep::StartSkypeLaunchTimer, [&] { launchTimer = true; });
    ASSERT_TRUE(noSkype.create());
    EXPECT_FALSE(launchTimer);
    program.loop.send(platform::msg::kClose);
}

// A Skype on the bus that announces its API and answers every discovery with "attached" at once.
struct AnnouncingSkype {
    // Publishes the window a Skype client uses on the bus. Copy-data commands are stored as
    // strings and answered with 1.
    AnnouncingSkype(VirtualTime& time, InProcessBus& hub) : loop(time), bus(hub.connect()) {
        window = bus->publishWindow(loop, {"tSkypeAPI", "Skype"}, false);
        discoverId = bus->registerMessage("SkypeControlAPIDiscover");
        attachId = bus->registerMessage("SkypeControlAPIAttach");
        bus->setCopyDataHandler(window, [this](const platform::CopyData& copy) {
            commands.emplace_back(copy.bytes.begin(), copy.bytes.end());
            return 1;
        });
        // Every discovery is counted and answered right away with an attach posted to the window
        // named in wParam.
        loop.setWindowProc([this](const Message& message) -> std::int64_t {
            if (message.id != discoverId) return 0;
            ++discoveries;
            bus->post(static_cast<platform::WindowHandle>(message.wParam), attachId, window, 0);
            return 0;
        });
    }
    // Skype started or its user logged in.
    void announce() { bus->broadcast(attachId, window, 0x8001, platform::Milliseconds(60)); }

    FakeEventLoop loop;
    std::unique_ptr<platform::DesktopBus> bus;
    platform::WindowHandle window = 0;
    platform::MessageId discoverId = 0;
    platform::MessageId attachId = 0;
    int discoveries = 0;
    std::vector<std::string> commands;
};

TEST_F(MiddlewareAppTest, WithNoSkypeTheProgramStaysAwayFromSkypeEvenWhenSkypeAnnouncesItself) {
    const struct {
        const char* what;
        std::vector<std::string> words;
        bool unaskedAttach;
        bool talksToSkype;
    } cases[] = {
        {"without NOSKYPE", {}, false, true},
        {"NOSKYPE", {"NOSKYPE"}, false, false},
        {"NOSKYPE, Skype attaches unasked", {"NOSKYPE"}, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Program program(time_, hub_);
        auto app = makeApp(program, c.words);
        ASSERT_FALSE(app->start().has_value());
        // Skype starts after the program's first discovery.
        AnnouncingSkype skype(time_, hub_);
        skype.announce();
        // This attach is posted without any discovery having asked for it.
        if (c.unaskedAttach) skype.bus->post(app->window()->handle(), skype.attachId, skype.window, 0);
        time_.advance(std::chrono::seconds(10));

        // Discoveries, copy-data commands and the attached state must all agree with the case's
        // expectation.
        EXPECT_EQ(skype.discoveries > 0, c.talksToSkype) << skype.discoveries;
        EXPECT_EQ(!skype.commands.empty(), c.talksToSkype) << skype.commands.size();
        EXPECT_EQ(app->switchboard()->skype().attached(), c.talksToSkype);
        // The app is freed inside the loop, before the Skype fake of this round goes out of scope.
        app.reset();
    }
}

TEST_F(MiddlewareAppTest, TheHandsetShowsTheStartUpScreenOnceItsControllerAnswers) {
    // The template's logo lines are expected on display fields 23 and 24 of the start-up screen.
    std::ofstream(folder_ / "_KolmSetup.dll") << "[LOGO]\r\nLINE1=Orvane Pavrin\r\nLINE2=Skype phone\r\n";
    Program program(time_, hub_);
    const auto handset = plugVirtualHandset(program);
    ASSERT_NE(handset, nullptr);

    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    // The controller's answer to the opening query comes through the reader thread; the start-up
    // screen ends with the computer's name.
    const auto& display = handset->display();
    runUntilStartScreen(*handset, app->switchboard()->handset().output());

    ASSERT_TRUE(display.text(23).has_value());
    EXPECT_EQ(display.text(23)->utf8, "Orvane Pavrin");
    ASSERT_TRUE(display.text(24).has_value());
    EXPECT_EQ(display.text(24)->utf8, "Skype phone");
    ASSERT_TRUE(display.text(44).has_value());
    EXPECT_EQ(display.text(44)->utf8, "TESTPC");
    EXPECT_EQ(display.value(1), 0);
    // The controller's MCU version is written into the settings file once the controller has
    // answered.
    EXPECT_EQ(readSetting(ini::section::kMcuInfo, ini::key::kMcuVersion), std::to_string(sim::kDefaultMcuVersion));

    // The manager is started with the controller's type and version among its tags.
    std::ofstream(folder_ / "KolmVMail") << "";
    ASSERT_TRUE(app->switchboard()->managerLink().OpenManager(true));
    ASSERT_EQ(program.system.programRuns().size(), 1u);
    const std::string& managerStart = program.system.programRuns()[0].commandLine;
    EXPECT_NE(managerStart.find("\"#WITHGBOX#WITHTA#"), std::string::npos) << managerStart;
    EXPECT_NE(managerStart.find("#MCUVERSION_" + std::to_string(sim::kDefaultMcuVersion) + "_"), std::string::npos)
        << managerStart;

    // At the stop the handset is told that the program ends.
    program.loop.post(platform::msg::kClose);
    EXPECT_EQ(program.loop.run(), 0);
    // The stop writes value 2 into display field 25 through the handset.
    EXPECT_EQ(display.value(25), 2);
}

}  // namespace
}  // namespace kolm::middleware

namespace kolm::middleware {
namespace {

TEST_F(MiddlewareAppTest, TheIconAppearsDisconnectedWithTheProductAsTooltipAndLeavesAtTheStop) {
    // CONNECTICON is a bare file name that the app resolves under the folder's Icons directory. No
    // voicemail icon is set, so that path stays empty.
    writeSettings("[CUSTOMER]\nPRODUCT=Orvane Pavrin\nCONNECTICON=on.ico\n");
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    EXPECT_TRUE(program.tray.visible());
    EXPECT_EQ(program.tray.icon(), TrayIconKind::Disconnected);
    EXPECT_EQ(program.tray.tooltip(), "Orvane Pavrin");
    EXPECT_EQ(program.tray.iconFiles().connected, (folder_ / "Icons" / "on.ico").string());
    EXPECT_EQ(program.tray.iconFiles().voicemail, "");

    // The notice dialog is opened before the stop, so the test can check that the stop closes it.
    program.dialogs.showNotice(UiLanguage::English);
    program.loop.post(platform::msg::kClose);
    program.loop.run();
    EXPECT_FALSE(program.tray.visible());
    EXPECT_FALSE(program.dialogs.noticeOpen);
}

TEST_F(MiddlewareAppTest, HiddenByTheSettingsTheProgramRunsWithoutIcon) {
    writeSettings("[CUSTOMER]\nHIDETRAYICON=1\n");
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    EXPECT_FALSE(program.tray.visible());
}

TEST_F(MiddlewareAppTest, WithoutTheManagerProgramTheMenuOffersAboutAndExitEndsTheProgram) {
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    // With no manager program, the first item is About. The fake driver is not attached, so there
    // are no switch items.
    const auto items = program.tray.rightClick();
    ASSERT_EQ(items.size(), 2u);  // the fake driver is not attached: no switch items
    EXPECT_EQ(items[0].label, "About...");
    EXPECT_EQ(items[1].label, "Exit");

    program.tray.choose(TrayCommand::SettingsOrAbout);
    // About shows the product name, which falls back to kDefaultTooltip when the settings give
    // none.
    EXPECT_EQ(program.dialogs.aboutProducts, std::vector<std::string>{std::string(kDefaultTooltip)});

    program.tray.choose(TrayCommand::Exit);
    EXPECT_EQ(program.loop.run(), 0);
    EXPECT_TRUE(app->window()->destroyed());
}

TEST_F(MiddlewareAppTest, TheWindowsOwnMessagesFromAnotherProgramAreIgnored) {
    std::ofstream(folder_ / "KolmVMail") << "#!/bin/sh\n";
    writeSettings("[CUSTOMER]\nORVANEMODEL=0\n");  // activation opens the manager at once
    Program program(time_, hub_);
    // --trace sends trace lines to the program's err stream. The creations helper counts the
    // "middleware: running" lines in it.
    auto app = makeApp(program, {"--trace"});
    ASSERT_FALSE(app->start().has_value());
    const platform::WindowHandle window = app->window()->handle();
    const auto creations = [&] {
        const std::string trace = program.err.str();
        int count = 0;
        for (auto at = trace.find("middleware: running"); at != std::string::npos;
             at = trace.find("middleware: running", at + 1)) {
            ++count;
        }
        return count;
    };
    ASSERT_EQ(creations(), 1);
    Program forger(time_, hub_);
    struct Case {
        const char* what;
        platform::MessageId id;
        platform::WParam wParam;
    };
    // Each message is one the window would otherwise act on: it could rebuild, open the manager,
    // tear down or close. Coming from another program's connection, none of them may take effect.
    const Case forgeries[] = {
        {"creation", platform::msg::kCreate, 0},
        {"the timer that opens the manager", platform::msg::kTimer, main_timer::kOpenManager},
        {"destruction", platform::msg::kDestroy, 0},
        {"close", platform::msg::kClose, 0},
    };
    for (const Case& c : forgeries) {
        ASSERT_TRUE(forger.bus->post(window, c.id, c.wParam, 0)) << c.what;
        time_.runPending();
        EXPECT_FALSE(app->window()->destroyed()) << c.what;
        EXPECT_TRUE(program.system.programRuns().empty()) << c.what;
        EXPECT_EQ(creations(), 1) << c.what;
    }
    EXPECT_TRUE(program.bus->isWindow(window));

    // The second start's request is the one private message taken from another program.
    ASSERT_TRUE(forger.bus->post(window, wm::kActivate, 0, 0));
    time_.runPending();
    EXPECT_EQ(program.system.programRuns().size(), 1u);
}

TEST_F(MiddlewareAppTest, WithTheManagerProgramTheMenuOffersSettingsAndDoubleClickActivates) {
    std::ofstream(folder_ / "KolmVMail") << "#!/bin/sh\n";
    writeSettings("[CUSTOMER]\nORVANEMODEL=0\n");  // the set-up notice is the vendor model's
    Program program(time_, hub_);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    // When the manager program file exists, the first menu item becomes Settings instead of About.
    EXPECT_EQ(program.tray.rightClick()[0].label, "Settings");

    // A double click activates, and with ORVANEMODEL=0 the activation starts the manager program
    // directly.
    program.tray.doubleClick();
    ASSERT_EQ(program.system.programRuns().size(), 1u);
    EXPECT_NE(program.system.programRuns()[0].commandLine.find("KolmVMail"), std::string::npos);
}

TEST_F(MiddlewareAppTest, TheTraceSaysWhetherNoHandsetIsAttachedOrItsNodeWasRefused) {
    struct Case {
        const char* name;
        bool attached;
        std::vector<std::string> traced;
        std::vector<std::string> notTraced;
    };
    const Case cases[] = {
        {"nothing attached", false, {"middleware: no handset attached"}, {"permission denied"}},
        {"node refused", true,
         {"VID_1209&PID_4B4D attached", "permission denied", "open(/dev/hidraw5, read-only): Permission denied",
          "udev rule"},
         {"no handset attached"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program program(time_, hub_);
        if (c.attached) {
            // The device is listed and found over USB, but opening it fails with permission
            // denied. The trace must report the refused node and not "no handset".
            program.hid.addDevice({"/dev/hidraw5", 0x1209, 0x4B4D, "Orvane Pavrin USB Phone"}, 5, 5)
                .setOpenFailure(platform::HidOpenFailure{platform::HidOpenError::PermissionDenied,
                                                         "open(/dev/hidraw5, read-only): Permission denied"});
            program.usb.addDevice(0x1209, 0x4B4D);
        }
        auto app = makeApp(program, {"--trace", "NOSKYPE"});
        ASSERT_FALSE(app->start().has_value());
        EXPECT_FALSE(app->switchboard()->handset().isOpen());
        const std::string trace = program.err.str();
        for (const std::string& text : c.traced) EXPECT_NE(trace.find(text), std::string::npos) << trace;
        for (const std::string& text : c.notTraced) EXPECT_EQ(trace.find(text), std::string::npos) << trace;
        app.reset();
    }
}

TEST_F(MiddlewareAppTest, ADriverThatIsNotReadyAtTheOpenIsLookedForOnceMoreTwoSecondsLater) {
    Program program(time_, hub_);
    program.hid.addDevice({"fake:handset", 0x1209, 0x4B4D, "Orvane Pavrin USB Phone"}, 5, 5);
    program.usb.addDevice(0x1209, 0x4B4D);
    // The driver is missing when the handset opens, so the handset is open but no driver is
    // available yet.
    program.driver.setPresent(false);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    ASSERT_TRUE(app->switchboard()->handset().isOpen());
    EXPECT_FALSE(app->switchboard()->handset().driver().DriverAvailable());

    program.driver.setPresent(true);
    // One millisecond before the 2000 ms mark the driver is still not found. At exactly 2000 ms
    // the single retry finds it.
    time_.advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(app->switchboard()->handset().driver().DriverAvailable());
    time_.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(app->switchboard()->handset().driver().DriverAvailable());

    // Only one more look: a driver that comes later still is not searched for until the next open.
    app->switchboard()->handset().driver().Release();
    // After Release, 10 seconds pass with no further search, because the retry happens only once
    // per open.
    time_.advance(std::chrono::milliseconds(10000));
    EXPECT_FALSE(app->switchboard()->handset().driver().DriverAvailable());
}

TEST_F(MiddlewareAppTest, TheLineDialItemFollowsThePstnDefaultWhichIsOnWhenTheKeyIsAbsent) {
    const struct {
        const char* settings;
        // This field is the expected value of display field 41.
        std::uint8_t lineDialItem;  // the inverse of DEFAULTPSTN
    } cases[] = {
        {"", 0},
        {"[VM]\nDEFAULTPSTN=0\n", 1},
        {"[VM]\nDEFAULTPSTN=1\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        writeSettings(c.settings);
        Program program(time_, hub_);
        const auto handset = plugVirtualHandset(program);
        ASSERT_NE(handset, nullptr);
        auto app = makeApp(program, {});
        ASSERT_FALSE(app->start().has_value());
        runUntilStartScreen(*handset, app->switchboard()->handset().output());
        // The status is refreshed when Skype's user comes online.
        app->switchboard()->skype().notifications().handleSkypeNotification("USERSTATUS ONLINE");
        runUntilOutputDone(app->switchboard()->handset().output());
        EXPECT_EQ(program.tray.icon(), TrayIconKind::Connected);
        EXPECT_EQ(handset->display().value(41), c.lineDialItem);
        program.loop.send(platform::msg::kClose);
    }
}

TEST_F(MiddlewareAppTest, TheManagersNoticesReachTheHandsetAndItsDriver) {
    using shared::ChangeCode;
    Program program(time_, hub_);
    const auto handset = plugVirtualHandset(program);
    ASSERT_NE(handset, nullptr);
    program.driver.setVoiceEffectsSupported(true);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    ASSERT_TRUE(app->switchboard()->handset().driver().DriverAvailable());
    // The start-up screen (with its own brightness) comes first, once the controller has answered.
    runUntilStartScreen(*handset, app->switchboard()->handset().output());
    // Field 8 shows 16 on the start-up screen, before the manager's value replaces it.
    ASSERT_EQ(handset->display().value(8), 16);

    // The manager writes its choices, then rings the middleware with the code of each.
    writeSettings("[LCMSETTING]\nLCMBrightness=5\n[AEC]\nENABLESTATE=1\n[MICARRAY]\nENABLESTATE=1\n"
                  "[MAGICVOICE]\nMODECARTOON=1\n");
    Program manager(time_, hub_);
    const platform::MessageId discover = manager.bus->registerMessage("VMSetting_Discover");
    const platform::MessageId changing = manager.bus->registerMessage("VMSetting_Changing");
    const platform::WindowHandle managerWindow = manager.bus->publishWindow(manager.loop, {"#32770", "manager"}, false);
    // The discovery is posted before the four notices, so the manager's window is a client by the
    // time the notices are read.
    ASSERT_TRUE(manager.bus->post(app->window()->handle(), discover, managerWindow, 0));
    for (const ChangeCode code : {ChangeCode::kDisplayBrightnessChanged, ChangeCode::kEchoCancellationChanged,
                                  ChangeCode::kMicArrayChanged, ChangeCode::kVoiceEffectChanged}) {
        ASSERT_TRUE(manager.bus->post(app->window()->handle(), changing, static_cast<platform::WParam>(code), 0));
    }
    runUntilOutputDone(app->switchboard()->handset().output());

    // The manager's brightness of 5 reaches display field 8. The echo and mic-array settings reach
    // the driver's property blocks.
    EXPECT_EQ(handset->display().value(8), 5);
    const auto echo = program.driver.block(driver_property::kEchoCancellation);
    ASSERT_TRUE(echo.has_value());
    ASSERT_GE(echo->size(), 12u);
    EXPECT_EQ((*echo)[8], 1);  // element 2 of the block: on
    const auto micArray = program.driver.block(driver_property::kMicArray);
    ASSERT_TRUE(micArray.has_value());
    EXPECT_EQ((*micArray)[0], 1);
    EXPECT_EQ(program.driver.voiceEffectItem(4), 2);  // the voice type: cartoon
}


TEST_F(MiddlewareAppTest, ACallNobodyAnswersIsTakenByTheAnsweringMachineThroughTheDriver) {
    // These settings turn voicemail on and set the ring count and the longest message length that
    // the answering machine reads.
    writeSettings("[VM]\nVOICEMAIL=1\nRING2VM=5\nVMDURATION=3\n");
    Program program(time_, hub_);
    // The answering controller: the gateway's calls are the line menu's.
    sim::HandsetConfig answering;
    answering.model = sim::HandsetModel::Mcu130;
    const auto handset = plugVirtualHandset(program, answering);
    ASSERT_NE(handset, nullptr);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    runUntilStartScreen(*handset, app->switchboard()->handset().output());

    auto& skype = app->switchboard()->skype();
    skype.model().userHandle = "ann";
    // The call's details arrive between two RINGING statuses, and the app then treats call 7 as
    // the current call.
    for (const char* text : {"CALL 7 STATUS RINGING", "CALL 7 TIMESTAMP 1000", "CALL 7 TYPE INCOMING_P2P",
                             "CALL 7 PARTNER_HANDLE bob", "CALL 7 PARTNER_DISPNAME Bob", "CALL 7 STATUS RINGING"}) {
        skype.notifications().handleSkypeNotification(text);
    }
    ASSERT_NE(skype.model().currentCall(), nullptr);
    ASSERT_TRUE(app->switchboard()->answeringMachine().usable());
    ASSERT_TRUE(program.loop.timerActive(skype_timer::kAnsweringMachineRing));
    // At 9999 ms the driver has had no request yet. At 10000 ms the ring timer takes the call.
    time_.advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(program.driver.fileRequests().empty());
    time_.advance(std::chrono::milliseconds(1));
    // No greeting is installed here: the caller is recorded at once into the user's folder.
    const auto requests = program.driver.fileRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, platform::driver_file::RequestType::kStart);
    EXPECT_EQ(requests[0].stream, platform::driver_file::Stream::kRecordCaller);
    // The recording path sits under the VM folder, in a folder named for the user handle, and
    // begins with the caller's handle and an underscore.
    EXPECT_TRUE(requests[0].path.starts_with((folder_ / "VM" / "ann" / "bob_").string())) << requests[0].path;

    // Skype reports the answer; the message reaches its longest length and the call is hung up,
    // whose end stops the driver's recording.
    skype.notifications().handleSkypeNotification("CALL 7 STATUS INPROGRESS");
    // The 4000 virtual ms after the answer is longer than the VMDURATION of 3 set above.
    time_.advance(std::chrono::milliseconds(4000));
    skype.notifications().handleSkypeNotification("CALL 7 STATUS FINISHED");
    time_.runPending();
    const auto after = program.driver.fileRequests();
    ASSERT_GE(after.size(), 3u);
    // The stop of the caller recording is the second-to-last driver request, not the last one.
    EXPECT_EQ(after[after.size() - 2].type, platform::driver_file::RequestType::kStop);
    EXPECT_EQ(after[after.size() - 2].stream, platform::driver_file::Stream::kRecordCaller);
    EXPECT_EQ(app->switchboard()->answeringMachine().engine().state(), AnsweringEngine::State::kIdle);
}

TEST_F(MiddlewareAppTest, TheVendorsModelKeepsTheComputerAwakeWhileThePhoneIsUsableAndThePolicyAsks) {
    using shared::ChangeCode;
    writeSettings("[CUSTOMER]\nORVANEMODEL=1\n[POWERSCHEME]\nPOLICY=1\n");
    Program program(time_, hub_);
    const auto handset = plugVirtualHandset(program);
    ASSERT_NE(handset, nullptr);
    auto app = makeApp(program, {});
    ASSERT_FALSE(app->start().has_value());
    runUntilStartScreen(*handset, app->switchboard()->handset().output());
    // The handset is usable here, but the hold waits for the user to come online.
    EXPECT_FALSE(program.system.keepAwakeHeld());  // Skype's user is not online yet
    auto& notifications = app->switchboard()->skype().notifications();
    notifications.handleSkypeNotification("USERSTATUS ONLINE");
    EXPECT_TRUE(program.system.keepAwakeHeld());
    notifications.handleSkypeNotification("USERSTATUS OFFLINE");
    EXPECT_FALSE(program.system.keepAwakeHeld());
    notifications.handleSkypeNotification("USERSTATUS ONLINE");
    EXPECT_TRUE(program.system.keepAwakeHeld());

    // The manager turns the policy off, then on again: the hold follows at once.
    Program manager(time_, hub_);
    const platform::MessageId discover = manager.bus->registerMessage("VMSetting_Discover");
    const platform::MessageId changing = manager.bus->registerMessage("VMSetting_Changing");
    const platform::WindowHandle managerWindow = manager.bus->publishWindow(manager.loop, {"#32770", "manager"}, false);
    ASSERT_TRUE(manager.bus->post(app->window()->handle(), discover, managerWindow, 0));
    const auto ring = [&](const char* policy) {
        // writeSettings replaces the whole file, so ORVANEMODEL=1 is written again each time along
        // with the new policy. Advancing 100 ms lets the notice be delivered and acted on.
        writeSettings(std::string("[CUSTOMER]\nORVANEMODEL=1\n[POWERSCHEME]\nPOLICY=") + policy + "\n");
        ASSERT_TRUE(manager.bus->post(app->window()->handle(), changing,
                                      static_cast<platform::WParam>(ChangeCode::kPowerSchemeChanged), 0));
        time_.advance(std::chrono::milliseconds(100));
    };
    ring("0");
    EXPECT_FALSE(program.system.keepAwakeHeld());
    ring("1");
    EXPECT_TRUE(program.system.keepAwakeHeld());

    // The program's end lets the computer sleep again.
    program.loop.send(platform::msg::kClose);
    EXPECT_FALSE(program.system.keepAwakeHeld());
}

}  // namespace
}  // namespace kolm::middleware

namespace kolm::middleware {
namespace {

// The program's audio part on the handset's sound devices: the attach sets their levels and
// watches them, and the window hands the part its stream notices, the server's return and the
// speaker key of SCAN_2X2 keypads.
TEST_F(MiddlewareAppTest, TheWindowDrivesTheHandsetsSoundDevices) {
    using platform::AudioDirection;
    Program program(time_, hub_);
    const auto handset = plugVirtualHandset(program);
    ASSERT_NE(handset, nullptr);
    // The USB lookup links the handset's audio id to these two device names, which tells the app
    // which sound devices belong to the handset.
    program.usb.setAudioDeviceNames(platform::fake::FakeUsbLookup::AudioDevice(0x1209, 0x4B4D).idText,
                                    {"Kolm Phone", "Kolm Phone Mic"});
    program.sound.addDevice(AudioDirection::kPlayback, platform::fake::FakeSoundDevice::named("Kolm Phone"));
    program.sound.addDevice(AudioDirection::kCapture, platform::fake::FakeSoundDevice::named("Kolm Phone Mic", 1));
    // A capture volume of 1000 is set from outside before start. The attach must raise it to
    // 65535.
    program.sound.changeVolumeOutside(AudioDirection::kCapture, "Kolm Phone Mic", {1000});

    auto app = makeApp(program, {"NOSKYPE"});
    ASSERT_FALSE(app->start().has_value());
    EXPECT_EQ(program.sound.device(AudioDirection::kCapture, "Kolm Phone Mic")->volume,
              (std::vector<std::uint16_t>{65535}));
    // The attach leaves exactly one watch on the sound devices.
    EXPECT_EQ(program.sound.watchCount(), 1u);

    // The ring sound is fed as it plays: a second of it is a second of samples.
    app->switchboard()->audio().playRingSound("");
    time_.advance(std::chrono::milliseconds(1000));
    // One second of virtual time gives 88200 played entries (2 × 44100). The ring sound is fed as
    // time passes, not written all at once.
    EXPECT_EQ(program.sound.device(AudioDirection::kPlayback, "Kolm Phone")->played.size(), 2u * 44100u);
    app->switchboard()->audio().stopRingSound();

    program.sound.changeVolumeOutside(AudioDirection::kCapture, "Kolm Phone Mic", {1000});
    // After an outside change and a server restart, the app sets the capture volume back to 65535.
    program.sound.restartServer(AudioDirection::kCapture, "Kolm Phone Mic");
    time_.runPending();
    EXPECT_EQ(program.sound.device(AudioDirection::kCapture, "Kolm Phone Mic")->volume,
              (std::vector<std::uint16_t>{65535}));

    program.sound.changeMuteOutside(AudioDirection::kPlayback, "Kolm Phone", true);
    // The SCAN_2X2 speaker key message, posted to the app's own loop, unmutes the handset's
    // playback device.
    program.loop.post(wm::kScan2x2Special);
    time_.runPending();
    EXPECT_FALSE(program.sound.device(AudioDirection::kPlayback, "Kolm Phone")->muted);

    program.loop.post(platform::msg::kClose);
    EXPECT_EQ(program.loop.run(), 0);
    // The stop removes the watch the attach added, so the count is back to zero.
    EXPECT_EQ(program.sound.watchCount(), 0u);
}

}  // namespace
}  // namespace kolm::middleware
