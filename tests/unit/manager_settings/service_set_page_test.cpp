// The gateway handset's page for unanswered calls: forwarding to PC voicemail or a SkypeOut number,
// for the contacts the user permits.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "services_test_support.h"
#include "settings/service_set_page.h"

namespace kolm::manager::testing {
namespace {

using SetPage = CServiceSetPage;

// ann's three contacts: bob without an entry, carol blocked, dave without an entry.
constexpr const char* kStoredSet =
    "[CURRENTUSER]\nLOGINNAME=ann\n"
    "[FRIENDHANDLES]\nann_COUNT=3\nann_KEY0=bob\nann_KEY1=carol\nann_KEY2=dave\n"
    "[ALLOWCALLOUT]\nann_carol=0\n"
    "[VM]\nVOICEMAIL={voicemail}\nCALLOUT={callout}\nRING2VM=4\nRING2CALLOUT=6\nVMFOLDER={folder}\nCALLNUM={number}\n";

// The fixture mirrors the other page tests: a temporary work folder with VM inside, a template
// filled by store, and ui_ driving page_ by control id.
class ServiceSetPageTest : public SettingsTest {
protected:
    ServiceSetPageTest() { std::filesystem::create_directory(folder_.path() / "VM"); }

    std::string folder() const { return (folder_.path() / "VM").string(); }
    // Defaults give forwarding fully off and an empty divert number; the VM folder always exists.
    void store(const char* voicemail = "0", const char* callOut = "0", const char* number = "") {
        std::string bytes = With(kStoredSet, "folder", folder());
        bytes = With(bytes, "voicemail", voicemail);
        bytes = With(bytes, "callout", callOut);
        writeSettings(With(bytes, "number", number));
    }

