// The lists the handset browses: contacts, call history and Skype's voicemails, with their filters,
// wrap-around rules and display items, over a model filled by hand and a recording display.
#include "phone/phone_lists.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "device/device_config.h"
#include "lists_test_support.h"

namespace kolm::middleware {
namespace {

using testing::AddContact;
using testing::NewContact;
using testing::Journal;
using testing::JournalCommands;
using testing::RecordingHandset;
using testing::RecordingPlayback;

// Gives PhoneLists its clock conversion: seconds become broken-down UTC through POSIX gmtime_r, so
// the list times the tests expect do not depend on the machine's time zone.
std::tm UtcTime(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&time, &utc);
    return utc;
}

// Inverse of UtcTime: tm counts years from 1900 and months from 0, and timegm reads the fields as
// UTC. For example, Stamp(2026, 3, 5, 7, 9) read back through UtcTime shows as "26/03/05 07:09".
// Seconds stay zero from the value-initialised tm.
std::int64_t Stamp(int year, int month, int day, int hour, int minute) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    return static_cast<std::int64_t>(timegm(&time));
}

// Filled by brace initialisation in field order (id, start, type, status, partner, name, seen); a
// call left at the defaults is an outgoing P2P call that finished and is unseen.
struct NewCall {
    std::string id;
    std::int64_t start = 0;
    int type = call_type::kOutgoingP2p;
    int status = call_status::kFinished;
    std::string partner;
    std::string name;
    bool seen = false;
};

class PhoneListsTest : public ::testing::Test {
protected:
    // The model's addCall takes only the id and start time, so the rest is copied afterwards.
    // Every call is marked ended. The returned reference lets a test change the record later, as
    // the first history test does with seen.
    CallRecord& addCall(const NewCall& entry) {
        CallRecord* call = model_.addCall(entry.id, entry.start);
        call->type = entry.type;
        call->status = entry.status;
        call->ended = true;
        call->partnerHandle = entry.partner;
        call->partnerDisplayName = entry.name;
        call->seen = entry.seen;
        return *call;
    }
    // Each voicemail goes to the back, so the list shows them in the order the test adds them:
    // carol before dave in the playback test.
    void addVoicemail(std::string id, std::string partner, std::string name, std::int64_t start) {
        VoicemailRecord& voicemail = *model_.addVoicemail(id, SkypeModel::VoicemailPlace::kBack);
        voicemail.partnerHandle = std::move(partner);
        voicemail.partnerDisplayName = std::move(name);
        voicemail.startTime = start;
    }
    // The handles shown (text item 28) while stepping forward from the list's start, until the
    // display says there is no (further) entry or `limit` steps were made.
    std::vector<std::string> walk(BrowseState list, int limit) {
        // Cleared so that only this walk's display lines are scanned.
        journal_.clear();
        lists_.showList(list);
        // showList already shows the first entry, so limit - 1 steps show at most limit entries.
        for (int i = 1; i < limit; ++i) lists_.step(+1);
        std::vector<std::string> handles;
        for (const auto& line : journal_.lines) {
            // Anything after the no-entry line is ignored, so an end reached without wrapping adds
            // no handles.
            if (line == "item 9 0") break;
            // substr(8) drops the eight-character "text 28 " prefix and keeps the handle.
            if (line.starts_with("text 28 ")) handles.push_back(line.substr(8));
        }
        return handles;
    }

    // Members are built in declaration order. The journal comes before the three recorders that
    // hold a reference to it, and lists_ comes last because its constructor takes all the others.
    SkypeModel model_;
    Journal journal_;
    RecordingHandset handset_{journal_};
    JournalCommands commands_{journal_};
    RecordingPlayback playback_{journal_};
    DeviceConfig config_;
    PhoneLists lists_{model_, handset_, commands_, config_, playback_, UtcTime};
};

// The year keeps only its last two digits: 2105 gives "05" and 1999 gives "99". Every field is
// zero-padded to two digits.
TEST(ListTimeTextTest, TwoDigitYearMonthDayHourMinute) {
    struct Case {
        int year, month, day, hour, minute;
        const char* text;
    };
    const Case cases[] = {
        {2026, 3, 5, 7, 9, "26/03/05 07:09"},
        {2000, 12, 31, 23, 59, "00/12/31 23:59"},
        {1999, 1, 1, 0, 0, "99/01/01 00:00"},
        {2105, 6, 15, 12, 30, "05/06/15 12:30"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ListTimeText(UtcTime(Stamp(c.year, c.month, c.day, c.hour, c.minute))), c.text) << c.text;
    }
}

