#include "skype/skype_windows.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "fake/fake_event_loop.h"
#include "sim/skype_window_tree.h"
#include "sim/skype_window_tree_automation.h"

namespace kolm::sim {
// Test listings name a chain by its name, not by its bytes.
void PrintTo(AddressBarChain chain, std::ostream* out) {
    // Indexed by the chain's integer value, so the names are listed in the order of the
    // enumerators.
    constexpr const char* kNames[] = {"RichViewInFilterBar", "FilterEditInFilterBar", "TntEditInFilterBar",
                                      "EditInAddressBar"};
    *out << kNames[static_cast<int>(chain)];
}
}  // namespace kolm::sim

namespace kolm::middleware {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::Milliseconds;
using platform::ScreenPoint;
using sim::SkypeWindowTree;

// The simulated automation is built with this same handle, so SkypeWindows finds Skype's windows
// only while it is attached to it.
constexpr platform::WindowHandle kApiWindow = 0x5150;

// Skype's side of the commands the automation sends: "FOCUS" raises the main window, Skype's own
// button shows the contact list (unless the test made Skype ignore it).
class SkypeCommandsStandIn final : public SkypeCommands {
public:
    SkypeCommandsStandIn(SkypeWindowTree& tree, platform::EventLoop& loop) : tree_(tree), loop_(loop) {}

    // Every command text is kept in order, and the second argument is ignored. Only "BTN_RELEASED
    // SKYPE" has an effect: it selects tab 0 while skypeButtonShowsContacts holds.
    void sendSkypeCommand(std::string_view text, bool) override {
        commands.emplace_back(text);
        if (text == "BTN_RELEASED SKYPE" && skypeButtonShowsContacts) tree_.selectTab(0);
    }
    // Returns false and sends nothing when there is no main window or it is already in front.
    // Otherwise it sends FOCUS, raises the window and waits 500 ms on the loop.
    bool bringSkypeToFront() override {
        if (tree_.mainWindow() == 0 || tree_.foregroundWindow() == tree_.mainWindow()) return false;
        sendSkypeCommand("FOCUS", true);
        tree_.bringToFront();
        loop_.wait(Milliseconds{500});
        return true;
    }

    // Tests clear this between phases so that each expectation covers one phase.
    std::vector<std::string> commands;
    // False makes Skype ignore its own button, so showHistory keeps pressing it and showCallTab
    // must rely on its click.
    bool skypeButtonShowsContacts = true;

private:
    SkypeWindowTree& tree_;
    platform::EventLoop& loop_;
};

class SkypeWindowsTest : public ::testing::Test {
protected:
    // AddressBarChainTest passes each chain here. The body runs after every member is built, so
    // windows_ can already be used.
    explicit SkypeWindowsTest(sim::AddressBarChain chain = sim::AddressBarChain::FilterEditInFilterBar)
        : tree_([this](const std::string& target) { calls_.push_back(target); }, chain) {
        windows_.setSkypeApiWindow(kApiWindow);
        windows_.locateSkypeWindows();
    }

    // Virtual time the call took.
    template <typename Action>
    Milliseconds timed(Action action) {
        // Under virtual time only explicit waits move the clock, so the result is an exact sum of
        // the pauses taken.
        const auto start = loop_.now();
        action();
        return std::chrono::duration_cast<Milliseconds>(loop_.now() - start);
    }

    // The lines of the tree's record that start with `prefix`.
    std::vector<std::string> recorded(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : tree_.record()) {
            // rfind from position 0 matches only at the start of the line, so this is a
            // starts-with test.
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }

