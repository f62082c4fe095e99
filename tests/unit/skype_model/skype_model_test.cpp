/*
 * Unit tests for the pure Skype lookup tables and the SkypeModel container that holds calls,
 * voicemails, contacts, history ids, speed slots and friends. Further tests cover the shown-name
 * ordering, field cutting and the notification-text helpers. Each test builds its own model or
 * value and reads results only through public accessors, so no state is shared between tests. The
 * call tests trace concrete start times to fix the rule that the newest call comes first and equal
 * times keep arrival order. The contact tests fix the sort by shown name, which folds case only on
 * the first letter, and the bound tests check that adds past kMaxEntries return null.
 */
#include "skype/skype_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "skype/skype_notification.h"

namespace kolm::middleware {
namespace {

// Every call status word is listed with its code and ended flag. Unknown words, a lower-case
// spelling and the empty word all map to code 0 with ended true, so matching is case-sensitive and
// an unrecognised word counts as an ended call.
TEST(SkypeTablesTest, CallStatusWordsGiveCodeAndEndedFlag) {
    struct Case {
        const char* word;
        int code;
        bool ended;
    };
    const Case cases[] = {
        {"UNPLACED", 1, true},   {"ROUTING", 2, false},       {"EARLYMEDIA", 3, false},
        {"FAILED", 4, true},     {"RINGING", 5, false},       {"INPROGRESS", 6, false},
        {"ONHOLD", 7, false},    {"REMOTEHOLD", 7, false},    {"LOCALHOLD", 7, false},
        {"FINISHED", 8, true},   {"MISSED", 9, true},         {"REFUSED", 10, true},
        {"BUSY", 11, true},      {"CANCELLED", 12, true},     {"VM_BUFFERING_GREETING", 6, false},
        {"VM_PLAYING_GREETING", 6, false}, {"VM_RECORDING", 6, false}, {"VM_UPLOADING", 8, true},
        {"VM_SENT", 8, true},    {"VM_CANCELLED", 8, true},   {"VM_FAILED", 8, true},
        {"TRANSFERRED", 0, true}, {"ringing", 0, true},       {"", 0, true},
    };
    for (const Case& c : cases) {
        const CallStatusEntry entry = CallStatusFromWord(c.word);
        EXPECT_EQ(entry.code, c.code) << c.word;
        EXPECT_EQ(entry.ended, c.ended) << c.word;
        // A status is live exactly when it is not ended and its code is nonzero. ROUTING (2, not
        // ended) is live; TRANSFERRED (0, ended) is not.
        EXPECT_EQ(IsLiveStatus(entry.code), !c.ended && c.code != 0) << c.word;
    }
}

// The class depends on both status and type. Ringing (5) with type 1 or 2 is an incoming ring, but
// with type 0 or 3 it is an outgoing set-up. Missed (9) has its own class, while finished, failed
// and the unknown status 0 all fall into kEnded.
TEST(SkypeTablesTest, CallClassFollowsStatusAndDirection) {
    struct Case {
        int status;
        int type;
        CallClass expected;
    };
    const Case cases[] = {
        {2, 3, CallClass::kOutgoingSetUp}, {3, 4, CallClass::kOutgoingSetUp}, {5, 3, CallClass::kOutgoingSetUp},
        {5, 0, CallClass::kOutgoingSetUp}, {5, 1, CallClass::kIncomingRinging}, {5, 2, CallClass::kIncomingRinging},
        {6, 2, CallClass::kInCall},        {7, 1, CallClass::kInCall},        {9, 1, CallClass::kMissed},
        {8, 1, CallClass::kEnded},         {4, 3, CallClass::kEnded},         {0, 0, CallClass::kEnded},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ClassifyCall(c.status, c.type), c.expected) << c.status << "/" << c.type;
    }
}

TEST(SkypeTablesTest, ContactAndUserStatusWords) {
    struct ContactCase {
        const char* word;
        int code;
        bool online;
    };
    // LOGGEDOUT shares OFFLINE's code 2. Only OFFLINE, UNKNOWN and LOGGEDOUT report as not online;
    // NA and DND still count as online.
    const ContactCase contacts[] = {{"ONLINE", 1, true}, {"OFFLINE", 2, false}, {"SKYPEME", 3, true},
                                    {"AWAY", 4, true},   {"NA", 5, true},       {"DND", 6, true},
                                    {"UNKNOWN", 7, false}, {"SKYPEOUT", 8, true}, {"LOGGEDOUT", 2, false}};
    for (const ContactCase& c : contacts) {
        EXPECT_EQ(ContactStatusFromWord(c.word).code, c.code) << c.word;
        EXPECT_EQ(ContactStatusFromWord(c.word).online, c.online) << c.word;
    }

    const char* const words[] = {"", "ONLINE", "OFFLINE", "SKYPEME", "AWAY", "NA", "DND", "INVISIBLE", "SKYPEOUT"};
    // Walks all nine word-table entries, checking that index-to-word and the reverse parse agree
    // for indexes 1 through 7 and that the parse refuses the rest.
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(UserStatusWord(index), words[index]);
        const auto status = UserStatusFromWord(words[index]);
        // The user status codes are the indexes of the word table, without SKYPEOUT and the empty word.
        if (index >= 1 && index <= 7) {
            ASSERT_TRUE(status.has_value()) << words[index];
            EXPECT_EQ(static_cast<int>(*status), index);
        } else {
            EXPECT_FALSE(status.has_value()) << words[index];
        }
    }
    // Indexes outside 0..8, above or below, give the empty word instead of failing.
    EXPECT_EQ(UserStatusWord(9), "");
    EXPECT_EQ(UserStatusWord(-1), "");
    // LOGGEDOUT is a contact status word but not a user status, so the parse yields no value.
    EXPECT_FALSE(UserStatusFromWord("LOGGEDOUT").has_value());
}

