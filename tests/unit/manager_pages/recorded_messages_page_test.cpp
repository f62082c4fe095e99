// The recorded messages page over the voice-reserve folder and its entries in KolmAVOP.ini, playing
// through the shared player on the fake sound streams in virtual time.
#include "pages/recorded_messages_page.h"

#include <QTableView>
#include <chrono>

#include "../manager_audio/wav_bytes.h"
#include "pages/page_set.h"
#include "sound_page_test_support.h"

namespace kolm::manager {
namespace {

using namespace std::chrono_literals;
using shared::ChangeCode;
using test::Canonical;
using test::Le16Samples;
using test::Ramp;
using testing::kHandset;
using testing::kSpeakers;

class RecordedMessagesPageTest : public testing::SoundPageTest {
protected:
    // The reserve folder is created up front, so messages can be put before the page is made.
    RecordedMessagesPageTest() {
        std::filesystem::create_directories(reserve());
    }

    std::filesystem::path reserve() const { return folder_.path() / "Voice Reserve"; }
    QString reserveText() const { return QString::fromStdString(reserve().string()); }
    // The settings name two friends. Any extra text is appended under [VM], which the handset
    // tests use for DEFAULTPSTN. Each call rebuilds page_.
    void make(std::string_view extra = "") {
        writeSettings("[CURRENTUSER]\nLOGINNAME=me\n"
                      "[FRIENDHANDLES]\nme_COUNT=2\nme_KEY0=Bob.Smith\nme_KEY1=wang.fang\n"
                      "[DISPLAYNAME]\nme_Bob.Smith=Bob Smith\nme_wang.fang=王芳\n"
                      "[VM]\n" +
                      std::string(extra));
        page_ = std::make_unique<CRecordedMessagesPage>(services_, nullptr);
        page_->resize(473, 392);
        page_->showPage();
    }
    // A kept message of `samples` at 8000 Hz, with its entries when an account is given.
    void put(const std::string& fileName, const std::vector<std::int16_t>& samples = Ramp(800)) {
        // The file is written as a WAV with 16-bit little-endian samples. The default 800 samples
        // at 8000 Hz last 0.1 s.
        test::WriteFile(reserve() / fileName, Canonical(1, 8000, 16, Le16Samples(samples)));
    }
    // The time and account are recorded in the store for the message name under this reserve
    // folder. The assertion stops the test if the entry can't be written.
    void describe(const QString& name, const QString& time, const QString& account) {
        store_.VoiceReserveFolder();
        ASSERT_TRUE(store_.SetReservedMessage(reserveText(), name, {time, account}));
    }
    // Collects one column's data for every row, in display order.
    QStringList column(int column, int role = Qt::DisplayRole) const {
        QStringList result;
        for (int row = 0; row < page_->model()->rowCount(); ++row) {
            result << page_->model()->index(row, column).data(role).toString();
        }
        return result;
    }
    std::vector<std::int16_t>& played(const std::string& device = kSpeakers) { return SoundPageTest::played(device); }

    std::unique_ptr<CRecordedMessagesPage> page_;
};

TEST_F(RecordedMessagesPageTest, ListsTheKeptMessagesWithWhoLeftThemAndWhen) {
    put("From Bob.WAV");
    put("line call.wav");
    put("unknown caller.WAV");
    put("no entries.wav");
    put("notes.txt");
    std::filesystem::create_directories(reserve() / "folder.wav");
    describe("From Bob", "12/13/26  10:15AM", "bob.smith");
    describe("line call", "12/12/26  09:01PM", "PSTN+4930123");
    describe("unknown caller", "11/30/26  12:00PM", "carol");
    make();
    EXPECT_EQ(page_->messageFolder(), reserveText());
    EXPECT_EQ(store_.FindReserveFolder(reserveText()), std::optional<int>(1));
    // "no entries" has a file but no entries, so its other columns stay empty.
    EXPECT_EQ(column(1), (QStringList{"From Bob", "line call", "no entries", "unknown caller"}));
    // A friend's account is spelled as the phonebook has it and shown by name.
    EXPECT_EQ(column(2), (QStringList{"Bob Smith", "PSTN+4930123", "", "carol"}));
    EXPECT_EQ(column(3), (QStringList{"Bob.Smith", "PSTN+4930123", "", "carol"}));
    EXPECT_EQ(column(4), (QStringList{"12/13/26  10:15AM", "12/12/26  09:01PM", "", "11/30/26  12:00PM"}));
    const QAbstractItemModel& model = *page_->model();
    // No host texts are set, so the headers show their text ids.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("IDS_FILENAME"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("IDS_NICKNAME"));
    EXPECT_EQ(model.headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(), QString("IDS_ACCOUNT_NAME"));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal, Qt::DisplayRole).toString(), QString("IDS_TIME"));
}

