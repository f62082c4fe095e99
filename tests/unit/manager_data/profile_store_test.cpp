/*
 * Tests ProfileStore's reading and writing of the settings file. It covers the signed-in user and
 * per-contact keys, call history and held calls, defaults for missing keys or a missing file,
 * value decoding and encoding, and how failed writes are reported. Per-user keys are prefixed with
 * the signed-in login name and an underscore, so most tests first write a CURRENTUSER section. The
 * fixture's writeSettings replaces the whole file on each call. A test can therefore change the
 * file between store calls and check that the store reads the new bytes or, where it caches, does
 * not.
 */
#include "data/profile_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "shared/settings_keys.h"
#include "store_fixture.h"

namespace kolm::manager {
namespace {

using ::testing::ElementsAre;
using testing::StoreTest;

namespace ini = shared::ini;

// ---- user and contacts ----

TEST_F(StoreTest, WithoutASignedInUserPerUserOperationsReadAndWriteNothing) {
    // The entries keyed with an empty prefix would match an empty user name. They show that an
    // empty LOGINNAME stops every per-user read and write instead of serving as a prefix. The byte
    // comparison at the end proves no write happened.
    writeSettings("[CURRENTUSER]\nLOGINNAME=\n[FRIENDHANDLES]\n_COUNT=1\n_KEY0=ghost\n[BALANCE]\n=500\n");
    const std::string before = settingsBytes();

    EXPECT_TRUE(store_.GetCurrentUser().isEmpty());
    EXPECT_TRUE(store_.GetFriendHandles().isEmpty());
    EXPECT_FALSE(store_.GetBalance());
    EXPECT_FALSE(store_.GetCallForward());
    EXPECT_TRUE(store_.GetCallHistory().empty());
    EXPECT_TRUE(store_.GetDisplayNames({}, {"bob"}).isEmpty());
    EXPECT_FALSE(store_.SetContactValue({}, "bob", ini::section::kSpeedDial, "12"));
    EXPECT_FALSE(store_.SetBlocked({}, "bob", 1));
    EXPECT_FALSE(store_.SetCallForward({true, "+123"}));
    EXPECT_EQ(settingsBytes(), before);
}

// An empty login is not cached, so the second read finds alice. After that the name is kept and
// later file changes are not reread.
TEST_F(StoreTest, SignedInUserIsCachedOnceFound) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=\n");
    EXPECT_TRUE(store_.GetCurrentUser().isEmpty());
    writeSettings("[CURRENTUSER]\nLOGINNAME=alice\n");
    EXPECT_EQ(store_.GetCurrentUser(), "alice");
    writeSettings("[CURRENTUSER]\nLOGINNAME=carol\n");  // a new read would see carol
    EXPECT_EQ(store_.GetCurrentUser(), "alice");
}

// With COUNT=4 only KEY0 to KEY3 are read. KEY1 is empty and KEY3 is absent; both are skipped
// without ending the list, and KEY4 lies beyond the count. Passing a user name reads that user's
// entries instead of the signed-in user's.
TEST_F(StoreTest, FriendHandlesSkipEmptyAndMissingEntriesWithinTheCount) {
    writeSettings(
        "[CURRENTUSER]\nLOGINNAME=me\n[FRIENDHANDLES]\nme_COUNT=4\nme_KEY0=ann\nme_KEY1=\nme_KEY2=bob\n"
        "me_KEY4=stale\nother_COUNT=1\nother_KEY0=zed\n");
    EXPECT_THAT(store_.GetFriendHandles(), ElementsAre("ann", "bob"));
    EXPECT_THAT(store_.GetFriendHandles("other"), ElementsAre("zed"));
    EXPECT_TRUE(store_.GetFriendHandles("nobody").isEmpty());
}

TEST_F(StoreTest, ContactSectionsUseTheUserAndHandleKey) {
    writeSettings(
        "[CURRENTUSER]\nLOGINNAME=me\n[ONLINESTATUS]\nme_ann=AWAY\nme_bob=UNKNOWN\n"
        "[ISBLOCKED]\nme_ann=1\nme_bob=0\nme_cy=x\n[SPEEDDIAL]\nme_ann=\n");

    // Only words that StatusCodeOf knows map to a status; UNKNOWN and a missing key both read as
    // offline.
    EXPECT_EQ(store_.GetOnlineStatus({}, "ann"), StatusCode::kAway);
    EXPECT_EQ(store_.GetOnlineStatus({}, "bob"), StatusCode::kOffline);
    EXPECT_EQ(store_.GetOnlineStatus({}, "nokey"), StatusCode::kOffline);
    // Only the value 1 counts as blocked; 0, a non-number and a missing key are all false.
    EXPECT_THAT(store_.GetBlockedFlags({}, {"ann", "bob", "cy", "nokey"}), ElementsAre(true, false, false, false));

    // An empty stored value reads as no value, and a missing one gives back the supplied fallback.
    EXPECT_FALSE(store_.GetContactValue({}, "ann", ini::section::kSpeedDial));  // empty value fails
    EXPECT_EQ(store_.GetContactValue({}, "dan", ini::section::kCellPhone, "000"), "000");
    ASSERT_TRUE(store_.SetContactValue({}, "ann", ini::section::kSpeedDial, "12"));
    ASSERT_TRUE(store_.SetBlocked({}, "bob", 1));
    EXPECT_EQ(store_.GetContactValue({}, "ann", ini::section::kSpeedDial), "12");
    EXPECT_THAT(store_.GetBlockedFlags({}, {"bob"}), ElementsAre(true));
    // The existing empty entry is overwritten in place under its own section.
    EXPECT_THAT(settingsBytes(), ::testing::HasSubstr("[SPEEDDIAL]\nme_ann=12\n"));
}

TEST_F(StoreTest, SeveralContactValuesGoInOneWriteAndLeaveTheRestOfTheSection) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[ALLOWCALLOUT]\nme_ann=1\nme_zed=0\n");
    // Existing keys are changed where they stand and new ones are appended at the end of the
    // section, all in one write. An empty list still succeeds.
    ASSERT_TRUE(store_.SetContactValues({}, ini::section::kAllowCallOut, {{"ann", "0"}, {"bob", "1"}}));
    EXPECT_EQ(settingsBytes(), "[CURRENTUSER]\nLOGINNAME=me\n[ALLOWCALLOUT]\nme_ann=0\nme_zed=0\nme_bob=1\n");
    EXPECT_TRUE(store_.SetContactValues({}, ini::section::kAllowCallOut, {}));

