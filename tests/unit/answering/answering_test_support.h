/*
 * Fakes and a wired-up world for answering-machine tests. The recording fakes write what the
 * machine does as text lines into one shared Journal, and FakeAnsweringSound stands in for the
 * player and the recorder. AnsweringWorld connects the machine to a virtual-time event loop, a
 * settings file in a temporary installation folder, the fake handset driver and a Skype model the
 * test fills. Tests write settings with setVm, call load, add calls, advance time, and then read
 * the journal, the posted messages and the driver requests.
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../skype_model/skype_test_support.h"
#include "answering/answering_machine.h"
#include "answering/answering_sound.h"
#include "core/settings_file.h"
#include "device/driver_properties.h"
#include "fake/fake_event_loop.h"
#include "fake/fake_handset_driver.h"
#include "parts/phone.h"
#include "parts/skype_link.h"
#include "window_ids.h"

namespace kolm::middleware::testing {

// Skype as the answering machine talks to it: every command goes to the journal.
class RecordingSkypeLink final : public QuietSkypeLink {
public:
    explicit RecordingSkypeLink(Journal& journal) : journal_(journal) {}
    void sendCommand(std::string_view command) override { journal_.add("cmd " + std::string(command)); }

private:
    Journal& journal_;
};

class RecordingPhone final : public QuietPhone {
public:
    explicit RecordingPhone(Journal& journal) : journal_(journal) {}
    void refreshStatus() override { journal_.add("refresh status"); }

private:
    Journal& journal_;
};

// The player and the recorder: files played, tones, recordings. A played file lasts `lengths`
// seconds (by file name) and plays until the test says it ended.
class FakeAnsweringSound final : public AnsweringSoundPort {
public:
    explicit FakeAnsweringSound(Journal& journal) : journal_(journal) {}
    // Only names listed here count as existing files: playFile returns `length` for them and
    // nullopt for any other name.
    std::vector<std::string> playable;  // file names that exist
    std::uint32_t length = 3;
    bool nowPlaying = false;
    std::optional<LoopingTone> tone;

    // Every play attempt is journaled, and the current file and tone are stopped before the name
    // is looked up, so even a missing file silences what was playing.
    std::optional<std::uint32_t> playFile(const std::filesystem::path& file) override {
        journal_.add("play " + file.filename().string());
        nowPlaying = false;
        tone.reset();
        for (const auto& name : playable) {
            if (name == file.filename().string()) {
                nowPlaying = true;
                return length;
            }
        }
        return std::nullopt;
    }
    bool playing() const override { return nowPlaying; }
    void stopPlayer() override {
        nowPlaying = false;
        tone.reset();
    }
    void playTone(LoopingTone played) override {
        journal_.add("tone " + std::string(ToneFileName(played)));
        tone = played;
    }
    // Only the tone that is actually playing is stopped and journaled; a request for any other
    // tone is ignored.
    void stopTone(LoopingTone stopped) override {
        if (tone == stopped) {
            journal_.add("stop tone " + std::string(ToneFileName(stopped)));
            tone.reset();
        }
    }
    bool tonePlaying(LoopingTone asked) const override { return tone == asked; }
    // Recording always succeeds here; it is only journaled with the full path.
    bool startRecording(const std::filesystem::path& file) override {
        journal_.add("record " + file.string());
        return true;
    }
    void stopRecording() override { journal_.add("stop recording"); }

private:
    Journal& journal_;
};

// The answering machine over fakes: a virtual-time loop whose window records what is posted and
// hands timers to the machine, a settings file in a temp folder (the installation folder), the
// fake handset driver, a Skype model the test fills.
class AnsweringWorld {
public:
    AnsweringWorld() {
        mcu.type130 = true;
        // Timer messages go to the machine with their id taken from wParam. Every other message is
        // kept in `posted` for postedCount.
        loop.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            if (message.id == platform::msg::kTimer) {
                machine.onTimer(static_cast<std::uint32_t>(message.wParam));
            } else {
                posted.push_back(message);
            }
            return 0;
        });
        // modelFlag is read on each call, so a test can flip it after connect. Clearing the dial
        // field shows up as a journal line.
        machine.connect({model, skype, manager, phone, sound, [this] { return modelFlag; },
                         [this] { journal.add("clear dial field"); }});
        // The driver interface is found at construction, so the machine starts usable;
        // WithoutTheDriverNothingIsAnswered releases it again.
        driver.FindDriverInterface();
    }

    void setVm(std::string_view key, std::string_view value) { settings.writeString(shared::ini::section::kVm, key, value); }
    void load() { machine.loadSettings(); }

    // A call as Skype reported it, made current.
    CallRecord& call(std::string id, std::string partner, int status, int type = call_type::kIncomingP2p) {
        CallRecord* record = model.addCall(id, 100);
        model.changeCall(*record, [&](CallRecord& changed) {
            changed.partnerHandle = std::move(partner);
            changed.status = status;
            changed.type = type;
        });
        model.setCurrentCall(record);
        return *record;
    }
    void setStatus(CallRecord& record, int status) {
        model.changeCall(record, [&](CallRecord& changed) { changed.status = status; });
    }

    // Without a wParam every message with the id is counted; with one, only those carrying that
    // exact wParam are counted.
    int postedCount(platform::MessageId id, std::optional<platform::WParam> wParam = std::nullopt) const {
        int n = 0;
        for (const auto& message : posted) {
            if (message.id == id && (!wParam || message.wParam == *wParam)) ++n;
        }
        return n;
    }

    // The file play/record requests the driver got, as "type stream path".
    std::vector<std::string> driverRequests() const {
        std::vector<std::string> lines;
        for (const auto& request : access.fileRequests()) {
            lines.push_back(std::to_string(static_cast<int>(request.type)) + " " +
                            std::to_string(static_cast<int>(request.stream)) +
                            (request.path.empty() ? "" : " " + request.path));
        }
        return lines;
    }

    std::filesystem::path install() const { return folder.path(); }

    // Members are initialised in declaration order. The loop needs time, the settings need the
    // loop and the folder, the driver needs access, and the machine is declared last because it
    // uses loop, settings, handset and driver.
    TempFolder folder;
    Journal journal;
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    SettingsFile settings{loop, folder.path()};
    RecordingHandset handset{journal};
    platform::fake::FakeHandsetDriver access;
    HandsetDriver driver{access};
    McuDescriptor mcu;
    SkypeModel model;
    RecordingSkypeLink skype{journal};
    RecordingManager manager{journal};
    RecordingPhone phone{journal};
    FakeAnsweringSound sound{journal};
    bool modelFlag = true;
    std::vector<platform::Message> posted;
    AnsweringMachine machine{loop, settings, handset, driver, [this] { return mcu; }};
};

}  // namespace kolm::middleware::testing