    platform::fake::VirtualTime time_;
    platform::fake::FakeEventLoop loop_{time_};
    std::vector<std::string> calls_;
    SkypeWindowTree tree_;
    sim::SkypeWindowTreeAutomation automation_{tree_, kApiWindow};
    SkypeCommandsStandIn commands_{tree_, loop_};
    // Both values are read through the lambdas on each query, so a test can change them between
    // calls.
    int protocol_ = 8;
    bool idle_ = true;
    // Declared after loop_, automation_ and commands_, so the references it takes point at members
    // that are already built.
    SkypeWindows windows_{loop_, automation_, commands_,
                          SkypeWindowsState{[this] { return protocol_; }, [this] { return idle_; }}};
};

TEST_F(SkypeWindowsTest, FindsSkypesWindowsOnlyInTheProgramOfTheAttachedApiWindow) {
    EXPECT_TRUE(windows_.mainWindowExists());
    EXPECT_EQ(windows_.locateButtonBar(), tree_.buttonBar());
    EXPECT_EQ(windows_.locateOwnStatus(), tree_.ownStatus());
    EXPECT_FALSE(windows_.conferenceWindowOpen());
    tree_.openConferenceWindow();
    EXPECT_TRUE(windows_.conferenceWindowOpen());

    // A different API window stands for another program: nothing is found, and the address bar
    // handle is 0.
    windows_.setSkypeApiWindow(kApiWindow + 1);
    EXPECT_FALSE(windows_.mainWindowExists());
    EXPECT_EQ(windows_.locateAddressBar(), 0u);
    EXPECT_FALSE(windows_.conferenceWindowOpen());
}

TEST_F(SkypeWindowsTest, MainWindowInFrontFollowsTheForegroundWindow) {
    tree_.setForeground(0);
    EXPECT_FALSE(windows_.mainWindowInFront());
    tree_.setForeground(tree_.contactList());
    EXPECT_TRUE(windows_.mainWindowInFront());
}

class AddressBarChainTest : public SkypeWindowsTest, public ::testing::WithParamInterface<sim::AddressBarChain> {
protected:
    // GetParam is passed to the base constructor, so the tree is built with the chain before the
    // windows are located.
    AddressBarChainTest() : SkypeWindowsTest(GetParam()) {}
};

TEST_P(AddressBarChainTest, EveryKnownChainLeadsToTheEditField) {
    ASSERT_NE(tree_.addressBar(), 0u);
    EXPECT_EQ(windows_.locateAddressBar(), tree_.addressBar());
    tree_.setAddressText("echo123");
    EXPECT_EQ(windows_.addressText(), "echo123");
}

INSTANTIATE_TEST_SUITE_P(Chains, AddressBarChainTest,
                         ::testing::Values(sim::AddressBarChain::RichViewInFilterBar,
                                           sim::AddressBarChain::FilterEditInFilterBar,
                                           sim::AddressBarChain::TntEditInFilterBar,
                                           sim::AddressBarChain::EditInAddressBar));

// With the main window closed, each action returns without touching the tree or sending a command.
TEST_F(SkypeWindowsTest, WithoutAMainWindowTheWindowActionsDoNothing) {
    tree_.closeMainWindow();
    tree_.clearRecord();
    const Milliseconds spent = timed([&] {
        windows_.showCallTab();
        windows_.postKeyToAddressBar(platform::vk::kLeft);
        windows_.postKeyToAddressBar(platform::vk::kRight);
        windows_.minimiseMainWindow();
        windows_.closeMainWindow();
        windows_.toggleMainWindow();
        windows_.pressSkypeButton();
        windows_.clearFailedCall();
        EXPECT_EQ(windows_.typeIntoAddressBar('5'), "");
    });
    EXPECT_THAT(tree_.record(), IsEmpty());
    EXPECT_THAT(commands_.commands, IsEmpty());
    EXPECT_EQ(spent, Milliseconds{1000});  // only the failed call's fixed pause
}

// A 160-wide bar gets its click at x 134 and a 109-wide bar at x 108, while a bar 108 or less wide
// gets none. A click costs its 50 ms on top of the fixed 1000 ms, giving 1050.
TEST_F(SkypeWindowsTest, AFailedCallIsClearedOnlyOnAWideEnoughButtonBar) {
    struct Case {
        int width;
        const char* click;  // nothing expected when null
    };
    for (const Case& c : {Case{160, "click TSkype3ButtonView 134,15"}, Case{109, "click TSkype3ButtonView 108,15"},
                          Case{108, nullptr}, Case{100, nullptr}}) {
        SCOPED_TRACE(c.width);
        tree_.resize(tree_.buttonBar(), c.width, 30);
        tree_.setAddressText("failed");
        tree_.clearRecord();
        const Milliseconds spent = timed([&] { windows_.clearFailedCall(); });
        if (c.click != nullptr) {
            EXPECT_THAT(tree_.record(), ElementsAre(c.click, "cleared"));
            EXPECT_EQ(tree_.addressText(), "");
            EXPECT_EQ(spent, Milliseconds{1050});
        } else {
            EXPECT_THAT(tree_.record(), IsEmpty());
            EXPECT_EQ(spent, Milliseconds{1000});
        }
    }
    // Clearing a failed call must not place a call.
    EXPECT_THAT(calls_, IsEmpty());
}

// Each start point is checked after clickAt, clearFailedCall and typeIntoAddressBar alike.
TEST_F(SkypeWindowsTest, TheCursorReturnsAfterEveryClick) {
    for (const ScreenPoint start : {ScreenPoint{0, 0}, ScreenPoint{640, 400}, ScreenPoint{1279, 799}}) {
        tree_.setCursor(start);
        windows_.clickAt({350, 250});
        EXPECT_EQ(tree_.cursor(), start);
        windows_.clearFailedCall();
        EXPECT_EQ(tree_.cursor(), start);
        windows_.typeIntoAddressBar('7');
        EXPECT_EQ(tree_.cursor(), start);
    }
    // The clicks landed on the exact pixels asked for.
    EXPECT_THAT(tree_.record(), Contains("click tSkContactList.UnicodeClass 240,50"));
    EXPECT_THAT(tree_.record(), Contains("click TFilterbarEdit.UnicodeClass 150,12"));
}

TEST_F(SkypeWindowsTest, ClickCoordinatesScaleToEveryPixelOfTheScreen) {
    // A sweep across the address bar lands on each of its columns once.
    tree_.clearRecord();
    // Screen x 420 maps to column 0 and 719 to column 299, so no column is skipped or hit twice.
    for (int x = 420; x < 720; ++x) windows_.clickAt({x, 110});
    std::vector<std::string> expected;
    for (int x = 0; x < 300; ++x) expected.push_back("click TFilterbarEdit.UnicodeClass " + std::to_string(x) + ",0");
    EXPECT_EQ(recorded("click"), expected);
}

// tabStripOffset moves the simulated tab strip down; clicks and commands are the expected click
// lines and command texts, in order.
struct CallTabCase {
    const char* name;
    int protocol;
    int tabStripOffset;
    bool skypeIgnoresItsButton;
    std::vector<std::string> clicks;
    std::vector<std::string> commands;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const CallTabCase& c, std::ostream* out) { *out << c.name; }

class ShowCallTabTest : public SkypeWindowsTest, public ::testing::WithParamInterface<CallTabCase> {};

// Starting on tab 1 with nothing in the foreground means FOCUS is always sent first.
TEST_P(ShowCallTabTest, BringsTheContactListIntoView) {
    const CallTabCase& c = GetParam();
    protocol_ = c.protocol;
    tree_.setTabStripOffset(c.tabStripOffset);
    tree_.selectTab(1);
    tree_.setForeground(0);
    commands_.skypeButtonShowsContacts = !c.skypeIgnoresItsButton;
    tree_.clearRecord();
    windows_.showCallTab();
    EXPECT_EQ(recorded("click"), c.clicks);
    EXPECT_EQ(commands_.commands, c.commands);
    EXPECT_EQ(tree_.selectedTab(), 0);
}

// Protocols 7 and 8 click at 10,20, while protocol 6 posts a click at 5,5 and needs a second one
// at 5,20 once the tabs sit 10 lower. Protocol 4 also presses Skype's button, which here selects
// the contact list. Test names come from each case's name.
INSTANTIATE_TEST_SUITE_P(
    ByProtocol, ShowCallTabTest,
    ::testing::Values(
        CallTabCase{"NewSkypeGetsAnEmulatedClick", 8, 0, true, {"click TTntPageControl.UnicodeClass 10,20"}, {"FOCUS"}},
        CallTabCase{"Protocol7TooIsClicked", 7, 0, true, {"click TTntPageControl.UnicodeClass 10,20"}, {"FOCUS"}},
        CallTabCase{"Protocol6GetsAPostedClick", 6, 0, true, {"click TTntPageControl.UnicodeClass 5,5"}, {"FOCUS"}},
        CallTabCase{"LowerTabsNeedTheSecondClick", 6, 10, true,
                    {"click TTntPageControl.UnicodeClass 5,5", "click TTntPageControl.UnicodeClass 5,20"}, {"FOCUS"}},
        CallTabCase{"OldSkypeAlsoPressesItsButton", 4, 10, false,
                    {"click TTntPageControl.UnicodeClass 5,5"},
                    {"FOCUS", "BTN_PRESSED SKYPE", "BTN_RELEASED SKYPE"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The contact list is already the selected tab, so only FOCUS is sent and there is no click.
TEST_F(SkypeWindowsTest, ShowCallTabLeavesAShownContactListAndListBrowsingAlone) {
    tree_.setForeground(0);
    windows_.showCallTab();
    EXPECT_THAT(commands_.commands, ElementsAre("FOCUS"));
    EXPECT_THAT(recorded("click"), IsEmpty());

    // With idle_ false, nothing is sent and tab 1 stays selected.
    idle_ = false;
    tree_.selectTab(1);
    tree_.setForeground(0);
    commands_.commands.clear();
    windows_.showCallTab();
    EXPECT_THAT(commands_.commands, IsEmpty());
    EXPECT_EQ(tree_.selectedTab(), 1);
}

TEST_F(SkypeWindowsTest, ShowCallTabWaitsForAHiddenTabControlAtMostASecond) {
    // A Skype that ignores FOCUS: its tab control never shows.
    struct Ignoring final : SkypeCommands {
        void sendSkypeCommand(std::string_view, bool) override {}
        bool bringSkypeToFront() override { return false; }
    } ignoring;
    SkypeWindows windows(loop_, automation_, ignoring, SkypeWindowsState{[] { return 8; }, [] { return true; }});
    windows.setSkypeApiWindow(kApiWindow);
    tree_.minimise();
    const Milliseconds spent = timed([&] { windows.showCallTab(); });
    EXPECT_EQ(spent, Milliseconds{900 + 50});  // nine pauses between ten looks, then the click's pause
    EXPECT_FALSE(tree_.isVisible(tree_.tabControl()));
}

TEST_F(SkypeWindowsTest, OwnStatusIsOpenedWhereItsPictureEnds) {
    struct Case {
        const char* name;
        bool buttonShown;
        int height;
        std::vector<std::string> clicks;
    };
    // A shown status button takes the click at 50,10 and opens the status menu. Without it, a
    // 56-high control gets no click, and a 40-high one gets the click but no menu.
    for (const Case& c : {Case{"status button after the picture", true, 56,
                               {"click TMyselfControl 50,10", "status menu"}},
                          Case{"white after the picture, tall control", false, 56, {}},
                          Case{"white after the picture, low control", false, 40, {"click TMyselfControl 50,10"}}}) {
        SCOPED_TRACE(c.name);
        tree_.setOwnStatusButtonShown(c.buttonShown);
        tree_.resize(tree_.ownStatus(), 300, c.height);
        tree_.clearRecord();
        windows_.openOwnStatus();
        std::vector<std::string> clicks = recorded("click");
        for (const std::string& line : recorded("status")) clicks.push_back(line);
        EXPECT_EQ(clicks, c.clicks);
    }
}

TEST_F(SkypeWindowsTest, TypingWithEmulatedKeysUsesShiftForTheHash) {
    std::string text;
    // Each call returns the whole address text so far, so the final value is the text after the
    // last character.
    for (const char c : std::string("+1#*0")) text = windows_.typeIntoAddressBar(c);
    EXPECT_EQ(text, "+1#*0");
    EXPECT_EQ(windows_.typeIntoAddressBar('x'), "+1#*0");  // not a dialling character
    const std::vector<std::string> keys = recorded("input");
    const auto shift = std::find(keys.begin(), keys.end(), "input keydown 16");
    // Codes 16 and 51 are pressed and released nested, with 16 held around 51 for the '#'.
    ASSERT_NE(shift, keys.end());
    EXPECT_EQ(std::vector<std::string>(shift, shift + 4),
              (std::vector<std::string>{"input keydown 16", "input keydown 51", "input keyup 51", "input keyup 16"}));
}

TEST_F(SkypeWindowsTest, PostedKeysCarryTheirStateBitsAndPause) {
    tree_.setAddressText("123");
    tree_.clearRecord();
    EXPECT_EQ(timed([&] { windows_.postKeyToAddressBar(platform::vk::kBackspace); }), Milliseconds{50});
    // The key-up lParam has bits 30 and 31 set on top of the repeat count 1 that the key-down
    // carries.
    EXPECT_THAT(tree_.record(), ElementsAre("post TFilterbarEdit.UnicodeClass keydown 8 0x1",
                                            "post TFilterbarEdit.UnicodeClass keyup 8 0xc0000001"));
    windows_.postKeyToAddressBar(platform::vk::kLeft);
    EXPECT_EQ(timed([&] { windows_.postCharacterToAddressBar('9'); }), Milliseconds{20});
    windows_.postCharacterToAddressBar('#');
    // "123" loses its 3 to backspace, the left key puts the caret between 1 and 2, and '9' then
    // '#' go in there, giving "19#2".
    EXPECT_EQ(tree_.addressText(), "19#2");
    EXPECT_THAT(tree_.record(), Contains("post TFilterbarEdit.UnicodeClass char 35"));
}

// Protocol 7 sends the NO button press and release without any pause, and the simulated Skype
// leaves the text as it was. Protocol 6 clears the text directly, which takes 200 ms.
TEST_F(SkypeWindowsTest, ClearingTheAddressBarDependsOnTheProtocol) {
    tree_.setAddressText("+4930");
    protocol_ = 7;
    EXPECT_EQ(timed([&] { windows_.clearAddressBar(); }), Milliseconds{0});
    EXPECT_THAT(commands_.commands, ElementsAre("BTN_PRESSED NO", "BTN_RELEASED NO"));
    EXPECT_EQ(tree_.addressText(), "+4930");

    protocol_ = 6;
    commands_.commands.clear();
    EXPECT_EQ(timed([&] { windows_.clearAddressBar(); }), Milliseconds{200});
    EXPECT_THAT(commands_.commands, IsEmpty());
    EXPECT_EQ(tree_.addressText(), "");
}

TEST_F(SkypeWindowsTest, ShowHistoryPressesSkypesButtonUntilTheContactListShows) {
    struct Case {
        bool skypeAnswers;
        std::size_t buttonPresses;
    };
    // When Skype answers, one press suffices at 100 ms. When it ignores the button there are ten
    // presses, 1000 ms in all, and OPEN CALLHISTORY is still sent.
    for (const Case& c : {Case{true, 1}, Case{false, 10}}) {
        SCOPED_TRACE(c.skypeAnswers);
        tree_.selectTab(1);
        tree_.bringToFront();
        commands_.skypeButtonShowsContacts = c.skypeAnswers;
        commands_.commands.clear();
        const Milliseconds spent = timed([&] { windows_.showHistory(); });
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < c.buttonPresses; ++i) {
            expected.insert(expected.end(), {"BTN_PRESSED SKYPE", "BTN_RELEASED SKYPE"});
        }
        expected.push_back("OPEN CALLHISTORY");
        EXPECT_EQ(commands_.commands, expected);
        EXPECT_EQ(spent, Milliseconds{100} * static_cast<int>(c.buttonPresses));
    }
}

TEST_F(SkypeWindowsTest, SystemCommandsReachOnlyAShownMainWindow) {
    // The second minimise and the close find the main window hidden, so the record holds a single
    // system command.
    windows_.minimiseMainWindow();
    EXPECT_FALSE(tree_.isVisible(tree_.mainWindow()));
    windows_.minimiseMainWindow();
    windows_.closeMainWindow();
    EXPECT_THAT(recorded("syscommand"), ElementsAre("syscommand tSkMainForm.UnicodeClass 61472"));

    // Toggling raises a hidden or closed window with FOCUS and minimises a shown one, which gives
    // the second 61472 line.
    windows_.toggleMainWindow();  // hidden: raised
    EXPECT_THAT(commands_.commands, ElementsAre("FOCUS"));
    windows_.closeMainWindow();
    windows_.toggleMainWindow();  // closed to the tray: raised again
    windows_.toggleMainWindow();  // shown: minimised
    EXPECT_THAT(recorded("syscommand"), ElementsAre("syscommand tSkMainForm.UnicodeClass 61472",
                                                    "syscommand tSkMainForm.UnicodeClass 61536",
                                                    "syscommand tSkMainForm.UnicodeClass 61472"));
    EXPECT_THAT(commands_.commands, ElementsAre("FOCUS", "FOCUS"));
}

TEST_F(SkypeWindowsTest, TabPagingRaisesSkypeAndHoldsTheModifiersAroundTab) {
    tree_.setForeground(0);
    // Forward paging holds 17 and 16 around the Tab press and selects tab 1; backward paging holds
    // only 17 and returns to tab 0.
    windows_.pageTabs(true);
    EXPECT_THAT(commands_.commands, ElementsAre("FOCUS"));
    EXPECT_EQ(tree_.selectedTab(), 1);
    EXPECT_THAT(recorded("input"), ElementsAre("input keydown 17", "input keydown 16", "input keydown 9",
                                               "input keyup 9", "input keyup 16", "input keyup 17"));
    tree_.clearRecord();
    windows_.pageTabs(false);
    EXPECT_EQ(tree_.selectedTab(), 0);
    EXPECT_THAT(recorded("input"),
                ElementsAre("input keydown 17", "input keydown 9", "input keyup 9", "input keyup 17"));
}

TEST_F(SkypeWindowsTest, EnterInTheAddressBarPlacesTheCall) {
    windows_.typeIntoAddressBar('4');
    windows_.typeIntoAddressBar('2');
    // Enter hands the typed address text "42" to the tree's call callback.
    windows_.pressKey(platform::vk::kEnter);
    EXPECT_THAT(calls_, ElementsAre("42"));
}

TEST_F(SkypeWindowsTest, SkypesButtonClicksTheContactListOnlyWhenItShows) {
    tree_.setForeground(0);
    // After FOCUS and the button, the shown contact list gets a click at 5,5.
    windows_.pressSkypeButton();  // brought forward by FOCUS, then pressed
    EXPECT_THAT(commands_.commands, ElementsAre("FOCUS", "BTN_PRESSED SKYPE", "BTN_RELEASED SKYPE"));
    EXPECT_THAT(recorded("click"), ElementsAre("click tSkContactList.UnicodeClass 5,5"));

    // With the button ignored, tab 1 stays selected, so there is no click and only the 200 ms
    // pause passes. contactListUnderItsCentre follows which tab is selected.
    commands_.skypeButtonShowsContacts = false;
    tree_.selectTab(1);
    tree_.clearRecord();
    EXPECT_EQ(timed([&] { windows_.pressSkypeButton(); }), Milliseconds{200});
    EXPECT_THAT(recorded("click"), IsEmpty());
    EXPECT_FALSE(windows_.contactListUnderItsCentre());
    tree_.selectTab(0);
    EXPECT_TRUE(windows_.contactListUnderItsCentre());
}

}  // namespace
}  // namespace kolm::middleware
