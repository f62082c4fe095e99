// The gateway handset's telephone-line page: rings and folder of the PC voicemail, and the
// answering machine's password.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "services_test_support.h"
#include "settings/service_tel6p_page.h"

namespace kolm::manager::testing {
namespace {

using Tel6PPage = CServiceTel6PPage;

// RING2VM and RING2AM differ (3 and 6) so the tests can tell which count the page shows and saves.
constexpr const char* kStoredTel6P =
    "[VM]\nVOICEMAIL={voicemail}\nRING2VM=3\nRING2AM=6\nVMFOLDER={folder}\nENABLEAM={enabled}\nAMPRODUCT={product}\n";

// The fixture builds a temporary work folder with VM inside; ui_ drives page_, which it is
// declared after.
class ServiceTel6PPageTest : public SettingsTest {
protected:
    ServiceTel6PPageTest() { std::filesystem::create_directory(folder_.path() / "VM"); }

    std::string folder() const { return (folder_.path() / "VM").string(); }
    // vmFolder nullptr stores the existing VM folder, and an empty string stores an empty folder.
    void store(const char* voicemail, const char* enabled, const char* product = "0", const char* vmFolder = nullptr) {
        std::string bytes = With(kStoredTel6P, "folder", vmFolder != nullptr ? vmFolder : folder());
        bytes = With(bytes, "voicemail", voicemail);
        bytes = With(bytes, "enabled", enabled);
        writeSettings(With(bytes, "product", product));
    }