// Each call is inserted by start time, newest first. "d" arrives after "c" with the same time 200
// and lands behind it, so the order is b 300, c 200, d 200, a 100.
TEST(SkypeModelTest, CallsAreNewestFirstAndEqualTimesKeepArrivalOrder) {
    SkypeModel model;
    model.addCall("a", 100);
    model.addCall("b", 300);
    model.addCall("c", 200);
    model.addCall("d", 200);
    std::vector<std::string> order;
    for (const auto& call : model.calls()) order.push_back(call->id);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "d", "a"}));

    model.setCurrentCall(model.findCall("c"));
    // Only the listed ids survive. "c" was current and is dropped, so the current-call pointer
    // must be cleared as well.
    model.dropCallsExcept({"b", "a"});
    EXPECT_EQ(model.calls().size(), 2U);
    EXPECT_EQ(model.currentCall(), nullptr) << "a dropped current call is no longer current";
}

// Fields are changed inside changeCall so the model can keep its counts in step; the queries below
// read those counts and the list order.
TEST(SkypeModelTest, CallQueries) {
    SkypeModel model;
    CallRecord* missed = model.addCall("1", 10);
    model.changeCall(*missed, [](CallRecord& c) {
        c.status = call_status::kMissed;
        c.ended = true;
    });
    CallRecord* held = model.addCall("2", 20);
    model.changeCall(*held, [](CallRecord& c) { c.status = call_status::kOnHold; });
    CallRecord* ringing = model.addCall("3", 30);
    model.changeCall(*ringing, [](CallRecord& c) {
        c.status = call_status::kRinging;
        c.type = call_type::kIncomingP2p;
    });
    CallRecord* talking = model.addCall("4", 5);
    model.changeCall(*talking, [](CallRecord& c) { c.status = call_status::kInProgress; });

    EXPECT_TRUE(model.unseenMissedCallExists());
    model.changeCall(*missed, [](CallRecord& c) { c.seen = true; });
    EXPECT_FALSE(model.unseenMissedCallExists());
    EXPECT_TRUE(model.heldCallExists());
    EXPECT_EQ(model.firstHeldCall(), held);
    // The list order here is ringing 30, held 20, missed 10, talking 5. The first live call is
    // taken in that order, so it is the ringing one, not the held one.
    EXPECT_EQ(model.firstLiveCall(), ringing);
    EXPECT_EQ(model.firstRingingIncomingCall(), ringing);
    // Only the in-progress call counts; held and ringing calls are not in progress.
    EXPECT_EQ(model.callsInProgress(), 1);
    EXPECT_FALSE(model.conferenceExists());
    // Two participants make the call a conference. Marking the same call ended takes it out of the
    // count again.
    model.changeCall(*talking, [](CallRecord& c) { c.conferenceParticipants = 2; });
    EXPECT_TRUE(model.conferenceExists());
    model.changeCall(*talking, [](CallRecord& c) { c.ended = true; });
    EXPECT_FALSE(model.conferenceExists());
}