// An account counts as a telephone line only when it starts with "PSTN" in that case. So
// "pstn0301234" and "xPSTN" don't count, but a bare "PSTN" does.
TEST_F(RecordedMessagesPageTest, ATelephoneLineCallerHasItsOwnImage) {
    const struct {
        const char* account;
        bool telephoneLine;
    } cases[] = {
        {"PSTN+4930123", true}, {"PSTN", true}, {"pstn0301234", false},
        {"bob.smith", false},   {"", false},    {"xPSTN", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The files are named m0 to m5, so rows sort in case order and row i matches cases[i].
        const QString name = QStringLiteral("m%1").arg(n++);
        put(name.toStdString() + ".wav");
        describe(name, "12/13/26  10:15AM", QString::fromLatin1(c.account));
    }
    make();
    ASSERT_EQ(page_->model()->rowCount(), static_cast<int>(std::size(cases)));
    // Row 3 holds an ordinary account and row 0 a line account; they give the two reference icons.
    // The icons are compared by cacheKey, so a row must carry the same icon, not just a similar
    // one.
    const QIcon skype = page_->model()->index(3, 0).data(Qt::DecorationRole).value<QIcon>();
    const QIcon line = page_->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(skype.isNull());
    ASSERT_FALSE(line.isNull());
    EXPECT_NE(skype.cacheKey(), line.cacheKey());
    for (int row = 0; row < page_->model()->rowCount(); ++row) {
        SCOPED_TRACE(cases[row].account);
        const QModelIndex image = page_->model()->index(row, 0);
        EXPECT_EQ(image.data(Qt::UserRole).toBool(), cases[row].telephoneLine);
        EXPECT_EQ(image.data(Qt::DecorationRole).value<QIcon>().cacheKey(),
                  (cases[row].telephoneLine ? line : skype).cacheKey());
    }
}

// Both folders hold entries for "From Bob". Only RESERVEFOLDER2, whose FOLDERNAME is this reserve
// folder, is used, so the account "mallory" from folder 1 doesn't show.
TEST_F(RecordedMessagesPageTest, ReadsTheEntriesOfTheFolderItListsOnly) {
    // Another reserve folder's entries for the same name are not this folder's.
    put("From Bob.wav");
    writeSettings("");
    // The folder must exist before the ini file can be written into it.
    std::filesystem::create_directories(folder_.path());
    shared::testing::WriteBytes(folder_.path() / "KolmAVOP.ini",
                                "[VOICERESERVE]\nCOUNTFOLDER=2\nCURRENTFOLDER=2\n"
                                "[RESERVEFOLDER1]\nFOLDERNAME=/elsewhere\nFrom Bob_ACCOUNT=mallory\n"
                                "[RESERVEFOLDER2]\nFOLDERNAME=" +
                                    reserve().string() + "\nFrom Bob_TIME=01/02/26  03:04AM\n");
    make();
    EXPECT_EQ(column(1), QStringList{"From Bob"});
    EXPECT_EQ(column(3), QStringList{""});
    EXPECT_EQ(column(4), QStringList{"01/02/26  03:04AM"});
}

TEST_F(RecordedMessagesPageTest, PlayPlaysTheSelectedMessageOnTheChosenDevice) {
    // 12000 samples at 8000 Hz last 1.5 s, so advancing 3 s plays the message to its end.
    const std::vector<std::int16_t> samples = Ramp(12000);
    put("From Bob.WAV", samples);
    // "later" sorts after "From Bob", so row 0 is the ramp. played() equal to those samples shows
    // that only the selected message reached the speakers.
    put("later.wav", std::vector<std::int16_t>(500, 7));
    make();
    page_->play();  // nothing selected: nothing plays, the middleware is not rung
    EXPECT_FALSE(player_.playing());
    EXPECT_TRUE(notifier_.sent.empty());
    page_->list()->selectRow(0);
    page_->play();
    EXPECT_TRUE(player_.playing());
    // Playing first sends kStopRespondingTone with 0.
    EXPECT_TRUE(sent(ChangeCode::kStopRespondingTone, 0));
    time_.advance(3s);
    EXPECT_EQ(played(), samples);
    EXPECT_FALSE(player_.playing());
    EXPECT_TRUE(std::filesystem::exists(reserve() / "From Bob.WAV"));  // playing keeps the message
}

TEST_F(RecordedMessagesPageTest, WithoutAPlaybackDeviceNothingPlays) {
    put("From Bob.wav");
    // With an empty device, the tone is still stopped, but no stream is opened.
    device_ = {};
    make();
    page_->list()->selectRow(0);
    page_->play();
    EXPECT_TRUE(sent(ChangeCode::kStopRespondingTone, 0));
    EXPECT_FALSE(player_.playing());
    EXPECT_TRUE(streams_.opened().empty());
}

// The line is held only when the device name matches the handset regardless of case and
// DEFAULTPSTN isn't 0. A missing DEFAULTPSTN counts as holding. Holding sends kLineDialMode 1, and
// releasing it, whether by stop or at the end, sends 0.
TEST_F(RecordedMessagesPageTest, PlayingOnTheHandsetHoldsItsLineUntilStopOrTheEnd) {
    const struct {
        const char* device;
        const char* defaultPstn;
        bool held;
        bool toTheEnd;
    } cases[] = {
        {"orvane usb voip device", "", true, false},
        {"Orvane USB VOIP Device", "DEFAULTPSTN=1\n", true, true},
        {"ORVANE USB VOIP Device", "DEFAULTPSTN=0\n", false, false},
        {"Desk Speakers", "DEFAULTPSTN=1\n", false, true},
    };
    // 16000 samples last 2 s, so 5 s of virtual time runs past the end. The same file serves every
    // case.
    put("From Bob.wav", Ramp(16000));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " " + c.defaultPstn);
        notifier_.sent.clear();
        device_ = {QString::fromLatin1(c.device), 0};
        // A new page per case picks up the case's device and DEFAULTPSTN.
        make(c.defaultPstn);
        page_->list()->selectRow(0);
        page_->play();
        EXPECT_EQ(page_->handsetAudioHeld(), c.held);
        EXPECT_EQ(sent(ChangeCode::kLineDialMode, 1), c.held);
        if (c.toTheEnd) {
            time_.advance(5s);
        } else {
            page_->stop();
        }
        EXPECT_FALSE(player_.playing());
        EXPECT_FALSE(page_->handsetAudioHeld());
        EXPECT_EQ(sent(ChangeCode::kLineDialMode, 0), c.held);
    }
}

