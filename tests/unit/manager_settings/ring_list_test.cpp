// The call-out ring list: what it lists, the ring-list dialog's add, delete and OK rules, and what
// saving the choice gives the middleware.
#include <gtest/gtest.h>

#include <QTableWidget>
#include <variant>

#include "audio/canonical_wave_header.h"
#include "frame/skin/skin_button.h"
#include "settings/ring_list_dlg.h"
#include "settings/ring_tone_list.h"
#include "telephone_setup_fixture.h"

namespace kolm::manager::testing {
namespace {

namespace fs = std::filesystem;

// 1024 × 1024 bytes is the largest pick the dialog takes; the first two cases below show that one
// byte more is refused.
constexpr std::uintmax_t kOneMegabyte = 1048576;
// Six shipped rings make up rows 0 to 5 of the dialog, the rows that can never be deleted.
const QStringList kShipped = {"DEFAULT.WAV", "Marimba.WAV", "Chimes.WAV", "Harp.WAV", "Bubbles.WAV", "Digital.WAV"};

class RingListTest : public TelephoneSetupTest {
protected:
    // The shipped rings and `added` rings the user added before (files in temp).
    RingToneList listWith(int added) const {
        // Shipped rings get no files here and are listed at 2 KB each. defaultCount is set to 6
        // right after them, so every ring appended later counts as added.
        RingToneList list;
        for (const QString& name : kShipped) list.append(name, 2);
        list.defaultCount = list.size();
        for (int i = 0; i < added; ++i) {
            const QString name = QStringLiteral("added%1.wav").arg(i);
            // Each added ring gets a real 1000-byte file in temp and is listed at 1 KB.
            // listWith(3), for example, gives 9 rings, with added0 to added2 at indexes 6 to 8.
            WriteSized(ringFolder() / "temp" / name.toStdString(), 1000);
            list.append(name, 1);
        }
        return list;
    }
    // A file the user picks in the open dialog.
    QString pick(std::uintmax_t bytes, const std::string& name = "picked.wav") const {
        // Picked files live under "outside", apart from the ring folder, so a copy into temp can
        // be told apart from the source.
        const fs::path file = folder_.path() / "outside" / name;
        fs::create_directories(file.parent_path());
        WriteSized(file, bytes);
        return QString::fromStdString(file.string());
    }
};

// One step of the user in the dialog.
struct Add {
    // The size of the file the open dialog hands back for this Add.
    std::uintmax_t bytes;
};
struct Click {
    int row;
    // Column 1 by default. Column 0 is the icon, which starts a preview in the preview tests.
    int column = 1;
};
struct Delete {};
struct Ok {};
using Step = std::variant<Add, Click, Delete, Ok>;

TEST_F(RingListTest, AddDeleteAndOkFollowTheirRules) {
    struct Case {
        const char* name;
        int added;     // rings added before the dialog opens, after the six shipped ones
        int selected;  // the page's chosen ring
        std::vector<Step> steps;
        int rings;                 // rings listed at the end
        QStringList messages;      // every box shown, warnings then notices
        bool deleteEnabled;        // at the end
        int result;                // QDialog's result: 0 still open or rejected, 1 accepted
    };
    const QString tooLarge = "IDS_FILESIZE_EXCEED";
    const QString full = QString::fromLatin1(CRingListDlg::kListFullText);
    const QString gone = QString::fromLatin1(CRingListDlg::kSelectionGoneText);
    // 1048576 bytes fits, while 1048577 shows tooLarge and adds nothing. 15 added plus 6 shipped
    // is 21, so another Add shows full; deleting row 20 first makes room, and the list is back to
    // 21. Delete is enabled only from row 6 on. OK after deleting the page's chosen ring (index 7)
    // shows gone and leaves the result at 0.
    const std::vector<Case> cases = {
        {"exactly 1024 KB is taken", 0, 0, {Add{kOneMegabyte}}, 7, {}, false, 0},
        {"one byte more is refused", 0, 0, {Add{kOneMegabyte + 1}}, 6, {tooLarge}, false, 0},
        {"21 rings refuse another", 15, 0, {Add{10}}, 21, {full}, false, 0},
        {"after a delete the list takes one again", 15, 0, {Click{20}, Delete{}, Add{10}}, 21, {}, true, 0},
        {"rows 0 to 5 never enable delete", 3, 0, {Click{5}}, 9, {}, false, 0},
        {"row 6 enables delete", 3, 0, {Click{6}}, 9, {}, true, 0},
        {"a shipped row is never deleted", 0, 0, {Click{3}, Delete{}}, 6, {}, false, 0},
        {"OK with the selected ring deleted", 2, 7, {Click{7}, Delete{}, Ok{}}, 7, {gone}, true, 0},
        {"OK with a ring that is still there", 2, 0, {Click{7}, Ok{}}, 8, {}, true, 1},
    };
    for (const Case& c : cases) {
        // Clears the recorded boxes and answers, so each case's messages are its own. A fresh
        // dialog is also built for each case.
        settingsDialogs_ = {};
        CRingListDlg dialog(settings_, ringFolder(), listWith(c.added), c.selected);
        for (const Step& step : c.steps) {
            if (const auto* add = std::get_if<Add>(&step)) {
                // The picked file is queued as the open dialog's answer before OnAdd asks for it.
                settingsDialogs_.fileAnswer = pick(add->bytes);
                dialog.OnAdd();
            } else if (const auto* click = std::get_if<Click>(&step)) {
                // The current cell is set as well as the click handled, because OnDelete acts on
                // the current row, as the preview test's deletions without a click show.
                dialog.listView()->setCurrentCell(click->row, click->column);
                dialog.OnRowClicked(click->row, click->column);
            } else if (std::holds_alternative<Delete>(step)) {
                dialog.OnDelete();
            } else {
                // OK goes through accept, so the dialog's OK rule runs and result() reflects
                // whether it accepted.
                dialog.accept();
            }
        }
        EXPECT_EQ(dialog.list().size(), c.rings) << c.name;
        // Both the list data and the table's row count are checked, so the two stay in step after
        // adds and deletes.
        EXPECT_EQ(dialog.listView()->rowCount(), c.rings) << c.name;
        EXPECT_EQ(settingsDialogs_.messages(), c.messages) << c.name;
        EXPECT_EQ(dialog.deleteButton()->isEnabled(), c.deleteEnabled) << c.name;
        EXPECT_EQ(dialog.result(), c.result) << c.name;
    }
}

TEST_F(RingListTest, TheWarningsSayWhatTheyShould) {
    CRingListDlg dialog(settings_, ringFolder(), listWith(0), 0);
    settingsDialogs_.fileAnswer = pick(kOneMegabyte + 1);
    dialog.OnAdd();
    // Only the size warning is shown, and its title is checked here.
    ASSERT_EQ(settingsDialogs_.warnings.size(), 1U);
    EXPECT_EQ(settingsDialogs_.warnings[0].first, "IDS_FILESIZE_EXCEED_TITLE");
    // The list-full text is checked word for word, including its two spaces and its CRLF.
    EXPECT_EQ(QString::fromLatin1(CRingListDlg::kListFullText),
              "Warning: The total number of list exceeds the allowance amount.  \r\n"
              "Please delete some entries in order to add in more selection.");
}

TEST_F(RingListTest, AnAddedRingIsCopiedIntoTempUnderItsFileNameOnly) {
    CRingListDlg dialog(settings_, ringFolder(), listWith(0), 0);
    // The name the open dialog hands back is taken apart: its folders never reach the ring folder.
    const QString picked = pick(3000, "tone.wav");
    // The answer contains folders and a ".." part. The copy's destination still uses only
    // "tone.wav", placed in the ring folder's temp.
    settingsDialogs_.fileAnswer = QString::fromStdString((fs::path(picked.toStdString()).parent_path() / ".." /
                                                          "outside" / "tone.wav").string());
    dialog.OnAdd();
    // Exactly one copy is recorded, and its second element is the destination.
    ASSERT_EQ(copies.size(), 1U);
    EXPECT_EQ(copies[0].second, ringFolder() / "temp" / "tone.wav");
    EXPECT_TRUE(fs::exists(ringFolder() / "temp" / "tone.wav"));
    EXPECT_EQ(dialog.list().names.back(), "tone.wav");
    // 3000 bytes show as 3 KB, in the list data and in the table's column 3.
    EXPECT_EQ(dialog.list().sizesKB.back(), 3);
    // The first added row, index 6, is numbered "6".
    EXPECT_EQ(dialog.listView()->item(6, 1)->text(), "6");
    EXPECT_EQ(dialog.listView()->item(6, 3)->text(), "3 KB");
    EXPECT_TRUE(dialog.changed());
    // The open dialog is asked for WAV files in both letter cases.
    EXPECT_EQ(settingsDialogs_.fileFilters, QStringList{"(*.wav *.WAV)"});
}

TEST_F(RingListTest, DeletingRenumbersTheRowsAfterAskingAndNoKeepsTheRing) {
    CRingListDlg dialog(settings_, ringFolder(), listWith(3), 0);
    // In listWith(3), row 7 is added1.wav.
    dialog.listView()->setCurrentCell(7, 1);
    dialog.OnRowClicked(7, 1);
    // Answering no to the question keeps all 9 rings; the second delete, answered yes, removes
    // added1.wav.
    settingsDialogs_.yesAnswer = false;
    dialog.OnDelete();
    EXPECT_EQ(dialog.list().size(), 9);
    settingsDialogs_.yesAnswer = true;
    dialog.OnDelete();
    ASSERT_EQ(dialog.list().size(), 8);
    ASSERT_EQ(settingsDialogs_.questions.size(), 2U);
    EXPECT_EQ(settingsDialogs_.questions[0], std::make_pair(QString("IDS_TITLE_DELRINGTONE"), QString("IDS_DELRINGTONE_Q")));
    // added2.wav moves up to index 7 and its row is renumbered "7", while row 0 keeps the label
    // "Default".
    EXPECT_EQ(dialog.list().names[7], "added2.wav");
    EXPECT_EQ(dialog.listView()->item(7, 1)->text(), "7");
    EXPECT_EQ(dialog.listView()->item(0, 1)->text(), "Default");
    // The copied file stays where it is.
    EXPECT_TRUE(fs::exists(ringFolder() / "temp" / "added1.wav"));
}

TEST_F(RingListTest, OnlyRingsDefaultRingIniNamesAreListedInItsOrder) {
    // The names given to shipRings set the order. Gone.WAV is then removed and Stray.WAV is
    // present but not named, so neither is listed.
    shipRings({"Marimba.WAV", "DEFAULT.WAV", "Gone.WAV"});
    fs::remove(ringFolder() / "Gone.WAV");
    WriteSized(ringFolder() / "Stray.WAV", 100);
    WriteSized(ringFolder() / "temp" / "mine.wav", 5000);
    // Of the two added names, only mine.wav is listed; the one with folder parts is left out.
    // ITEMXS with ISADDED=1 picks mine.wav as the chosen ring, index 2 in the list.
    shared::testing::WriteBytes(folder_.path() / "KolmAVOP.ini",
                                "[CALLOUT]\nCOUNTADD=2\nADDFILE0=mine.wav\nADDFILE1=../../KolmSkype.ini\n"
                                "ITEMXS=mine.wav\nISADDED=1\n");
    const LoadedRingTones loaded = LoadRingTones(store_, ringFolder());
    EXPECT_EQ(loaded.list.names, (QStringList{"Marimba.WAV", "DEFAULT.WAV", "mine.wav"}));
    EXPECT_EQ(loaded.list.defaultCount, 2);
    // The shipped files read as 2 KB, and the 5000-byte mine.wav reads as 5.
    EXPECT_EQ(loaded.list.sizesKB, (std::vector<std::int64_t>{2, 2, 5}));
    EXPECT_EQ(loaded.selected, 2);
    // After the load the manager file holds DEFAULTCOUNT=2: the two shipped rings actually listed,
    // not the three names given.
    EXPECT_NE(managerBytes().find("DEFAULTCOUNT=2"), std::string::npos);
}

// A preview plays the clicked ring on the manager's playback device through the shared player.
class RingPreviewTest : public RingListTest {
protected:
    // Two output devices are set up, and system messages are routed to the player's onNotice. The
    // sound services use this player and read device_ on every call, so a test can change the
    // device after the dialog is built.
    RingPreviewTest() {
        system_.devices.setOutputDevices({"Speakers", "Orvane USB VOIP Device"});
        system_.setMessageHandler([this](const platform::Message& message) { return player_.onNotice(message); });
        services_.sound.player = &player_;
        services_.sound.device = [this] { return device_; };
    }
    // A real WAV file for ring `name` in temp.
    void writeWave(const fs::path& file) const {
        CanonicalWaveHeader header;
        header.format = {8000, 16, 1};
        header.dataSize = 16000;
        const auto head = header.bytes();
        // The header is followed by exactly dataSize bytes, so the player gets a complete wave
        // file.
        shared::testing::WriteBytes(file, std::string(head.begin(), head.end()) + std::string(16000, '\x03'));
    }