// Every call added here carries conferenceId 9, so the conference query starts out true.
TEST(SkypeModelTest, DroppedOrClearedCallsNoLongerCount) {
    SkypeModel model;
    const auto add = [&model](const char* id, int status, bool ended) {
        model.changeCall(*model.addCall(id, 10), [status, ended](CallRecord& c) {
            c.status = status;
            c.ended = ended;
            c.conferenceId = 9;
        });
    };
    add("missed", call_status::kMissed, true);
    add("held", call_status::kOnHold, false);
    add("kept", call_status::kFinished, true);
    // Precondition: all three queries are true before the drop, so each false result below comes
    // from the drop itself.
    ASSERT_TRUE(model.unseenMissedCallExists() && model.heldCallExists() && model.conferenceExists());

    // After the drop only the two ended calls remain, both with conferenceId 9. conferenceExists
    // turns false, so ended calls do not make a conference.
    model.dropCallsExcept({"kept", "missed"});
    EXPECT_TRUE(model.unseenMissedCallExists());
    EXPECT_FALSE(model.heldCallExists());
    EXPECT_FALSE(model.conferenceExists());
    EXPECT_EQ(model.findCall("held"), nullptr);
    EXPECT_EQ(model.findCall("kept")->id, "kept");

    // Clearing removes every call and resets every count, so a new held call counts from zero
    // again.
    model.clearSkypeState();
    EXPECT_FALSE(model.unseenMissedCallExists());
    EXPECT_EQ(model.findCall("kept"), nullptr);
    add("held", call_status::kOnHold, false);
    EXPECT_TRUE(model.heldCallExists()) << "the counts start again from nothing";
}

// Collects call ids in list order so that whole orderings can be compared.
std::vector<std::string> CallOrder(const SkypeModel& model) {
    std::vector<std::string> order;
    for (const auto& call : model.calls()) order.push_back(call->id);
    return order;
}

// Changing a start time must move the same record to where it now sorts, newest first. A record
// set to an existing time goes after the equal ones, even when it was already among them.
TEST(SkypeModelTest, ChangedStartTimeMovesTheCallToWhereItSorts) {
    struct Case {
        const char* what;
        const char* id;
        std::int64_t startTime;
        std::vector<std::string> order;
    };
    // Before each case: b 300, c 200, d 200, a 100.
    const Case cases[] = {
        {"newest", "a", 400, {"a", "b", "c", "d"}},
        {"oldest", "b", 50, {"c", "d", "a", "b"}},
        {"after the equal ones", "b", 200, {"c", "d", "b", "a"}},
        {"after the equal ones, from among them", "c", 200, {"b", "c", "d", "a"}},
        {"between", "a", 250, {"b", "a", "c", "d"}},
    };
    for (const Case& c : cases) {
        SkypeModel model;
        // Rebuilds the same starting list for each case: b 300, c 200, d 200, a 100.
        for (const auto& [id, time] : {std::pair{"a", 100}, {"b", 300}, {"c", 200}, {"d", 200}}) model.addCall(id, time);
        CallRecord* moved = model.findCall(c.id);
        // Example: "b" set to 200 goes behind c and d, which already hold 200, giving c, d, b, a.
        model.setCallStartTime(*moved, c.startTime);
        EXPECT_EQ(CallOrder(model), c.order) << c.what;
        // The pointer taken before the move still matches the lookup, so the record keeps its
        // address.
        EXPECT_EQ(model.findCall(c.id), moved) << c.what << ": the record itself moves";
        EXPECT_EQ(moved->startTime, c.startTime) << c.what;
        // A later insert at 200 checks that sorting still holds: the entry after "e" must be older
        // than 200, or there must be none.
        model.addCall("e", 200);
        const auto order = CallOrder(model);
        const auto e = std::find(order.begin(), order.end(), "e");
        ASSERT_NE(e, order.end());
        EXPECT_TRUE(e + 1 == order.end() || model.findCall(*(e + 1))->startTime < 200) << c.what << ": still sorted";
    }
}