TEST_F(RecordedMessagesPageTest, DeletingThePlayingMessageStopsItFirst) {
    const struct {
        const char* device;
        bool held;
    } cases[] = {{"Orvane USB VOIP Device", true}, {"Desk Speakers", false}};
    // Each iteration re-puts both files, since the previous one deleted "From Bob" and removed
    // "other" at its end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        put("From Bob.wav", Ramp(16000));
        put("other.wav", Ramp(16000));
        notifier_.sent.clear();
        device_ = {QString::fromLatin1(c.device), 0};
        make();
        page_->list()->selectRow(0);
        page_->play();
        ASSERT_TRUE(player_.playing());
        dialogs_.confirmAnswer = false;
        // Deleting a message other than the one playing leaves playback running, even though the
        // answer is No.
        page_->list()->selectRow(1);  // another message: the playback goes on
        page_->deleteSelected();
        EXPECT_TRUE(player_.playing());
        page_->list()->selectRow(0);
        // Deleting the playing message stops it and releases the line before asking, so playback
        // has ended even though the answer is No.
        page_->deleteSelected();
        EXPECT_FALSE(player_.playing());
        EXPECT_EQ(dialogs_.confirms.back(), std::make_pair(QString("IDS_TITLE_DELRM"), QString("IDS_DELRM_Q")));
        EXPECT_EQ(sent(ChangeCode::kLineDialMode, 0), c.held);
        EXPECT_TRUE(std::filesystem::exists(reserve() / "From Bob.wav"));  // answered No
        EXPECT_EQ(page_->model()->rowCount(), 2);

        dialogs_.confirmAnswer = true;
        page_->list()->selectRow(0);
        page_->deleteSelected();
        EXPECT_FALSE(std::filesystem::exists(reserve() / "From Bob.wav"));
        EXPECT_EQ(column(1), QStringList{"other"});
        std::filesystem::remove(reserve() / "other.wav");
    }
}

