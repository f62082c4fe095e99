// The standard handset's page for unanswered calls: PC voicemail or Skype's services.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "services_test_support.h"
#include "settings/service_set4p_page.h"

namespace kolm::manager::testing {
namespace {

using Set4PPage = CServiceSet4PPage;

// The signed-in user ann with SkypeOut and Skype voicemail, everything off, 4 rings, a folder.
constexpr const char* kStoredSet4P =
    "[CURRENTUSER]\nLOGINNAME=ann\n"
    "[VM]\nVOICEMAIL={voicemail}\nCALLOUT=0\nRING2VM=4\nRING2CALLOUT=6\nVMFOLDER={folder}\n"
    "[SKYPEINFO]\nHASSKYPEOUT={skypeout}\nHASVOICEMAIL=1\nVOICEMAILENABLE=0\n"
    "ann_CALLFORWARDENABLE={forward}\nann_CALLFORWARDNAME={number}\n";

class ServiceSet4PPageTest : public SettingsTest {
protected:
    // Creates the VM subfolder because the stored VMFOLDER names it, and the cases that save with
    // the stored folder need it to exist as a directory.
    ServiceSet4PPageTest() { std::filesystem::create_directory(folder_.path() / "VM"); }

    std::string folder() const { return (folder_.path() / "VM").string(); }
    // Defaults give PC voicemail off, Skype forwarding off, an empty forward number and SkypeOut
    // present. Each `{...}` placeholder of the template is replaced through With before the text
    // is written as the settings file.
    void store(const char* voicemail = "0", const char* forward = "0", const char* number = "",
               const char* skypeOut = "1") {
        std::string bytes = With(kStoredSet4P, "folder", folder());
        bytes = With(bytes, "voicemail", voicemail);
        bytes = With(bytes, "forward", forward);
        bytes = With(bytes, "number", number);
        writeSettings(With(bytes, "skypeout", skypeOut));
    }

    // page_ is declared before ui_, so it is built first and ui_ can bind to it, since members
    // initialise in declaration order.
    Set4PPage page_{settings_};
    Ui ui_{page_};
};

// Each case starts from the same stored state, acts on the controls and then applies. A failing
// check must show exactly its one message, write nothing and send no code; a passing one must
// write only the listed entries and send the listed codes.
TEST_F(ServiceSet4PPageTest, ApplyShowsTheFirstFailingMessageOrWritesAndNotifies) {
    struct Case {
        const char* what;
        std::function<void(const Ui&, const std::string& folder)> act;
        QString message;  // empty: saved
        std::map<std::string, std::string> written;
        std::vector<ChangeCode> codes;
    };
    // A regular file inside the folder, typed as the folder, is a path that exists but is no
    // directory, and it draws the "doesn't exist" message.
    const std::string file = folder() + "/ann_0001.wav";
    shared::testing::WriteBytes(file, "RIFF");
    // A successful save that changes anything sends these three codes, in this order, whichever
    // choice was saved.
    const std::vector<ChangeCode> saved = {ChangeCode::kVoicemailEnableChanged, ChangeCode::kCallForwardChanged,
                                           ChangeCode::kSettingsChanged};
    const Case cases[] = {
        {"PC voicemail after 2 rings",
         [](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kPcVoicemailId);
             // The typed count replaces the stored 4, so only RING2VM=2 and the voicemail flag
             // differ from the stored bytes.
             ui.type(Set4PPage::kRingEditId, "2");
         },
         {}, {{"VM/VOICEMAIL", "1"}, {"VM/RING2VM", "2"}}, saved},
        {"PC voicemail without a folder",
         [](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kPcVoicemailId);
             // Clearing the folder makes the first folder check fail before anything is written.
             ui.type(Set4PPage::kFolderEditId, "");
         },
         "Warning: Voice mail folder is missing! Please write it!", {}, {}},
        {"PC voicemail into a file",
         [file](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kPcVoicemailId);
             ui.type(Set4PPage::kFolderEditId, QString::fromStdString(file));
         },
         "Warning: Voice mail folder doesn't exist!", {}, {}},
        {"PC voicemail into a relative folder",
         [](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kPcVoicemailId);
             // A relative name is refused with the same message as a missing folder, even though
             // the absolute stored folder also ends in VM.
             ui.type(Set4PPage::kFolderEditId, "VM");
         },
         "Warning: Voice mail folder doesn't exist!", {}, {}},
        {"Skype services without a choice",
         [](const Ui& ui, const std::string&) { ui.click(Set4PPage::kSkypeServicesId); }, "IDS_SKYPE_VALUEADDED_ERROR", {},
         {}},
        {"Skype forwarding without a number",
         [](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kSkypeServicesId);
             ui.click(Set4PPage::kSkypeForwardId);
         },
         "IDS_SKYPE_FORWARD_ERROR", {}, {}},
        {"Skype forwarding to a number",
         [](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kSkypeServicesId);
             ui.click(Set4PPage::kSkypeForwardId);
             // The letter and the space are dropped, so "+49x30 123" is saved as "+4930123".
             ui.type(Set4PPage::kForwardNumberId, "+49x30 123");  // what is no number character is refused
         },
         {}, {{"SKYPEINFO/ann_CALLFORWARDENABLE", "1"}, {"SKYPEINFO/ann_CALLFORWARDNAME", "+4930123"}}, saved},
        {"Skype voicemail",
         [](const Ui& ui, const std::string&) {
             ui.click(Set4PPage::kSkypeServicesId);
             ui.click(Set4PPage::kSkypeVoicemailId);
         },
         {}, {{"SKYPEINFO/VOICEMAILENABLE", "1"}}, saved},
        {"PC voicemail with the stored count and folder",
         [](const Ui& ui, const std::string&) { ui.click(Set4PPage::kPcVoicemailId); }, {},
         {{"VM/VOICEMAIL", "1"}}, saved},
        {"nothing changed", [](const Ui&, const std::string&) {}, {}, {}, {}},
    };
    // Every case stores, loads and snapshots afresh, so a save by one case cannot leak into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store();
        // The notifier and the warning record are cleared so that only this case's codes and
        // messages are compared.
        notifier_.sent.clear();
        settingsDialogs_.warnings.clear();
        // Loading fills the controls from the stored file; the actions below edit those loaded
        // values.
        page_.OnSetActive();
        // The snapshot is taken after loading, so Changed reports only what OnApply wrote.
        const std::string before = settingsBytes();
        c.act(ui_, folder());
        const bool applied = page_.OnApply();
        EXPECT_EQ(applied, c.message.isEmpty());
        EXPECT_EQ(settingsDialogs_.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            // A refused apply shows its message under the IDS_ERROR title key.
            EXPECT_EQ(settingsDialogs_.warnings.front().first, "IDS_ERROR");
        }
        EXPECT_EQ(Changed(before, settingsBytes()), c.written);
        EXPECT_EQ(codes(), c.codes);
        // A refused apply leaves the page modified so the user's edits stay pending; a successful
        // one, even with nothing to write, clears it.
        EXPECT_EQ(page_.isModified(), !applied);
    }
}