    writeSettings("[ALLOWCALLOUT]\n");
    // A new store is needed because store_ has already cached me as the user. This one finds no
    // CURRENTUSER, so it fails without touching the file.
    ProfileStore nobody(folder_.path());
    EXPECT_FALSE(nobody.SetContactValues({}, ini::section::kAllowCallOut, {{"ann", "0"}}));
    EXPECT_EQ(settingsBytes(), "[ALLOWCALLOUT]\n");
}

// ---- call history and held calls ----

class CallHistoryTest : public StoreTest {
protected:
    // Call times are formatted in local time, so UTC fixes the expected texts.
    void SetUp() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
    // A five-entry block of which `brokenEntry` (index 2) is written as given.
    void writeHistory(std::string_view brokenEntry) {
        // Entry 0's stamp 1183302300 is 1183248000 (1 July 2007, 00:00 UTC) plus 54300 seconds,
        // which is 15:05 and gives 07/01/07 03:05PM. Entry 1's stamp is not a number.
        writeSettings(std::string("[CURRENTUSER]\nLOGINNAME=me\n[DISPLAYNAME]\nme_ann=Ann \xC3\x85s\n[CALLHISTORY]\n"
                                  "me_CALLCOUNT=5\n"
                                  "me_CALLHANDLE0=ann\nme_CALLTIMESTAMP0=1183302300\nme_CALLTYPE0=MISSED\n"
                                  "me_CALLHANDLE1=+4930\nme_CALLTIMESTAMP1=junk\nme_CALLTYPE1=received\n") +
                      std::string(brokenEntry) +
                      "me_CALLHANDLE3=late\nme_CALLTIMESTAMP3=5\nme_CALLTYPE3=DIALLED\n"
                      "me_CALLHANDLE4=later\nme_CALLTIMESTAMP4=6\nme_CALLTYPE4=DIALLED\n");
    }
};