// When ids repeat, findCall returns the first match in list order, which is the newest.
TEST(SkypeModelTest, RepeatedCallIdFindsTheFirstInListOrder) {
    SkypeModel model;
    CallRecord* older = model.addCall("7", 100);
    CallRecord* newer = model.addCall("7", 200);
    EXPECT_EQ(model.findCall("7"), newer);
    // A third "7" at the same time 200 sorts after the existing one, so "newer" is still found
    // first.
    CallRecord* same = model.addCall("7", 200);
    EXPECT_EQ(model.findCall("7"), newer) << "an equal time sorts after";
    // Moving the older record to 300 puts it at the front, so it is now the first match.
    model.setCallStartTime(*older, 300);
    EXPECT_EQ(model.findCall("7"), older);
    // Moved back to 50, it is last. Dropping keeps every copy of id "7", so all three stay and
    // "newer" leads again.
    model.setCallStartTime(*older, 50);
    model.dropCallsExcept({"7"});
    EXPECT_EQ(model.findCall("7"), newer);
    EXPECT_EQ(model.calls().size(), 3U);
    EXPECT_NE(same, nullptr);
}

// kBack appends and kFront prepends. The pointer to "11" is still valid after the front insert, so
// entries are not moved in memory.
TEST(SkypeModelTest, VoicemailsGoToEitherEndAndAreFoundById) {
    SkypeModel model;
    VoicemailRecord* first = model.addVoicemail("11", SkypeModel::VoicemailPlace::kBack);
    model.addVoicemail("12", SkypeModel::VoicemailPlace::kBack);
    model.addVoicemail("99", SkypeModel::VoicemailPlace::kFront);
    std::vector<std::string> order;
    for (const VoicemailRecord& voicemail : model.voicemails()) order.push_back(voicemail.id);
    EXPECT_EQ(order, (std::vector<std::string>{"99", "11", "12"}));
    EXPECT_EQ(model.findVoicemail("11"), first) << "entries stay where they are";
    EXPECT_EQ(model.findVoicemail("13"), nullptr);

    // A repeated id finds the entry nearest the front, as a walk from the front would.
    model.addVoicemail("12", SkypeModel::VoicemailPlace::kBack);
    // The list is now 99, 11, 12, 12, so the lookup returns index 2, not the copy appended at
    // index 3.
    EXPECT_EQ(model.findVoicemail("12"), &model.voicemails()[2]);
    model.addVoicemail("12", SkypeModel::VoicemailPlace::kFront);
    // After the front insert the list is 12, 99, 11, 12, 12, and the lookup returns index 0.
    EXPECT_EQ(model.findVoicemail("12"), &model.voicemails()[0]);

    // Clearing empties the list, and later lookups find nothing.
    model.clearVoicemails();
    EXPECT_TRUE(model.voicemails().empty());
    EXPECT_EQ(model.findVoicemail("11"), nullptr);
}

// Both lists accept exactly kMaxEntries entries. A further add returns null and leaves nothing
// findable, even at the front.
TEST(SkypeModelTest, ListsStopAtTheirBound) {
    SkypeModel model;
    for (std::size_t i = 0; i < SkypeModel::kMaxEntries; ++i) {
        ASSERT_NE(model.addVoicemail(std::to_string(i), SkypeModel::VoicemailPlace::kBack), nullptr);
        ASSERT_NE(model.addCall(std::to_string(i), static_cast<std::int64_t>(i)), nullptr);
    }
    EXPECT_EQ(model.addVoicemail("x", SkypeModel::VoicemailPlace::kFront), nullptr);
    EXPECT_EQ(model.addCall("x", 5), nullptr);
    EXPECT_EQ(model.findVoicemail("x"), nullptr);
    EXPECT_EQ(model.findCall("x"), nullptr);
    EXPECT_EQ(model.voicemails().size(), SkypeModel::kMaxEntries);
    EXPECT_EQ(model.calls().size(), SkypeModel::kMaxEntries);
}