// History ---------------------------------------------------------------------------------------

TEST_F(PhoneListsTest, OneMissedCallIsShownEachStepAndMarkedSeenOnce) {
    // The call is incoming, missed and left unseen, which is the case that makes showing it send a
    // command.
    CallRecord& call = addCall({"101", Stamp(2026, 3, 5, 7, 9), call_type::kIncomingP2p, call_status::kMissed, "alice",
                                "Alice"});
    lists_.showList(BrowseState::kHistory);
    // The SEEN command comes before the entry's items. Item 19 carries the time of a missed call.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"cmd SET CALL 101 SEEN", "text 19 26/03/05 07:09",
                                                        "text 20 Alice", "text 28 alice"}));
    // Skype's answer "CALL 101 SEEN TRUE".
    call.seen = true;
    journal_.clear();
    lists_.step(+1);
    lists_.step(-1);
    // With a single entry, stepping forward and back lands on the same call each time, so its time
    // is shown twice.
    EXPECT_EQ(journal_.count("text 19 26/03/05 07:09"), 2);
    // No command is sent now, because the record already says seen.
    EXPECT_TRUE(journal_.starting("cmd ").empty());
    EXPECT_EQ(lists_.historyPosition(), 0);
}

// The start times 100, 200 and 300 make the list newest first. Filter 1 takes every call, 2 the
// missed ones, 3 incoming calls that were not missed, and 4 outgoing calls.
TEST_F(PhoneListsTest, HistoryFilterPicksTheKindAndItsDisplayItem) {
    addCall({"101", 100, call_type::kOutgoingPstn, call_status::kFinished, "out", "Out"});
    addCall({"102", 200, call_type::kIncomingP2p, call_status::kFinished, "in", "In"});
    addCall({"103", 300, call_type::kIncomingPstn, call_status::kMissed, "miss", "Miss", true});
    struct Case {
        int filter;
        std::vector<std::string> handles;  // newest first
        const char* firstTimeItem;
    };
    const Case cases[] = {
        {1, {"miss", "in", "out"}, "text 19 "},
        {2, {"miss"}, "text 19 "},
        {3, {"in"}, "text 17 "},
        {4, {"out"}, "text 18 "},
    };
    for (const Case& c : cases) {
        lists_.setHistoryFilter(c.filter);
        const auto shown = walk(BrowseState::kHistory, static_cast<int>(c.handles.size()));
        EXPECT_EQ(shown, c.handles) << "filter " << c.filter;
        ASSERT_FALSE(journal_.lines.empty());
        // The newest shown entry's time item opens the walk, and its item number differs by kind:
        // 17 for incoming, 18 for outgoing, 19 for missed.
        EXPECT_TRUE(journal_.lines.front().starts_with(c.firstTimeItem)) << "filter " << c.filter;
    }
}

// An empty filtered list sends nothing at all, not even the no-entry line, and leaves no handle
// selected.
TEST_F(PhoneListsTest, IncomingFilterWithOnlyOutgoingCallsShowsNothing) {
    addCall({"101", 100, call_type::kOutgoingP2p, call_status::kFinished, "bob", "Bob"});
    addCall({"102", 200, call_type::kOutgoingPstn, call_status::kCancelled, "+4412", "+4412"});
    lists_.setHistoryFilter(3);
    lists_.showList(BrowseState::kHistory);
    lists_.step(+1);
    lists_.step(-1);
    EXPECT_TRUE(journal_.lines.empty());
    EXPECT_EQ(lists_.selectedHandle(), "");
}

// With the newest first the order is a, b, c. The steps go a→b→c, wrap forward to a, wrap back to
// c, then go to b.
TEST_F(PhoneListsTest, HistoryWrapsBothWays) {
    addCall({"101", 100, call_type::kOutgoingP2p, call_status::kFinished, "c", "C"});
    addCall({"102", 200, call_type::kOutgoingP2p, call_status::kFinished, "b", "B"});
    addCall({"103", 300, call_type::kOutgoingP2p, call_status::kFinished, "a", "A"});
    lists_.showList(BrowseState::kHistory);
    std::vector<std::string> order{lists_.selectedHandle()};
    for (int direction : {+1, +1, +1, -1, -1}) {
        lists_.step(direction);
        order.push_back(lists_.selectedHandle());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a", "c", "b"}));
}

// A call whose partner is a contact also carries that contact's items: speed code (26), speed dial
// (42) and status (27). Item 18 marks the call as outgoing.
TEST_F(PhoneListsTest, HistoryEntryOfAContactCarriesItsItems) {
    AddContact(model_, NewContact("alice", "Alice").online(true).status(1).speedCode(4).speedDial("12"));
    addCall({"101", Stamp(2026, 11, 2, 18, 45), call_type::kOutgoingP2p, call_status::kFinished, "alice", "Alice"});
    lists_.showList(BrowseState::kHistory);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"text 18 26/11/02 18:45", "text 20 Alice", "item 26 4",
                                                        "item 42 12", "item 27 1", "text 28 alice"}));
}

