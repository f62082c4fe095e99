/*
 * Tests the Skype ringer pieces: how the simulated Skype profile folder is located, how a user's
 * ring sound path is read from their config.xml, and which sound or handset effects the ringer
 * produces on start and stop. A final end-to-end test runs an incoming call through the
 * notification handler and checks that ringing plays the configured sound and that a refusal stops
 * it. Every effect is recorded as a Journal line, and the tests compare those lines in order.
 */
#include "skype/skype_ringer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "skype_test_support.h"

namespace kolm::middleware {
namespace {

using testing::Journal;
using testing::RecordingHandset;
using testing::RecordingSound;
using testing::SkypeHandlerHarness;
using testing::TempFolder;

TEST(SkypeProfileBaseTest, FollowsXdgConfigHome) {
    EXPECT_EQ(SkypeProfileBase("/x/config", "/home/u"), std::filesystem::path("/x/config/skype-sim"));
    // An empty or null config home falls back to <home>/.config, and with neither value given the
    // result is an empty path.
    EXPECT_EQ(SkypeProfileBase("", "/home/u"), std::filesystem::path("/home/u/.config/skype-sim"));
    EXPECT_EQ(SkypeProfileBase(nullptr, "/home/u"), std::filesystem::path("/home/u/.config/skype-sim"));
    EXPECT_TRUE(SkypeProfileBase(nullptr, nullptr).empty());
}

TEST(SkypeRingSoundReaderTest, ReadsTheElementOfTheUsersConfig) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "me");
    std::ofstream(folder.path() / "me" / "config.xml")
        << "<config><UI><SOUND_FRIEND_CALLING>/snd/ring.wav</SOUND_FRIEND_CALLING></UI></config>";
    std::filesystem::create_directories(folder.path() / "big");
    // The file holds a valid element, followed by kMaxConfigBytes spaces that push it past the
    // size limit, so only the size check can make this read return "".
    std::ofstream(folder.path() / "big" / "config.xml")
        << "<SOUND_FRIEND_CALLING>x</SOUND_FRIEND_CALLING>" << std::string(SkypeRingSoundReader::kMaxConfigBytes, ' ');

    const SkypeRingSoundReader reader(folder.path());
    EXPECT_EQ(reader.read("me"), "/snd/ring.wav");
    EXPECT_EQ(reader.read("nobody"), "");
    EXPECT_EQ(reader.read("big"), "") << "an oversized file is not read";
    // Handles that are empty, are dot entries, climb out of the folder or contain a line break are
    // each refused with "" rather than opened as a path.
    for (const char* handle : {"", ".", "..", "../me", "me/..", "a\nb"}) {
        EXPECT_EQ(reader.read(handle), "") << handle;
    }
    // An element that is never closed, or one that is closed with nothing inside it, both yield
    // "".
    EXPECT_EQ(RingSoundFromConfig("<SOUND_FRIEND_CALLING>open"), "");
    EXPECT_EQ(RingSoundFromConfig("<SOUND_FRIEND_CALLING></SOUND_FRIEND_CALLING>"), "");
}

TEST(SkypeRingerTest, SoftwareAndHardwareRingers) {
    struct Case {
        bool software;
        bool ringerDevice;
        bool recording;
        std::vector<std::string> startAndStop;
    };
    // Fields are software, ringerDevice, recording, then expected journal. A hardware ringer only
    // switches the handset buzzer. A software ringer with a ringer device sets the volume, plays
    // the file and stops it. Without a device, or while recording, it only sets the volume.
    const Case cases[] = {
        {false, true, false, {"buzzer on", "buzzer off"}},
        {true, true, false, {"ringer volume", "play ring /r.wav", "stop ring"}},
        {true, false, false, {"ringer volume"}},
        {true, true, true, {"ringer volume"}},
    };
    for (const Case& c : cases) {
        Journal journal;
        RecordingSound sound(journal);
        sound.ringerDevice = c.ringerDevice;
        RecordingHandset handset(journal);
        SkypeRinger ringer(sound, handset, c.software);
        // Starting twice and stopping twice leave each effect in the journal once, so a repeated
        // start or stop adds no lines.
        ringer.start("/r.wav", c.recording);
        ringer.start("/r.wav", c.recording);
        EXPECT_TRUE(ringer.ringing());
        ringer.stop();
        ringer.stop();
        EXPECT_FALSE(ringer.ringing());
        EXPECT_EQ(journal.lines, c.startAndStop) << c.software << c.ringerDevice << c.recording;
    }
}

TEST(SkypeRingerTest, IncomingCallPlaysTheUsersRingSound) {
    SkypeHandlerHarness h({}, /*softwareRinger=*/true);
    std::filesystem::create_directories(h.folder.path() / "skype" / "me");
    std::ofstream(h.folder.path() / "skype" / "me" / "config.xml")
        << "<SOUND_FRIEND_CALLING>/snd/bell.wav</SOUND_FRIEND_CALLING>";
    // CURRENTUSERHANDLE sets the handle "me", so the reader looks in skype/me/config.xml, and the
    // RINGING status is what starts the ring.
    h.feedAll({"CURRENTUSERHANDLE me", "USERSTATUS ONLINE", "CALL 1 TIMESTAMP 5", "CALL 1 TYPE INCOMING_PSTN",
               "CALL 1 PARTNER_HANDLE +4930", "CALL 1 STATUS RINGING"});
    EXPECT_EQ(h.model.ringSound, "/snd/bell.wav");
    EXPECT_TRUE(h.journal.has("play ring /snd/bell.wav"));
    h.feed("CALL 1 STATUS REFUSED");
    EXPECT_TRUE(h.journal.has("stop ring"));
}

}  // namespace
}  // namespace kolm::middleware
