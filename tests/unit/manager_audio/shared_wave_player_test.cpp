// The manager's shared player: the starter of a file hears its end once, a stopped file's end never
// reaches the next starter.
#include <gtest/gtest.h>

#include "audio/shared_wave_player.h"
#include "fake/fake_audio_devices.h"
#include "fake/fake_audio_streams.h"
#include "fake/fake_event_loop.h"
#include "temp_folder.h"
#include "wav_bytes.h"

namespace kolm::manager::test {
namespace {

using namespace std::chrono_literals;

class SharedPlayer : public ::testing::Test {
protected:
    SharedPlayer() {
        sound.setOutputDevices({"Desk Speakers"});
        loop.setWindowProc([this](const platform::Message& message) {
            if (holdEnds && message.id == SharedWavePlayer::kPlaybackEnd) {
                held.push_back(message);
                return 0;
            }
            if (!player.onNotice(message)) others.push_back(message.id);
            return 0;
        });
    }
    std::filesystem::path file(const std::string& name, std::size_t samples) {
        const auto path = folder / name;
        WriteFile(path, Canonical(1, 8000, 16, Le16Samples(Ramp(samples))));
        return path;
    }

    shared::testing::TempFolder folder;
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop loop{time};
    platform::fake::FakeAudioDevices sound;
    platform::fake::FakeAudioStreams streams{time, sound};
    SharedWavePlayer player{loop, streams};
    std::vector<platform::MessageId> others;
    // On: end messages wait here, as when the window is busy with something else.
    bool holdEnds = false;
    std::vector<platform::Message> held;
};

TEST_F(SharedPlayer, TheStarterHearsTheEndOnce) {
    int ends = 0;
    ASSERT_TRUE(player.play(file("a.wav", 800), "Desk Speakers", [&] { ++ends; }));
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(player.file(), folder / "a.wav");
    time.advance(2s);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.playing());
    EXPECT_TRUE(player.file().empty());
    EXPECT_TRUE(others.empty());  // the player took all its messages
}

TEST_F(SharedPlayer, AStoppedFilesEndDoesNotEndTheNextOne) {
    int firstEnds = 0;
    int secondEnds = 0;
    ASSERT_TRUE(player.play(file("a.wav", 800), "Desk Speakers", [&] { ++firstEnds; }));
    // Played to its end, the end message still on its way: then the next file starts.
    holdEnds = true;
    time.advance(1s);
    ASSERT_EQ(held.size(), 1u);
    holdEnds = false;
    ASSERT_TRUE(player.play(file("b.wav", 16000), "Desk Speakers", [&] { ++secondEnds; }));
    EXPECT_TRUE(player.onNotice(held.front()));
    time.advance(500ms);
    EXPECT_TRUE(player.playing());
    EXPECT_EQ(secondEnds, 0);
    time.advance(3s);
    EXPECT_EQ(firstEnds, 0);
    EXPECT_EQ(secondEnds, 1);
}

TEST_F(SharedPlayer, UnusableFilesAndDevicesPlayNothing) {
    const auto broken = folder / "broken.wav";
    WriteFile(broken, Bytes{'R', 'I', 'F', 'F'});
    EXPECT_FALSE(player.play(broken, "Desk Speakers", {}));
    EXPECT_FALSE(player.play(file("a.wav", 800), "No Such Device", {}));
    EXPECT_FALSE(player.play(folder / "missing.wav", "Desk Speakers", {}));
    EXPECT_FALSE(player.playing());
    EXPECT_EQ(streams.liveStreams(), 0);
}

}  // namespace
}  // namespace kolm::manager::test