TEST_F(CallHistoryTest, StopsAtTheFirstIncompleteEntry) {
    const std::string_view brokenEntries[] = {
        "me_CALLTIMESTAMP2=1\nme_CALLTYPE2=MISSED\n",                   // no handle
        "me_CALLHANDLE2=\nme_CALLTIMESTAMP2=1\nme_CALLTYPE2=MISSED\n",  // empty handle
        "me_CALLHANDLE2=cy\nme_CALLTYPE2=MISSED\n",                     // no time stamp
        "me_CALLHANDLE2=cy\nme_CALLTIMESTAMP2=1\n",                     // no type
    };
    // Whichever of handle, time stamp or type entry 2 lacks, reading stops there, so the complete
    // entries 3 and 4 are never returned.
    for (const std::string_view broken : brokenEntries) {
        writeHistory(broken);
        const std::vector<CallHistoryEntry> calls = store_.GetCallHistory();
        ASSERT_EQ(calls.size(), 2U) << broken;
        EXPECT_EQ(calls[0].handle, "ann");
        EXPECT_EQ(calls[0].name, QString::fromUtf8("Ann \xC3\x85s"));
        EXPECT_EQ(calls[0].timeText, "07/01/07 03:05PM");
        EXPECT_EQ(calls[0].type, "MISSED");
        EXPECT_EQ(calls[1].handle, "+4930");
        EXPECT_EQ(calls[1].name, "+4930");                 // no display name: the handle
        EXPECT_EQ(calls[1].timeText, "01/01/70 00:00AM");  // a time stamp that is no number is 0
        // The type text is returned as stored, as entry 1's lower-case received shows.
        EXPECT_EQ(calls[1].type, "received");
    }
}

TEST_F(CallHistoryTest, ReadsTheWholeCountAndNoStaleEntries) {
    writeHistory("me_CALLHANDLE2=cy\nme_CALLTIMESTAMP2=1\nme_CALLTYPE2=MISSED\n");
    // With entry 2 complete, all five entries are read.
    EXPECT_EQ(store_.GetCallHistory().size(), 5U);
    writeSettings(
        "[CURRENTUSER]\nLOGINNAME=me\n[CALLHISTORY]\nme_CALLCOUNT=0\nme_CALLHANDLE0=ann\n"
        "me_CALLTIMESTAMP0=1\nme_CALLTYPE0=MISSED\n");
    // A count of 0 returns nothing even though entry 0 is still in the file.
    EXPECT_TRUE(store_.GetCallHistory().empty());
}

// Held calls are numbered from 1 to COUNT, and each value is split at its first underscore into
// call id and handle. me_2 has no underscore and is skipped, me_4 is absent and me_5 is past the
// count. That leaves two calls, the second keeping the underscore in a_b.
TEST_F(StoreTest, HeldCallsSplitAtTheFirstUnderscoreAndSkipOthers) {
    writeSettings(
        "[CURRENTUSER]\nLOGINNAME=me\n[HOLDCALLS]\nme_COUNT=4\nme_1=12_bob\nme_2=nohandle\n"
        "me_3=7_a_b\nme_5=99_stale\n");
    const std::vector<HeldCall> calls = store_.GetHoldCalls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_EQ(calls[0].callId, "12");
    EXPECT_EQ(calls[0].handle, "bob");
    EXPECT_EQ(calls[1].callId, "7");
    EXPECT_EQ(calls[1].handle, "a_b");
}

// ---- defaults and the value rules ----