// Entries are numbered from 1 in model order, so 2 picks bob. Bob has no speed dial, so item 42 is
// left out. Numbers 0, 3 and -1 fall outside the two contacts and produce only the no-entry line.
TEST_F(PhoneListsTest, TheHandsetsPhonebookRequestShowsTheEntryByItsNumberAndNothingBeyond) {
    AddContact(model_, NewContact("amy", "Amy").online(true).status(1).speedCode(2));
    AddContact(model_, NewContact("bob", "Bob").online(false).status(2).speedCode(5));
    lists_.showPhonebookEntry(2);
    EXPECT_EQ(journal_.lines,
              (std::vector<std::string>{"text 11 Bob", "item 26 5", "item 27 2", "text 28 bob"}));
    for (const int outside : {0, 3, -1}) {
        journal_.clear();
        lists_.showPhonebookEntry(outside);
        EXPECT_EQ(journal_.lines, (std::vector<std::string>{"item 9 0"})) << outside;
    }
    EXPECT_EQ(lists_.browseState(), BrowseState::kIdle) << "the handset's own phonebook is not browsed here";
}

// A call with the placeholder handle matches no contact, so no item lines follow its text lines.
TEST_F(PhoneListsTest, CallWithoutPartnerIsListedWithItsPlaceholderHandle) {
    addCall({"101", 100, call_type::kIncomingPstn, call_status::kFinished, std::string(kNoPartnerHandle), ""});
    lists_.showList(BrowseState::kHistory);
    EXPECT_TRUE(journal_.has("text 28 " + std::string(kNoPartnerHandle)));
    EXPECT_TRUE(journal_.starting("item ").empty());
    EXPECT_EQ(lists_.selectedHandle(), kNoPartnerHandle);
}

// The letter filter compares the first character of the call's display name, case-sensitively.
TEST_F(PhoneListsTest, LetterFilterPicksByFirstCharacterOrShowsThePlaceholder) {
    addCall({"101", 100, call_type::kOutgoingP2p, call_status::kFinished, "bob", "Bob"});
    addCall({"102", 200, call_type::kOutgoingP2p, call_status::kFinished, "amy", "amy"});
    lists_.setLetterFilter('B');
    lists_.showList(BrowseState::kHistory);
    EXPECT_EQ(lists_.selectedHandle(), "bob");

    // 'A' is not 'a': the handset's letter groups offer both cases.
    journal_.clear();
    lists_.setLetterFilter('A');
    lists_.showList(BrowseState::kHistory);
    // When a letter filter matches nothing, a placeholder is shown: a blank time and the letter
    // itself as the name.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"text 18   ", "text 20 A"}));
    EXPECT_EQ(lists_.selectedHandle(), "");
}

// Without a letter filter an empty list sends nothing. With one, the voicemail placeholder uses
// item 71 for its blank time.
TEST_F(PhoneListsTest, EmptyListsSendNothingWithoutALetterFilter) {
    lists_.showList(BrowseState::kHistory);
    lists_.showList(BrowseState::kVoicemail);
    EXPECT_TRUE(journal_.lines.empty());
    lists_.setLetterFilter('q');
    lists_.showList(BrowseState::kVoicemail);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"text 71   ", "text 20 q"}));
}

// Contacts --------------------------------------------------------------------------------------

class ContactListTest : public PhoneListsTest {
protected:
    // Contacts in model order: amy is online, bob offline, +15550100 is online with status 8, and
    // dan is online.
    void SetUp() override {
        AddContact(model_, NewContact("amy", "Amy").online(true).status(1));
        AddContact(model_, NewContact("bob", "Bob").online(false).status(2));
        AddContact(model_, NewContact("+15550100", "Cell").online(true).status(8));
        AddContact(model_, NewContact("dan", "Dan").online(true).status(4));
    }
};

