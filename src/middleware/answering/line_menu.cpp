/*
 * Runs the spoken telephone-line menu on one loop timer: each prompt sets the timer to its length
 * plus a second and each expiry moves state_ on. The caller picks 1 for the greeting and a
 * recorded message or 2 for the password; a right password lets digits build a number the machine
 * reads, and wrong entries retry before a hang-up is posted. A recorded message lasts vmDuration
 * seconds and then posts kLineMenuRecorded.
 */
#include "answering/line_menu.h"

#include <algorithm>
#include <cctype>

#include "answering/message_files.h"
#include "window_ids.h"

namespace kolm::middleware {

namespace {

namespace prompt {
constexpr std::string_view kSelectGreeting = "AMSelGreeting.wav";
constexpr std::string_view kSelectFailed = "AMSelFailed.wav";
constexpr std::string_view kPasswordGreeting = "AMPswdGreeting.wav";
constexpr std::string_view kPasswordRetrying = "AMPswdRetrying.wav";
constexpr std::string_view kPasswordFailed = "AMPswdFailed.wav";
constexpr std::string_view kPasswordPass = "AMPswdPass.wav";
constexpr std::string_view kWrongSkypeOut = "AMWrongSkypeOut.wav";
}  // namespace prompt

constexpr platform::Milliseconds kStillPlayingRecheck{1000};
constexpr platform::Milliseconds kAfterPrompt{1000};
constexpr platform::Milliseconds kSelectionWait{20000};
constexpr platform::Milliseconds kPasswordWait{5000};
constexpr platform::Milliseconds kNumberWait{1800000};
// Wrong entries before the last one; the next wrong entry ends the call.
constexpr int kRetriesAllowed = 1;

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Strings of unequal length never match; the unsigned char cast keeps tolower defined for
    // bytes above 127.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void LineMenu::wait(platform::Milliseconds duration) { environment_.loop.setTimer(environment_.timer, duration); }

void LineMenu::playFile(const std::filesystem::path& file) {
    // A prompt that cannot be played is passed over after the usual second.
    const std::uint32_t seconds = file.empty() ? 0 : environment_.sound.playFile(file).value_or(0);
    wait(platform::Milliseconds(std::int64_t{seconds} * 1000) + kAfterPrompt);
}

void LineMenu::play(std::string_view name) { playFile(environment_.promptFolder / std::string(name)); }

void LineMenu::start(int mode) {
    switch (mode) {
    case kSelect:
        state_ = kSelectGreeting;
        play(prompt::kSelectGreeting);
        break;
    case kPassword: startPasswordEntry(); break;
    case kLeaveMessage:
        state_ = kGreeting;
        playFile(environment_.voice.greeting);
        break;
    case kWrongNumberMessage:
        state_ = kWrongNumber;
        play(prompt::kWrongSkypeOut);
        break;
    default: break;
    }
}

void LineMenu::startPasswordEntry() {
    password_.clear();
    retries_ = 0;
    state_ = kPasswordGreeting;
    play(prompt::kPasswordGreeting);
}

bool LineMenu::digit(char character) {
    if (character < '0' || character > '9') return false;
    switch (state_) {
    case kSelectGreeting:
    case kWaitSelection:
        // Other digits are ignored while the selection wait keeps running.
        if (character == '1') {
            state_ = kGreeting;
            playFile(environment_.voice.greeting);
        } else if (character == '2') {
            startPasswordEntry();
        }
        return false;
    case kPasswordGreeting:
    case kWaitPassword:
        // The password is compared only once kPasswordDigits digits are in.
        if (password_.size() < kPasswordDigits) password_.push_back(character);
        if (password_.size() == kPasswordDigits) {
            if (EqualNoCase(password_, environment_.voice.password)) {
                number_.clear();
                state_ = kPassGreeting;
                play(prompt::kPasswordPass);
            } else {
                passwordRetry();
            }
        }
        return false;
    case kPassGreeting:
    case kWaitNumber:
        // True only for a digit kept; digits past kMaxNumberDigits are dropped.
        if (number_.size() >= kMaxNumberDigits) return false;
        number_.push_back(character);
        return true;
    default: return false;
    }
}

void LineMenu::passwordRetry() {
    // retries_ starts at 0, so the first and second wrong entries retry and the third fails; a
    // password wait that runs out counts as a wrong entry too.
    if (retries_ <= kRetriesAllowed) {
        state_ = kWaitPassword;
        password_.clear();
        play(prompt::kPasswordRetrying);
        ++retries_;
        wait(kPasswordWait);
    } else {
        state_ = kPasswordFailed;
        play(prompt::kPasswordFailed);
    }
}

std::string LineMenu::number() const {
    // Outside the number-entry states, including after end(), the number reads as empty.
    return state_ == kPassGreeting || state_ == kWaitNumber ? number_ : std::string();
}

void LineMenu::end() {
    // Only the menu's own prompt or message is stopped: an idle menu leaves a tone or a ring alone.
    if (state_ != kIdle) {
        environment_.sound.stopPlayer();
        environment_.sound.stopRecording();
    }
    state_ = kIdle;
    environment_.loop.killTimer(environment_.timer);
}

void LineMenu::endAndHangUp() {
    end();
    // Posted after end(), so the hang-up code is not taken by the menu itself.
    environment_.loop.post(wm::kLineMenuDigit, kHangUpCode);
}

void LineMenu::startRecording() {
    const std::filesystem::path folder = environment_.messageFolder();
    const std::filesystem::path file =
        MessageFile(folder, MessageKind::kLineMessage, {}, environment_.loop.unixTime());
    // state_ and the timer are set even when the folder cannot be made, so the menu still ends
    // after vmDuration seconds.
    if (MakeFolder(folder)) environment_.sound.startRecording(file);
    state_ = kRecording;
    wait(platform::Milliseconds(std::int64_t{environment_.voice.vmDuration} * 1000));
}

bool LineMenu::onTimer(std::uint32_t id) {
    if (id != environment_.timer) return false;
    // A prompt still playing postpones the next step one second at a time, whatever length was
    // reported.
    if (environment_.sound.playing()) {
        wait(kStillPlayingRecheck);
        return true;
    }
    environment_.sound.stopPlayer();
    switch (state_) {
    case kSelectGreeting:
        state_ = kWaitSelection;
        wait(kSelectionWait);
        break;
    case kWaitSelection:
        state_ = kSelectionFailed;
        play(prompt::kSelectFailed);
        break;
    case kSelectionFailed:
    case kPasswordFailed: endAndHangUp(); break;
    case kPasswordGreeting:
        state_ = kWaitPassword;
        wait(kPasswordWait);
        break;
    case kWaitPassword: passwordRetry(); break;
    case kPassGreeting:
        environment_.sound.stopRecording();
        state_ = kWaitNumber;
        wait(kNumberWait);
        break;
    case kWaitNumber:
    // After the 30-minute number wait or the wrong-number prompt the menu just ends, without a
    // hang-up.
    case kWrongNumber: end(); break;
    case kGreeting: startRecording(); break;
    case kRecording:
        endAndHangUp();
        environment_.loop.post(wm::kLineMenuRecorded);
        break;
    // A stray expiry while idle only kills the timer.
    case kIdle: environment_.loop.killTimer(environment_.timer); break;
    }
    return true;
}

}  // namespace kolm::middleware