// setHistoryIds keeps duplicates as given. Removal drops every copy of a listed id and ignores ids
// that are absent, such as "4".
TEST(SkypeModelTest, HistoryIdsLoseEveryCopyOfARemovedId) {
    SkypeModel model;
    model.setHistoryIds({"1", "2", "1", "3"});
    EXPECT_TRUE(model.isHistoryId("1"));
    model.removeHistoryIds({"1", "4"});
    EXPECT_EQ(model.historyIds(), (std::vector<std::string>{"2", "3"}));
    EXPECT_FALSE(model.isHistoryId("1"));
    EXPECT_TRUE(model.isHistoryId("3"));
    model.clearHistoryIds();
    EXPECT_FALSE(model.isHistoryId("3"));
    EXPECT_TRUE(model.historyIds().empty());
}

// Contacts sort by display name, not handle: "Anna" (zed) < "Bob" (bob) < "Zoe" (amy). A second
// add for an existing handle returns null and changes nothing.
TEST(SkypeModelTest, ContactsSortAndFindByNumber) {
    SkypeModel model;
    model.addContact("zed", "Anna");
    model.addContact("amy", "Zoe");
    ContactRecord* bob = model.addContact("bob", "Bob");
    EXPECT_EQ(model.addContact("bob", "Again"), nullptr) << "a handle is one contact";
    std::vector<std::string> order;
    for (const auto& contact : model.contacts()) order.push_back(contact->handle);
    EXPECT_EQ(order, (std::vector<std::string>{"zed", "bob", "amy"}));

    // Assigning a name field directly does not reorder the list; resortContact must follow, and
    // here it moves bob to the end under "Zz".
    bob->displayName = "Zz";
    model.resortContact(*bob);
    EXPECT_EQ(model.contacts().back()->handle, "bob");

    bob->cellPhone = "+4912345";
    model.findContact("zed")->speedDial = "77";
    // A number matches either the cell phone or the speed-dial field. An empty number matches
    // nobody, even though most contacts have empty fields.
    EXPECT_EQ(model.findContactByNumber("+4912345"), bob);
    EXPECT_EQ(model.findContactByNumber("77")->handle, "zed");
    EXPECT_EQ(model.findContactByNumber(""), nullptr);
    // removeContact reports success, and the list shrinks from 3 to 2.
    EXPECT_TRUE(model.removeContact("zed"));
    EXPECT_EQ(model.findContact("zed"), nullptr);
    EXPECT_EQ(model.contacts().size(), 2U);
}

std::vector<std::string> ContactOrder(const SkypeModel& model) {
    std::vector<std::string> order;
    for (const auto& contact : model.contacts()) order.push_back(contact->handle);
    return order;
}

// The shown name is the full name if it is nonempty, otherwise the display name if it is nonempty,
// otherwise the handle.
TEST(ShownNameTest, FullNameThenDisplayNameThenHandle) {
    ContactRecord contact;
    contact.handle = "bob";
    EXPECT_EQ(ShownName(contact), "bob");
    contact.displayName = "Bobby";
    EXPECT_EQ(ShownName(contact), "Bobby");
    contact.fullName = "Robert Smith";
    EXPECT_EQ(ShownName(contact), "Robert Smith");
}

