#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace kolm::platform {

// A window of the automated program. Meaningful only to that program; 0 means "no window".
using AutomationWindow = std::uint64_t;

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// Left and top inside, right and bottom outside, as the desktop counts a window's rectangle.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct TopLevelWindow {
    AutomationWindow window = 0;
    std::string className;
    friend bool operator==(const TopLevelWindow&, const TopLevelWindow&) = default;
};

// The window messages that may be posted to another program's window, with the desktop's numbers.
namespace automation_msg {
constexpr MessageId kKeyDown = 0x100;
constexpr MessageId kKeyUp = 0x101;
constexpr MessageId kChar = 0x102;
constexpr MessageId kSysCommand = 0x112;
constexpr MessageId kLeftButtonDown = 0x201;
constexpr MessageId kLeftButtonUp = 0x202;

// wParam of kSysCommand.
constexpr WParam kMinimise = 61472;
constexpr WParam kClose = 61536;

// lParam of a posted key: repeat count 1; a key-up also has the previous-state and transition bits.
constexpr LParam kKeyDownBits = 1;
constexpr LParam kKeyUpBits = 0xC0000001;

// lParam of a posted mouse message: the client point, x in the low word, y in the high word.
constexpr LParam pointParam(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) | static_cast<std::uint32_t>(x & 0xFFFF));
}
constexpr ScreenPoint pointOfParam(LParam lParam) {
    return {static_cast<std::int16_t>(lParam & 0xFFFF), static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}
}  // namespace automation_msg

// Virtual-key codes used to drive the automated program.
namespace vk {
constexpr std::uint16_t kBackspace = 8;
constexpr std::uint16_t kTab = 9;
constexpr std::uint16_t kEnter = 13;
constexpr std::uint16_t kShift = 16;
constexpr std::uint16_t kControl = 17;
constexpr std::uint16_t kLeft = 37;
constexpr std::uint16_t kRight = 39;
constexpr std::uint16_t kDigit0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr std::uint16_t kMultiply = 0x6A;
constexpr std::uint16_t kAdd = 0x6B;
}  // namespace vk

// Emulated mouse positions run from 0 to this value across the screen in each direction.
constexpr int kAbsoluteInputRange = 65535;

// `text` cut to at most `maxBytes` bytes without splitting a UTF-8 sequence, as window texts are.
inline std::string cutUtf8(std::string text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = maxBytes;
    // Back off continuation bytes (10xxxxxx) so that the cut falls before a character's first byte.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

// The window system as seen by a program that drives another program's windows: Skype's, found
// through the Skype API window it attached. Every call that names a window answers "no window"
// (nothing, false or 0) when the window does not exist or no program is bound; nothing an
// automated program answers is trusted beyond the limits below.
class SkypeAutomation {
public:
    static constexpr std::size_t kMaxTopLevelWindows = 256;
    static constexpr std::size_t kMaxClassNameBytes = 255;
    static constexpr std::size_t kMaxTextBytes = 4096;
    static constexpr std::size_t kMaxPixelArea = 64 * 1024;
    // Coordinates beyond this distance from the origin are refused as nonsense.
    static constexpr int kMaxCoordinate = 1 << 20;

    virtual ~SkypeAutomation() = default;

    // Points every later call at the program that owns `apiWindow` (a desktop-bus window); 0 binds
    // none. False when no program owns it.
    virtual bool bindProgram(WindowHandle apiWindow) = 0;

    // The program's top-level windows, in z-order from the top.
    virtual std::vector<TopLevelWindow> topLevelWindows() = 0;
    // The first descendant of `parent` with this class, depth-first in child order; the class name
    // is compared without regard to ASCII case.
    virtual AutomationWindow findChild(AutomationWindow parent, std::string_view className) = 0;
    virtual bool isWindow(AutomationWindow window) = 0;
    // The window and all its ancestors are shown.
    virtual bool isVisible(AutomationWindow window) = 0;
    virtual std::optional<ScreenRect> windowRect(AutomationWindow window) = 0;
    virtual std::optional<ScreenPoint> clientToScreen(AutomationWindow window, ScreenPoint client) = 0;
    // The active top-level window when it belongs to the program, else 0.
    virtual AutomationWindow foregroundWindow() = 0;
    // The deepest shown window of the program under a screen point, else 0.
    virtual AutomationWindow windowAt(ScreenPoint point) = 0;

    // At most `maxBytes` bytes of the window's text, cut at a character boundary.
    virtual std::optional<std::string> windowText(AutomationWindow window, std::size_t maxBytes) = 0;
    virtual bool setWindowText(AutomationWindow window, std::string_view text) = 0;
    // Queues a message for the window (see automation_msg); false when it is not a window.
    virtual bool postMessage(AutomationWindow window, MessageId id, WParam wParam, LParam lParam) = 0;

    // Emulated input, as if from the user's mouse and keyboard. Positions are absolute, 0 to
    // kAbsoluteInputRange across the screen.
    virtual bool moveMouse(int absoluteX, int absoluteY) = 0;
    virtual bool leftButton(bool down) = 0;
    virtual bool key(std::uint16_t virtualKey, bool down) = 0;
    virtual std::optional<ScreenPoint> cursorPosition() = 0;
    virtual bool setCursorPosition(ScreenPoint point) = 0;
    // {0, 0} when nothing is bound.
    virtual ScreenSize screenSize() = 0;

    // The pixels of a block in client coordinates, row by row; nothing when the block is empty,
    // larger than kMaxPixelArea or not inside the window.
    virtual std::optional<std::vector<Rgb>> readPixels(AutomationWindow window, ScreenRect clientBlock) = 0;
};

}  // namespace kolm::platform
