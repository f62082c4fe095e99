#include "skype_windows.h"

#include <algorithm>
#include <array>
#include <utility>

namespace kolm::middleware {

namespace {
using platform::AutomationWindow;
using platform::Milliseconds;
using platform::ScreenPoint;
using platform::ScreenRect;
namespace amsg = platform::automation_msg;
namespace vk = platform::vk;

constexpr const char* kMainWindowClass = "tSkMainForm.UnicodeClass";
constexpr const char* kConferenceClass = "TskStartConference.UnicodeClass";
constexpr const char* kButtonBarClass = "TSkype3ButtonView";
constexpr const char* kOwnStatusClass = "TMyselfControl";

// The address bar of the Skype versions the handset knows, in the order they are tried: an edit
// class inside its bar class.
constexpr std::array<std::pair<const char*, const char*>, 4> kAddressBarChains{{
    {"TFilterBar", "TRichViewEdit"},
    {"TFilterBar", "TFilterbarEdit.UnicodeClass"},
    {"TFilterBar", "TTntEdit.UnicodeClass"},
    {"tSkAddressbar.UnicodeClass", "Edit"},
}};

constexpr Milliseconds kPostedKeyPause{50};
constexpr Milliseconds kPostedCharacterPause{20};
constexpr Milliseconds kClearPause{200};
constexpr Milliseconds kClickPause{50};
constexpr Milliseconds kFailedCallPause{1000};
constexpr Milliseconds kTabPollPause{100};
constexpr Milliseconds kSkypeButtonPause{100};
constexpr Milliseconds kContactListPause{200};
constexpr int kTabPollTries = 10;
constexpr int kHistoryTries = 10;

// A failed call is cleared by the button right of the bar's centre; a narrower bar does not have it.
constexpr int kFailedCallMinWidth = 109;
constexpr int kFailedCallButtonOffset = 54;

// The own-status scan: columns 10 .. width - 11, rows 5 .. 19, a column counts as flat below this
// summed squared colour difference; a near-white channel is 251 or more.
constexpr int kScanMargin = 10;
constexpr int kScanTop = 5;
constexpr int kScanBottom = 20;
constexpr int kFlatColumnLimit = 100;
constexpr int kNearWhite = 251;
constexpr int kTallOwnStatus = 50;
constexpr int kOwnStatusClickOffset = 10;

constexpr platform::WParam kLeftButtonFlag = 1;

bool sameClass(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A screen coordinate as emulated absolute input: the smallest value that the desktop maps back
// onto that very pixel (it maps v to v * extent / 65536). An extent of 0 counts as 1.
int absoluteCoordinate(int pixel, int extent) {
    const long long size = std::max(extent, 1);
    const long long value = (static_cast<long long>(std::max(pixel, 0)) * (platform::kAbsoluteInputRange + 1) + size - 1) / size;
    return static_cast<int>(std::min<long long>(value, platform::kAbsoluteInputRange));
}

int squaredDistance(const platform::Rgb& a, const platform::Rgb& b) {
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

// The virtual key that types a dialling character, 0 for characters that are not typed ('#' is
// Shift with the key of '3').
std::uint16_t dialKey(char character) {
    if (character >= '0' && character <= '9') return static_cast<std::uint16_t>(vk::kDigit0 + (character - '0'));
    switch (character) {
        case '#': return vk::kDigit0 + 3;
        case '*': return vk::kMultiply;
        case '+': return vk::kAdd;
        default: return 0;
    }
}
}  // namespace

SkypeWindows::SkypeWindows(platform::EventLoop& loop, platform::SkypeAutomation& automation,
                           SkypeCommands& commands, SkypeWindowsState state)
    : loop_(loop), automation_(automation), commands_(commands), state_(std::move(state)) {}

void SkypeWindows::setSkypeApiWindow(platform::WindowHandle window) {
    forgetWindows();
    automation_.bindProgram(window);
}

void SkypeWindows::forgetWindows() {
    main_ = tabs_ = contactList_ = addressBar_ = buttonBar_ = ownStatus_ = 0;
}

void SkypeWindows::locateSkypeWindows() {
    main_ = tabs_ = contactList_ = 0;
    for (const platform::TopLevelWindow& window : automation_.topLevelWindows()) {
        if (sameClass(window.className, kMainWindowClass)) {
            main_ = window.window;
            break;
        }
    }
    if (main_ == 0) return;
    tabs_ = findChildOf(main_, {"TTntPageControl.UnicodeClass", "TSkypeTabControl"});
    if (tabs_ == 0) return;
    contactList_ = findChildOf(tabs_, {"tSkContactList.UnicodeClass", "TMainUserList", "tSkBgGrid.UnicodeClass",
                                       "THistoryList"});
}

AutomationWindow SkypeWindows::findChildOf(AutomationWindow parent, std::initializer_list<const char*> classes) {
    for (const char* className : classes) {
        if (const AutomationWindow child = automation_.findChild(parent, className); child != 0) return child;
    }
    return 0;
}

bool SkypeWindows::exists(AutomationWindow& window) {
    if (window != 0 && !automation_.isWindow(window)) window = 0;
    return window != 0;
}

bool SkypeWindows::ensureMainWindows() {
    if (!exists(main_) || !exists(tabs_) || !exists(contactList_)) locateSkypeWindows();
    return main_ != 0;
}

AutomationWindow SkypeWindows::ensure(AutomationWindow& window, AutomationWindow (SkypeWindows::*locate)()) {
    if (!exists(window)) window = (this->*locate)();
    return window;
}

bool SkypeWindows::mainWindowExists() { return ensureMainWindows(); }

bool SkypeWindows::mainWindowInFront() { return ensureMainWindows() && automation_.foregroundWindow() == main_; }

bool SkypeWindows::mainWindowVisible() { return ensureMainWindows() && automation_.isVisible(main_); }

AutomationWindow SkypeWindows::locateAddressBar() {
    if (!ensureMainWindows()) return 0;
    for (const auto& [barClass, editClass] : kAddressBarChains) {
        const AutomationWindow bar = automation_.findChild(main_, barClass);
        if (bar == 0) continue;
        if (const AutomationWindow edit = automation_.findChild(bar, editClass); edit != 0) return edit;
    }
    return 0;
}

AutomationWindow SkypeWindows::locateButtonBar() {
    return ensureMainWindows() ? automation_.findChild(main_, kButtonBarClass) : 0;
}

AutomationWindow SkypeWindows::locateOwnStatus() {
    return ensureMainWindows() ? automation_.findChild(main_, kOwnStatusClass) : 0;
}

bool SkypeWindows::conferenceWindowOpen() {
    const auto windows = automation_.topLevelWindows();
    return std::any_of(windows.begin(), windows.end(),
                       [](const platform::TopLevelWindow& window) { return sameClass(window.className, kConferenceClass); });
}

void SkypeWindows::postKey(AutomationWindow window, std::uint16_t virtualKey) {
    if (!automation_.postMessage(window, amsg::kKeyDown, virtualKey, amsg::kKeyDownBits)) return;
    automation_.postMessage(window, amsg::kKeyUp, virtualKey, amsg::kKeyUpBits);
    loop_.wait(kPostedKeyPause);
}

std::string SkypeWindows::addressText() {
    const AutomationWindow bar = ensure(addressBar_, &SkypeWindows::locateAddressBar);
    if (bar == 0) return {};
    return automation_.windowText(bar, kMaxAddressText).value_or(std::string());
}

void SkypeWindows::clearAddressBar() {
    if (state_.skypeProtocol() == 7) {
        commands_.sendSkypeCommand("BTN_PRESSED NO");
        commands_.sendSkypeCommand("BTN_RELEASED NO");
        return;
    }
    const AutomationWindow bar = ensure(addressBar_, &SkypeWindows::locateAddressBar);
    if (bar != 0 && automation_.setWindowText(bar, "")) loop_.wait(kClearPause);
}

void SkypeWindows::clickAt(ScreenPoint point) {
    const auto cursor = automation_.cursorPosition();
    const platform::ScreenSize screen = automation_.screenSize();
    automation_.moveMouse(absoluteCoordinate(point.x, screen.width), absoluteCoordinate(point.y, screen.height));
    automation_.leftButton(true);
    automation_.leftButton(false);
    loop_.wait(kClickPause);
    if (cursor) automation_.setCursorPosition(*cursor);
}

void SkypeWindows::keyDown(std::uint16_t virtualKey) { automation_.key(virtualKey, true); }

void SkypeWindows::keyUp(std::uint16_t virtualKey) { automation_.key(virtualKey, false); }

void SkypeWindows::clearFailedCall() {
    loop_.wait(kFailedCallPause);
    const AutomationWindow bar = ensure(buttonBar_, &SkypeWindows::locateButtonBar);
    const auto rect = bar != 0 ? automation_.windowRect(bar) : std::nullopt;
    if (!rect || rect->width() < kFailedCallMinWidth) return;
    clickAt({rect->left + rect->width() / 2 + kFailedCallButtonOffset, rect->top + rect->height() / 2});
}

bool SkypeWindows::isWindowAtOwnPoint(AutomationWindow window, ScreenPoint point) {
    return window != 0 && automation_.windowAt(point) == window;
}

bool SkypeWindows::contactListAtItsTopLeft() {
    const auto rect = contactList_ != 0 ? automation_.windowRect(contactList_) : std::nullopt;
    return rect && isWindowAtOwnPoint(contactList_, {rect->left, rect->top});
}

bool SkypeWindows::contactListUnderItsCentre() {
    ensureMainWindows();
    const auto rect = contactList_ != 0 ? automation_.windowRect(contactList_) : std::nullopt;
    return rect && isWindowAtOwnPoint(contactList_, {rect->left + rect->width() / 2, rect->top + rect->height() / 2});
}

void SkypeWindows::postClick(AutomationWindow window, ScreenPoint client) {
    const platform::LParam point = amsg::pointParam(client.x, client.y);
    if (automation_.postMessage(window, amsg::kLeftButtonDown, kLeftButtonFlag, point)) {
        automation_.postMessage(window, amsg::kLeftButtonUp, 0, point);
    }
}

void SkypeWindows::sendSkypeButton() {
    commands_.sendSkypeCommand("BTN_PRESSED SKYPE");
    commands_.sendSkypeCommand("BTN_RELEASED SKYPE");
}

void SkypeWindows::showCallTab() {
    if (!state_.browsingIdle()) return;
    ensureMainWindows();
    if (tabs_ == 0) return;
    commands_.bringSkypeToFront();
    if (contactListAtItsTopLeft()) return;
    const int protocol = state_.skypeProtocol();
    if (protocol > 6) {
        for (int tries = 1; tries < kTabPollTries && !automation_.isVisible(tabs_); ++tries) loop_.wait(kTabPollPause);
        if (const auto rect = automation_.windowRect(tabs_)) clickAt({rect->left + 10, rect->top + 20});
        return;
    }
    postClick(tabs_, {5, 5});
    if (protocol < 5) sendSkypeButton();
    loop_.wait(kSkypeButtonPause);
    if (contactListAtItsTopLeft()) return;
    postClick(tabs_, {5, 20});
}

int SkypeWindows::ownStatusColumn(AutomationWindow control, const ScreenRect& rect) {
    const ScreenRect block{kScanMargin, kScanTop, rect.width() - kScanMargin, kScanBottom};
    const auto pixels = automation_.readPixels(control, block);
    if (!pixels || pixels->size() != static_cast<std::size_t>(block.width()) * block.height()) return -1;
    const auto at = [&](int column, int row) { return (*pixels)[static_cast<std::size_t>(row * block.width() + column)]; };
    for (int column = 0; column < block.width(); ++column) {
        int difference = 0;
        for (int row = 0; row < block.height() && difference < kFlatColumnLimit; ++row) {
            difference += squaredDistance(at(column, 0), at(column, row));
        }
        if (difference < kFlatColumnLimit) return block.left + column;
    }
    return -1;
}

void SkypeWindows::openOwnStatus() {
    commands_.bringSkypeToFront();
    const AutomationWindow control = ensure(ownStatus_, &SkypeWindows::locateOwnStatus);
    const auto rect = control != 0 ? automation_.windowRect(control) : std::nullopt;
    if (!rect) return;
    const int column = ownStatusColumn(control, *rect);
    if (column < 0) return;
    bool click = rect->height() < kTallOwnStatus;
    if (!click) {
        const auto beside = automation_.readPixels(control, {column + 2, kScanTop, column + 3, kScanTop + 1});
        click = beside && beside->size() == 1 &&
                std::min({beside->front().red, beside->front().green, beside->front().blue}) < kNearWhite;
    }
    if (click) clickAt({rect->left + column + kOwnStatusClickOffset, rect->top + kOwnStatusClickOffset});
}

void SkypeWindows::showHistory() {
    locateSkypeWindows();
    commands_.bringSkypeToFront();
    for (int tries = 0; tries < kHistoryTries && !contactListAtItsTopLeft(); ++tries) {
        sendSkypeButton();
        loop_.wait(kSkypeButtonPause);
    }
    commands_.sendSkypeCommand("OPEN CALLHISTORY");
}

std::string SkypeWindows::typeIntoAddressBar(char character) {
    const std::uint16_t key = dialKey(character);
    const AutomationWindow bar = ensure(addressBar_, &SkypeWindows::locateAddressBar);
    const auto rect = bar != 0 ? automation_.windowRect(bar) : std::nullopt;
    if (key == 0 || !rect) return addressText();
    clickAt({rect->left + rect->width() / 2, rect->top + rect->height() / 2});
    const bool shifted = character == '#';
    if (shifted) keyDown(vk::kShift);
    keyDown(key);
    keyUp(key);
    if (shifted) keyUp(vk::kShift);
    return addressText();
}

void SkypeWindows::postCharacterToAddressBar(char character) {
    const std::uint16_t key = dialKey(character);
    const AutomationWindow bar = ensure(addressBar_, &SkypeWindows::locateAddressBar);
    if (key == 0 || bar == 0) return;
    if (character == '#') {
        automation_.postMessage(bar, amsg::kChar, static_cast<platform::WParam>('#'), amsg::kKeyDownBits);
        return;
    }
    if (!automation_.postMessage(bar, amsg::kKeyDown, key, amsg::kKeyDownBits)) return;
    loop_.wait(kPostedCharacterPause);
    automation_.postMessage(bar, amsg::kKeyUp, key, amsg::kKeyUpBits);
}

void SkypeWindows::postKeyToAddressBar(std::uint16_t virtualKey) {
    if (const AutomationWindow bar = ensure(addressBar_, &SkypeWindows::locateAddressBar); bar != 0) {
        postKey(bar, virtualKey);
    }
}

void SkypeWindows::pressKey(std::uint16_t virtualKey) {
    keyDown(virtualKey);
    keyUp(virtualKey);
}

void SkypeWindows::pageTabs(bool leftward) {
    commands_.bringSkypeToFront();
    keyDown(vk::kControl);
    if (leftward) keyDown(vk::kShift);
    pressKey(vk::kTab);
    if (leftward) keyUp(vk::kShift);
    keyUp(vk::kControl);
}

void SkypeWindows::pressSkypeButton() {
    if (!mainWindowExists()) return;
    commands_.bringSkypeToFront();
    if (mainWindowInFront()) sendSkypeButton();
    loop_.wait(kContactListPause);
    const auto point = contactList_ != 0 ? automation_.clientToScreen(contactList_, {5, 5}) : std::nullopt;
    if (point && isWindowAtOwnPoint(contactList_, *point)) clickAt(*point);
}

void SkypeWindows::postSystemCommand(platform::WParam command) {
    if (mainWindowVisible()) automation_.postMessage(main_, amsg::kSysCommand, command, 0);
}

void SkypeWindows::minimiseMainWindow() { postSystemCommand(amsg::kMinimise); }

void SkypeWindows::closeMainWindow() { postSystemCommand(amsg::kClose); }

void SkypeWindows::toggleMainWindow() {
    if (!mainWindowExists()) return;
    if (automation_.isVisible(main_)) {
        automation_.postMessage(main_, amsg::kSysCommand, amsg::kMinimise, 0);
    } else {
        commands_.bringSkypeToFront();
    }
}

}  // namespace kolm::middleware
