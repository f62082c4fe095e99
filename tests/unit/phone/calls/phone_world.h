/*
 * Runs the real KeyHandler, CallActions and DeferredSteps against recording fakes for Skype
 * commands, the link, windows, handset display, lists, settings, answering machine, audio, player
 * plugins and manager link, and most calls into those fakes add a text line to one shared Journal.
 * Keys and model-changing notifications go through the FakeEventLoop, whose window procedure
 * routes each message to the key handler, a stored notification closure or the key handler's
 * timer. Time moves only when VirtualTime is advanced, so tests set up calls with call and
 * current, queue key and notificationAfter, then settle and compare journal.entries.
 */
#pragma once

// The phone's key handling and call actions among recording fakes, on virtual time: every command
// to Skype, display item, window step and request to another part lands in one journal, stamped
// with the virtual time it happened at (when that is not the start).
#include <chrono>
#include <functional>
#include <optional>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fake/fake_event_loop.h"
#include "parts/answering_machine.h"
#include "parts/audio.h"
#include "parts/handset.h"
#include "parts/manager_link.h"
#include "parts/plugins.h"
#include "parts/skype_link.h"
#include "phone/call_actions.h"
#include "phone/deferred_steps.h"
#include "phone/key_handler.h"
#include "phone/phone_lists_port.h"
#include "phone/phone_ports.h"
#include "skype/skype_model.h"
#include "skype/skype_ports.h"
#include "window_ids.h"

namespace kolm::middleware::phone_test {

using platform::Milliseconds;

// Shared log for every fake in the world; tests compare its entries as plain strings, so the exact
// text each fake writes is part of what they check.
class Journal {
public:
    // The start time is read once, at construction, so the VirtualTime must already exist; the
    // journal holds a reference to it and must not outlive it.
    explicit Journal(const platform::fake::VirtualTime& time) : time_(time), start_(time.now()) {}
    void add(std::string entry) {
        // duration_cast truncates, so anything under one millisecond after the start counts as
        // zero.
        const auto elapsed = std::chrono::duration_cast<Milliseconds>(time_.now() - start_).count();
        // An entry added 250 ms after the start is stored as "250ms WIN close", while one added at
        // the start keeps its bare text.
        entries.push_back(elapsed == 0 ? std::move(entry) : std::to_string(elapsed) + "ms " + entry);
    }
    std::vector<std::string> entries;

private:
    const platform::fake::VirtualTime& time_;
    platform::LoopTime start_;
};

class FakeCommands final : public SkypeCommands {
public:
    explicit FakeCommands(Journal& journal) : journal_(journal) {}
    void sendSkypeCommand(std::string_view text, bool) override { journal_.add(std::string(text)); }
    // Skype is in front unless a test puts it behind; raising it brings it in front.
    bool bringSkypeToFront() override {
        journal_.add("FOCUS");
        // The return value says whether a raise happened: it is true only when a test set
        // background beforehand, and a second call in a row returns false.
        const bool raised = background;
        background = false;
        return raised;
    }
    bool background = false;

private:
    Journal& journal_;
};

class FakeLink final : public QuietSkypeLink {
public:
    explicit FakeLink(Journal& journal) : journal_(journal) {}
    // Tests flip isAttached to simulate a lost link; userOffline is fixed at false in this fake.
    bool attached() const override { return isAttached; }
    bool userOffline() const override { return false; }
    void broadcastDiscover() override { journal_.add("DISCOVER"); }
    bool isAttached = true;

private:
    Journal& journal_;
};

class FakeWindows final : public PhoneWindowsPort {
public:
    explicit FakeWindows(Journal& journal) : journal_(journal) {}
    bool mainWindowExists() override { return mainWindow; }
    bool addressBarExists() override { return addressBar; }
    // With no address bar the text reads empty, even though address keeps whatever was typed
    // before.
    std::string addressText() override { return addressBar ? address : std::string(); }
    void clearAddressBar() override { journal_.add("WIN clear address bar"); address.clear(); }
    void showCallTab() override { journal_.add("WIN call tab"); }
    // Posting and typing both append to address, so a later addressText sees the digits; the
    // journal tells the two apart by "post" and "type".
    void postCharacterToAddressBar(char c) override { journal_.add(std::string("WIN post ") + c); address += c; }
    void typeIntoAddressBar(char c) override { journal_.add(std::string("WIN type ") + c); address += c; }
    // Keys and presses are only journaled as decimal codes; they never change address.
    void postKeyToAddressBar(std::uint16_t key) override { journal_.add("WIN key " + std::to_string(key)); }
    void pressKey(std::uint16_t key) override { journal_.add("WIN press " + std::to_string(key)); }
    void pageTabs(bool leftward) override { journal_.add(leftward ? "WIN page left" : "WIN page right"); }
    void pressSkypeButton() override { journal_.add("WIN skype button"); }
    void minimiseMainWindow() override { journal_.add("WIN minimise"); }
    void closeMainWindow() override { journal_.add("WIN close"); }
    void toggleMainWindow() override { journal_.add("WIN toggle"); }
    bool contactListUnderItsCentre() override { return contactListShown; }

