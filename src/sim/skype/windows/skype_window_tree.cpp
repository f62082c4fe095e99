/*
 * Models Skype's windows as a flat list of nodes that point to their parent by id. Screen geometry
 * is computed on demand by adding each ancestor's offset. Hit tests walk the top-level windows
 * from the front, then descend into children from the topmost down. Posted messages and emulated
 * mouse and keyboard input all end in click or typeKey, which change the tab, menu, focus or
 * address state, may place a call through the callback, and append lines to the record. Removing a
 * window zeroes every named handle that referred to it, so the accessors then report 0.
 */
#include "sim/skype_window_tree.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kolm::sim {

namespace {
using platform::Rgb;
using platform::ScreenPoint;
using platform::ScreenRect;
namespace amsg = platform::automation_msg;

// Each tab header is kTabWidth x kTabHeight, so with two tabs only x 0..199 of the strip selects
// anything.
constexpr int kTabWidth = 100;
constexpr int kTabHeight = 30;
constexpr int kCallButtonHalfWidth = 40;
// The clear button begins exactly where the call button ends (centre + 40), so the two ranges
// never overlap.
constexpr int kClearButtonStart = 40;  // from the bar's centre
constexpr int kClearButtonEnd = 70;
// Columns of the own-status control: below kAvatarColumns is the avatar, up to kStatusButtonEnd
// the status button, white beyond.
constexpr int kAvatarColumns = 40;
constexpr int kStatusButtonEnd = 80;
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kStatusButtonGrey{200, 200, 204};
constexpr Rgb kPlainGrey{236, 236, 236};

bool sameClass(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// Half-open: left and top are inside, right and bottom are not, so a 300-wide window covers x
// 0..299.
bool contains(const ScreenRect& rect, ScreenPoint point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

std::string hex(platform::LParam value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string pointText(ScreenPoint point) { return std::to_string(point.x) + "," + std::to_string(point.y); }

struct AddressClasses {
    const char* outer;
    const char* edit;
};

AddressClasses classesOf(AddressBarChain chain) {
    switch (chain) {
        case AddressBarChain::RichViewInFilterBar: return {"TFilterBar", "TRichViewEdit"};
        case AddressBarChain::FilterEditInFilterBar: return {"TFilterBar", "TFilterbarEdit.UnicodeClass"};
        case AddressBarChain::TntEditInFilterBar: return {"TFilterBar", "TTntEdit.UnicodeClass"};
        case AddressBarChain::EditInAddressBar: return {"tSkAddressbar.UnicodeClass", "Edit"};
    }
    // Reached only for a value outside the enumerators; it falls back to the constructor's default
    // chain.
    return {"TFilterBar", "TFilterbarEdit.UnicodeClass"};
}

// The character a key types into an edit field, 0 for a key that types nothing.
char characterOf(std::uint16_t virtualKey, bool shifted) {
    // Digit keys type their digit unshifted; shifted, only the 3 key types anything ('#'), so
    // Shift+5 types nothing.
    if (virtualKey >= platform::vk::kDigit0 && virtualKey <= platform::vk::kDigit0 + 9) {
        if (shifted) return virtualKey == platform::vk::kDigit0 + 3 ? '#' : 0;
        return static_cast<char>('0' + (virtualKey - platform::vk::kDigit0));
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        // Letter key codes equal the uppercase ASCII letters, so shift keeps the code and no shift
        // lowers it, for example 'K' types 'k'.
        return shifted ? static_cast<char>(virtualKey) : static_cast<char>(virtualKey - 'A' + 'a');
    }
    if (virtualKey == platform::vk::kMultiply) return '*';
    if (virtualKey == platform::vk::kAdd) return '+';
    return 0;
}
}  // namespace

SkypeWindowTree::SkypeWindowTree(CallButtonPressed callButtonPressed, AddressBarChain chain)
    : callButtonPressed_(std::move(callButtonPressed)) {
    // Creation order fixes z-order and child order, so the status control, tabs, address bar and
    // button bar are stacked in this order inside the main window.
    main_ = add(0, "tSkMainForm.UnicodeClass", {100, 100, 900, 700});
    find(main_)->text = "Skype";
    ownStatus_ = add(main_, "TMyselfControl", {10, 10, 310, 66});
    tabs_ = add(main_, "TTntPageControl.UnicodeClass", {10, 70, 310, 590});
    contacts_ = add(tabs_, "tSkContactList.UnicodeClass", {0, 30, 300, 520});
    // Both pages share one rect and the history page, created later, lies on top; updateTabPages
    // hides the unselected one so hit tests reach the page that is shown.
    history_ = add(tabs_, "tSkBgGrid.UnicodeClass", {0, 30, 300, 520});
    const AddressClasses address = classesOf(chain);
    addressOuter_ = add(main_, address.outer, {320, 10, 620, 34});
    addressEdit_ = add(addressOuter_, address.edit, {0, 0, 300, 24});
    buttonBar_ = add(main_, "TSkype3ButtonView", {320, 560, 480, 590});
    updateTabPages();
}

SkypeWindowTree::Window SkypeWindowTree::add(Window parent, std::string className, ScreenRect rect) {
    // Ids count up from 0x1001 and are never reused, so a handle kept after removal never names a
    // later window.
    const Window id = nextId_++;
    nodes_.push_back(Node{id, parent, std::move(className), rect, true, {}});
    return id;
}

void SkypeWindowTree::removeTree(Window window) {
    // Children are removed first, depth first, so every named handle in the subtree is also
    // cleared.
    for (const Window child : childrenOf(window)) removeTree(child);
    std::erase_if(nodes_, [window](const Node& node) { return node.id == window; });
    for (Window* named : {&main_, &tabs_, &contacts_, &history_, &addressOuter_, &addressEdit_, &buttonBar_,
                          &ownStatus_, &conference_, &foreground_, &focus_, &pressedOn_}) {
        if (*named == window) *named = 0;
    }
    if (postedPress_ && postedPress_->first == window) postedPress_.reset();
}

const SkypeWindowTree::Node* SkypeWindowTree::find(Window window) const {
    if (window == 0) return nullptr;
    const auto it = std::find_if(nodes_.begin(), nodes_.end(), [window](const Node& node) { return node.id == window; });
    return it == nodes_.end() ? nullptr : &*it;
}

SkypeWindowTree::Node* SkypeWindowTree::find(Window window) {
    // Shares the const lookup; the cast is sound because this overload is reached only on a
    // non-const tree.
    return const_cast<Node*>(std::as_const(*this).find(window));
}

std::vector<SkypeWindowTree::Window> SkypeWindowTree::childrenOf(Window parent) const {
    std::vector<Window> children;
    for (const Node& node : nodes_) {
        if (node.parent == parent) children.push_back(node.id);
    }
    return children;
}

SkypeWindowTree::Window SkypeWindowTree::topLevelOf(Window window) const {
    const Node* node = find(window);
    while (node != nullptr && node->parent != 0) node = find(node->parent);
    return node == nullptr ? 0 : node->id;
}

void SkypeWindowTree::bringToFront() {
    if (Node* main = find(main_)) {
        main->shown = true;
        foreground_ = main_;
    }
}

void SkypeWindowTree::minimise() {
    if (Node* main = find(main_)) {
        main->shown = false;
        if (foreground_ == main_) foreground_ = 0;
    }
}

// Any window picks its top-level ancestor as foreground; an unknown handle, or 0, means no window
// of this tree is in front.
void SkypeWindowTree::setForeground(Window window) { foreground_ = exists(window) ? topLevelOf(window) : 0; }

void SkypeWindowTree::selectTab(int index) {
    // Only pages 0 and 1 exist; reselecting the current page records nothing.
    if (index < 0 || index > 1 || index == selectedTab_) return;
    selectedTab_ = index;
    updateTabPages();
    note("tab " + std::to_string(index));
}

// Clamped to 0..kTabHeight pixels, so the header row always stays inside the top 60 pixels of the
// tab control.
void SkypeWindowTree::setTabStripOffset(int pixels) { tabStripOffset_ = std::clamp(pixels, 0, kTabHeight); }

void SkypeWindowTree::updateTabPages() {
    if (Node* contacts = find(contacts_)) contacts->shown = selectedTab_ == 0;
    if (Node* history = find(history_)) history->shown = selectedTab_ == 1;
}

void SkypeWindowTree::openConferenceWindow() {
    // Opens at most one conference window; as the last top-level window it is listed and
    // hit-tested before the main window.
    if (conference_ == 0) conference_ = add(0, "TskStartConference.UnicodeClass", {300, 250, 700, 550});
}

void SkypeWindowTree::closeConferenceWindow() {
    if (conference_ != 0) removeTree(conference_);
}

void SkypeWindowTree::closeMainWindow() {
    if (main_ != 0) removeTree(main_);
}

void SkypeWindowTree::setOwnStatusButtonShown(bool shown) { ownStatusButtonShown_ = shown; }

void SkypeWindowTree::resize(Window window, int width, int height) {
    if (Node* node = find(window)) {
        // Keeps the top-left corner and clamps negative sizes to 0, which leaves an empty rect no
        // point can hit.
        node->rect.right = node->rect.left + std::max(width, 0);
        node->rect.bottom = node->rect.top + std::max(height, 0);
    }
}

void SkypeWindowTree::setAddressText(std::string_view text) {
    addressText_ = std::string(text);
    // Any external set puts the caret at the end, so later typing appends.
    caret_ = addressText_.size();
}

std::vector<platform::TopLevelWindow> SkypeWindowTree::topLevelWindows() const {
    std::vector<platform::TopLevelWindow> windows;
    // Walks backwards so the topmost (last created) window comes first.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (it->parent == 0) windows.push_back({it->id, it->className});
    }
    return windows;
}

// Searches depth first in creation order, checking each child before its descendants, and returns
// the first class match, compared case-insensitively.
SkypeWindowTree::Window SkypeWindowTree::findChild(Window parent, std::string_view className) const {
    if (!exists(parent)) return 0;
    for (const Window child : childrenOf(parent)) {
        if (sameClass(find(child)->className, className)) return child;
        if (const Window deeper = findChild(child, className); deeper != 0) return deeper;
    }
    return 0;
}

std::optional<std::string> SkypeWindowTree::className(Window window) const {
    const Node* node = find(window);
    if (node == nullptr) return std::nullopt;
    return node->className;
}

bool SkypeWindowTree::isVisible(Window window) const {
    const Node* node = find(window);
    if (node == nullptr) return false;
    // A window counts as visible only when it and every ancestor are shown, so a minimised main
    // window hides the address bar too.
    for (; node != nullptr; node = find(node->parent)) {
        if (!node->shown) return false;
    }
    return true;
}

std::optional<ScreenRect> SkypeWindowTree::windowRect(Window window) const {
    const Node* node = find(window);
    if (node == nullptr) return std::nullopt;
    ScreenRect rect = node->rect;
    // Adds each ancestor's offset; for example the contact list, (0, 30) in the tab control at
    // (10, 70) in the main window at (100, 100), spans screen (110, 200) to (410, 690).
    for (const Node* parent = find(node->parent); parent != nullptr; parent = find(parent->parent)) {
        rect.left += parent->rect.left;
        rect.right += parent->rect.left;
        rect.top += parent->rect.top;
        rect.bottom += parent->rect.top;
    }
    return rect;
}

std::optional<ScreenPoint> SkypeWindowTree::clientToScreen(Window window, ScreenPoint client) const {
    const auto rect = windowRect(window);
    if (!rect) return std::nullopt;
    return ScreenPoint{rect->left + client.x, rect->top + client.y};
}

SkypeWindowTree::Window SkypeWindowTree::windowAt(ScreenPoint point) const {
    for (const platform::TopLevelWindow& top : topLevelWindows()) {
        // Returns the hit from the frontmost top-level window that contains the point.
        if (const Window hit = deepestAt(top.window, point); hit != 0) return hit;
    }
    return 0;
}

SkypeWindowTree::Window SkypeWindowTree::deepestAt(Window window, ScreenPoint screen) const {
    const Node* node = find(window);
    // windowRect always has a value here because the node was found; a hidden node hides its whole
    // subtree from hit tests.
    if (node == nullptr || !node->shown || !contains(*windowRect(window), screen)) return 0;
    const std::vector<Window> children = childrenOf(window);
    // Later children lie on top, so they are tried first; the window itself answers only when no
    // child contains the point.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (const Window hit = deepestAt(*it, screen); hit != 0) return hit;
    }
    return window;
}

std::optional<std::string> SkypeWindowTree::windowText(Window window) const {
    const Node* node = find(window);
    if (node == nullptr) return std::nullopt;
    // The address edit's text lives in addressText_, not in its node, so typing and external sets
    // stay in one place.
    return window == addressEdit_ ? addressText_ : node->text;
}

bool SkypeWindowTree::setWindowText(Window window, std::string_view text) {
    Node* node = find(window);
    if (node == nullptr) return false;
    // Recorded before the change, with the text as given.
    note("settext " + node->className + " " + std::string(text));
    if (window == addressEdit_) {
        setAddressText(text);
    } else {
        node->text = std::string(text);
    }
    return true;
}

platform::Rgb SkypeWindowTree::ownStatusPixel(int x, int y) const {
    if (x < kAvatarColumns) {
        // A picture that changes down every column, so no avatar column reads as flat.
        const auto shade = static_cast<std::uint8_t>(40 + 4 * y + x);
        return Rgb{shade, static_cast<std::uint8_t>(shade / 2), 160};
    }
    if (x < kStatusButtonEnd && ownStatusButtonShown_) return kStatusButtonGrey;
    return kWhite;
}

std::optional<std::vector<Rgb>> SkypeWindowTree::readPixels(Window window, ScreenRect block) const {
    const auto rect = windowRect(window);
    // The block is in client coordinates and must lie within the window's own size, be non-empty
    // and stay within kMaxPixelArea pixels.
    if (!rect || block.width() <= 0 || block.height() <= 0 || block.left < 0 || block.top < 0 ||
        block.right > rect->width() || block.bottom > rect->height() ||
        static_cast<std::size_t>(block.width()) * static_cast<std::size_t>(block.height()) >
            platform::SkypeAutomation::kMaxPixelArea) {
        return std::nullopt;
    }
    std::vector<Rgb> pixels;
    pixels.reserve(static_cast<std::size_t>(block.width() * block.height()));
    for (int y = block.top; y < block.bottom; ++y) {
        for (int x = block.left; x < block.right; ++x) {
            // Only the own-status control has a picture; every other window reads as flat grey.
            pixels.push_back(window == ownStatus_ ? ownStatusPixel(x, y) : kPlainGrey);
        }
    }
    return pixels;
}

bool SkypeWindowTree::postMessage(Window window, platform::MessageId id, platform::WParam wParam,
                                  platform::LParam lParam) {
    Node* node = find(window);
    if (node == nullptr) return false;
    const std::string& name = node->className;
    switch (id) {
        case amsg::kKeyDown:
            note("post " + name + " keydown " + std::to_string(wParam) + " " + hex(lParam));
            // A posted keydown types as if unshifted, whatever the emulated Shift state, and only
            // into the address edit.
            typeKey(window, static_cast<std::uint16_t>(wParam), false);
            break;
        case amsg::kKeyUp:
            note("post " + name + " keyup " + std::to_string(wParam) + " " + hex(lParam));
            break;
        case amsg::kChar:
            note("post " + name + " char " + std::to_string(wParam));
            // Posted characters are inserted only for printable ASCII (0x20 to 0x7E) into the
            // address edit; others are recorded only.
            if (window == addressEdit_ && wParam >= 0x20 && wParam < 0x7F) {
                insertText(std::string(1, static_cast<char>(wParam)));
            }
            break;
        case amsg::kSysCommand:
            note("syscommand " + name + " " + std::to_string(wParam));
            // Both minimise and close only hide the main window; nothing is removed.
            if (window == main_ && (wParam == amsg::kMinimise || wParam == amsg::kClose)) minimise();
            break;
        case amsg::kLeftButtonDown:
            // A posted press only remembers the window and point; nothing is clicked until the
            // matching release.
            postedPress_ = {window, amsg::pointOfParam(lParam)};
            break;
        case amsg::kLeftButtonUp:
            // A click needs a release posted to the same window as the press, and it uses the
            // release's point; any release forgets the press.
            if (postedPress_ && postedPress_->first == window) click(window, amsg::pointOfParam(lParam));
            postedPress_.reset();
            break;
        default:
            break;
    }
    return true;
}

void SkypeWindowTree::moveMouse(int absoluteX, int absoluteY) {
    // The desktop's mapping: 0 is the first pixel, 65536 would be one past the last.
    const auto toPixel = [](int absolute, int extent) {
        const long long clamped = std::clamp(absolute, 0, platform::kAbsoluteInputRange);
        // Scales into 0..extent-1: the largest absolute value stays below extent because the
        // divisor is one more than the range.
        return static_cast<int>(clamped * extent / (platform::kAbsoluteInputRange + 1));
    };
    cursor_ = {toPixel(absoluteX, kScreen.width), toPixel(absoluteY, kScreen.height)};
}

void SkypeWindowTree::setCursor(ScreenPoint point) {
    // Pixel positions are clamped onto the screen, the last pixel being 1279 across and 799 down.
    cursor_ = {std::clamp(point.x, 0, kScreen.width - 1), std::clamp(point.y, 0, kScreen.height - 1)};
}

void SkypeWindowTree::leftButton(bool down) {
    // The hit test uses the cursor at the time of each button change, so moving between press and
    // release can change the target.
    const Window under = windowAt(cursor_);
    if (down) {
        pressedOn_ = under;
        // Pressing on any window brings its top-level window to the front, even if no click
        // follows.
        if (under != 0) foreground_ = topLevelOf(under);
        return;
    }
    // A click completes only when released over the window that was pressed; client coordinates
    // are the cursor minus the window's screen corner.
    if (under != 0 && under == pressedOn_) {
        const ScreenRect rect = *windowRect(under);
        click(under, {cursor_.x - rect.left, cursor_.y - rect.top});
    }
    pressedOn_ = 0;
}

void SkypeWindowTree::key(std::uint16_t virtualKey, bool down) {
    // Every emulated key is recorded, modifiers included and whether or not it reaches a window.
    note(std::string(down ? "input keydown " : "input keyup ") + std::to_string(virtualKey));
    if (virtualKey == platform::vk::kShift) {
        shiftDown_ = down;
        return;
    }
    if (virtualKey == platform::vk::kControl) {
        controlDown_ = down;
        return;
    }
    // The keyboard belongs to the window in front; keys meant for it never reach Skype otherwise.
    if (!down || foreground_ == 0 || foreground_ != topLevelOf(focus_ != 0 ? focus_ : foreground_)) return;
    if (controlDown_ && virtualKey == platform::vk::kTab) {
        // Ctrl+Tab swaps pages regardless of Shift.
        selectTab(selectedTab_ == 0 ? 1 : 0);  // two pages: either direction reaches the other one
        return;
    }
    typeKey(focus_, virtualKey, shiftDown_);
}

void SkypeWindowTree::typeKey(Window target, std::uint16_t virtualKey, bool shifted) {
    // Only the address edit takes typed keys; any other target ignores them.
    if (target == 0 || target != addressEdit_) return;
    switch (virtualKey) {
        case platform::vk::kBackspace:
            if (caret_ > 0) {
                addressText_.erase(caret_ - 1, 1);
                --caret_;
            }
            return;
        case platform::vk::kLeft:
            if (caret_ > 0) --caret_;
            return;
        case platform::vk::kRight:
            if (caret_ < addressText_.size()) ++caret_;
            return;
        case platform::vk::kEnter:
            // Enter places a call with the current address text, like the call button.
            placeCall();
            return;
        default:
            break;
    }
    if (const char c = characterOf(virtualKey, shifted); c != 0) insertText(std::string(1, c));
}

void SkypeWindowTree::insertText(std::string_view text) {
    // The caret is clamped first so an insertion never goes past the end of the text.
    caret_ = std::min(caret_, addressText_.size());
    addressText_.insert(caret_, text);
    caret_ += text.size();
}

void SkypeWindowTree::click(Window window, ScreenPoint client) {
    const Node* node = find(window);
    if (node == nullptr) return;
    note("click " + node->className + " " + pointText(client));
    // Any completed click moves keyboard focus to the clicked window, even one that reacts to
    // nothing else.
    focus_ = window;
    if (window == buttonBar_) {
        clickButtonBar(client);
    } else if (window == tabs_) {
        clickTabStrip(client);
    } else if (window == ownStatus_) {
        if (ownStatusButtonShown_ && client.x >= kAvatarColumns && client.x < kStatusButtonEnd) {
            ownStatusMenuOpen_ = true;
            note("status menu");
        }
    }
}

void SkypeWindowTree::clickButtonBar(ScreenPoint client) {
    // With the bar's 160-pixel width the centre is 80, so x 40..119 places a call, 120..149 clears
    // the address and the rest does nothing.
    const int centre = find(buttonBar_)->rect.width() / 2;
    if (client.x >= centre - kCallButtonHalfWidth && client.x < centre + kCallButtonHalfWidth) {
        placeCall();
    } else if (client.x >= centre + kClearButtonStart && client.x < centre + kClearButtonEnd) {
        setAddressText("");
        note("cleared");
    }
}

void SkypeWindowTree::clickTabStrip(ScreenPoint client) {
    // Only the header row reacts: with offset 10, y 10..39 counts and x 150 selects page 1.
    if (client.y < tabStripOffset_ || client.y >= tabStripOffset_ + kTabHeight || client.x < 0) return;
    const int index = client.x / kTabWidth;
    // Clicks at x 200 or beyond in the row fall past the two headers and select nothing.
    if (index <= 1) selectTab(index);
}

void SkypeWindowTree::placeCall() {
    // An empty address places no call and records nothing.
    if (addressText_.empty()) return;
    note("call " + addressText_);
    // The callback gets the text at press time; it may be absent, in which case the call is only
    // recorded.
    if (callButtonPressed_) callButtonPressed_(addressText_);
}

}  // namespace kolm::sim