    SharedWavePlayer player_{system_.loop(), system_.streams()};
    // By default the preview device is the second output device, at index 1.
    PlaybackDevice device_{"Orvane USB VOIP Device", 1};
};

TEST_F(RingPreviewTest, AClickOnTheIconPlaysTheRingAndTheHandsetLineIsGivenBack) {
    RingToneList list = listWith(1);
    writeWave(ringFolder() / "temp" / "added0.wav");
    // DEFAULTPSTN=1 is stored here. With the handset device, a preview asks for the line with
    // kLineDialMode 1, then sends kStopRespondingTone.
    writeSettings("[VM]\nDEFAULTPSTN=1\n");
    CRingListDlg dialog(settings_, ringFolder(), list, 0);
    EXPECT_EQ(dialog.listView()->item(2, 2)->toolTip(), "Pick up");
    // A click on column 1 only selects the row; column 0 is the one that plays.
    dialog.OnRowClicked(6, 1);  // not the icon: nothing plays
    EXPECT_FALSE(player_.playing());
    dialog.OnRowClicked(6, 0);
    EXPECT_TRUE(player_.playing());
    EXPECT_EQ(player_.file(), ringFolder() / "temp" / "added0.wav");
    using Sent = std::pair<ChangeCode, platform::LParam>;
    EXPECT_EQ(sent(), (std::vector<Sent>{{ChangeCode::kLineDialMode, 1}, {ChangeCode::kStopRespondingTone, 0}}));
    // Accepting stops the preview and gives the line back with kLineDialMode 0, and the dialog is
    // still accepted.
    dialog.accept();
    EXPECT_FALSE(player_.playing());
    EXPECT_EQ(sent().back(), (Sent{ChangeCode::kLineDialMode, 0}));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(RingPreviewTest, OtherDevicesNeitherAskForTheLineNorShowTheTipAndNoDevicePlaysNothing) {
    RingToneList list = listWith(1);
    writeWave(ringFolder() / "temp" / "added0.wav");
    writeSettings("[VM]\nDEFAULTPSTN=1\n");
    // The first device, index 0, gets no "Pick up" tip and never asks for the line; only
    // kStopRespondingTone is sent.
    device_ = {"Speakers", 0};
    CRingListDlg dialog(settings_, ringFolder(), list, 0);
    EXPECT_TRUE(dialog.listView()->item(2, 2)->toolTip().isEmpty());
    dialog.OnRowClicked(6, 0);
    EXPECT_TRUE(player_.playing());
    EXPECT_EQ(codes(), std::vector<ChangeCode>{ChangeCode::kStopRespondingTone});
    // An empty name with index -1 means no device, and a click then plays nothing.
    device_ = {"", -1};
    dialog.OnRowClicked(6, 0);
    EXPECT_FALSE(player_.playing());
}

TEST_F(RingPreviewTest, DeletingThePlayingRingStopsIt) {
    RingToneList list = listWith(2);
    writeWave(ringFolder() / "temp" / "added0.wav");
    writeWave(ringFolder() / "temp" / "added1.wav");
    CRingListDlg dialog(settings_, ringFolder(), list, 0);
    // The icon of row 7 starts added1.wav. Deleting row 6 (added0.wav) leaves it playing, but
    // moves added1.wav up to row 6, and deleting that row stops the preview.
    dialog.OnRowClicked(7, 0);
    dialog.listView()->setCurrentCell(6, 1);
    dialog.OnDelete();  // another ring: the preview goes on
    EXPECT_TRUE(player_.playing());
    dialog.listView()->setCurrentCell(6, 1);  // now added1.wav
    dialog.OnDelete();
    EXPECT_FALSE(player_.playing());
}

TEST_F(RingListTest, AHugeCountInDefaultRingIniListsWhatItNames) {
    shared::testing::WriteBytes(ringFolder() / "DefaultRing.ini",
                                "[RINGDIALING]\nCOUNT=2147483647\nRING0=b.WAV\nRING70000=a.WAV\nRING9=a.WAV\n");
    WriteSized(ringFolder() / "a.WAV", 10);
    WriteSized(ringFolder() / "b.WAV", 10);
    EXPECT_EQ(LoadRingTones(store_, ringFolder()).list.names, (QStringList{"b.WAV", "a.WAV"}));
}

TEST_F(RingListTest, SavingGivesTheMiddlewareTheChosenFileOrABlankWhenItIsMissing) {
    shipRings(kShipped);
    RingToneList list = listWith(2);
    // Six shipped rings, so indexes 6 and 7 are the added rings.
    store_.SetRingToneDefaultCount(6);
    struct Case {
        const char* name;
        int selected;
        bool removeFile;
        std::string dialing;
        std::string chosen;
        std::string isAdded;
    };
    const std::string folder = ringFolder().string();
    // Index 2 saves the full path of Chimes.WAV with ISADDED=0. Index 7 saves temp/added1.wav with
    // ISADDED=1. Index 6 with its file gone saves a single space, yet ITEMXS still names
    // added0.wav. Index 40, past the end, falls back to DEFAULT.WAV.
    for (const Case& c : {Case{"a shipped ring", 2, false, folder + "/Chimes.WAV", "Chimes.WAV", "0"},
                          Case{"an added ring", 7, false, folder + "/temp/added1.wav", "added1.wav", "1"},
                          Case{"an added ring whose file is gone", 6, true, " ", "added0.wav", "1"},
                          Case{"a choice past the end", 40, false, folder + "/DEFAULT.WAV", "DEFAULT.WAV", "0"}}) {
        // The removal in the third case stays in effect for the fourth, which does not use
        // added0.wav.
        if (c.removeFile) fs::remove(ringFolder() / "temp" / "added0.wav");
        SaveRingTones(store_, ringFolder(), list, c.selected);
        // value_or("?") makes a missing entry show as "?", distinct from the blank " ".
        EXPECT_EQ(store_.GetRingTone(1).value_or("?").toStdString(), c.dialing) << c.name;
        const std::string saved = managerBytes();
        EXPECT_NE(saved.find("ITEMXS=" + c.chosen + "\n"), std::string::npos) << c.name << saved;
        EXPECT_NE(saved.find("ISADDED=" + c.isAdded + "\n"), std::string::npos) << c.name << saved;
        // Every save also writes the whole added list: COUNTADD and each ADDFILE name.
        EXPECT_NE(saved.find("COUNTADD=2\n"), std::string::npos) << c.name;
        EXPECT_NE(saved.find("ADDFILE1=added1.wav\n"), std::string::npos) << c.name;
    }
}

}  // namespace
}  // namespace kolm::manager::testing