    Tel6PPage page_{settings_};
    Ui ui_{page_};
};

TEST_F(ServiceTel6PPageTest, ApplyShowsTheFirstFailingMessageOrWritesAndNotifies) {
    struct Case {
        const char* what;
        const char* voicemail;
        const char* enabled;
        const char* vmFolder;  // none: the existing folder
        std::function<void(const Ui&, ScriptedSettingsDialogs&)> act;
        QString message;
        std::map<std::string, std::string> written;
    };
    const std::string file = folder() + "/line_0001.wav";
    shared::testing::WriteBytes(file, "RIFF");
    // A set password is saved multiplied by 9137. Turning the password on writes the shown count
    // as RING2AM. With both on, the larger stored count is shown and saved to both, so only
    // RING2VM changes from 3 to 6.
    const Case cases[] = {
        {"a new password", "0", "0", nullptr,
         [](const Ui& ui, ScriptedSettingsDialogs& dialogs) {
             // 1234 × 9137 = 11275058, the product expected in the file.
             dialogs.passwordAnswers = {1234};
             ui.click(Tel6PPage::kSetPasswordId);
         },
         {}, {{"VM/AMPRODUCT", "11275058"}}},
        {"a new password in force", "0", "0", nullptr,
         [](const Ui& ui, ScriptedSettingsDialogs& dialogs) {
             // With both off, the shown count is RING2VM's 3. Turning the password on saves that 3
             // into RING2AM, and 7 is saved as 7 × 9137 = 63959.
             ui.click(Tel6PPage::kPasswordOnId);
             dialogs.passwordAnswers = {7};
             ui.click(Tel6PPage::kSetPasswordId);
         },
         {}, {{"VM/ENABLEAM", "1"}, {"VM/AMPRODUCT", "63959"}, {"VM/RING2AM", "3"}}},
        {"the password box cancelled", "0", "0", nullptr,
         [](const Ui& ui, ScriptedSettingsDialogs&) { ui.click(Tel6PPage::kSetPasswordId); }, {}, {}},
        {"both on show the larger count and save it to both", "1", "1", nullptr,
         [](const Ui& ui, ScriptedSettingsDialogs&) { ui.click(Tel6PPage::kPasswordOnId), ui.click(Tel6PPage::kPasswordOnId); },
         {}, {{"VM/RING2VM", "6"}}},
        {"voicemail on into a file", "0", "0", nullptr,
         [file](const Ui& ui, ScriptedSettingsDialogs&) {
             ui.click(Tel6PPage::kPcVoicemailId);
             ui.type(Tel6PPage::kFolderEditId, QString::fromStdString(file));
         },
         "Warning: Voice mail folder doesn't exist!", {}},
        {"voicemail on without a folder", "0", "0", "",
         [](const Ui& ui, ScriptedSettingsDialogs&) { ui.click(Tel6PPage::kPcVoicemailId); },
         "Warning: Voice mail folder is missing! Please write it!", {}},
        {"voicemail off writes neither count nor folder", "1", "0", "",
         [](const Ui& ui, ScriptedSettingsDialogs&) {
             // Once PC voicemail is off, neither the typed 9 nor the empty stored folder is
             // checked or written.
             ui.click(Tel6PPage::kPcVoicemailId);
             ui.type(Tel6PPage::kRingEditId, "9");
         },
         {}, {{"VM/VOICEMAIL", "0"}}},
        {"voicemail on after 2 rings", "0", "0", nullptr,
         [](const Ui& ui, ScriptedSettingsDialogs&) {
             ui.click(Tel6PPage::kPcVoicemailId);
             ui.type(Tel6PPage::kRingEditId, "2");
         },
         {}, {{"VM/VOICEMAIL", "1"}, {"VM/RING2VM", "2"}}},
        {"nothing changed", "1", "1", nullptr, [](const Ui&, ScriptedSettingsDialogs&) {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stored password product is always "0", so only the cases that set a password change
        // AMPRODUCT.
        store(c.voicemail, c.enabled, "0", c.vmFolder);
        notifier_.sent.clear();
        settingsDialogs_.warnings.clear();
        page_.OnSetActive();
        const std::string before = settingsBytes();
        c.act(ui_, settingsDialogs_);
        const bool applied = page_.OnApply();
        EXPECT_EQ(applied, c.message.isEmpty());
        EXPECT_EQ(settingsDialogs_.messages(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        EXPECT_EQ(Changed(before, settingsBytes()), c.written);
        const bool wrote = !c.written.empty();
        // Any write sends exactly one kSettingsChanged; a refused or empty apply sends none.
        EXPECT_EQ(codes(), wrote ? std::vector<ChangeCode>{ChangeCode::kSettingsChanged} : std::vector<ChangeCode>{});
    }
}

// The shown count is RING2AM (6) whenever the password is on, and RING2VM (3) otherwise, whatever
// the voicemail flag.
TEST_F(ServiceTel6PPageTest, TheCountShownFollowsWhatIsOn) {
    struct Case {
        const char* voicemail;
        const char* enabled;
        const char* rings;
    };
    for (const Case& c : {Case{"1", "1", "6"}, Case{"0", "1", "6"}, Case{"1", "0", "3"}, Case{"0", "0", "3"}}) {
        SCOPED_TRACE(std::string("VOICEMAIL ") + c.voicemail + " ENABLEAM " + c.enabled);
        store(c.voicemail, c.enabled);
        page_.OnSetActive();
        EXPECT_EQ(ui_.edit(Tel6PPage::kRingEditId)->text(), c.rings);
        // Subtracting '0' turns the stored '0' or '1' into the expected check state.
        EXPECT_EQ(ui_.checked(Tel6PPage::kPcVoicemailId), c.voicemail[0] - '0');
        EXPECT_EQ(ui_.checked(Tel6PPage::kPasswordOnId), c.enabled[0] - '0');
    }
}

TEST_F(ServiceTel6PPageTest, ThePasswordBoxOpensOnTheStoredPasswordAndItsResultIsSavedMultiplied) {
    struct Case {
        const char* product;
        int shown;
    };
    // 7 × 9137 = 63959; a product that is no multiple reads as its quotient, as the middleware
    // reads it (16016 is 1 × 9137 and a remainder).
    for (const Case& c : {Case{"63959", 7}, Case{"16016", 1}, Case{"", 0}, Case{"91360863", 9999}}) {
        SCOPED_TRACE(c.product);
        // The password is stored on. An empty product opens the box on 0 and saves 0, and 91360863
        // opens it on 9999.
        store("0", "1", c.product);
        settingsDialogs_.passwordRequests.clear();
        page_.OnSetActive();
        // Answering with the value the box opened on still marks the page modified and rewrites
        // the product.
        settingsDialogs_.passwordAnswers = {c.shown};
        ui_.click(Tel6PPage::kSetPasswordId);
        EXPECT_EQ(settingsDialogs_.passwordRequests, std::vector<int>{c.shown});
        EXPECT_TRUE(page_.isModified());
        ASSERT_TRUE(page_.OnApply());
        // The saved product is the answer times 9137, for example 9999 × 9137 = 91360863.
        EXPECT_EQ(Entries(settingsBytes()).at("VM/AMPRODUCT"), std::to_string(c.shown * 9137));
    }
}

TEST_F(ServiceTel6PPageTest, TheSettingsFileStaysTheOwnersAloneAfterASave) {
    store("0", "0");
    // The file is first made readable by everyone, so the check below shows that the save itself
    // narrows it to 0600.
    std::filesystem::permissions(settingsFile(), std::filesystem::perms(0644));
    page_.OnSetActive();
    settingsDialogs_.passwordAnswers = {4321};
    ui_.click(Tel6PPage::kSetPasswordId);
    ASSERT_TRUE(page_.OnApply());
    EXPECT_EQ(shared::testing::ModeOf(settingsFile()), 0600);
}

}  // namespace
}  // namespace kolm::manager::testing
