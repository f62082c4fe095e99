// Grabs the main window on each built page to PNG files, with the installed skin, a language file
// and a settings file of 2,000 friends and 500 calls:
//   manager_pages_shots <assets image folder> <language file> <work folder> <output prefix>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTreeWidget>
#include <cctype>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <iostream>
#include <string>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "frame/app/language_table.h"
#include "frame/window/manager_dlg.h"
#include "frame/window/page_table.h"
#include "frame/skin/skin_menu.h"
#include "pages/call_history_page.h"
#include "pages/dial_page.h"
#include "pages/held_calls_dlg.h"
#include "pages/help_dlg.h"
#include "pages/info_page.h"
#include "pages/info_sheet.h"
#include "pages/page_set.h"
#include "pages/phonebook_page.h"
#include "pages/recorded_messages_page.h"
#include "pages/save_message_dlg.h"
#include "pages/text_input_dlg.h"
#include "pages/voicemail_page.h"

namespace {

using namespace kolm::manager;

// Host for the shots: UI texts come from the given language file, and the skin, install and help
// folders all point into the assets image folder. The remaining hooks do nothing or report
// success.
class ShotHost final : public MainWindowHost {
public:
    ShotHost(const QString& image, const std::filesystem::path& language) : image_(image) {
        texts_.store(ReadLanguageFile(language), true);
    }
    QString uiString(const QString& key) const override { return texts_.text(key); }
    SkinFolders skinFolders() const override { return {image_ + "/Skin/", image_ + "/Skin/"}; }
    std::filesystem::path installFolder() const override { return image_.toStdString(); }
    QString helpFolder() const override { return image_ + "/Help/ENU/"; }
    bool settingsOnly() const override { return false; }
    void stopPlayback() override {}
    void refreshPlaybackDevice() override {}
    bool openAddress(const QString&) override { return true; }
    int runSettingsSheet(SheetStart) override { return 1; }
    void showHelp(const QString&, const QString&) override {}

private:
    QString image_;
    LanguageTable texts_;
};

// Fixed answers, so the main window finds its folders and ring tone present and shows user
// echo123, a balance of 12.5 EUR and connect status 2.
class ShotData final : public MainWindowData {
public:
    bool hasVmFolder() override { return true; }
    bool writeDefaultVmFolder() override { return true; }
    bool hasCallOutRingTone() override { return true; }
    bool writeCallOutRingTone(const std::filesystem::path&) override { return true; }
    QString currentUser() override { return "echo123"; }
    StartSettings startSettings() override { return {}; }
    double balance() override { return 12.5; }
    QString currency() override { return "EUR"; }
    int connectStatus() override { return 2; }
};

// A canonical header and a little silence.
void WriteWave(const std::filesystem::path& file) {
    static const unsigned char kWave[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                          16,  0,   0,   0,   1,  0, 1, 0, 64,  31,  0,   0,   128, 62,  0,   0,
                                          2,   0,   16,  0,   'd', 'a', 't', 'a', 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Writes the whole table in binary mode so no byte is translated; the temporary stream closes
    // the file at the end of the statement.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(kWave), sizeof kWave);
}

// Messages the user kept in the voice-reserve folder under names of their own: from friends with
// English and Chinese names, a stranger, a telephone-line caller, a long name and one copied in by
// hand (no entries).
void WriteReservedMessages(ProfileStore& store) {
    // Each entry is a file name without extension plus the time and account stored for it. A null
    // time marks the hand-copied file, which gets a wave but no store entry.
    static const struct {
        const char* name;
        const char* time;
        const char* account;
    } kKept[] = {
        {"From Alice", "12/10/26  09:30AM", "ali.user0"},
        {"\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E 2026-12-10", "12/10/26  02:14PM", "tw.user8"},
        {"Meeting notes", "12/11/26  11:05AM", "Bob.user1"},
        {"Landline call from the office in Taipei about the delivery", "12/11/26  04:48PM", "PSTN+886223456789"},
        {"Unknown caller", "12/12/26  08:02PM", "stranger.4711"},
        {"\xE5\xAA\xBD\xE5\xAA\xBD\xE7\x9A\x84\xE7\x95\x99\xE8\xA8\x80", "12/13/26  07:41AM", "tw.user9"},
        {"copied by hand", nullptr, nullptr},
    };
    const QString folder = store.VoiceReserveFolder();
    // create_directories does not fail when the folder already exists, so runs over an existing
    // work folder still proceed.
    std::filesystem::create_directories(folder.toStdString());
    for (const auto& kept : kKept) {
        const QString name = QString::fromUtf8(kept.name);
        // Each file is named by the display name plus .WAV, so a name's bytes go straight into the
        // path.
        WriteWave(std::filesystem::path(folder.toStdString()) / (name.toStdString() + ".WAV"));
        if (kept.time != nullptr) {
            store.SetReservedMessage(folder, name, {QString::fromLatin1(kept.time), QString::fromLatin1(kept.account)});
        }
    }
}

// Twelve messages in the user's message folder, as the answering machine names them: friends with
// English and Chinese names, a stranger and a telephone number, the older half heard.
void WriteMessages(const std::filesystem::path& folder, ProfileStore& store) {
    static const char* const kCallers[] = {"Ali.user0",   "tw.user8",      "Bob.user1",  "+886223456789",
                                           "tw.user9",    "stranger.4711", "Car.user2",  "tw.user10",
                                           "Dav.user3",   "Fra.user5",     "tw.user11",  "Eve.user4"};
    // Messages go under VM/echo123, matching the VMFOLDER written by WriteSettings and the user
    // ShotData reports.
    const std::filesystem::path messages = folder / "VM" / "echo123";
    std::filesystem::create_directories(messages);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 12; ++i) {
        // Indexes 6 to 11 count as heard, and they also get the older file times below.
        const bool heard = i >= 6;
        // For example, i=0 gives Ali.user0_202612100930_N and i=11 gives Eve.user4_202612110930_R.
        // The day digit is i mod 10, so i=0 and i=10 share a day but differ in caller.
        const std::string base = std::string(kCallers[i]) + "_2026121" + std::to_string(i % 10) + "0930" +
                                 (heard ? "_R" : "_N");
        const std::filesystem::path file = messages / (base + ".wav");
        WriteWave(file);
        // Backdates each file by 7i+1 hours, from 1 hour for i=0 to 78 for i=11, so newest-first
        // ordering puts the unheard ones first.
        std::filesystem::last_write_time(file, now - std::chrono::hours(7 * i + 1));
        // The read flag is keyed by the base name without extension.
        if (heard) store.SetReadFlag(QString::fromStdString(base), 1);
    }
}

// 2,000 friends with English and Chinese names, some long, and 500 calls of every kind.
void WriteSettings(const std::filesystem::path& folder, const std::filesystem::path& countries) {
    // Only the first eight names feed handles; indexes 8 to 11 get the tw handles in handleOf.
    static const char* const kFirst[] = {"Alice",
                                         "Bob",
                                         "Carol",
                                         "David",
                                         "Eve",
                                         "Frank",
                                         "Grace",
                                         "Heidi",
                                         "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E",
                                         "\xE6\x9D\x8E\xE7\xBE\x8E\xE7\x8E\xB2",
                                         "\xE5\xBC\xB5\xE5\xBF\x97\xE8\xB1\xAA",
                                         "\xE9\x99\xB3\xE6\x80\xA1\xE5\x90\x9B"};
    // Eight statuses cycled by i mod 8, with OFFLINE three times.
    static const char* const kStatus[] = {"ONLINE", "OFFLINE", "AWAY", "NA", "DND", "OFFLINE", "SKYPEME", "OFFLINE"};
    std::string friends = "[FRIENDHANDLES]\necho123_COUNT=2000\n";
    std::string names = "[DISPLAYNAME]\n";
    std::string status = "[ONLINESTATUS]\n";
    std::string blocked = "[ISBLOCKED]\n";
    std::string speed = "[SPEEDDIAL]\n";
    std::string phones = "[CELLPHONE]\n";
    // Gives the first three letters of an English first name, or tw, plus .user and the index:
    // i=13 gives Bob.user13 and i=20 gives tw.user20. The history below uses it too, so call
    // handles match friends.
    const auto handleOf = [](int i) {
        return (i % 12 < 8 ? std::string(kFirst[i % 12]).substr(0, 3) : std::string("tw")) + ".user" +
               std::to_string(i);
    };
    for (int i = 0; i < 2000; ++i) {
        const std::string handle = handleOf(i);
        friends += "echo123_KEY" + std::to_string(i) + "=" + handle + "\n";
        std::string name = std::string(kFirst[i % 12]) + " " + std::to_string(i);
        // i mod 97 == 5 picks friends 5, 102, 199 and so on for a long name, which the phonebook
        // shot searches for.
        if (i % 97 == 5) name += " of the Very Long Family Name Company Limited";
        names += "echo123_" + handle + "=" + name + "\n";
        status += "echo123_" + handle + "=" + kStatus[i % 8] + "\n";
        // Friends 7, 60, 113 and so on are blocked, by i mod 53 == 7.
        blocked += "echo123_" + handle + "=" + (i % 53 == 7 ? "1" : "0") + "\n";
        // Only the first 99 friends get speed-dial numbers, 1 to 99.
        if (i < 99) speed += "echo123_" + handle + "=" + std::to_string(i + 1) + "\n";
        // Every ninth friend gets a mobile number; i=9 gives 886221000009.
        if (i % 9 == 0) phones += "echo123_" + handle + "=88622" + std::to_string(1000000 + i) + "\n";
    }
    std::string history = "[CALLHISTORY]\necho123_CALLCOUNT=500\n";
    static const char* const kTypes[] = {"RECEIVED", "DIALLED", "MISSED"};
    for (int i = 0; i < 500; ++i) {
        const std::string n = std::to_string(i);
        // Friends' handles in other letter case, numbers and strangers.
        std::string handle = i % 7 == 3 ? "+4930" + std::to_string(555000 + i) : handleOf(i * 5 % 2000);
        // Strangers override either choice when i mod 11 == 2, giving stranger.2, stranger.13 and
        // so on.
        if (i % 11 == 2) handle = "stranger." + std::to_string(i);
        // Every fourth call from i=1 is lower-cased, so i=1 stores fra.user5 and the page must
        // match friends regardless of case.
        if (i % 4 == 1) {
            for (char& c : handle) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        history += "echo123_CALLHANDLE" + n + "=" + handle + "\n";
        // Timestamps fall by 7919 per entry, from 1796000000 at i=0 to 1792048419 at i=499. The
        // type cycles through RECEIVED, DIALLED and MISSED by i mod 3.
        history += "echo123_CALLTIMESTAMP" + n + "=" + std::to_string(1796000000 - i * 7919) + "\n";
        history += "echo123_CALLTYPE" + n + "=" + kTypes[i % 3] + "\n";
    }
    // Binary mode keeps the LF line ends as written; VMFOLDER names the folder WriteMessages
    // fills.
    std::ofstream out(folder / "KolmSkype.ini", std::ios::binary);
    out << "[CURRENTUSER]\nLOGINNAME=echo123\n[SKYPEINFO]\nMUTE=1\nCALLACTIVE=ENABLE\n"
        << "[VM]\nVMFOLDER=" << (folder / "VM").string() << "\n"
        << friends << names << status << blocked << speed << phones << history;
    // The countries file comes from the assets and overwrites any copy left by an earlier run.
    std::filesystem::copy_file(countries, folder / "KolmCount.ini", std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

// Builds the work folder and its data, the fake event loop and bus, the store, notifier and page
// set, and then the main dialog. It grabs each page in turn and then the standalone dialogs. Exit
// code 2 means wrong arguments and 1 a failed save.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 5) {
        std::cerr << "usage: manager_pages_shots <assets image folder> <language file> <work folder> <output prefix>\n";
        return 2;
    }
    const std::filesystem::path work = argv[3];
    std::filesystem::create_directories(work);
    // Settings are written before the store and pages exist, so their first reads see the 2,000
    // friends and 500 calls.
    WriteSettings(work, std::filesystem::path(argv[1]) / "KolmCount.ini");

    kolm::platform::fake::VirtualTime time;
    kolm::platform::fake::FakeEventLoop loop(time);
    kolm::platform::fake::InProcessBus hub;
    auto bus = hub.connect();
    const auto window = bus->publishWindow(loop, {"#32770", "shots"}, false);
    ShotHost host(QString::fromLocal8Bit(argv[1]), argv[2]);
    ShotData data;
    ProfileStore store(work);
    WriteMessages(work, store);
    WriteReservedMessages(store);
    MainWindowNotifier notifier;
    PageSet pages(host, store, notifier, {true, false});
    // The sound service's voicemailLook callback forwards the unheard state to the notifier's
    // voicemail button.
    pages.services().sound.voicemailLook = [&notifier](bool unheard) { notifier.SetVoicemailButtonState(unheard); };
    CManagerDlg dialog({loop, *bus, window, host, data, pages.factory()});
    // The notifier is pointed at the dialog only once the dialog exists.
    notifier.setWindow(&dialog);
    dialog.show();
    // Each page is shown and put in a state that exercises its layout. It is then grabbed to the
    // prefix plus the page's button id plus .png.
    for (const PageKind kind : {PageKind::Phonebook, PageKind::CallHistory, PageKind::Dial, PageKind::Voicemail,
                                PageKind::RecordedMessages}) {
        dialog.switchToPage(kind);
        if (kind == PageKind::Phonebook) {
            // A search lands on a contact with a name too long for its column.
            auto* page = static_cast<CPhonebookPage*>(dialog.page(kind));
            page->searchText()->setText("Very Long");
            page->search();
        }
        if (kind == PageKind::CallHistory) {
            auto* page = static_cast<CCallHistoryPage*>(dialog.page(kind));
            // Row 1 is the lower-cased fra.user5 call, which shows a friend matched despite the
            // case.
            page->list()->selectRow(1);
        }
        if (kind == PageKind::Dial) {
            auto* page = static_cast<CDialPage*>(dialog.page(kind));
            // MatchContains finds Taiwan anywhere in the entry text. Applying then fills the code,
            // and the digits are typed after it.
            page->countries()->setCurrentIndex(page->countries()->findText("Taiwan", Qt::MatchContains));
            page->applyCountryCode();
            for (const char key : {'2', '2', '3', '4', '5', '6', '7', '8'}) page->pressKey(QLatin1Char(key));
        }
        if (kind == PageKind::Voicemail) {
            auto* page = static_cast<CVoiceMailPage*>(dialog.page(kind));
            page->list()->selectRow(2);
        }
        if (kind == PageKind::RecordedMessages) {
            auto* page = static_cast<CRecordedMessagesPage*>(dialog.page(kind));
            page->list()->selectRow(1);
        }
        // Pending layout and paint events run before the grab, so the image shows the state just
        // set.
        QApplication::processEvents();
        const QString file = QString::fromLocal8Bit(argv[4]) + QString::number(PageEntryOf(kind).buttonId) + ".png";
        // Stops at the first failed save with exit code 1.
        if (!dialog.grab().save(file)) {
            std::cerr << "cannot write " << file.toStdString() << "\n";
            return 1;
        }
    }
    // The dialogs and the information page on their own.
    const QString prefix = QString::fromLocal8Bit(argv[4]);
    // Shows a widget, lets its events run, and saves its grab as prefix plus name plus .png,
    // returning whether the save worked.
    const auto save = [&prefix](QWidget& widget, const char* name) {
        widget.show();
        QApplication::processEvents();
        return widget.grab().save(prefix + QString::fromLatin1(name) + ".png");
    };
    CHelpDlg help(host, nullptr);
    // Size mode 0 here and 2 for the shortcuts page, the 405x200 and 455x425 sizes.
    help.setHelp(host.uiString("IDS_COUNTRYCODE"), 0, host.helpFolder() + "CountryCode.html");
    CHelpDlg shortcuts(host, nullptr);
    shortcuts.setHelp(host.uiString("IDS_PHONE_SHORTCUT_DEFINITION"), 2,
                      host.helpFolder() + "PhoneShortcutDefinition.html");
    // Three held calls, one with an empty name, with the second row made current.
    CHeldCallsDlg held(host,
                       {{"1021", "Alice 0", "Ali.user0"},
                        {"1022", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E 20", "tw.user20"},
                        {"1030", "", "+4930555003"}},
                       nullptr);
    held.list()->setCurrentItem(held.list()->topLevelItem(1));
    TextRequest request;
    request.title = host.uiString("IDS_RENAME");
    request.label = "Please rename nickname (Ali.user0) :";
    request.initialText = "Alice 0";
    request.showHelpButton = true;
    CTextInputDlg input(host, request, {}, {}, nullptr);
    // The save-message dialog lists three kept names and proposes the base name of one of
    // WriteMessages' files.
    CSaveMessageDlg saveMessage(host, store.VoiceReserveFolder(),
                                {"From Alice", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E 2026-12-10", "Meeting notes"},
                                "Bob.user1_202612120930_N", nullptr);
    CInfoPage info(host, store, {false, true}, nullptr);
    info.resize(480, 440);
    CInfoSheet sheet(host, store, /*settingsOnly=*/true, nullptr);
    auto* phonebook = static_cast<CPhonebookPage*>(dialog.page(PageKind::Phonebook));
    // The phonebook's context menu is grabbed like a widget, and a null menu counts as a failure.
    // The chain stops at the first failed save, so later shots are not written.
    const std::unique_ptr<CSkinMenu> menu = phonebook->contextMenu();
    if (!menu || !save(*menu, "phonebook-menu") || !save(help, "help") || !save(shortcuts, "help-shortcuts") || !save(held, "held-calls") ||
        !save(input, "text-input") || !save(info, "info") || !save(sheet, "info-sheet") ||
        !save(saveMessage, "save-message")) {
        std::cerr << "cannot write the dialogs' shots\n";
        return 1;
    }
    return 0;
}