TEST_F(ContactListTest, FilterAndSkypeOutOption) {
    struct Case {
        int filter;
        bool skypeOutIsOnline;
        std::vector<std::string> handles;
    };
    const Case cases[] = {
        {255, true, {"amy", "bob", "+15550100", "dan"}},
        {1, true, {"amy", "+15550100", "dan"}},
        {1, false, {"amy", "dan"}},
        {2, true, {"bob"}},
        {3, false, {"+15550100"}},
        {3, true, {"+15550100"}},
    };
    for (const Case& c : cases) {
        config_.onlineIncludeSkypeOut = c.skypeOutIsOnline;
        lists_.setContactFilter(c.filter);
        // The limit of 10 is more than the four contacts, and the expected lists have no repeats,
        // so each walk has to end at the no-entry line. Without onlineIncludeSkypeOut, filter 1
        // drops +15550100.
        EXPECT_EQ(walk(BrowseState::kContacts, 10), c.handles)
            << "filter " << c.filter << (c.skypeOutIsOnline ? " with" : " without") << " SkypeOut";
    }
}

// Without circling, a step past either end shows the no-entry line and leaves the selection where
// it was, so a step back from dan reaches the third contact.
TEST_F(ContactListTest, WithoutCircleTheEndShowsNoNumberAndKeepsThePosition) {
    config_.phoneListCircle = false;
    lists_.showList(BrowseState::kContacts);
    for (int i = 0; i < 3; ++i) lists_.step(+1);
    ASSERT_EQ(lists_.selectedHandle(), "dan");
    journal_.clear();
    lists_.step(+1);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"item 9 0"}));
    EXPECT_EQ(lists_.selectedHandle(), "dan");
    lists_.step(-1);
    EXPECT_EQ(lists_.selectedHandle(), "+15550100");
    // Back past the first entry.
    lists_.showList(BrowseState::kContacts);
    journal_.clear();
    lists_.step(-1);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"item 9 0"}));
}

// With circling, stepping back from amy wraps to dan, and stepping forward from dan wraps to amy.
TEST_F(ContactListTest, WithCircleTheEndsWrap) {
    config_.phoneListCircle = true;
    lists_.showList(BrowseState::kContacts);
    lists_.step(-1);
    EXPECT_EQ(lists_.selectedHandle(), "dan");
    lists_.step(+1);
    EXPECT_EQ(lists_.selectedHandle(), "amy");
}

// contactsLookedAt counts the contacts examined by the last move.
TEST_F(ContactListTest, AStepLooksAtEachContactAtMostOnce) {
    config_.phoneListCircle = true;
    lists_.setContactFilter(2);  // "bob" is the only offline contact
    lists_.showList(BrowseState::kContacts);
    EXPECT_EQ(lists_.contactsLookedAt(), 2) << "amy, then bob";
    lists_.step(+1);
    EXPECT_EQ(lists_.selectedHandle(), "bob");
    // From bob the search checks +15550100, dan, amy and then bob again: four contacts.
    EXPECT_EQ(lists_.contactsLookedAt(), 4) << "once round the four contacts, back to bob";
    lists_.setContactFilter(3);
    lists_.setLetterFilter('Z');
    lists_.step(-1);
    // Even when nothing matches, the search stops after one round of four contacts instead of
    // looping.
    EXPECT_EQ(lists_.contactsLookedAt(), 4) << "no match: still once round";
}

TEST_F(ContactListTest, AListWithoutAMatchShowsNoNumber) {
    lists_.setContactFilter(2);
    lists_.setLetterFilter('Z');
    lists_.showList(BrowseState::kContacts);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"item 9 0"}));
    EXPECT_EQ(lists_.selectedHandle(), "");
}

// An online contact with a full name shows it as item 10, and item 42 appears only when a speed
// dial is set. Offline bob shows his display name as item 11.
TEST_F(ContactListTest, EntryItemsOnlineAndOffline) {
    ContactRecord& amy = *model_.findContact("amy");
    amy.speedCode = 3;
    amy.speedDial = "7";
    amy.fullName = "Amy Adams";
    lists_.showList(BrowseState::kContacts);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"text 10 Amy Adams", "item 26 3", "item 42 7", "item 27 1",
                                                        "text 28 amy"}));
    journal_.clear();
    model_.findContact("bob")->speedCode = 2;
    lists_.step(+1);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"text 11 Bob", "item 26 2", "item 27 2", "text 28 bob"}));
}