    bool mainWindow = true;
    bool addressBar = true;
    bool contactListShown = false;
    std::string address;

private:
    Journal& journal_;
};

class FakeDisplay final : public QuietHandsetDisplay {
public:
    explicit FakeDisplay(Journal& journal) : journal_(journal) {}
    // The display always reports itself open, and each item is journaled with its item and value
    // as decimal numbers.
    bool isOpen() const override { return true; }
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override {
        journal_.add("ITEM " + std::to_string(item) + " " + std::to_string(value));
    }
    bool basicController() const override { return basic; }
    bool basic = false;

private:
    Journal& journal_;
};

class FakeLists final : public PhoneListsPort {
public:
    explicit FakeLists(Journal& journal) : journal_(journal) {}
    BrowseState browseState() const override { return state; }
    // The list is journaled as the integer value of the enum, and state is updated so browseState
    // reflects the last list shown.
    void showList(BrowseState list) override {
        state = list;
        journal_.add("LIST show " + std::to_string(static_cast<int>(list)));
    }
    void closeList() override {
        // Closing resets state to kIdle, so browseState reports idle afterwards.
        state = BrowseState::kIdle;
        journal_.add("LIST close");
    }
    void step(int direction) override { journal_.add("LIST step " + std::to_string(direction)); }
    int contactFilter() const override { return contactFilter_; }
    void setContactFilter(int filter) override { contactFilter_ = filter; }
    int historyFilter() const override { return historyFilter_; }
    void setHistoryFilter(int filter) override { historyFilter_ = filter; }
    char letterFilter() const override { return letter_; }
    void setLetterFilter(char letter) override {
        // Only a non-zero letter is journaled; clearing the filter with 0 is stored silently.
        if (letter != 0) journal_.add(std::string("LIST letter ") + letter);
        letter_ = letter;
    }
    std::string selectedHandle() const override { return selected; }
    void startVoicemailPlayback() override { journal_.add("LIST play voicemail"); }
    void stopVoicemailPlayback() override {}

    BrowseState state = BrowseState::kIdle;
    std::string selected;

private:
    Journal& journal_;
    // Filters start at "all" and the letter at 0, meaning no letter filter.
    int contactFilter_ = kContactFilterAll;
    int historyFilter_ = kHistoryFilterAll;
    char letter_ = 0;
};

class FakeSettings final : public PhoneSettingsPort {
public:
    // anyKeyAnswer is forced off here, so tests that need it switch it on through the non-const
    // config().
    explicit FakeSettings(Journal& journal) : journal_(journal) { config_.anyKeyAnswer = false; }
    const DeviceConfig& config() const override { return config_; }
    McuDescriptor controller() const override { return mcu; }
    PhoneKeySettings keySettings() const override { return keys; }
    bool skypeLinkOn() const override { return true; }
    bool handsetDialModeActive() const override { return dialMode; }
    // Journals and then clears dialMode, so handsetDialModeActive reports false from then on.
    void leaveHandsetDialMode() override {
        journal_.add("leave handset dial mode");
        dialMode = false;
    }
    // Non-const overload so tests can edit the DeviceConfig returned by the const config().
    DeviceConfig& config() { return config_; }
    // Changes mcu in place; controller() returns it by value, so only calls made after this see
    // the change.
    void extendedController() {
        mcu.type129 = true;
        mcu.version = 0x8001;
    }

