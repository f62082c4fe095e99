// Grabs the main window on each page to PNG files, with the installed skin and a language file:
//   manager_window_shots <assets image folder> <language file> <output prefix>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <iostream>

#include "fake/fake_event_loop.h"
#include "fake/in_process_bus.h"
#include "frame/app/language_table.h"
#include "frame/window/manager_dlg.h"
#include "frame/window/page_table.h"

namespace {

using namespace kolm::manager;

class ShotHost final : public MainWindowHost {
public:
    // The language file is read once here, and uiString then answers from this table, so the shots
    // carry the translated texts.
    ShotHost(const QString& image, const std::filesystem::path& language) : image_(image) {
        texts_.store(ReadLanguageFile(language), true);
    }
    QString uiString(const QString& key) const override { return texts_.text(key); }
    // Both skin entries point into the given asset image, so the grabs use the installed skin.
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

// Fixed answers give every shot the same user, a balance of 12.5 in EUR and status icon 2. They
// also report both attach defaults as present, so nothing is written.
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

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Exits with 2 on a wrong argument count and with 1 when a PNG cannot be written.
    if (argc != 4) {
        std::cerr << "usage: manager_window_shots <assets image folder> <language file> <output prefix>\n";
        return 2;
    }
    kolm::platform::fake::VirtualTime time;
    kolm::platform::fake::FakeEventLoop loop(time);
    kolm::platform::fake::InProcessBus hub;
    auto bus = hub.connect();
    // No middleware joins this hub; the window is published only so the dialog has a handle of its
    // own.
    const auto window = bus->publishWindow(loop, {"#32770", "shots"}, false);
    ShotHost host(QString::fromLocal8Bit(argv[1]), argv[2]);
    ShotData data;
    CManagerDlg dialog({loop, *bus, window, host, data, {}});
    dialog.show();
    for (const PageKind kind : kPageKinds) {
        dialog.switchToPage(kind);
        // Lets the newly shown page lay out and paint before grab copies the dialog.
        QApplication::processEvents();
        // Each file is the prefix plus the page's button id. For example, prefix out_ and button
        // id 5 give out_5.png.
        const QString file = QString::fromLocal8Bit(argv[3]) + QString::number(PageEntryOf(kind).buttonId) + ".png";
        if (!dialog.grab().save(file)) {
            std::cerr << "cannot write " << file.toStdString() << "\n";
            return 1;
        }
    }
    return 0;
}
