/*
 * Tests the tray layer in four groups. The first covers the pure rules: how `BuildTrayMenu` turns
 * a `TrayMenuState` into an ordered list of `TrayMenuItem`s, and how `TrayTooltip` cuts text to a
 * byte limit. The second covers the two trays. `FakeTray` and `QtTray` both take a handler set
 * (menu provider, command callback, double-click callback) and rebuild their menu from the
 * provider when it is needed. The third covers icon loading with its built-in fallback, the about
 * and notice dialogs, and the GUI platform choice. Tests that create widgets or pixmaps use the
 * `QtTest` fixture so that a `QApplication` exists first.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "../qt_test_application.h"
#include "core/fake_tray.h"
#include "core/settings_file.h"
#include "core/tray.h"
#include "fake/fake_event_loop.h"
#include "tray/about_dialog.h"
#include "tray/gui_application.h"
#include "tray/notice_dialog.h"
#include "tray/qt_tray.h"
#include "tray/tray_icons.h"

// fontconfig keeps the font patterns it matched in caches it never frees; the leak checker of the
// sanitizer build would report them once a dialog has laid out text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kolm::middleware {
namespace {

// Every `QtTest` binds this reference in a member initializer, so the application is obtained
// before any test body creates a widget or a pixmap.
QApplication& Application() { return kolm::testing::TestApplication(); }

class QtTest : public ::testing::Test {
protected:
    QApplication& app_ = Application();
};

// Reduces a menu to its commands, so the table below compares only which items appear and in what
// order, not labels or check marks.
std::vector<TrayCommand> Commands(const std::vector<TrayMenuItem>& items) {
    std::vector<TrayCommand> commands;
    for (const TrayMenuItem& item : items) commands.push_back(item.command);
    return commands;
}

// --- Menu rules ---------------------------------------------------------------------------------

TEST(TrayMenuTest, ItemsFollowDriverPropertiesModelAndSkypeSetting) {
    using C = TrayCommand;
    // The first two fields of each state are the echo-cancellation and mic-array switches. An
    // empty optional drops the item, while `false` still shows it unchecked ("only mic array").
    // The last three flags are positional. The fourth case shows one combination of them that
    // removes `SettingsOrAbout`. The fifth case has all three false and keeps it.
    const struct {
        const char* name;
        TrayMenuState state;
        std::vector<TrayCommand> expected;
    } cases[] = {
        {"no driver properties", {std::nullopt, std::nullopt, true, true, true}, {C::SettingsOrAbout, C::Exit}},
        {"both properties", {false, true, true, true, true},
         {C::EchoCancellation, C::MicArray, C::SettingsOrAbout, C::Exit}},
        {"only mic array", {std::nullopt, false, true, true, true}, {C::MicArray, C::SettingsOrAbout, C::Exit}},
        {"model without Skype connection", {true, std::nullopt, true, false, true}, {C::EchoCancellation, C::Exit}},
        {"generic driver without Skype connection", {std::nullopt, std::nullopt, false, false, false},
         {C::SettingsOrAbout, C::Exit}},
    };
    // Prints the case name with a failure, since the loop runs every case inside one test.
    for (const auto& c : cases) {
        EXPECT_EQ(Commands(BuildTrayMenu(c.state)), c.expected) << c.name;
    }
}

// A default state has no switch items, so the first item is the settings or about entry. Its label
// follows `managerProgramExists`, and the language changes the About text.
TEST(TrayMenuTest, SettingsOnlyWhenTheManagerProgramExistsElseAbout) {
    TrayMenuState state;
    state.managerProgramExists = true;
    EXPECT_EQ(BuildTrayMenu(state).front().label, "Settings");
    state.managerProgramExists = false;
    EXPECT_EQ(BuildTrayMenu(state).front().label, "About...");
    state.language = UiLanguage::TraditionalChinese;
    EXPECT_EQ(BuildTrayMenu(state).front().label, "關於...");
}

// With both switches present the menu has four items: the two switches, then settings/about, then
// Exit. Only the switches carry their optional value as `checked`. A `false` value still yields
// the item, just unchecked.
TEST(TrayMenuTest, SwitchItemsCarryTheirStateAsCheckMark) {
    TrayMenuState state;
    state.echoCancellation = true;
    state.micArray = false;
    const std::vector<TrayMenuItem> items = BuildTrayMenu(state);
    // Stops the test before indexing if the menu came out shorter than four items.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0], (TrayMenuItem{TrayCommand::EchoCancellation, "Enable Echo Cancellation", true}));
    EXPECT_EQ(items[1], (TrayMenuItem{TrayCommand::MicArray, "Enable Mic Array", false}));
    EXPECT_FALSE(items[2].checked);
    EXPECT_FALSE(items[3].checked);
}

// --- Tooltip ------------------------------------------------------------------------------------

TEST(TrayTooltipTest, CutAt127BytesWithoutSplittingACharacter) {
    const std::string chinese = "語";  // 3 bytes in UTF-8
    std::string manyChinese;
    for (int i = 0; i < 50; ++i) manyChinese += chinese;  // 150 bytes: 42 whole characters fit
    // Cuts are made to 127 bytes. For example, 128 'a' becomes 127. The last case has 126 'c' plus
    // a 3-byte character, 129 bytes in total. That character would span bytes 127 to 129, so it is
    // dropped whole and 126 bytes remain.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"Kolm MiddleWare", "Kolm MiddleWare"},
        {std::string(127, 'a'), std::string(127, 'a')},
        {std::string(128, 'a'), std::string(127, 'a')},
        {std::string(400, 'b'), std::string(127, 'b')},
        {manyChinese, manyChinese.substr(0, 126)},
        {std::string(126, 'c') + chinese, std::string(126, 'c')},
    };
    for (const auto& c : cases) {
        // Labels a failure by input length, since the inputs themselves are long runs of one
        // letter.
        EXPECT_EQ(TrayTooltip(c.text), c.expected) << c.text.size() << " bytes";
    }
}

// --- Fake tray ----------------------------------------------------------------------------------

TEST(FakeTrayTest, OffersOnlyTheCommandsOfTheCurrentMenu) {
    // The handlers are given in the order menu provider, command callback, double-click callback.
    // The provider captures `state` by reference, so later changes to `state` change the menu the
    // tray offers.
    FakeTray tray;
    TrayMenuState state;
    std::vector<TrayCommand> picked;
    tray.setHandlers({[&] { return BuildTrayMenu(state); }, [&](TrayCommand c) { picked.push_back(c); }, {}});
    // The 200-byte tooltip is stored cut down to the tooltip byte limit.
    tray.show(TrayIconKind::Disconnected, std::string(200, 'x'));
    EXPECT_TRUE(tray.visible());
    EXPECT_EQ(tray.tooltip().size(), kMaxTrayTooltipBytes);

    // A default state offers no mic-array item, so choosing it throws `std::logic_error` instead
    // of reaching the callback.
    EXPECT_THROW(tray.choose(TrayCommand::MicArray), std::logic_error);
    // Once the provider's state includes the mic-array switch, the same command is accepted and
    // recorded.
    state.micArray = true;
    tray.choose(TrayCommand::MicArray);
    tray.choose(TrayCommand::Exit);
    EXPECT_EQ(picked, (std::vector{TrayCommand::MicArray, TrayCommand::Exit}));
}

// --- Qt tray ------------------------------------------------------------------------------------

using QtTrayTest = QtTest;

TEST_F(QtTrayTest, MenuIsRebuiltFromTheCurrentStateWhenItOpens) {
    QtTray tray(TrayIconFiles{});
    TrayMenuState state;
    std::vector<TrayCommand> picked;
    tray.setHandlers({[&] { return BuildTrayMenu(state); }, [&](TrayCommand c) { picked.push_back(c); }, {}});
    tray.show(TrayIconKind::Disconnected, "Kolm MiddleWare");

    // These changes come after `show`. They reach the menu only because the `aboutToShow` signal
    // below makes the tray rebuild its actions from the provider.
    state.echoCancellation = true;
    state.managerProgramExists = true;
    emit tray.menu().aboutToShow();

    // There are three actions: the checked echo switch, Settings (because the manager program
    // exists) and Exit. The mic-array switch is unset, so it gets no action.
    const QList<QAction*> actions = tray.menu().actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), "Enable Echo Cancellation");
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_EQ(actions[1]->text(), "Settings");
    EXPECT_FALSE(actions[1]->isCheckable());
    // Each action stores its `TrayCommand` as an int in its data, and that is how a trigger maps
    // back to a command.
    EXPECT_EQ(actions[2]->data().toInt(), static_cast<int>(TrayCommand::Exit));

    // Triggering actions goes through the command callback in menu order, so `picked` mirrors the
    // triggers.
    actions[0]->trigger();
    actions[2]->trigger();
    EXPECT_EQ(picked, (std::vector{TrayCommand::EchoCancellation, TrayCommand::Exit}));

    // Opening it by hand rebuilds it the same way.
    state.echoCancellation.reset();
    // With echo cancellation reset, opening by hand rebuilds the menu with only Settings and Exit,
    // so two actions.
    tray.popupMenuAtCursor();
    EXPECT_TRUE(tray.menu().isVisible());
    EXPECT_EQ(tray.menu().actions().size(), 2);
    // Hidden again, so the menu is no longer shown when the tray is destroyed at the end of the
    // test.
    tray.menu().hide();
}

TEST_F(QtTrayTest, DoubleClickReachesTheHandlerAndTooltipIsCut) {
    QtTray tray(TrayIconFiles{});
    int doubleClicks = 0;
    // Only the double-click handler is set. The empty provider and command callback must be
    // tolerated.
    tray.setHandlers({{}, {}, [&] { ++doubleClicks; }});
    tray.show(TrayIconKind::Connected, std::string(300, 'p'));
    // `toolTip().size()` counts UTF-16 units. All the characters are ASCII, so 127 units means the
    // same 127-byte cut as the menu tests.
    EXPECT_EQ(tray.systemTrayIcon().toolTip().size(), 127);

    // A single click (`Trigger`) must not count as a double click.
    emit tray.systemTrayIcon().activated(QSystemTrayIcon::Trigger);
    EXPECT_EQ(doubleClicks, 0);
    emit tray.systemTrayIcon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_TRUE(tray.menu().actions().isEmpty());  // no provider: an empty menu, no crash
}

// --- Icons --------------------------------------------------------------------------------------

class TrayIconTest : public QtTest {
protected:
    // Builds a path inside the temporary folder. `QTemporaryDir` removes the folder when the
    // fixture is destroyed.
    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }
    QTemporaryDir dir_;
};

TEST_F(TrayIconTest, FallsBackToTheBuiltInIconWhenTheFileCannotBeUsed) {
    // The file has a `.png` name but text content, so it exists yet cannot be decoded as an image.
    QFile junk(dir_.filePath("junk.png"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();

    // Four unusable sources are tried: an empty path, a missing file, an undecodable file and a
    // directory. Each must give the built-in picture of that kind with `fromFile` false.
    for (const std::string& file : {std::string(), path("missing.png"), path("junk.png"), dir_.path().toStdString()}) {
        for (TrayIconKind kind : {TrayIconKind::Connected, TrayIconKind::Disconnected, TrayIconKind::Voicemail}) {
            const LoadedTrayIcon icon = LoadTrayIcon(kind, file);
            EXPECT_FALSE(icon.fromFile) << file;
            // `QImage` equality compares pixels, so this checks the fallback picture itself, not
            // just that some icon was loaded.
            EXPECT_EQ(icon.pixmap.toImage(), BuiltInTrayIcon(kind).toImage()) << file;
        }
    }
}

// Built-in icons are squares of `kTrayIconSize`, and connected differs from both other kinds.
TEST_F(TrayIconTest, BuiltInIconsDifferPerState) {
    const QImage connected = BuiltInTrayIcon(TrayIconKind::Connected).toImage();
    EXPECT_EQ(connected.size(), QSize(kTrayIconSize, kTrayIconSize));
    EXPECT_NE(connected, BuiltInTrayIcon(TrayIconKind::Disconnected).toImage());
    EXPECT_NE(connected, BuiltInTrayIcon(TrayIconKind::Voicemail).toImage());
}

TEST_F(TrayIconTest, ConfiguredFileIsScaledToTraySize) {
    // A 48×48 solid red source, so scaling to tray size can be seen by size alone while the colour
    // survives.
    QImage red(48, 48, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(dir_.filePath("red.png")));

    const LoadedTrayIcon icon = LoadTrayIcon(TrayIconKind::Voicemail, path("red.png"));
    EXPECT_TRUE(icon.fromFile);
    const QImage image = icon.pixmap.toImage();
    EXPECT_EQ(image.size(), QSize(kTrayIconSize, kTrayIconSize));
    // Any pixel of a solid fill stays red after scaling. (8, 8) is just a point inside the scaled
    // image.
    EXPECT_EQ(image.pixelColor(8, 8), QColor(255, 0, 0));
    // The own-size loader leaves the 48×48 file unscaled, unlike `LoadTrayIcon`.
    EXPECT_EQ(LoadIconFileAtOwnSize(path("red.png")).size(), QSize(48, 48));
}

// --- Dialogs ------------------------------------------------------------------------------------

TEST(AboutLinesTest, ProductAndVersionFillTheFirstLineAndSettingsLinesWin) {
    // The positional fields are product, version, connect-icon file, then the three optional
    // lines. An empty optional line means the composed default text for that line.
    AboutDialogSettings plain{"Kolm MiddleWare", "1.0.0", "", {}, {}, {}};
    AboutDialogSettings product{"Orvane Pavrin", "2.3", "", {}, {}, {}};
    AboutDialogSettings overridden{"Orvane Pavrin", "2.3", "", "Line one", "", "Line three"};
    const struct {
        AboutDialogSettings settings;
        UiLanguage language;
        AboutLines expected;
    } cases[] = {
        {plain, UiLanguage::English,
         {"Kolm MiddleWare Version 1.0.0", "Copyright (C) Kolm. All rights reserved.", ""}},
        {product, UiLanguage::TraditionalChinese, {"Orvane Pavrin 版本 2.3", "Copyright (C) Kolm. 版權所有。", ""}},
        {overridden, UiLanguage::English, {"Line one", "", "Line three"}},
    };
    for (const auto& c : cases) {
        // Labels the failing case by its expected first line.
        EXPECT_EQ(ComposeAboutLines(c.settings, c.language), c.expected) << c.expected.line1;
    }
}

// Three cases are distinguished. An absent key gives `nullopt`, a key with an empty value gives an
// empty string, and a present value replaces the default. The icon name is resolved under an
// `Icons` subfolder of the settings folder.
TEST(AboutSettingsTest, MissingKeysKeepTheDialogTextsPresentOnesReplaceThem) {
    QTemporaryDir dir;
    QFile ini(dir.filePath("KolmSkype.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Written with CRLF line ends under one section. `ABOUTLINE1` is left out on purpose so that
    // the first line stays unset.
    ini.write("[CUSTOMER]\r\nABOUTLINE2=\r\nABOUTLINE3=Call 555-0100\r\nCONNECTICON=c.ico\r\n");
    ini.close();
    // `SettingsFile` needs an event loop; a fake loop on virtual time serves it without real
    // timers.
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop(time);
    SettingsFile settings(loop, dir.path().toStdString());

    const AboutDialogSettings about = ReadAboutDialogSettings(settings, "Orvane Pavrin", "1.2");
    EXPECT_EQ(about.line1, std::nullopt);
    EXPECT_EQ(about.line2, std::optional<std::string>(""));
    EXPECT_EQ(about.line3, std::optional<std::string>("Call 555-0100"));
    // The icon is a file of the installation's icon folder.
    EXPECT_EQ(about.connectIconFile, (std::filesystem::path(dir.path().toStdString()) / "Icons" / "c.ico").string());
    EXPECT_EQ(ComposeAboutLines(about, UiLanguage::English),
              (AboutLines{"Orvane Pavrin Version 1.2", "", "Call 555-0100"}));
}

using DialogTest = QtTest;

// Only a file that loads as an image counts as shown. A path to a missing file leaves the dialog
// without it.
TEST_F(DialogTest, AboutShowsTheConnectIconFileWhenItLoads) {
    QTemporaryDir dir;
    QImage blue(40, 30, QImage::Format_ARGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(dir.filePath("c.png")));

    // The third field is the connect-icon file, and the one whose presence is tested.
    AboutDialog withFile({"P", "1", dir.filePath("c.png").toStdString(), {}, {}, {}}, UiLanguage::English);
    AboutDialog withMissing({"P", "1", dir.filePath("none.png").toStdString(), {}, {}, {}}, UiLanguage::English);
    EXPECT_TRUE(withFile.showsIconFile());
    EXPECT_FALSE(withMissing.showsIconFile());
    EXPECT_EQ(withFile.windowTitle(), "About");
    EXPECT_TRUE(withFile.isModal());
}

// Text from settings must not be read as markup. The label keeps the tags literally and uses
// `Qt::PlainText`.
TEST_F(DialogTest, AboutTreatsSettingsTextAsPlainText) {
    AboutDialog dialog({"P", "1", "", "<b>bold</b>", {}, {}}, UiLanguage::English);
    bool found = false;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == "<b>bold</b>") {
            found = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    // `found` makes sure the label exists. Without it the loop would pass when no label held the
    // text.
    EXPECT_TRUE(found);
}

// The slot holds at most one notice dialog. A new `show` destroys the previous dialog instead of
// stacking a second one, and `close` leaves the slot empty.
TEST_F(DialogTest, NoticeSlotKeepsAtMostOneDialog) {
    NoticeDialogSlot slot;
    slot.show(UiLanguage::English);
    // `QPointer` turns null when its object is destroyed, which is how the test observes that the
    // first dialog is gone and not merely hidden.
    QPointer<NoticeDialog> first = slot.current();
    ASSERT_FALSE(first.isNull());
    // The notice is shown modeless and visible, unlike the modal About dialog.
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->isVisible());

    slot.show(UiLanguage::TraditionalChinese);
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(slot.current(), nullptr);
    // The second dialog carries the title of the language passed to this `show`.
    EXPECT_EQ(slot.current()->windowTitle(), "Orvane Pavrin 安裝與設定檢查");

    slot.close();
    EXPECT_EQ(slot.current(), nullptr);
}

// Writes pictures of both dialogs in both languages into the temporary folder, for a look by eye.
TEST_F(DialogTest, SnapshotsOfBothDialogsInBothLanguages) {
    const struct {
        UiLanguage language;
        const char* suffix;
    } languages[] = {{UiLanguage::English, "en"}, {UiLanguage::TraditionalChinese, "zh_TW"}};
    // A fixed folder under the system temp directory, not a `QTemporaryDir`, so the pictures stay
    // after the test for viewing.
    const QDir shots(QDir::temp().filePath("kolm-dialog-shots"));
    ASSERT_TRUE(shots.mkpath("."));
    for (const auto& l : languages) {
        AboutDialog about({"Kolm MiddleWare", "1.0.0", "", {}, {}, {}}, l.language);
        NoticeDialog notice(l.language);
        // Both dialogs are handled through their common `QDialog` base so that one loop sizes,
        // grabs and saves each.
        for (QDialog* dialog : {static_cast<QDialog*>(&about), static_cast<QDialog*>(&notice)}) {
            // `adjustSize` fits each dialog to its size hint before `grab`, so the picture shows
            // the laid-out size.
            dialog->adjustSize();
            const QImage image = dialog->grab().toImage();
            ASSERT_FALSE(image.isNull());
            // The file name is chosen by comparing the pointer with `&about`, and the language
            // suffix is added.
            const QString name = QString("%1_%2.png").arg(dialog == &about ? "about_dialog" : "notice_dialog", l.suffix);
            EXPECT_TRUE(image.save(shots.filePath(name))) << name.toStdString();
        }
    }
}

// --- Platform choice ----------------------------------------------------------------------------

TEST(GuiPlatformTest, OffscreenOnlyWithoutAnyDisplay) {
    // `offscreen` is returned only when both arguments are null or empty. A non-empty value in
    // either argument alone gives an empty string.
    EXPECT_EQ(ChooseGuiPlatform(nullptr, nullptr), "offscreen");
    EXPECT_EQ(ChooseGuiPlatform("", ""), "offscreen");
    EXPECT_EQ(ChooseGuiPlatform(":0", nullptr), "");
    EXPECT_EQ(ChooseGuiPlatform(nullptr, "wayland-0"), "");
}

}  // namespace
}  // namespace kolm::middleware