    McuDescriptor mcu;
    PhoneKeySettings keys;
    bool dialMode = false;

private:
    Journal& journal_;
    DeviceConfig config_;
};

class FakeAnsweringMachine final : public QuietAnsweringMachine {
public:
    explicit FakeAnsweringMachine(Journal& journal) : journal_(journal) {}
    void playWrongNumberTone() override { journal_.add("AM wrong number tone"); }
    void stopRespondingTone() override { journal_.add("AM stop responding tone"); }
    void playRespondingTone() override { journal_.add("AM responding tone"); }
    void startIntercutTone() override { journal_.add("AM intercut tone"); }
    void stopIntercutTone() override { journal_.add("AM stop intercut tone"); }
    bool callRecordingEnabled() const override { return recording; }
    // Journals the request and stores it, so callRecordingEnabled reflects the last value set.
    void setCallRecordingEnabled(bool on) override {
        journal_.add(std::string("AM call recording ") + (on ? "on" : "off"));
        recording = on;
    }
    void startMessageMenu(int mode) override { journal_.add("AM message menu " + std::to_string(mode)); }
    bool answeringEnabled() const override { return answering; }
    bool voicemailEnabled() const override { return voicemail; }
    bool recording = false;
    bool answering = false;
    bool voicemail = false;

private:
    Journal& journal_;
};

class FakeAudio final : public QuietAudio {
public:
    explicit FakeAudio(Journal& journal) : journal_(journal) {}
    // steps is a running sum starting at 10 and is not clamped: two calls with -1 return 9, then
    // 8.
    std::optional<int> stepHandsetVolume(int direction) override {
        steps += direction;
        journal_.add("VOLUME " + std::to_string(direction));
        return steps;
    }
    // volume stays 1000 unless a test changes it; setHandsetVolume only journals and never updates
    // it.
    std::optional<int> handsetVolume() override { return volume; }
    void setHandsetVolume(int value) override { journal_.add("VOLUME set " + std::to_string(value)); }
    void toggleVoiceEffect(VoiceEffect effect) override {
        journal_.add("VOICE " + std::to_string(static_cast<int>(effect)));
    }
    void routePlayback(bool on) override { journal_.add(std::string("VM routing ") + (on ? "on" : "off")); }
    int steps = 10;
    int volume = 1000;

private:
    Journal& journal_;
};

class FakePlayer final : public QuietPlugins {
public:
    explicit FakePlayer(Journal& journal) : journal_(journal) {}
    // Player name and command are joined by one space, e.g. a player "P" with command "PAUSE"
    // gives "P PAUSE".
    void playerCommand(std::string_view player, std::string_view command) override {
        journal_.add(std::string(player) + " " + std::string(command));
    }

private:
    Journal& journal_;
};

class FakeManager final : public ManagerLinkPort {
public:
    explicit FakeManager(Journal& journal) : journal_(journal) {}
    // Opening the manager is not journaled; only notifications appear, as "MGR" plus the code's
    // integer value.
    void openManager(bool) override {}
    void notifyManager(shared::ChangeCode code) override {
        journal_.add("MGR " + std::to_string(static_cast<int>(code)));
    }

private:
    Journal& journal_;
};

// Posted to the fake loop: a key, or a change of the model standing for a Skype notification.
inline constexpr platform::MessageId kKeyMessage = 30000;
inline constexpr platform::MessageId kNotificationMessage = 30001;

struct PhoneWorld {
    PhoneWorld() {
        // The lambda captures this, so the world must stay at the same address for as long as the
        // loop can dispatch.
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == kKeyMessage) {
                // wParam carries the action and lParam the count, and a non-zero sender marks a
                // key-up, matching how key() packs them.
                keys.HandleKey(static_cast<int>(message.wParam), message.lParam, message.sender != 0);
            } else if (message.id == kNotificationMessage) {
                // at() throws std::out_of_range for an index that notificationAfter never stored.
                notifications.at(static_cast<std::size_t>(message.wParam))();
            } else if (message.id == platform::msg::kTimer) {
                // The timer id arrives in wParam; every message, known or not, returns 0.
                keys.onTimer(static_cast<std::uint32_t>(message.wParam));
            }
            return 0;
        });
    }

    CallRecord& call(const std::string& id, int status, int type = call_type::kIncomingP2p,
                     std::int64_t startTime = 0) {
        CallRecord* record = model.addCall(id, startTime);
        record->status = status;
        record->type = type;
        // ended is derived from the status: a live status leaves the call open, anything else
        // marks it ended.
        record->ended = !IsLiveStatus(status);
        // Each call gets a distinct partner, e.g. call("7", ...) has partner handle "partner7".
        record->partnerHandle = "partner" + id;
        return *record;
    }
    void current(const std::string& id) { model.setCurrentCall(model.findCall(id)); }
    // Returns an empty string when there is no current call.
    std::string currentId() const { return model.currentCall() ? model.currentCall()->id : std::string(); }

    // A key now (in order with keys posted before), as the window's dispatch hands it over.
    void key(int action, std::int64_t count = 0, bool keyUp = false) {
        // keyUp travels as sender 1 and the window procedure turns it back into a bool.
        loop.post(platform::Message{kKeyMessage, static_cast<platform::WParam>(action), count, static_cast<platform::PeerId>(keyUp ? 1 : 0)});
    }
    // A notification of Skype arriving `at` from now: it changes the model only.
    void notificationAfter(Milliseconds at, std::function<void()> change) {
        // Closures are stored by position and never removed, so an index stays valid even after
        // the vector reallocates.
        notifications.push_back(std::move(change));
        const auto index = notifications.size() - 1;
        // The alarm posts the index rather than running the closure, so the model change happens
        // in loop order alongside keys and timers.
        time.setAlarm(time.now() + at, [this, index] { loop.post(kNotificationMessage, index); });
    }
    // Moves virtual time on by 5000 ms in one step; a notification set for 6000 ms would still
    // need a further advance.
    void settle() { time.advance(Milliseconds(5000)); }

    // Declaration order matters: time, loop and journal must come before the fakes that hold
    // references to them, and the fakes and model before steps, calls and keys.
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    Journal journal{time};
    SkypeModel model;
    FakeCommands commands{journal};
    FakeLink link{journal};
    FakeWindows windows{journal};
    FakeDisplay display{journal};
    FakeLists lists{journal};
    FakeSettings settings{journal};
    FakeAnsweringMachine answeringMachine{journal};
    FakeAudio audio{journal};
    FakePlayer player{journal};
    FakeManager manager{journal};
    // DeferredSteps spaces call actions by phone_timer::kCallActionPause on the fake loop.
    DeferredSteps steps{loop, phone_timer::kCallActionPause};
    CallActions calls{steps, model, commands, display, answeringMachine};
    KeyHandler keys{loop, steps, calls,
                    KeyHandlerParts{model, commands, link, windows, display, lists, settings, answeringMachine, audio,
                                    player, audio, manager}};
    // Declared last but read only when a notification message is dispatched, which happens after
    // construction.
    std::vector<std::function<void()>> notifications;
};

}  // namespace kolm::middleware::phone_test