TEST_F(RecordedMessagesPageTest, AMessageThatCannotBeDeletedStaysListed) {
    put("From Bob.wav");
    make();
    // Gone from under the page, with a folder in its place: nothing is deleted.
    std::filesystem::remove(reserve() / "From Bob.wav");
    // A non-empty folder now has the message's name, so the delete fails and the row stays listed.
    std::filesystem::create_directories(reserve() / "From Bob.wav" / "inside");
    dialogs_.confirmAnswer = true;
    page_->list()->selectRow(0);
    page_->deleteSelected();
    EXPECT_EQ(dialogs_.confirms.size(), 1u);
    EXPECT_EQ(column(1), QStringList{"From Bob"});
    EXPECT_TRUE(std::filesystem::exists(reserve() / "From Bob.wav" / "inside"));
    page_->list()->clearSelection();
    page_->deleteSelected();  // no selection: nothing is asked
    EXPECT_EQ(dialogs_.confirms.size(), 1u);
}

TEST_F(RecordedMessagesPageTest, DeleteAllAsksOnceAndEmptiesTheList) {
    make();
    // With an empty list, no confirmation is asked.
    page_->deleteAll();  // an empty list asks nothing
    EXPECT_TRUE(dialogs_.confirms.empty());

    put("From Bob.wav", Ramp(16000));
    put("other.wav");
    // The device name is the handset's, so playing holds the line.
    device_ = {QString::fromStdString(kHandset), 1};
    make();
    page_->list()->selectRow(0);
    page_->play();
    ASSERT_TRUE(page_->handsetAudioHeld());
    dialogs_.confirmAnswer = false;
    // Playback stops and the line is released before the question is asked, even when the answer
    // is No.
    page_->deleteAll();
    EXPECT_FALSE(player_.playing());
    EXPECT_TRUE(sent(ChangeCode::kLineDialMode, 0));
    EXPECT_EQ(dialogs_.confirms.back(), std::make_pair(QString("IDS_TITLE_DELRMALL"), QString("IDS_DELRM_QALL")));
    EXPECT_EQ(page_->model()->rowCount(), 2);
    dialogs_.confirmAnswer = true;
    page_->deleteAll();
    EXPECT_EQ(page_->model()->rowCount(), 0);
    // The answer Yes removes every file and empties the list.
    EXPECT_TRUE(std::filesystem::is_empty(reserve()));
}

TEST_F(RecordedMessagesPageTest, TheMainWindowGetsThisPageForItsMenuEntry) {
    PageSet set(host_, store_, notifier_, {}, &dialogs_);
    QWidget parent;
    // The page set's factory builds this page type for PageKind::RecordedMessages.
    std::unique_ptr<ManagerPage> page = set.factory()(PageKind::RecordedMessages, &parent);
    EXPECT_NE(dynamic_cast<CRecordedMessagesPage*>(page.get()), nullptr);
}

}  // namespace
}  // namespace kolm::manager