    // page_ precedes ui_ so the Ui helper binds to an already built page.
    SetPage page_{settings_};
    Ui ui_{page_};
};

// Failing checks show one message and change nothing. Settings edits send kSettingsChanged, and
// contact list edits send kContactsChanged, before it when both happen.
TEST_F(ServiceSetPageTest, ApplyShowsTheFirstFailingMessageOrWritesAndNotifies) {
    struct Case {
        const char* what;
        const char* voicemail;
        std::function<void(const Ui&)> act;
        QString message;  // empty: saved
        std::map<std::string, std::string> written;
        std::vector<ChangeCode> codes;
    };
    // A regular file typed as the folder exists but is no directory.
    const std::string file = folder() + "/ann_0001.wav";
    shared::testing::WriteBytes(file, "RIFF");
    // Turning forwarding on with nothing else picks PC voicemail. Only VOICEMAIL is written,
    // because the stored count and folder are kept.
    const Case cases[] = {
        {"forwarding on preselects PC voicemail", "0", [](const Ui& ui) { ui.click(SetPage::kForwardId); }, {},
         {{"VM/VOICEMAIL", "1"}}, {ChangeCode::kSettingsChanged}},
        {"to PC voicemail after 2 rings", "0",
         [](const Ui& ui) {
             ui.click(SetPage::kForwardId);
             ui.type(SetPage::kRingEditId, "2");
         },
         {}, {{"VM/VOICEMAIL", "1"}, {"VM/RING2VM", "2"}}, {ChangeCode::kSettingsChanged}},
        {"to a SkypeOut number without one", "0",
         [](const Ui& ui) {
             ui.click(SetPage::kForwardId);
             // SkypeOut chosen while the stored number is empty fails the number check.
             ui.click(SetPage::kToSkypeOutId);
         },
         "Warning: Call divert phone number is missing! Please write it!", {}, {}},
        {"to a SkypeOut number", "1",
         [](const Ui& ui) {
             // Forwarding is already on, so this only switches the target. The ring edit now holds
             // the SkypeOut count, which is why 3 lands in RING2CALLOUT and VOICEMAIL is left as
             // stored.
             ui.click(SetPage::kToSkypeOutId);
             ui.type(SetPage::kNumberId, "+886223456789");
             ui.type(SetPage::kRingEditId, "3");
         },
         {}, {{"VM/CALLOUT", "1"}, {"VM/RING2CALLOUT", "3"}, {"VM/CALLNUM", "+886223456789"}},
         {ChangeCode::kSettingsChanged}},
        {"to PC voicemail without a folder", "1", [](const Ui& ui) { ui.type(SetPage::kFolderEditId, ""); },
         "Warning: Voice mail folder is missing! Please write it!", {}, {}},
        {"to PC voicemail into a file", "1",
         [file](const Ui& ui) { ui.type(SetPage::kFolderEditId, QString::fromStdString(file)); },
         "Warning: Voice mail folder doesn't exist!", {}, {}},
        {"forwarding off", "1", [](const Ui& ui) { ui.click(SetPage::kForwardId); }, {}, {{"VM/VOICEMAIL", "0"}},
         {ChangeCode::kSettingsChanged}},
        {"forwarding off needs no folder", "1",
         [](const Ui& ui) {
             // The empty folder is not checked once forwarding is switched off after it.
             ui.type(SetPage::kFolderEditId, "");
             ui.click(SetPage::kForwardId);
         },
         {}, {{"VM/VOICEMAIL", "0"}}, {ChangeCode::kSettingsChanged}},
        {"a contact blocked while forwarding is off: the lists wait", "0",
         [](const Ui& ui) {
             // With forwarding off, a block click changes neither list in the file and sends no
             // code.
             ui.select(SetPage::kPermittedListId, {"bob"});
             ui.click(SetPage::kBlockId);
         },
         {}, {}, {}},
        {"a contact blocked", "1",
         [](const Ui& ui) {
             // Blocking rewrites the permission of every listed contact. The blocked one gets 0,
             // the one without an entry gets an explicit 1, and the already blocked one keeps its
             // unchanged 0.
             ui.select(SetPage::kPermittedListId, {"bob"});
             ui.click(SetPage::kBlockId);
         },
         {}, {{"ALLOWCALLOUT/ann_bob", "0"}, {"ALLOWCALLOUT/ann_dave", "1"}}, {ChangeCode::kContactsChanged}},
        {"a contact blocked and the rings changed", "1",
         [](const Ui& ui) {
             ui.select(SetPage::kPermittedListId, {"bob", "dave"});
             ui.click(SetPage::kBlockId);
             // Both kinds of change are sent, the contact code first.
             ui.type(SetPage::kRingEditId, "9");
         },
         {}, {{"ALLOWCALLOUT/ann_bob", "0"}, {"ALLOWCALLOUT/ann_dave", "0"}, {"VM/RING2VM", "9"}},
         {ChangeCode::kContactsChanged, ChangeCode::kSettingsChanged}},
        {"nothing changed", "1", [](const Ui&) {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the voicemail flag varies; the SkypeOut flag is stored off and the number is empty.
        store(c.voicemail);
        notifier_.sent.clear();
        settingsDialogs_.warnings.clear();
        // The snapshot after loading limits Changed to what OnApply wrote.
        page_.OnSetActive();
        const std::string before = settingsBytes();
        c.act(ui_);
        const bool applied = page_.OnApply();
        EXPECT_EQ(applied, c.message.isEmpty());
        EXPECT_EQ(settingsDialogs_.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(Changed(before, settingsBytes()), c.written);
        EXPECT_EQ(codes(), c.codes);
    }
}

// A stored SkypeOut flag wins over PC voicemail, and the ring edit then shows RING2CALLOUT (6)
// instead of RING2VM (4). Either flag turns forwarding on.
TEST_F(ServiceSetPageTest, SkypeOutWinsAtLoadAndShowsItsRings) {
    struct Case {
        const char* voicemail;
        const char* callOut;
        int forward, toVoicemail, toSkypeOut;
        const char* rings;
    };
    for (const Case& c : {Case{"1", "1", 1, 0, 1, "6"}, Case{"1", "0", 1, 1, 0, "4"}, Case{"0", "1", 1, 0, 1, "6"},
                          Case{"0", "0", 0, 0, 0, "4"}}) {
        SCOPED_TRACE(std::string("VOICEMAIL ") + c.voicemail + " CALLOUT " + c.callOut);
        store(c.voicemail, c.callOut, "555");
        page_.OnSetActive();
        EXPECT_EQ(ui_.checked(SetPage::kForwardId), c.forward);
        EXPECT_EQ(ui_.checked(SetPage::kToVoicemailId), c.toVoicemail);
        EXPECT_EQ(ui_.checked(SetPage::kToSkypeOutId), c.toSkypeOut);
        EXPECT_EQ(ui_.edit(SetPage::kRingEditId)->text(), c.rings);
        // The stored number is shown whatever the choice.
        EXPECT_EQ(ui_.edit(SetPage::kNumberId)->text(), "555");
        for (int id :
             {SetPage::kToVoicemailId, SetPage::kNumberId, SetPage::kRingEditId, SetPage::kPermittedListId, SetPage::kBlockId}) {
            // The target, number, ring, list and block controls are usable only while forwarding
            // is on.
            EXPECT_EQ(ui_.enabled(id), c.forward == 1) << id;
        }
    }
}

TEST_F(ServiceSetPageTest, ContactsWithoutAnEntryArePermittedAndMoveBothWays) {
    store("1");
    page_.OnSetActive();
    // A contact with no ALLOWCALLOUT entry counts as permitted; only an explicit 0 lands in the
    // blocked list.
    EXPECT_EQ(ui_.items(SetPage::kPermittedListId), (QStringList{"bob", "dave"}));
    EXPECT_EQ(ui_.items(SetPage::kBlockedListId), QStringList{"carol"});
    ui_.select(SetPage::kBlockedListId, {"carol"});
    ui_.click(SetPage::kPermitId);
    EXPECT_EQ(ui_.items(SetPage::kPermittedListId), (QStringList{"bob", "carol", "dave"}));
    EXPECT_TRUE(ui_.items(SetPage::kBlockedListId).isEmpty());
    // Moving a contact marks the page modified before any save.
    EXPECT_TRUE(page_.isModified());
    ASSERT_TRUE(page_.OnApply());
    const auto entries = Entries(settingsBytes());
    EXPECT_EQ(entries.at("ALLOWCALLOUT/ann_carol"), "1");
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kContactsChanged});
    EXPECT_FALSE(page_.isModified());
    // Written once: a second Apply has nothing to write.
    ASSERT_TRUE(page_.OnApply());
    EXPECT_EQ(codes().size(), 1u);
}

TEST_F(ServiceSetPageTest, TheHelpButtonOpensTheSkypeOutPage) {
    store("1");
    page_.OnSetActive();
    ui_.click(SetPage::kHelpId);
    ASSERT_EQ(dialogs_.helps.size(), 1u);
    EXPECT_EQ(dialogs_.helps[0].file, "/opt/kolm/Help/ENU/AutoCallForward.html");
    EXPECT_EQ(dialogs_.helps[0].title, "IDS_RADIO_SKYPEOUT");
    // Clearing the host's help makes the next click ask a question instead of opening help, so the
    // help count stays at one.
    host_.help.clear();  // no help installed: the box says so instead
    ui_.click(SetPage::kHelpId);
    EXPECT_EQ(dialogs_.helps.size(), 1u);
    EXPECT_EQ(dialogs_.questions.size(), 1u);
}

}  // namespace
}  // namespace kolm::manager::testing