// Each pair is checked both ways, so the order is strict, and a name never sorts before itself.
TEST(ShownNameTest, OrderFoldsTheFirstLetterThenComparesBytes) {
    struct Case {
        const char* first;
        const char* second;  // sorts strictly after `first`
    };
    const Case cases[] = {
        {"apple", "Banana"},    // first letters without case: a < b, although 'B' < 'a' in bytes
        {"Zed", "zoe"},         // z = z, then bytes: 'Z' < 'z'
        {"Bob", "bob"},         // the same name in two cases: upper case first
        {"Ab", "aZ"},           // bytes decide after the first letter, case included: 'A' < 'a'
        {"bZ", "ba"},           // after the first character case counts: 'Z' < 'a'
        {"Al", "Alice"},        // a prefix sorts first
        {"", "a"},              // an empty name sorts first
        {"1800", "Anna"},       // digits before letters
        {"_x", "Ax"},           // letters fold to lower case: '_' (0x5F) < 'a' (0x61), though 'A' is 0x41
        {"zz", "\xc3\x84rger"},  // UTF-8 after ASCII: bytes are unsigned
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(ShownNameSortsBefore(c.first, c.second)) << c.first << " < " << c.second;
        EXPECT_FALSE(ShownNameSortsBefore(c.second, c.first)) << c.second << " !< " << c.first;
    }
    EXPECT_FALSE(ShownNameSortsBefore("same", "same"));
}

// An empty display name sorts under the handle "anon". The first-letter fold then gives anon, bea,
// carl, zed, although "Bea" and "Zed" are capitalised and "carl" is not.
TEST(SkypeModelTest, ContactsSortByShownNameAndMoveWhenItChanges) {
    SkypeModel model;
    model.addContact("carl", "carl");
    model.addContact("bea", "Bea");
    ContactRecord* zed = model.addContact("zed", "Zed");
    model.addContact("anon", "");  // shown by its handle
    EXPECT_EQ(ContactOrder(model), (std::vector<std::string>{"anon", "bea", "carl", "zed"}));

    // setFullName re-sorts at once: "Adam Zed" moves zed to the front.
    model.setFullName(*zed, "Adam Zed");
    EXPECT_EQ(ContactOrder(model), (std::vector<std::string>{"zed", "anon", "bea", "carl"}))
        << "a full name arriving later moves the contact";
    model.setDisplayName(*zed, "Zzz");
    EXPECT_EQ(model.contacts().front()->handle, "zed") << "a display name does not replace a shown full name";
    EXPECT_EQ(ShownName(*zed), "Adam Zed");
    // With the full name cleared, zed is shown as "Zzz" again and sorts last.
    model.setFullName(*zed, "");
    EXPECT_EQ(ContactOrder(model), (std::vector<std::string>{"anon", "bea", "carl", "zed"}))
        << "clearing the full name sorts under the display name again";
    // "Carl" against "carl": the first letters fold equal, then bytes decide 'C' < 'c', so zed
    // goes before carl.
    model.setDisplayName(*zed, "Carl");
    EXPECT_EQ(ContactOrder(model), (std::vector<std::string>{"anon", "bea", "zed", "carl"}))
        << "\"Carl\" sorts before \"carl\" in bytes";
    // anon renamed to "carl" equals carl exactly and is placed after it.
    model.setDisplayName(*model.findContact("anon"), "carl");
    EXPECT_EQ(ContactOrder(model), (std::vector<std::string>{"bea", "zed", "carl", "anon"}))
        << "an equal name goes after the contacts already there";
}

// With no contacts, stepping gives -1. From -1, a step forward gives the first index and a step
// back the last. Past either end it wraps: 2+1 gives 0, and 0-1 gives 2.
TEST(SkypeModelTest, ListsStepWithWrapAround) {
    SkypeModel model;
    EXPECT_EQ(model.stepContact(-1, 1), -1);
    model.addContact("a", "A");
    model.addContact("b", "B");
    model.addContact("c", "C");
    EXPECT_EQ(model.stepContact(-1, 1), 0);
    EXPECT_EQ(model.stepContact(-1, -1), 2);
    EXPECT_EQ(model.stepContact(2, 1), 0);
    EXPECT_EQ(model.stepContact(0, -1), 2);
    model.addVoicemail("1", SkypeModel::VoicemailPlace::kBack);
    model.addVoicemail("2", SkypeModel::VoicemailPlace::kBack);
    // With two voicemails, stepping forward from index 1 wraps to 0.
    EXPECT_EQ(model.stepVoicemail(1, 1), 0);
}