TEST_F(StoreTest, MissingFileGivesEveryDefaultAndTheFirstWriteCreatesIt) {
    // Without a file each getter gives its fallback: Ring2VM and Ring2CallOut return the value
    // passed in, and the default PSTN is 1.
    ProfileStore& s = store_;
    EXPECT_EQ(s.GetConnectStatus(), StatusCode::kOffline);
    EXPECT_FALSE(s.IsCallActive());
    EXPECT_EQ(s.GetVoiceMail(), 0);
    EXPECT_EQ(s.GetCallOut(), 0);
    EXPECT_EQ(s.Ring2VM(12), 12);
    EXPECT_EQ(s.Ring2CallOut(6), 6);
    EXPECT_EQ(s.Ring2AM(), 0);
    EXPECT_FALSE(s.GetVmFolder());
    EXPECT_EQ(s.GetGreeting().file, "temp");
    EXPECT_EQ(s.GetGreeting().type, 0);
    EXPECT_EQ(s.GetAnsweringMachine().password, 0);
    EXPECT_EQ(s.GetAnsweringMachine().enabled, 0);
    EXPECT_EQ(s.GetDefaultPstn(), 1);
    EXPECT_FALSE(s.GetPlayDev());
    EXPECT_EQ(s.GetVmHasVoicemail(), 0);
    EXPECT_EQ(s.GetHasSkypeOut(), 0);
    EXPECT_EQ(s.GetConnectMode(), 0);
    EXPECT_FALSE(s.GetApSetting(ini::key::kAutoStartAp));
    EXPECT_FALSE(s.GetPowerScheme(ini::key::kPolicy));
    // With no version stored, the MCU version reads as zeros.
    EXPECT_EQ(s.GetMcuVersionText(), "00 - 00 - 00");
    EXPECT_EQ(s.GetProductName(), "Orvane Pavrin");
    EXPECT_TRUE(s.GetModelVersion(ModelLine::kZembra).isEmpty());
    // With false as the first argument the mute setting is only read, so the fallback 1 comes back
    // and no file is created.
    EXPECT_EQ(s.ToggleMuteSetting(false, 1), 1);
    // None of the reads above created the settings file.
    EXPECT_FALSE(std::filesystem::exists(settingsFile()));

    ASSERT_TRUE(s.SetConnectMode(2));
    // The first write creates the file holding just the written section.
    EXPECT_EQ(settingsBytes(), "[CONNECT]\nMODE=2\n");
}

// The middleware writes Skype's balance as it came, in hundredths; beyond 2^31 hundredths (21.4
// million) it must not wrap into a debt.
TEST_F(StoreTest, BalanceIsReadInHundredthsWhateverItsSize) {
    const struct {
        const char* stored;
        double shown;
    } cases[] = {
        {"1234", 12.34},
        {"2147483647", 21474836.47},
        {"2147483648", 21474836.48},
        {"4294967396", 42949673.96},  // 2^32 + 100: no wrap to 1.00 either
        {"-2147483649", -21474836.49},
        {"99999999999999", 999999999999.99},
        {"  250abc", 2.5},
        {"abc", 0.0},
        {"", 0.0},
        {"99999999999999999999999", 92233720368547758.07},  // beyond 64 bits: the largest there is
    };
    // Each case stores a raw balance and expects it divided by 100. Leading spaces are skipped and
    // digits are read up to the first non-digit, so "  250abc" is 250 hundredths. Text with no
    // digits, or nothing at all, reads as 0 rather than as no balance.
    for (const auto& c : cases) {
        writeSettings(std::string("[CURRENTUSER]\nLOGINNAME=me\n[BALANCE]\nme=") + c.stored + "\n");
        // The -1 fallback would show only if no balance were returned at all.
        EXPECT_DOUBLE_EQ(store_.GetBalance().value_or(-1), c.shown) << c.stored;
    }
}

