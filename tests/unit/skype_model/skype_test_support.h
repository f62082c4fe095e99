/*
 * Test doubles for the Skype middleware ports. Each Recording class implements one port by
 * appending a fixed text line to a shared Journal. Its public fields are what its queries return,
 * so tests can steer the code under test. SkypeHandlerHarness wires these doubles to a real
 * ringer, ring sound reader, model, settings mirror and notification handler over a fake loop on
 * virtual time. Tests then feed notification text and check the journal, the model and the
 * settings file.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "../shared/temp_folder.h"
#include "device/key_actions.h"
#include "fake/fake_event_loop.h"
#include "shared/profile_files.h"
#include "shared/settings_keys.h"
#include "skype/skype_model.h"
#include "parts/quiet_parts.h"
#include "skype/skype_notification.h"
#include "skype/skype_ports.h"
#include "skype/skype_ringer.h"
#include "core/settings_mirror.h"

namespace kolm::middleware::testing {

// A folder of its own for one test, removed afterwards.
using shared::testing::TempFolder;

// Everything the handler drives, as one journal of lines ("cmd GET CALL 7 STATUS", "item 15 4",
// "text 5 Alice", "notify 1855", "led 27 on", ...), so a test reads the order of effects.
class Journal {
public:
    // Lines appear in the order the effects happened, which is what tests compare.
    std::vector<std::string> lines;

    void add(std::string line) { lines.push_back(std::move(line)); }
    // Needs an exact match of a whole line; a prefix is not enough.
    bool has(std::string_view line) const {
        for (const auto& entry : lines) {
            if (entry == line) return true;
        }
        return false;
    }
    int count(std::string_view line) const {
        int n = 0;
        // Counts exact matches, so a test can check that an effect happened only once.
        for (const auto& entry : lines) n += entry == line ? 1 : 0;
        return n;
    }
    // Lines starting with `prefix`, in order.
    std::vector<std::string> starting(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const auto& entry : lines) {
            // Matches prefixes only and keeps journal order.
            if (entry.starts_with(prefix)) found.push_back(entry);
        }
        return found;
    }
    void clear() { lines.clear(); }
};

class RecordingCommands final : public SkypeCommands {
public:
    explicit RecordingCommands(Journal& journal) : journal_(journal) {}
    // The second parameter is ignored; only the text is recorded, after "cmd ".
    void sendSkypeCommand(std::string_view text, bool) override { journal_.add("cmd " + std::string(text)); }
    bool bringSkypeToFront() override {
        journal_.add("front");
        // Bringing Skype to the front is recorded and reported as a success every time.
        return true;
    }

private:
    Journal& journal_;
};

class RecordingWindows final : public SkypeWindowPort {
public:
    explicit RecordingWindows(Journal& journal) : journal_(journal) {}
    // Window lookup does nothing, so only forgetting windows and clearing a failed call leave
    // journal lines.
    void setSkypeApiWindow(platform::WindowHandle) override {}
    void locateSkypeWindows() override {}
    void forgetWindows() override { journal_.add("forget windows"); }
    // Skype's main window is reported as present but never in front.
    bool mainWindowExists() override { return true; }
    bool mainWindowInFront() override { return false; }
    void clearFailedCall() override { journal_.add("clear failed call"); }

private:
    Journal& journal_;
};

class RecordingHandset final : public HandsetDisplayPort {
public:
    explicit RecordingHandset(Journal& journal) : journal_(journal) {}
    // By default the handset is open, has LEDs, and is neither a basic nor a gateway controller;
    // tests change these fields to take other branches.
    bool open = true;
    bool basic = false;
    bool gateway = false;
    bool leds = true;

    bool isOpen() const override { return open; }
    void sendMcuItem(std::uint8_t item, std::uint8_t value) override {
        // Item and value are written as decimal numbers, for example "item 15 4".
        journal_.add("item " + std::to_string(item) + " " + std::to_string(value));
    }
    void sendMcuText(std::string_view text, std::uint8_t item) override {
        journal_.add("text " + std::to_string(item) + " " + std::string(text));
    }
    void sendEchoDigit(char key) override { journal_.add(std::string("echo ") + key); }
    // Gives the same answer for every LED number.
    bool hasLed(int) const override { return leds; }
    void setLed(int led, bool on) override { journal_.add("led " + std::to_string(led) + (on ? " on" : " off")); }
    void toggleLed(int led) override { journal_.add("toggle " + std::to_string(led)); }
    void setBuzzer(bool on) override { journal_.add(on ? "buzzer on" : "buzzer off"); }
    void setSkypeAudioElsewhere(bool elsewhere) override { journal_.add(elsewhere ? "audio elsewhere" : "audio here"); }
    bool basicController() const override { return basic; }
    bool gatewayController() const override { return gateway; }

private:
    Journal& journal_;
};

class RecordingPhoneState final : public PhoneStatePort {
public:
    explicit RecordingPhoneState(Journal& journal) : journal_(journal) {}
    // Returned by browseIdle(); setBrowseIdle() only records a line and leaves this field
    // unchanged.
    bool idle = true;
    bool browseIdle() const override { return idle; }
    void setBrowseIdle() override { journal_.add("browse idle"); }
    void resetBrowsePositions() override { journal_.add("browse positions reset"); }
    void leaveConferenceState() override { journal_.add("leave conference state"); }
    void refreshStatus() override { journal_.add("refresh status"); }
    void resetDialState() override { journal_.add("reset dial"); }

private:
    Journal& journal_;
};

class RecordingAnsweringMachine final : public CallRecordingPort {
public:
    explicit RecordingAnsweringMachine(Journal& journal) : journal_(journal) {}
    // The defaults describe a usable, idle machine that is not recording and has no new messages.
    bool isUsable = true;
    bool idleRecorder = true;
    bool recording = false;
    bool newMessages = false;
    bool usable() const override { return isUsable; }
    void stopAnsweringAndRecording() override { journal_.add("stop answering"); }
    bool recorderIdle() const override { return idleRecorder; }
    bool recordingCall() const override { return recording; }
    void startCallRecording() override { journal_.add("start recording"); }
    void stopTones() override { journal_.add("stop tones"); }
    void playWrongNumberTone() override { journal_.add("wrong number tone"); }
    bool newMessagesExist() const override { return newMessages; }

private:
    Journal& journal_;
};

class RecordingPlayback final : public VoicemailPlaybackPort {
public:
    explicit RecordingPlayback(Journal& journal) : journal_(journal) {}
    void routePlayback(bool on) override { journal_.add(on ? "route playback on" : "route playback off"); }
    void stopPlayback() override { journal_.add("stop playback"); }

private:
    Journal& journal_;
};

class RecordingMediaPlayer final : public MediaPlayerPort {
public:
    explicit RecordingMediaPlayer(Journal& journal) : journal_(journal) {}
    bool isPlaying = false;
    bool playing() const override { return isPlaying; }
    void pause() override {
        // pause() and play() update the field, so later playing() queries see the change.
        isPlaying = false;
        journal_.add("media pause");
    }
    void play() override {
        isPlaying = true;
        journal_.add("media play");
    }

private:
    Journal& journal_;
};

class RecordingSound final : public SoundPort {
public:
    explicit RecordingSound(Journal& journal) : journal_(journal) {}
    // SkypeRingerTest turns this off to cover a software ringer without a ringer device.
    bool ringerDevice = true;
    std::string playbackDevice = "Handset Speaker";
    void setRingerVolume() override { journal_.add("ringer volume"); }
    bool hasRingerDevice() const override { return ringerDevice; }
    void playRingSound(const std::string& file) override { journal_.add("play ring " + file); }
    void stopRingSound() override { journal_.add("stop ring"); }
    std::string handsetPlaybackDevice() const override { return playbackDevice; }

private:
    Journal& journal_;
};

class RecordingManager final : public ManagerLinkPort {
public:
    explicit RecordingManager(Journal& journal) : journal_(journal) {}
    void openManager(bool) override {}
    void notifyManager(shared::ChangeCode code) override {
        // The change code is recorded as its number, for example "notify 1855".
        journal_.add("notify " + std::to_string(static_cast<int>(code)));
    }

private:
    Journal& journal_;
};

// The handler over recording fakes, a fake loop on virtual time and a settings file in a temp
// folder. feed() hands one notification over; settle() lets the loop run the settings commit.
class SkypeHandlerHarness {
public:
    // `player` stands for the desktop media player when given, else the recording one below.
    explicit SkypeHandlerHarness(SkypeNotificationOptions options = {}, bool softwareRinger = false,
                                 MediaPlayerPort* player = nullptr)
        : ringer(sound, handset, softwareRinger),
          ringSounds(folder.path() / "skype"),
          mirror(loop, [this] { return settingsPath(); }, manager),
          handler(model, loop, mirror,
                  SkypeNotificationParts{commands, windows, handset, phone, answeringMachine, playback,
                                         player != nullptr ? *player : mediaPlayer,
                                         sound, ringer, ringSounds},
                  options) {
        // Timer messages reach the handler's onTimer; every other message is ignored.
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == platform::msg::kTimer) handler.onTimer(static_cast<std::uint32_t>(message.wParam));
            return 0;
        });
    }

    // The file sits in the temp folder and is created only when something writes it.
    std::filesystem::path settingsPath() const { return folder.path() / "KolmSkype.ini"; }

    // Calls the handler directly, not through the loop, so effects of the notification show up at
    // once.
    void feed(std::string_view text) { handler.handleSkypeNotification(text); }
    void feedAll(std::initializer_list<std::string_view> texts) {
        // Lines are handled one after another in the order given.
        for (const auto text : texts) feed(text);
    }
    // Lets the commit timer run.
    void settle() { time.advance(SettingsMirror::kMaxCommitDelay); }

    std::string fileValue(std::string_view section, std::string_view key, std::string_view fallback = "<missing>") {
        // Reads the file itself, so values still pending in the mirror show only after settle().
        return files.readText(settingsPath(), section, key, fallback);
    }

    // Declared first so that it is destroyed last, after every member that writes into the folder.
    TempFolder folder;
    Journal journal;
    platform::fake::VirtualTime time;
    // The fake loop runs on the virtual clock above, so advancing time fires its timers.
    platform::fake::FakeEventLoop loop{time};
    RecordingCommands commands{journal};
    RecordingWindows windows{journal};
    RecordingHandset handset{journal};
    RecordingPhoneState phone{journal};
    RecordingAnsweringMachine answeringMachine{journal};
    RecordingPlayback playback{journal};
    RecordingMediaPlayer mediaPlayer{journal};
    RecordingSound sound{journal};
    RecordingManager manager{journal};
    // ringer, ringSounds, mirror and handler are built from members declared above them, which
    // declaration order makes ready first.
    SkypeRinger ringer;
    SkypeRingSoundReader ringSounds;
    SkypeModel model;
    SettingsMirror mirror;
    // Constructed last of the parts because it takes the model, the loop, the mirror and all the
    // port doubles.
    SkypeNotificationHandler handler;
    shared::ProfileFiles files;
};

}  // namespace kolm::middleware::testing
