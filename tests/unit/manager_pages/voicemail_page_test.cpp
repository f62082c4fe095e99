// The voicemail page over a message folder as the middleware fills it, playing through the shared
// player on the fake sound streams in virtual time.
#include "pages/voicemail_page.h"

#include <QDateTime>
#include <QTableView>
#include <chrono>

#include "../manager_audio/wav_bytes.h"
#include "sound_page_test_support.h"
#include "pages/save_message_dlg.h"

#include <QLineEdit>
#include <QListWidget>

namespace kolm::manager {
namespace {

using namespace std::chrono_literals;
using shared::ChangeCode;
using test::Canonical;
using test::Le16Samples;
using test::Ramp;
using testing::kHandset;
using testing::kSpeakers;

// Returns a followed by b. Used to build the expected sample stream when two messages play one
// after the other.
std::vector<std::int16_t> Joined(std::vector<std::int16_t> a, const std::vector<std::int16_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each test first writes messages with put(), then calls make() to write the settings and build
// the page over them. looks_ collects every unheard flag the page hands to voicemailLook, so
// looks_.back() is the latest report.
class VoicemailPageTest : public testing::SoundPageTest {
protected:
    VoicemailPageTest() {
        services_.sound.voicemailLook = [this](bool unheard) { looks_.push_back(unheard); };
        // Created before any page exists, so put() can write into it and a page can open over an
        // empty folder, as AReloadFindsNewMessages does.
        std::filesystem::create_directories(messages());
    }

    // Matches what make() writes: VMFOLDER is the VM folder under the temp folder and the login
    // name is me. Files put here are the ones the tests expect listed.
    std::filesystem::path messages() const { return folder_.path() / "VM" / "me"; }
    // extra lands in the [VM] section because that section is written last, so a case can add
    // DEFAULTPSTN=0. The friend handles are mixed case while the file names are lower case, yet
    // bob.smith still shows as Bob Smith, so the lookup ignores case.
    void make(std::string_view extra = "") {
        writeSettings("[CURRENTUSER]\nLOGINNAME=me\n"
                      "[FRIENDHANDLES]\nme_COUNT=2\nme_KEY0=Bob.Smith\nme_KEY1=wang.fang\n"
                      "[DISPLAYNAME]\nme_Bob.Smith=Bob Smith\nme_wang.fang=王芳\n"
                      "[VM]\nVMFOLDER=" +
                      (folder_.path() / "VM").string() + "\n" + std::string(extra));
        // Replaces any earlier page, so a test that loops calls make() once per case and each case
        // reads its own settings.
        page_ = std::make_unique<CVoiceMailPage>(services_, nullptr);
        page_->resize(473, 392);
        page_->showPage();
    }
    // A message of `samples` at 8000 Hz, written `minutesAgo` before now, named as the middleware
    // names them.
    void put(const std::string& name, int minutesAgo, const std::vector<std::int16_t>& samples = Ramp(800)) {
        const auto file = messages() / name;
        // Mono, 8000 Hz, 16-bit: 8000 samples last one second, so Ramp(800) is 0.1 s and
        // Ramp(16000) is 2 s.
        test::WriteFile(file, Canonical(1, 8000, 16, Le16Samples(samples)));
        // The ages are chosen to agree with the times in the names, and the tests expect the
        // smallest age on the first row.
        std::filesystem::last_write_time(file, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::minutes(minutesAgo));
    }
    QStringList column(int column) const {
        QStringList result;
        for (int row = 0; row < page_->model()->rowCount(); ++row) {
            result << page_->model()->index(row, column).data().toString();
        }
        return result;
    }
    std::vector<bool> heard() const {
        std::vector<bool> result;
        for (const VoicemailRow& row : page_->model()->rows()) result.push_back(row.heard);
        return result;
    }
    // Defaults to the handset because only the test that plays on the handset reads it without
    // naming a device; the others pass kSpeakers.
    std::vector<std::int16_t>& played(const std::string& device = kHandset) { return SoundPageTest::played(device); }

    std::vector<bool> looks_;
    std::unique_ptr<CVoiceMailPage> page_;
};

// Ages of 10, 20 and 30 minutes give the row order of the expectations. notes.wav has no caller
// part and is left out, so three rows remain. Column 2 shows the friend's display name, or the
// caller itself when there is none; column 3 shows the caller as written in the file name. With
// two messages still unheard, the last report to voicemailLook is true.
TEST_F(VoicemailPageTest, MessagesAreListedNewestFirstWithFriendsNamesAndHeardMarks) {
    put("bob.smith_20261213101500_N.wav", 30);
    put("wang.fang_20261213111500_R.WAV", 20);
    put("+4930123_20261213121500_N.wav", 10);
    put("notes.wav", 5);  // no caller in its name: not a message
    make();
    // The read flag is keyed by the file name without its extension. reload() rereads the folder
    // and the flags after the flag is set.
    ASSERT_TRUE(store_.SetReadFlag("wang.fang_20261213111500_R", 1));
    page_->reload();
    ASSERT_EQ(page_->model()->rowCount(), 3);
    EXPECT_EQ(column(1), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(2), (QStringList{"+4930123", "王芳", "Bob Smith"}));
    EXPECT_EQ(column(3), (QStringList{"+4930123", "wang.fang", "bob.smith"}));
    EXPECT_EQ(heard(), (std::vector<bool>{false, true, false}));
    ASSERT_FALSE(looks_.empty());
    EXPECT_TRUE(looks_.back());
}

// Midnight's hour shows as 00, not 12, while noon stays 12 and 13:07 becomes 01:07PM. The date is
// month, day and two-digit year, followed by two spaces. The cases are built in local time, so the
// shown hour is the local hour.
TEST_F(VoicemailPageTest, TimesAreWrittenOnATwelveHourDial) {
    const struct {
        int hour;
        int minute;
        const char* text;
    } cases[] = {
        {0, 5, "07/02/07  00:05AM"},
        {9, 41, "07/02/07  09:41AM"},
        {12, 30, "07/02/07  12:30PM"},
        {13, 7, "07/02/07  01:07PM"},
        {23, 59, "07/02/07  11:59PM"},
    };
    for (const auto& c : cases) {
        const QDateTime local(QDate(2007, 7, 2), QTime(c.hour, c.minute));
        EXPECT_EQ(VoicemailTimeText(local.toSecsSinceEpoch()), QString::fromLatin1(c.text));
    }
}

// Ramp(12000) lasts 1.5 s, so advancing 3 s lets it end. With the handset as device and
// DEFAULTPSTN=0 the line is not switched. At the end the _N file becomes _R, the read flag is set
// under the new name, the row turns heard, and kRecordedMessagesReviewed is sent.
TEST_F(VoicemailPageTest, PlayingAMessageToItsEndSendsItsSamplesAndMarksItHeard) {
    const std::vector<std::int16_t> samples = Ramp(12000);  // 1.5 s
    put("bob.smith_20261213101500_N.wav", 30, samples);
    device_ = {QString::fromStdString(kHandset), 1};
    make("DEFAULTPSTN=0\n");
    page_->list()->selectRow(0);
    page_->play();
    EXPECT_EQ(page_->playingMessage(), "bob.smith_20261213101500_N");
    // Sent as playback starts. WithoutAPlaybackDeviceNothingPlays shows it goes out even when
    // nothing can play.
    EXPECT_TRUE(sent(ChangeCode::kStopRespondingTone, 0));
    EXPECT_FALSE(page_->handsetRouting());
    time_.advance(3s);
    EXPECT_EQ(played(), samples);
    EXPECT_TRUE(played(kSpeakers).empty());
    EXPECT_FALSE(player_.playing());
    EXPECT_TRUE(page_->playingMessage().empty());
    EXPECT_TRUE(std::filesystem::exists(messages() / "bob.smith_20261213101500_R.wav"));
    EXPECT_FALSE(std::filesystem::exists(messages() / "bob.smith_20261213101500_N.wav"));
    EXPECT_EQ(store_.ReadFlags({"bob.smith_20261213101500_R"}), std::vector<int>{1});
    EXPECT_EQ(heard(), std::vector<bool>{true});
    EXPECT_EQ(page_->model()->index(0, 0).data(Qt::UserRole).toBool(), true);
    EXPECT_TRUE(sent(ChangeCode::kRecordedMessagesReviewed, 0));
    EXPECT_FALSE(looks_.back());  // the last unheard message was heard
}

// Ramp(16000) lasts 2 s. Stopping at 300 ms leaves only part of it on the speakers and closes
// every stream, and nothing more arrives in the next 3 s. A message stopped part way still counts
// as heard.
TEST_F(VoicemailPageTest, StopEndsThePlaybackPartWay) {
    put("bob.smith_20261213101500_N.wav", 30, Ramp(16000));
    make();
    page_->list()->selectRow(0);
    page_->play();
    time_.advance(300ms);
    page_->stop();
    EXPECT_FALSE(player_.playing());
    EXPECT_EQ(streams_.liveStreams(), 0);
    const std::size_t heardSoFar = played(kSpeakers).size();
    EXPECT_GT(heardSoFar, 0u);
    EXPECT_LT(heardSoFar, 16000u);
    time_.advance(3s);
    EXPECT_EQ(played(kSpeakers).size(), heardSoFar);
    EXPECT_EQ(heard(), std::vector<bool>{true});
}

// With no row selected, play() plays only the unheard messages, newest first: carol (4000
// samples), then bob (3000). It skips wang.fang, whose read flag is set, so its -5 samples never
// appear. 10 s covers both; afterwards playingAll() is off and all three rows are heard.
TEST_F(VoicemailPageTest, PlayWithoutASelectionPlaysTheUnheardMessagesInTurn) {
    const std::vector<std::int16_t> newest = Ramp(4000);
    const std::vector<std::int16_t> oldest(3000, 1234);
    put("carol_20261213121500_N.wav", 10, newest);
    put("wang.fang_20261213111500_R.wav", 20, std::vector<std::int16_t>(2000, -5));
    put("bob.smith_20261213101500_N.wav", 30, oldest);
    make();
    ASSERT_TRUE(store_.SetReadFlag("wang.fang_20261213111500_R", 1));
    page_->reload();
    page_->play();
    EXPECT_TRUE(page_->playingAll());
    time_.advance(10s);
    EXPECT_EQ(played(kSpeakers), Joined(newest, oldest));
    EXPECT_FALSE(page_->playingAll());
    EXPECT_FALSE(player_.playing());
    EXPECT_EQ(heard(), (std::vector<bool>{true, true, true}));
}

// The line is switched only for the handset with DEFAULTPSTN not 0. The name matches in any case,
// and a missing key acts like DEFAULTPSTN=1. Switching sends kLineDialMode 1 on play and 0 on
// stop.
TEST_F(VoicemailPageTest, PlayingOnTheHandsetSwitchesItsLineUntilStop) {
    const struct {
        const char* device;
        const char* defaultPstn;
        bool routed;
    } cases[] = {
        {"ORVANE USB VOIP Device", "", true},
        {"orvane usb voip device", "DEFAULTPSTN=1\n", true},
        {"ORVANE USB VOIP Device", "DEFAULTPSTN=0\n", false},
        {"Desk Speakers", "DEFAULTPSTN=1\n", false},
    };
    put("bob.smith_20261213101500_N.wav", 30, Ramp(16000));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        // Cleared so that sent() sees only this case's notices.
        notifier_.sent.clear();
        device_ = {QString::fromLatin1(c.device), 0};
        make(c.defaultPstn);
        page_->list()->selectRow(0);
        page_->play();
        EXPECT_EQ(page_->handsetRouting(), c.routed);
        EXPECT_EQ(sent(ChangeCode::kLineDialMode, 1), c.routed);
        page_->stop();
        EXPECT_FALSE(page_->handsetRouting());
        EXPECT_EQ(sent(ChangeCode::kLineDialMode, 0), c.routed);
    }
}

TEST_F(VoicemailPageTest, WithoutAPlaybackDeviceNothingPlays) {
    put("bob.smith_20261213101500_N.wav", 30);
    device_ = {};
    make();
    page_->list()->selectRow(0);
    page_->play();
    EXPECT_TRUE(sent(ChangeCode::kStopRespondingTone, 0));
    EXPECT_FALSE(player_.playing());
    EXPECT_TRUE(streams_.opened().empty());
}

// Row 0 is carol (10 minutes) and row 1 is bob (30 minutes). Playback stops before the question,
// so a refused delete leaves the player stopped while keeping the file and both rows. After a yes,
// bob's file and row go and kRecordedMessagesChanged is sent.
TEST_F(VoicemailPageTest, DeletingThePlayingMessageStopsItFirstAndAsks) {
    put("carol_20261213121500_N.wav", 10);
    put("bob.smith_20261213101500_N.wav", 30, Ramp(16000));
    make();
    page_->list()->selectRow(1);
    page_->play();
    ASSERT_TRUE(player_.playing());
    dialogs_.confirmAnswer = false;
    page_->deleteSelected();
    EXPECT_FALSE(player_.playing());
    EXPECT_EQ(dialogs_.confirms.back(), std::make_pair(QString("IDS_TITLE_DELVM"), QString("IDS_DELVM_Q")));
    EXPECT_TRUE(std::filesystem::exists(messages() / "bob.smith_20261213101500_N.wav"));
    EXPECT_EQ(page_->model()->rowCount(), 2);

    dialogs_.confirmAnswer = true;
    page_->list()->selectRow(1);
    page_->deleteSelected();
    EXPECT_FALSE(std::filesystem::exists(messages() / "bob.smith_20261213101500_N.wav"));
    EXPECT_EQ(column(3), QStringList{"carol"});
    EXPECT_TRUE(sent(ChangeCode::kRecordedMessagesChanged, 0));
}

// After the yes both rows and files are gone. With nothing unheard left, the last report is false.
TEST_F(VoicemailPageTest, DeleteAllEmptiesTheFolderAfterTheQuestion) {
    put("carol_20261213121500_N.wav", 10);
    put("bob.smith_20261213101500_N.wav", 30);
    make();
    dialogs_.confirmAnswer = true;
    page_->deleteAll();
    EXPECT_EQ(dialogs_.confirms.back(), std::make_pair(QString("IDS_TITLE_DELVMALL"), QString("IDS_DELVM_QALL")));
    EXPECT_EQ(page_->model()->rowCount(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(messages()));
    EXPECT_FALSE(looks_.back());
}

// A message written after the page opened shows up on reload(), which also reports it as unheard.
TEST_F(VoicemailPageTest, AReloadFindsNewMessages) {
    make();
    EXPECT_EQ(page_->model()->rowCount(), 0);
    put("carol_20261213121500_N.wav", 10);
    page_->reload();
    EXPECT_EQ(column(3), QStringList{"carol"});
    EXPECT_TRUE(looks_.back());
}

// The copy hook copies for real so the saved bytes can be compared. earlier.wav in the reserve
// folder is offered as the used name earlier. Cancelling, an empty name and ../escape save
// nothing. From Bob is saved as From Bob.WAV, and the store records the caller and the row's
// column 4 time for it.
TEST_F(VoicemailPageTest, SaveAsCopiesTheMessageIntoTheReserveFolderWithItsTimeAndCaller) {
    const std::vector<std::int16_t> samples = Ramp(900);
    put("bob.smith_20261213101500_N.wav", 30, samples);
    make();
    services_.sound.copyFile = [](const std::filesystem::path& from, const std::filesystem::path& to) {
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    };
    const std::filesystem::path reserve = folder_.path() / "Voice Reserve";
    std::filesystem::create_directories(reserve);
    test::WriteFile(reserve / "earlier.wav", Canonical(1, 8000, 16, {}));
    const struct {
        std::optional<QString> answer;
        bool saved;
    } cases[] = {{std::nullopt, false}, {QString(), false}, {QString("../escape"), false}, {QString("From Bob"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.value_or("(cancel)").toStdString());
        dialogs_.nameAnswer = c.answer;
        page_->list()->selectRow(0);
        page_->saveSelected();
        ASSERT_FALSE(dialogs_.nameRequests.empty());
        EXPECT_EQ(dialogs_.nameRequests.back().proposed, QString("bob.smith_20261213101500_N"));
        EXPECT_EQ(dialogs_.nameRequests.back().names, QStringList{"earlier"});
        // From Bob is the last case, so the file is absent after every earlier case and present
        // only after it.
        EXPECT_EQ(std::filesystem::exists(reserve / "From Bob.WAV"), c.saved);
    }
    // ../escape wrote nothing into the folder above the reserve folder.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "escape.WAV"));
    EXPECT_EQ(test::ReadFile(reserve / "From Bob.WAV"), test::ReadFile(messages() / "bob.smith_20261213101500_N.wav"));
    const QString reserveText = QString::fromStdString(reserve.string());
    const ReservedMessageInfo info = store_.GetReservedMessage(store_.VoiceReserveFolder(), "From Bob");
    EXPECT_EQ(store_.VoiceReserveFolder(), reserveText);
    EXPECT_EQ(info.account, QString("bob.smith"));
    EXPECT_EQ(info.time, page_->model()->index(0, 4).data().toString());
}

// The dialog lists the used names and proposes the given name. Save accepts and returns the name
// untrimmed, and a cleared field gives an empty name.
TEST_F(VoicemailPageTest, TheSaveDialogShowsTheUsedNamesAndGivesTheNameAsTyped) {
    testing::FakeHost host;
    CSaveMessageDlg dialog(host, "/opt/kolm/Voice Reserve", {"earlier", "later"}, "bob_1_N", nullptr);
    EXPECT_EQ(dialog.windowTitle(), QString("IDS_SAVEMESSAGE"));
    EXPECT_EQ(dialog.size(), QSize(473, 365));
    ASSERT_EQ(dialog.names()->count(), 2);
    EXPECT_EQ(dialog.nameEdit()->text(), QString("bob_1_N"));
    dialog.nameEdit()->setText("  spaced ");
    dialog.save();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.fileName(), QString("  spaced "));
    CSaveMessageDlg empty(host, "/tmp", {}, "x", nullptr);
    empty.nameEdit()->clear();
    empty.save();
    EXPECT_EQ(empty.fileName(), QString());
}

}  // namespace
}  // namespace kolm::manager