TEST_F(StoreTest, StoredValuesAreDecoded) {
    writeSettings(
        "[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nCONNECTSTATUS=DND\nCALLACTIVE=ENABLE\nme_CURRENCY=\n"
        "me_CALLFORWARDENABLE=1\nme_CALLFORWARDNAME=+4930\n[BALANCE]\nme=1234\n[MCUINFO]\nVERSION=4660\n"
        "[CUSTOMER]\nPRODUCT=\n[VERSION]\nZembra=2.1\n[VM]\nPLAYDEV=  Speakers (USB)  \nAMPRODUCT=1123851\n"
        "ENABLEAM=1\n[APSETTINGS]\nAUTOSTARTAP=12abc\nAUTOSTARTSKYPE=\n");
    EXPECT_EQ(store_.GetConnectStatus(), StatusCode::kDnd);
    EXPECT_TRUE(store_.IsCallActive());
    EXPECT_FALSE(store_.GetCurrency());  // present but empty
    EXPECT_DOUBLE_EQ(store_.GetBalance().value_or(-1), 12.34);
    const auto forward = store_.GetCallForward();
    ASSERT_TRUE(forward);
    EXPECT_TRUE(forward->enabled);
    EXPECT_EQ(forward->target, "+4930");
    EXPECT_EQ(store_.GetMcuVersionText(), "01 - 04 - 34");  // 4660 = 0x1234
    // An empty PRODUCT falls back to the same name as a missing key.
    EXPECT_EQ(store_.GetProductName(), "Orvane Pavrin");
    EXPECT_EQ(store_.GetModelVersion(ModelLine::kZembra), "2.1");
    // Surrounding spaces are trimmed from the play device.
    EXPECT_EQ(store_.GetPlayDev(), "Speakers (USB)");
    // The password is decoded from AMPRODUCT rather than stored as is; the write test shows 123
    // encodes to the same 1123851.
    EXPECT_EQ(store_.GetAnsweringMachine().password, 123);
    EXPECT_EQ(store_.GetAnsweringMachine().enabled, 1);
    // Leading digits are taken from 12abc, and an empty value reads as 0, whereas a missing key
    // gives no value at all.
    EXPECT_EQ(store_.GetApSetting(ini::key::kAutoStartAp), 12);
    EXPECT_EQ(store_.GetApSetting(ini::key::kAutoStartSkype), 0);
}

// Switching either feature on rewrites its ring count to 5 when the stored count is missing, 0,
// empty or not a number, and keeps any other count such as 8.
TEST_F(StoreTest, SwitchingVoiceMailOrCallOutOnSetsMissingOrZeroRingsToFive) {
    struct Case {
        const char* storedRings;  // nullptr: no key
        int expected;
    };
    const Case cases[] = {{nullptr, 5}, {"0", 5}, {"", 5}, {"x", 5}, {"8", 8}};
    struct Switch {
        std::function<bool(ProfileStore&)> write;
        std::function<int(ProfileStore&)> flag;
        const char* ringsKey;
        std::function<int(ProfileStore&)> rings;
    };
    // For call out the switch is SetCallOut(0) and the check adds 1, so GetCallOut must read 0
    // afterwards; both switches then share the comparison with 1.
    const Switch switches[] = {
        {[](ProfileStore& s) { return s.SetVoiceMail(1); }, [](ProfileStore& s) { return s.GetVoiceMail(); }, "RING2VM",
         [](ProfileStore& s) { return s.Ring2VM(-1); }},
        {[](ProfileStore& s) { return s.SetCallOut(0); }, [](ProfileStore& s) { return s.GetCallOut() + 1; },
         "RING2CALLOUT", [](ProfileStore& s) { return s.Ring2CallOut(-1); }},
    };
    for (const Switch& sw : switches) {
        for (const Case& c : cases) {
            writeSettings(c.storedRings ? std::string("[VM]\n") + sw.ringsKey + "=" + c.storedRings + "\n" : "");
            ASSERT_TRUE(sw.write(store_));
            EXPECT_EQ(sw.flag(store_), 1) << sw.ringsKey;
            // The -1 fallback proves the rings key was written, since a missing key would return
            // it.
            EXPECT_EQ(sw.rings(store_), c.expected) << sw.ringsKey << " " << (c.storedRings ? c.storedRings : "-");
        }
    }
}