// Out-of-range counts are corrected in the edit itself, and the corrected count is what is saved.
TEST_F(ServiceSet4PPageTest, TheRingEditKeepsItsCountWithinOneToThirty) {
    struct Case {
        const char* typed;
        const char* shown;
        const char* stored;
    };
    for (const Case& c : {Case{"0", "1", "1"}, Case{"45", "30", "30"}, Case{"7", "7", "7"}, Case{"30", "30", "30"}}) {
        SCOPED_TRACE(c.typed);
        // PC voicemail is stored on so the ring edit is enabled and accepts typing.
        store("1");
        page_.OnSetActive();
        ui_.type(Set4PPage::kRingEditId, c.typed);
        EXPECT_EQ(ui_.edit(Set4PPage::kRingEditId)->text(), c.shown);
        EXPECT_TRUE(page_.isModified());
        ASSERT_TRUE(page_.OnApply());
        // The saved count matches the shown one: 0 is saved as 1, 45 as 30, and 7 and 30 as typed.
        EXPECT_EQ(Entries(settingsBytes())["VM/RING2VM"], c.stored);
    }
}

// At load, stored forwarding beats stored PC voicemail when SkypeOut is present. Without SkypeOut
// the forwarding flag is ignored and the Skype choices stay disabled, while the folder and ring
// edits follow whether PC voicemail is the choice.
TEST_F(ServiceSet4PPageTest, LoadingLetsSkypeServicesWinAndFollowsTheAccount) {
    struct Case {
        const char* what;
        const char* voicemail;
        const char* forward;
        const char* skypeOut;
        int pcChecked, skypeChecked, forwardChecked;
        bool forwardEnabled, numberEnabled, folderEnabled;
    };
    const Case cases[] = {
        {"voicemail and Skype forwarding", "1", "1", "1", 0, 1, 1, true, true, false},
        {"voicemail alone", "1", "0", "1", 1, 0, 0, false, false, true},
        {"forwarding without SkypeOut", "0", "1", "0", 0, 0, 0, false, false, false},
        {"voicemail and forwarding without SkypeOut", "1", "1", "0", 1, 0, 0, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stored number is given so forwarding is a complete choice in every case; only the
        // flags vary.
        store(c.voicemail, c.forward, "+4930123", c.skypeOut);
        page_.OnSetActive();
        EXPECT_EQ(ui_.checked(Set4PPage::kPcVoicemailId), c.pcChecked);
        EXPECT_EQ(ui_.checked(Set4PPage::kSkypeServicesId), c.skypeChecked);
        EXPECT_EQ(ui_.checked(Set4PPage::kSkypeForwardId), c.forwardChecked);
        EXPECT_EQ(ui_.enabled(Set4PPage::kSkypeForwardId), c.forwardEnabled);
        EXPECT_EQ(ui_.enabled(Set4PPage::kForwardNumberId), c.numberEnabled);
        EXPECT_EQ(ui_.enabled(Set4PPage::kFolderEditId), c.folderEnabled);
        // The ring edit is enabled exactly when the folder edit is, since both belong to PC
        // voicemail.
        EXPECT_EQ(ui_.enabled(Set4PPage::kRingEditId), c.folderEnabled);
        // Loading alone never marks the page modified.
        EXPECT_FALSE(page_.isModified());
    }
}

// The file stores both PC voicemail and forwarding on. After the load picks Skype services, a save
// writes VOICEMAIL=0, so the file ends up matching what the page showed.
TEST_F(ServiceSet4PPageTest, SkypeWinningAtLoadIsWhatASaveWrites) {
    store("1", "1", "+4930123");
    page_.OnSetActive();
    // Skype voicemail is added beside the loaded forwarding, and both are saved as 1, so the two
    // Skype options are not exclusive.
    ui_.click(Set4PPage::kSkypeVoicemailId);
    ASSERT_TRUE(page_.OnApply());
    const auto entries = Entries(settingsBytes());
    EXPECT_EQ(entries.at("VM/VOICEMAIL"), "0");
    EXPECT_EQ(entries.at("SKYPEINFO/VOICEMAILENABLE"), "1");
    EXPECT_EQ(entries.at("SKYPEINFO/ann_CALLFORWARDENABLE"), "1");
}

// Switching to PC voicemail unchecks and disables the Skype options, and the save writes the
// forwarding flag as 0.
TEST_F(ServiceSet4PPageTest, ChoosingPcVoicemailClearsSkypesChoices) {
    store("0", "1", "+4930123");
    page_.OnSetActive();
    ui_.click(Set4PPage::kPcVoicemailId);
    EXPECT_EQ(ui_.checked(Set4PPage::kSkypeForwardId), 0);
    EXPECT_EQ(ui_.checked(Set4PPage::kSkypeServicesId), 0);
    EXPECT_FALSE(ui_.enabled(Set4PPage::kSkypeForwardId));
    ASSERT_TRUE(page_.OnApply());
    EXPECT_EQ(Entries(settingsBytes()).at("SKYPEINFO/ann_CALLFORWARDENABLE"), "0");
}

// The call-history, help and folder buttons act at once without touching the settings file, and
// the folder buttons only fill the folder edit.
TEST_F(ServiceSet4PPageTest, ButtonsAskTheMiddlewareTheHelpAndTheDefaultFolder) {
    store("1");
    page_.OnSetActive();
    const std::string before = settingsBytes();
    ui_.click(Set4PPage::kCheckSkypeVoicemailId);  // disabled without Skype services chosen
    // A click on the disabled button sends nothing.
    EXPECT_TRUE(codes().empty());
    ui_.click(Set4PPage::kSkypeServicesId);
    ui_.click(Set4PPage::kCheckSkypeVoicemailId);
    // With Skype services chosen, the same button sends a single request to open the call history.
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kOpenSkypeCallHistory});
    ui_.click(Set4PPage::kHelpId);
    ASSERT_EQ(dialogs_.helps.size(), 1u);
    // The help file is the fixture's help folder joined with this page's help file name.
    EXPECT_EQ(dialogs_.helps[0].file, "/opt/kolm/Help/ENU/OfflineCallForward.html");
    EXPECT_EQ(dialogs_.helps[0].title, "IDS_SKYPEOUT_TITLE");
    // The history and help buttons wrote nothing, so the file still equals the snapshot.
    EXPECT_EQ(settingsBytes(), before);

    ui_.click(Set4PPage::kPcVoicemailId);
    ui_.type(Set4PPage::kFolderEditId, "");
    ui_.click(Set4PPage::kDefaultFolderId);
    // Default Folder refills the emptied edit with the VM folder under the test's work folder.
    EXPECT_EQ(ui_.edit(Set4PPage::kFolderEditId)->text(), QString::fromStdString(folder()));
    // The scripted answer of the folder browser is copied into the edit on Browse.
    settingsDialogs_.folderAnswer = QString::fromStdString(folder_.path().string());
    ui_.click(Set4PPage::kBrowseId);
    EXPECT_EQ(ui_.edit(Set4PPage::kFolderEditId)->text(), QString::fromStdString(folder_.path().string()));
}

}  // namespace
}  // namespace kolm::manager::testing