// Slots 1 through 254 are accepted; 255 is ignored, so slotOf("ignored") returns 0. The first free
// slot skips the taken slot 1 and returns 2.
TEST(SkypeModelTest, SpeedSlotsAndFriends) {
    SkypeModel model;
    EXPECT_EQ(model.firstFreeSlot(), 1);
    model.setSpeedSlot(1, "a");
    model.setSpeedSlot(254, "b");
    model.setSpeedSlot(255, "ignored");
    EXPECT_EQ(model.firstFreeSlot(), 2);
    EXPECT_EQ(model.slotOf("b"), 254);
    EXPECT_EQ(model.slotOf("ignored"), 0);

    // addFriend returns false for a handle already present, and removing "x" leaves only "y".
    EXPECT_TRUE(model.addFriend("x"));
    EXPECT_FALSE(model.addFriend("x"));
    EXPECT_TRUE(model.addFriend("y"));
    EXPECT_TRUE(model.removeFriend("x"));
    EXPECT_EQ(model.friends(), (std::vector<std::string>{"y"}));
    EXPECT_FALSE(model.isFriend("x"));
}

// A value longer than kSkypeFieldBytes is cut; 300 'a' bytes come back at exactly that length, and
// a short value is unchanged.
TEST(SkypeFieldTest, LongValuesAreCutAtACharacterBoundary) {
    EXPECT_EQ(CutSkypeField(std::string(300, 'a')).size(), kSkypeFieldBytes);
    EXPECT_EQ(CutSkypeField("short"), "short");
    // 258 ASCII bytes and a two-byte character straddling the limit: the character goes whole.
    const std::string straddling = std::string(258, 'a') + "\xC3\xA9" + "tail";
    // The two-byte character would cross the limit, so it is dropped whole together with the tail,
    // leaving only the 258 ASCII bytes.
    EXPECT_EQ(CutSkypeField(straddling), std::string(258, 'a'));
}

// Words split on runs of spaces, so this text has five words, not seven. An index past the end
// gives an empty word. rest(n) returns the raw text from word n onward, keeping inner and trailing
// spaces, and is empty when word n does not exist.
TEST(NotificationTextTest, WordsRestAndLists) {
    const NotificationWords words("USER bob  DISPLAYNAME Bob  Smith ");
    EXPECT_EQ(words.size(), 5U);
    EXPECT_EQ(words.word(2), "DISPLAYNAME");
    EXPECT_EQ(words.word(9), "");
    EXPECT_EQ(words.rest(3), "Bob  Smith ");
    EXPECT_EQ(NotificationWords("USER bob DISPLAYNAME").rest(3), "");

    // ListItems splits the text from word 1 at commas, trims spaces and skips empty items.
    const NotificationWords list("CALLS 15, 16, , 39");
    EXPECT_EQ(ListItems(list, 1), (std::vector<std::string_view>{"15", "16", "39"}));
    EXPECT_TRUE(ListItems(NotificationWords("CALLS "), 1).empty());
}

// LeadingInteger reads an optional minus sign and digits up to the first non-digit. It gives 0
// when there are no digits and clamps overflow to INT64_MAX.
TEST(NotificationTextTest, ValueConversions) {
    struct IntCase {
        const char* text;
        std::int64_t value;
    };
    const IntCase ints[] = {{"1234", 1234}, {"-5", -5}, {"12abc", 12}, {"abc", 0}, {"", 0},
                            {"99999999999999999999999", INT64_MAX}};
    for (const IntCase& c : ints) EXPECT_EQ(LeadingInteger(c.text), c.value) << c.text;

    // ForwardTarget takes the third comma field of the first space-separated rule. A rule with
    // only two fields, or no text at all, gives an empty target.
    EXPECT_EQ(ForwardTarget("0,60,echo123 0,30,+4930"), "echo123");
    EXPECT_EQ(ForwardTarget("0,60"), "");
    EXPECT_EQ(ForwardTarget(""), "");

    // The value is in hundredths: 1234 becomes 12.34, and 1000000 becomes 10000.00. Both are
    // right-aligned, so the two results have the same total length after the currency code.
    EXPECT_EQ(BalanceText("EUR", 1234), "EUR      12.34");
    EXPECT_EQ(BalanceText("JPY", 1000000), "JPY   10000.00");
}

}  // namespace
}  // namespace kolm::middleware
