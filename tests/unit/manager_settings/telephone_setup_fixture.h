#pragma once

#include <QStringList>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "settings/ring_tone_list.h"
#include "settings_test_support.h"

namespace kolm::manager::testing {

// The telephone set-up page's machine on fakes: a loop on virtual time whose window hands its
// messages to the page, sound devices in memory, and the program-wide playback device.
class FakeTelephoneSystem final : public TelephoneSetupSystem {
public:
    FakeTelephoneSystem() {
        loop_.setWindowProc([this](const platform::Message& message) -> std::int64_t {
            return handler_ && handler_(message) ? 1 : 0;
        });
    }
    platform::EventLoop& loop() override { return loop_; }
    platform::AudioStreams& streams() override { return streams_; }
    void setMessageHandler(MessageHandler handler) override { handler_ = std::move(handler); }
    QStringList playbackDevices() override { return Names(devices.outputDevices()); }
    QStringList recordingDevices() override { return Names(devices.inputDevices()); }
    PlaybackDevice playbackDevice() override { return device; }
    void setPlaybackDevice(const QString& name, int id) override { device = {name, id}; }
    bool setMiddlewareAutostart(bool on) override {
        autostart.push_back(on);
        return true;
    }

    void advance(platform::Milliseconds duration) { time.advance(duration); }
    bool hasHandler() const { return static_cast<bool>(handler_); }

    platform::fake::VirtualTime time;
    platform::fake::FakeAudioDevices devices;
    PlaybackDevice device;
    std::vector<bool> autostart;

private:
    static QStringList Names(const std::vector<std::string>& names) {
        QStringList list;
        for (const std::string& name : names) list.push_back(QString::fromStdString(name));
        return list;
    }

    platform::fake::FakeEventLoop loop_{time};
    platform::fake::FakeAudioStreams streams_{time, devices};
    MessageHandler handler_;
};

// An installation folder of the test's own (ring folder, greeting folder, settings files), the
// page stand-ins, and copies of added rings made at once.
class TelephoneSetupTest : public SettingsTest {
protected:
    TelephoneSetupTest() {
        host_.install = folder_.path();
        services_.sound.copyFile = [this](const std::filesystem::path& from, const std::filesystem::path& to) {
            copies.emplace_back(from, to);
            std::error_code ignored;
            std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ignored);
        };
        std::filesystem::create_directories(ringFolder() / "temp");
        settings_.telephone = &system_;
    }

    std::filesystem::path ringFolder() const { return RingFolder(folder_.path()); }
    // A file of `bytes` bytes.
    static void WriteSized(const std::filesystem::path& file, std::uintmax_t bytes) {
        shared::testing::WriteBytes(file, std::string(bytes, '\x01'));
    }
    // Shipped rings in the ring folder, named in DefaultRing.ini in this order.
    void shipRings(const QStringList& names) const {
        std::string ini = "[RINGDIALING]\nCOUNT=" + std::to_string(names.size()) + "\n";
        for (qsizetype i = 0; i < names.size(); ++i) {
            ini += "RING" + std::to_string(i) + "=" + names[i].toStdString() + "\n";
            WriteSized(ringFolder() / names[i].toStdString(), 2048);
        }
        shared::testing::WriteBytes(ringFolder() / "DefaultRing.ini", ini);
    }
    std::string managerBytes() const { return shared::testing::ReadBytes(folder_.path() / "KolmAVOP.ini"); }

    FakeTelephoneSystem system_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> copies;
};

}  // namespace kolm::manager::testing