// The expected bytes show where each write lands. Per-user keys are appended to the existing
// SKYPEINFO section with the user prefix, and new sections are added after a blank line.
TEST_F(StoreTest, WritesUseTheirEncodings) {
    writeSettings("[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=0\n");
    ASSERT_TRUE(store_.SetAnsweringMachine({123, 1}));
    ASSERT_TRUE(store_.SetGreeting({"/x/my greeting.wav", 1}));
    ASSERT_TRUE(store_.SetCallForward({false, "echo123"}));
    // Toggling flips MUTE and returns the new value, so two toggles leave MUTE=0 as before.
    EXPECT_EQ(store_.ToggleMuteSetting(true, 0), 1);
    EXPECT_EQ(store_.ToggleMuteSetting(true, 0), 0);
    // Index 2 is refused while index 1 is stored under DIALING; index 0 has nothing stored and
    // reads as no value.
    EXPECT_FALSE(store_.SetRingTone(2, "/x/r.wav"));
    ASSERT_TRUE(store_.SetRingTone(1, "/x/r.wav"));
    EXPECT_EQ(store_.GetRingTone(1), "/x/r.wav");
    EXPECT_FALSE(store_.GetRingTone(0));
    EXPECT_EQ(settingsBytes(),
              "[CURRENTUSER]\nLOGINNAME=me\n[SKYPEINFO]\nMUTE=0\nme_CALLFORWARDNAME=echo123\n"
              "me_CALLFORWARDENABLE=0\n\n[VM]\nENABLEAM=1\nAMPRODUCT=1123851\nGREETING=/x/my greeting.wav\n"
              "GREETINGTYPE=1\n\n[RINGTONE]\nDIALING=/x/r.wav\n");
}

TEST(StoreWithoutFolder, ReadsDefaultsAndWritesNothing) {
    // An empty path gives a store with no folder: reads return defaults and every write fails.
    ProfileStore store{std::filesystem::path()};
    EXPECT_TRUE(store.GetCurrentUser().isEmpty());
    EXPECT_EQ(store.GetDefaultPstn(), 1);
    EXPECT_FALSE(store.SetConnectMode(1));
    EXPECT_FALSE(store.SetVoiceMail(1));
    EXPECT_FALSE(store.SetReadFlag("m", 1));
    EXPECT_TRUE(store.VoiceReserveFolder().isEmpty());
    EXPECT_TRUE(store.GetCountries().empty());
    // No lock file for either settings file may appear in the working directory.
    EXPECT_FALSE(std::filesystem::exists("KolmSkype.ini.lock"));
    EXPECT_FALSE(std::filesystem::exists("KolmAVOP.ini.lock"));
}

}  // namespace
}  // namespace kolm::manager

namespace kolm::manager {
namespace {

TEST_F(StoreTest, FailedWritesAreReportedWithTheirFile) {
    std::vector<std::filesystem::path> failed;
    // The handler collects the path of each file a write could not replace.
    store_.setWriteFailedHandler([&failed](const std::filesystem::path& file) { failed.push_back(file); });
    writeSettings("[CURRENTUSER]\nLOGINNAME=alice\n");
    EXPECT_TRUE(store_.SetVmFolder("/home/alice/VM"));
    // A newline cannot be kept in an INI value, so the write is refused without calling the
    // handler.
    EXPECT_FALSE(store_.SetVmFolder("line\nbreak"));  // a value no file can hold: not the file's fault
    EXPECT_TRUE(failed.empty());

    // A settings "file" that is a folder cannot be replaced, so no write reaches it.
    std::filesystem::remove(settingsFile());
    std::filesystem::create_directory(settingsFile());
    EXPECT_FALSE(store_.SetVmFolder("/home/alice/VM"));
    EXPECT_FALSE(store_.SetPlayDev("Speakers"));
    std::filesystem::create_directory(managerFile());
    EXPECT_FALSE(store_.SetReadFlag("message1", 1));
    // Each failed write reports once, in call order: two settings writes, then the manager file.
    EXPECT_EQ(failed, (std::vector<std::filesystem::path>{settingsFile(), settingsFile(), managerFile()}));
}

}  // namespace
}  // namespace kolm::manager
