/*
 * Carries the middleware's end of Skype's desktop API over the desktop bus. start() installs the
 * copy-data handler and the bus-thread attach watcher; discover() broadcasts the discovery
 * message. onAttachMessage() checks Skype's answer on the window thread and records the attached
 * window. Commands leave as zero-terminated data copies, with a PING probe after a failed send.
 * Incoming texts are checked against the attached or announced window on the bus thread, queued
 * under queueMutex_, and drained by takeNotification().
 */
#include "skype_link.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kolm::middleware {
namespace {

// The probe that tells a busy Skype from a gone one; Skype's API takes it without the terminating
// zero.
constexpr std::string_view kPing = "PING";
// The answer to every data copy, taken or refused: 0 would mean a broken link to the sender.
constexpr std::int64_t kCopyAnswered = 1;

// Any lParam outside the enum's values yields nothing, and onAttachMessage() then drops the
// message.
std::optional<SkypeAttachStatus> AttachStatusFrom(platform::LParam value) {
    switch (value) {
    case 0: return SkypeAttachStatus::Success;
    case 1: return SkypeAttachStatus::PendingAuthorization;
    case 2: return SkypeAttachStatus::Refused;
    case 3: return SkypeAttachStatus::NotAvailable;
    case 0x8001: return SkypeAttachStatus::ApiAvailable;
    default: return std::nullopt;
    }
}

// Length of the UTF-8 sequence starting at `text[i]`, 0 when it is not a valid one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    // Decodes the whole sequence to reject overlong forms, values above 0x10FFFF and surrogates.
    // Example: C0 80 decodes to 0, below the 2-byte minimum 0x80, so it returns 0.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t lowest = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) { length = 2; lowest = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; lowest = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; lowest = 0x10000; }
    else return 0;
    // A sequence cut short by the end of the text is invalid.
    if (i + length > text.size()) return 0;
    // 0x7F >> length keeps the lead byte's payload bits. For length 3 that is 0x0F, the low four
    // bits of 1110xxxx.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

// Valid sequences are copied unchanged, and each byte that starts no valid sequence becomes one
// '?'. The output therefore has the input's length; for example, "a\xFFb" becomes "a?b".
std::string ToSkypeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(text, i);
        if (length == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

SkypeLink::SkypeLink(platform::EventLoop& loop, platform::DesktopBus& bus, SkypeWindowPort& windows,
                     SkypeLinkOptions options)
    : loop_(loop), bus_(bus), windows_(windows) {
    configure(options);
}

// commandsSuppressed forces linkEnabled off, here and in setLinkEnabled(), so NOSKYPE cannot be
// undone by reconfiguring.
void SkypeLink::configure(SkypeLinkOptions options) {
    options_ = options;
    if (options_.commandsSuppressed) options_.linkEnabled = false;
}

SkypeLink::~SkypeLink() { stop(); }

// Data copies are taken from here on; the bus-thread attach watcher is installed only when
// commands are allowed.
void SkypeLink::start(platform::WindowHandle ownWindow, platform::MessageId discoverId, platform::MessageId attachId) {
    ownWindow_ = ownWindow;
    discoverId_ = discoverId;
    attachId_ = attachId;
    bus_.setCopyDataHandler(ownWindow_, [this](const platform::CopyData& copy) { return onCopyData(copy); });
    if (!options_.commandsSuppressed) {
        bus_.watchArrivals(ownWindow_, attachId_, [this](const platform::Message& message) { onAttachArrival(message); });
    }
}

void SkypeLink::stop() {
    // Unregisters only after a start(), so a second stop(), as from the destructor, leaves the bus
    // alone.
    if (ownWindow_ != 0) {
        bus_.watchArrivals(ownWindow_, attachId_, nullptr);
        bus_.setCopyDataHandler(ownWindow_, nullptr);
    }
    ownWindow_ = 0;
}

void SkypeLink::discover() {
    // Silent unless the link is enabled and start() has set both ids.
    if (!options_.linkEnabled || discoverId_ == 0 || ownWindow_ == 0) return;
    bus_.broadcast(discoverId_, ownWindow_, 0, kDiscoverTimeout);
}

std::optional<SkypeAttachStatus> SkypeLink::onAttachMessage(const platform::Message& message) {
    if (options_.commandsSuppressed) return std::nullopt;
    const auto status = AttachStatusFrom(message.lParam);
    if (!status) return std::nullopt;
    // Every answer names Skype's API window, and only the program that owns that window may give
    // it: anyone else could stop the attach or restart the discovery at will.
    const auto window = static_cast<platform::WindowHandle>(message.wParam);
    if (window == 0 || !bus_.sentBy(message.sender, window)) return std::nullopt;
    if (*status == SkypeAttachStatus::Success) {
        {
            // Attached window and announcement change together under the lock, so a text queued on
            // the bus thread sees a consistent pair.
            std::lock_guard lock(queueMutex_);
            skypeWindow_.store(window);
            if (announcedSkype_ == window) announcedSkype_ = 0;
        }
        windows_.setSkypeApiWindow(window);
    }
    return status;
}

void SkypeLink::onAttachArrival(const platform::Message& message) {
    if (message.lParam != static_cast<platform::LParam>(SkypeAttachStatus::Success)) return;
    // The same checks as the window's, so that the texts let in are those of the window it attaches.
    const auto window = static_cast<platform::WindowHandle>(message.wParam);
    if (window == 0 || !bus_.sentBy(message.sender, window)) return;
    std::lock_guard lock(queueMutex_);
    // Remembers only a window other than the attached one, whose texts onCopyData() then lets in
    // before the window thread reads the attach.
    if (window != skypeWindow_.load()) announcedSkype_ = window;
}

bool SkypeLink::attached() {
    const platform::WindowHandle window = skypeWindow_.load();
    // The stored handle may name a window that has since closed, so the bus is asked again.
    return window != 0 && bus_.isWindow(window);
}

void SkypeLink::sendSkypeCommand(std::string_view text, bool convert) {
    if (options_.commandsSuppressed || !options_.linkEnabled) return;
    if (!attached()) return;
    const std::string command = convert ? ToSkypeText(text) : std::string(text);
    // The size limit is checked after conversion, which keeps the length unchanged.
    if (command.empty() || command.size() > kMaxCommandBytes) return;
    // Skype's API counts the terminating zero as part of a command.
    if (send(std::string_view(command.c_str(), command.size() + 1))) return;
    // A PING that gets through shows Skype was only busy, and the command is given up. Otherwise
    // Skype is forgotten and discovery starts again.
    if (send(kPing)) return;
    forgetSkype();
    discover();
}

bool SkypeLink::send(std::string_view bytes) {
    const platform::WindowHandle window = skypeWindow_.load();
    if (window == 0) return false;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto result = bus_.copyData(ownWindow_, window, 0, {data, bytes.size()}, kSendTimeout);
    // A timeout, which gives no value, or a zero reply both count as a failed send.
    return result.has_value() && *result != 0;
}

void SkypeLink::forgetSkype() {
    {
        std::lock_guard lock(queueMutex_);
        // exchange clears the window and returns the old one in one step, so an announcement
        // naming it is dropped too.
        const platform::WindowHandle gone = skypeWindow_.exchange(0);
        if (announcedSkype_ == gone) announcedSkype_ = 0;
    }
    windows_.forgetWindows();
}

bool SkypeLink::bringSkypeToFront() {
    // With dontPopUpSkype it reports success without acting. It reports false when the main window
    // is missing or already in front.
    if (options_.dontPopUpSkype) return true;
    if (!windows_.mainWindowExists()) return false;
    if (windows_.mainWindowInFront()) return false;
    sendSkypeCommand("FOCUS");
    loop_.wait(kFocusPause);
    return true;
}

std::int64_t SkypeLink::onCopyData(const platform::CopyData& copy) {
    {
        std::lock_guard lock(queueMutex_);
        // Texts from any other window are refused but still answered with kCopyAnswered.
        if (copy.from == 0 || (copy.from != skypeWindow_.load() && copy.from != announcedSkype_)) return kCopyAnswered;
    }
    if (!bus_.sentBy(copy.sender, copy.from)) return kCopyAnswered;
    // The stated length includes Skype's terminating zero; the text ends at the first zero.
    const auto* bytes = reinterpret_cast<const char*>(copy.bytes.data());
    // strnlen is bounded by the copy's size, so a text without a zero ends at the buffer's end.
    const std::size_t length = copy.bytes.empty() ? 0 : ::strnlen(bytes, copy.bytes.size());
    {
        std::lock_guard lock(queueMutex_);
        // The byte test subtracts rather than adds, so it cannot overflow. queuedBytes_ never
        // exceeds the limit, so the difference is the room left.
        if (notifications_.size() >= kMaxQueuedNotifications || length > kMaxQueuedNotificationBytes - queuedBytes_) {
            ++dropped_;
            return kCopyAnswered;
        }
        notifications_.emplace_back(bytes, length);
        queuedBytes_ += length;
    }
    // Posted after unlocking, once per queued text, so each notice matches one takeNotification().
    loop_.post(wm::kSkypeNotification);
    return kCopyAnswered;
}

std::optional<std::string> SkypeLink::takeNotification() {
    std::optional<std::string> text;
    std::size_t dropped = 0;
    {
        std::lock_guard lock(queueMutex_);
        // The swap reads and clears the drop count under the lock; the trace is written after
        // unlocking.
        std::swap(dropped, dropped_);
        if (!notifications_.empty()) {
            text = std::move(notifications_.front());
            notifications_.pop_front();
            queuedBytes_ -= text->size();
        }
    }
    if (dropped != 0 && trace_ != nullptr) {
        trace_->line("dropped " + std::to_string(dropped) + " of Skype's notifications: more than " +
                     std::to_string(kMaxQueuedNotifications) + " texts or " +
                     std::to_string(kMaxQueuedNotificationBytes) + " bytes were waiting");
    }
    return text;
}

}  // namespace kolm::middleware
