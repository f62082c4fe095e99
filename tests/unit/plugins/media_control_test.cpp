// The media-player control over a library that exists only in the test.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fake/fake_event_loop.h"
#include "fake/fake_library_loader.h"
#include "plugins/media_control.h"
#include "plugins/plugin_host.h"
#include "skype_test_support.h"

namespace kolm::middleware {
namespace {

using platform::fake::FakeLibraryLoader;

// The player behind the library's entry points. Plain C entry points carry no object, so the
// test's one player is reached through this function; each test starts it afresh.
struct DesktopPlayer {
    // The status the player starts in and returns to on command 1990; the tests use it as the
    // not-playing status.
    static constexpr int kPaused = 2;
    // What GetCurrentPlayStatus reports; SetPlayCommand moves it to playing on 1986 and back to
    // kPaused on 1990.
    int status = kPaused;
    // Returned by every SetPlayCommand; OnlyAZeroResultIsSuccess sets it to 1 to see a command
    // that arrived still count as failed.
    int result = 0;
    // Every (player, command) pair SetPlayCommand received, in arrival order, so a test can
    // compare the exact sequence that was sent.
    std::vector<std::pair<int, int>> commands;
};
// A function-local static, so one player lives for the whole process; SetUp and the table loops
// reset it with {} or state from an earlier case would leak in.
DesktopPlayer& Player() {
    static DesktopPlayer player;
    return player;
}

// Records the call before anything else, so a command counts as sent even when the result reports
// failure; 1986 is PLAY and 1990 is PAUSE in the code table below.
int SetPlayCommand(int player, int command) {
    Player().commands.emplace_back(player, command);
    if (command == 1986) Player().status = MediaControl::kStatusPlaying;
    if (command == 1990) Player().status = DesktopPlayer::kPaused;
    return Player().result;
}
// The player code is ignored: every player reports the same status.
int GetCurrentPlayStatus(int) { return Player().status; }

// Both entry points the media control looks up, keyed by the names the loader resolves them under.
const FakeLibraryLoader::EntryPoints kFullLibrary{
    {"SetPlayCommand", FakeLibraryLoader::entry(&SetPlayCommand)},
    {"GetCurrentPlayStatus", FakeLibraryLoader::entry(&GetCurrentPlayStatus)},
};

class MediaControlTest : public ::testing::Test {
protected:
    // Player() outlives each test, so it is cleared here before every test.
    void SetUp() override { Player() = {}; }
    // Starts with nothing installed; a test must install the library before MediaControl loads it,
    // or nothing loads.
    FakeLibraryLoader loader;
};

// SetPlayCommand is required and GetCurrentPlayStatus optional: without the first nothing stays
// loaded, and without the second commands still go through but playing() stays false even while
// the player plays.
TEST_F(MediaControlTest, WhatTheLibraryOffersDecidesWhatWorks) {
    struct Case {
        const char* name;
        std::optional<FakeLibraryLoader::EntryPoints> library;
        bool loaded;
        bool commandsReach;
        bool reportsPlaying;
    };
    const Case cases[] = {
        {"no library", std::nullopt, false, false, false},
        {"no SetPlayCommand",
         FakeLibraryLoader::EntryPoints{{"GetCurrentPlayStatus", FakeLibraryLoader::entry(&GetCurrentPlayStatus)}},
         false, false, false},
        {"no GetCurrentPlayStatus",
         FakeLibraryLoader::EntryPoints{{"SetPlayCommand", FakeLibraryLoader::entry(&SetPlayCommand)}}, true, true,
         false},
        {"both", kFullLibrary, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player() = {};
        // The player plays in every case, so reportsPlaying depends only on whether the status
        // entry point was found.
        Player().status = MediaControl::kStatusPlaying;
        // A fresh loader per case keeps requested() and loadedCount() to this case alone.
        FakeLibraryLoader libraries;
        if (c.library) libraries.install("KolmMplayer.dll", *c.library);
        MediaControl media(&libraries);
        media.LoadMediaControl();
        // The library is asked for once by name, even in the case where none is installed.
        EXPECT_EQ(libraries.requested(), std::vector<std::string>{"KolmMplayer.dll"});
        EXPECT_EQ(media.loaded(), c.loaded);
        // A library without its required entry point is not kept loaded.
        EXPECT_EQ(libraries.loadedCount(), c.loaded ? 1 : 0);
        // A NEXT to code 1 is recorded only when SetPlayCommand was resolved.
        EXPECT_EQ(media.PlayerCommand("MEDIAPLAYER", "NEXT"), c.commandsReach);
        EXPECT_EQ(Player().commands.size(), c.commandsReach ? 1u : 0u);
        EXPECT_EQ(media.playing(), c.reportsPlaying);
    }
}

// The player name matches without regard to case except for the mixed-case spelling of the third
// player, which is refused. A command name must match exactly: an unknown or lowercase command
// still goes out with code 255, while an unknown or empty player sends nothing and the call
// returns false.
TEST_F(MediaControlTest, PlayersAndCommandsBecomeTheirCodes) {
    struct Case {
        const char* player;
        const char* command;
        std::optional<std::pair<int, int>> sent;
    };
    const Case cases[] = {
        {"MEDIAPLAYER", "PLAY", std::pair{1, 1986}},   {"mediaplayer", "STOP", std::pair{1, 1987}},
        {"ITUNE", "NEXT", std::pair{0, 1988}},         {"iTune", "PREV", std::pair{0, 1989}},
        {"WINAMP", "PAUSE", std::pair{2, 1990}},       {"MEDIAPLAYER", "CLOSE", std::pair{1, 1991}},
        {"MEDIAPLAYER", "OPEN", std::pair{1, 1992}},   {"MEDIAPLAYER", "PLAYPAUSE", std::pair{1, 1993}},
        {"MEDIAPLAYER", "OPENPLAYER", std::pair{1, 1994}}, {"MEDIAPLAYER", "REWIND", std::pair{1, 255}},
        {"MEDIAPLAYER", "play", std::pair{1, 255}},    {"Winamp", "PLAY", std::nullopt},
        {"VLC", "PLAY", std::nullopt},                 {"", "PLAY", std::nullopt},
    };
    loader.install("KolmMplayer.dll", kFullLibrary);
    MediaControl media(&loader);
    media.LoadMediaControl();
    for (const Case& c : cases) {
        // Cleared per case so the comparison below sees only this case's command.
        Player().commands.clear();
        EXPECT_EQ(media.PlayerCommand(c.player, c.command), c.sent.has_value()) << c.player << " " << c.command;
        // A refused case expects an empty list, so it also proves that nothing at all reached the
        // player.
        const std::vector<std::pair<int, int>> expected =
            c.sent ? std::vector<std::pair<int, int>>{*c.sent} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(Player().commands, expected) << c.player << " " << c.command;
    }
}

TEST_F(MediaControlTest, OnlyAZeroResultIsSuccess) {
    loader.install("KolmMplayer.dll", kFullLibrary);
    MediaControl media(&loader);
    media.LoadMediaControl();
    // Any nonzero result makes PlayerCommand return false, although the command did reach the
    // player.
    Player().result = 1;
    EXPECT_FALSE(media.PlayerCommand("MEDIAPLAYER", "PLAY"));
    Player().result = 0;
    EXPECT_TRUE(media.PlayerCommand("MEDIAPLAYER", "PLAY"));
}

// The host leaves the library unloaded until start() and releases it at stop(); only the PLAYPAUSE
// sent between them, as (1, 1993), reaches the player.
TEST_F(MediaControlTest, TheHostLoadsAtStartAndReleasesAtStop) {
    loader.install("KolmMplayer.dll", kFullLibrary);
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop window(time);
    const DeviceConfig config;
    PluginHost host(&loader, window, config);
    EXPECT_FALSE(host.mediaPlayer().loaded());
    host.start();
    EXPECT_EQ(loader.loadedCount(), 1);
    host.mediaPlayer().playerCommand("MEDIAPLAYER", "PLAYPAUSE");
    host.stop();
    EXPECT_EQ(loader.loadedCount(), 0);
    // Sent after stop(), so it must not arrive; the final check expects just one command.
    host.mediaPlayer().playerCommand("MEDIAPLAYER", "PLAYPAUSE");
    EXPECT_EQ(Player().commands, (std::vector<std::pair<int, int>>{{1, 1993}}));
}

// With a null loader, start() leaves the media control unloaded and every command is refused.
TEST_F(MediaControlTest, WithoutALoaderNothingLoads) {
    platform::fake::VirtualTime time;
    platform::fake::FakeEventLoop window(time);
    const DeviceConfig config;
    PluginHost host(nullptr, window, config);
    host.start();
    EXPECT_FALSE(host.mediaPlayer().loaded());
    EXPECT_FALSE(host.mediaPlayer().PlayerCommand("MEDIAPLAYER", "PLAY"));
}

// A ringing call that becomes current pauses a playing player; its end resumes it, and only a
// player this program paused.
TEST_F(MediaControlTest, ARingingCallPausesThePlayerAndItsEndResumesIt) {
    struct Case {
        const char* name;
        bool library;
        bool stopOption;
        bool playingAtRing;
        std::vector<std::pair<int, int>> commands;
    };
    // Only the first row sends commands: a pause (1, 1990) when the call rings and a play (1,
    // 1986) when it finishes. A player that was not playing, the option turned off, or a missing
    // library each leave the player untouched.
    const Case cases[] = {
        {"playing", true, true, true, {{1, 1990}, {1, 1986}}},
        {"not playing", true, true, false, {}},
        {"option off", true, false, true, {}},
        {"no library", false, true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player() = {};
        // The status at ring time decides whether the ring pauses the player.
        Player().status = c.playingAtRing ? MediaControl::kStatusPlaying : DesktopPlayer::kPaused;
        FakeLibraryLoader libraries;
        if (c.library) libraries.install("KolmMplayer.dll", kFullLibrary);
        MediaControl media(&libraries);
        media.LoadMediaControl();
        testing::SkypeHandlerHarness h(SkypeNotificationOptions{.incomingCallStopMediaPlayer = c.stopOption}, false,
                                       &media);
        // These lines make call 1 an incoming call from a partner that rings; any pause must have
        // been sent by the time STATUS RINGING is handled.
        h.feedAll({"CURRENTUSERHANDLE me", "USERSTATUS ONLINE", "CALL 1 TIMESTAMP 5", "CALL 1 TYPE INCOMING_P2P",
                   "CALL 1 PARTNER_HANDLE alice", "CALL 1 STATUS RINGING"});
        h.feed("CALL 1 STATUS FINISHED");
        EXPECT_EQ(Player().commands, c.commands);
    }
}

// The pause at ring sets the player to kPaused; the test then marks it playing again, so at the
// call's end only the pause is expected and no second play.
TEST_F(MediaControlTest, APlayerStartedAgainDuringTheCallIsLeftAlone) {
    loader.install("KolmMplayer.dll", kFullLibrary);
    MediaControl media(&loader);
    media.LoadMediaControl();
    Player().status = MediaControl::kStatusPlaying;
    testing::SkypeHandlerHarness h(SkypeNotificationOptions{.incomingCallStopMediaPlayer = true}, false, &media);
    h.feedAll({"CURRENTUSERHANDLE me", "USERSTATUS ONLINE", "CALL 1 TIMESTAMP 5", "CALL 1 TYPE INCOMING_P2P", "CALL 1 PARTNER_HANDLE alice",
               "CALL 1 STATUS RINGING"});
    // The user starts the player again while the call goes on.
    Player().status = MediaControl::kStatusPlaying;
    h.feed("CALL 1 STATUS FINISHED");
    EXPECT_EQ(Player().commands, (std::vector<std::pair<int, int>>{{1, 1990}}));
}

}  // namespace
}  // namespace kolm::middleware