// The letter is matched against the shown name, which is the full name when one is set. So 'R'
// finds bob, and 'B' no longer does.
TEST_F(ContactListTest, LetterFilterMatchesTheShownName) {
    model_.findContact("bob")->fullName = "Robert";
    lists_.setLetterFilter('R');
    EXPECT_EQ(walk(BrowseState::kContacts, 3), (std::vector<std::string>{"bob"}));
    lists_.setLetterFilter('B');
    EXPECT_EQ(walk(BrowseState::kContacts, 3), (std::vector<std::string>{}));
}

// After dan is removed, position 3 points past the three remaining contacts. The selection reads
// empty, and the next step wraps to amy.
TEST_F(ContactListTest, APositionPastAShrunkListIsNeverRead) {
    config_.phoneListCircle = true;
    lists_.showList(BrowseState::kContacts);
    for (int i = 0; i < 3; ++i) lists_.step(+1);
    ASSERT_EQ(lists_.contactPosition(), 3);
    ASSERT_TRUE(model_.removeContact("dan"));
    EXPECT_EQ(lists_.selectedHandle(), "");
    lists_.step(+1);
    EXPECT_EQ(lists_.selectedHandle(), "amy");
}

// Browse state ----------------------------------------------------------------------------------

TEST_F(ContactListTest, ChangingTheBrowseStateResetsEveryPosition) {
    addCall({"101", 100, call_type::kOutgoingP2p, call_status::kFinished, "amy", "Amy"});
    lists_.showList(BrowseState::kContacts);
    lists_.step(+1);
    // Two contacts down: amy sits at 0, so one step leaves the position at 1.
    ASSERT_EQ(lists_.contactPosition(), 1);
    lists_.showList(BrowseState::kHistory);
    EXPECT_EQ(lists_.browseState(), BrowseState::kHistory);
    // Showing another list resets the contact position to -1. The history position becomes 0
    // because the one call is shown.
    EXPECT_EQ(lists_.contactPosition(), -1);
    EXPECT_EQ(lists_.historyPosition(), 0);

    journal_.clear();
    lists_.closeList();
    EXPECT_EQ(lists_.browseState(), BrowseState::kIdle);
    EXPECT_EQ(lists_.historyPosition(), -1);
    EXPECT_EQ(lists_.selectedHandle(), "");
    // While idle, a step sends nothing.
    lists_.step(+1);
    EXPECT_TRUE(journal_.lines.empty());
}

// Showing a list again restarts at its first entry, whatever position it had reached.
TEST_F(ContactListTest, ShowingTheSameListAgainStartsFromItsStart) {
    lists_.showList(BrowseState::kContacts);
    lists_.step(+1);
    lists_.step(+1);
    lists_.showList(BrowseState::kContacts);
    EXPECT_EQ(lists_.selectedHandle(), "amy");
}

// Voicemails ------------------------------------------------------------------------------------

TEST_F(PhoneListsTest, VoicemailEntryAndPlayback) {
    AddContact(model_, NewContact("carol", "Carol").online(false).status(2).speedCode(9));
    addVoicemail("201", "carol", "Carol", Stamp(2026, 1, 20, 9, 5));
    // Dave is not a contact and has a start time of 0, so his entry has no contact items.
    addVoicemail("202", "dave", "Dave", 0);
    // Called while no voicemail is browsed: the journal is not cleared before the next
    // expectation, which shows that this call sent nothing.
    lists_.startVoicemailPlayback();  // not browsing voicemails
    lists_.showList(BrowseState::kVoicemail);
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"text 56 26/01/20 09:05", "text 20 Carol", "item 26 9",
                                                        "item 27 2", "text 28 carol"}));
    lists_.step(+1);
    EXPECT_EQ(lists_.selectedHandle(), "dave");
    journal_.clear();
    // Playback starts for the selected entry, 202, which is reached after one step.
    lists_.startVoicemailPlayback();
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"cmd ALTER VOICEMAIL 202 STARTPLAYBACK"}));
}

TEST_F(PhoneListsTest, StopPlaybackStopsTheOneThatPlaysAndRoutesBack) {
    // With no voicemail playing, stopping sends nothing.
    lists_.stopVoicemailPlayback();
    EXPECT_TRUE(journal_.lines.empty());
    model_.playingVoicemailId = "201";
    lists_.stopVoicemailPlayback();
    // The STOPPLAYBACK command comes first, then the playback port's stop, and the playing id is
    // cleared.
    EXPECT_EQ(journal_.lines, (std::vector<std::string>{"cmd ALTER VOICEMAIL 201 STOPPLAYBACK", "stop playback"}));
    EXPECT_EQ(model_.playingVoicemailId, "");
}

}  // namespace
}  // namespace kolm::middleware
