// Grabs the manager's boxes to PNG files for a look: the start-up warnings and the settings-only
// box, as the program shows them (with Qt's translations for the language in use).
//   manager_box_shots <installation folder> <output prefix>
#include <QApplication>
#include <QMessageBox>
#include <QTranslator>
#include <iostream>

#include "fake/fake_audio_devices.h"
#include "fake/recording_system_services.h"
#include "owner_instance.h"
#include "frame/app/qt_translations.h"
#include "program/app_window_host.h"

namespace {

using namespace kolm::manager;

// Counts grabbed boxes. Each grab writes the prefix followed by the next count and .png, starting
// at 1.
int shots = 0;
QString prefix;

// Shows one box, lets Qt process pending events once, and saves the box's image. A failed write is
// only reported on stderr; the run goes on.
void Grab(QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    const QString file = prefix + QString::number(++shots) + QStringLiteral(".png");
    if (!box.grab().save(file)) std::cerr << "cannot write " << file.toStdString() << "\n";
}

}  // namespace

// QApplication is built before the argument check and takes Qt's own options out of argc and argv.
// Exit code 2 means wrong arguments; 1 means start-up did not reach Run. Start-up warnings reach
// Grab through the warning function with the title KolmVMail, and the settings-only box reaches it
// through the host.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::cerr << "usage: manager_box_shots <installation folder> <output prefix>\n";
        return 2;
    }
    prefix = QString::fromLocal8Bit(argv[2]);
    OwnerInstance instance;
    kolm::platform::fake::FakeAudioDevices audio;
    ProfileSettingsAccess settings(argv[1]);
    CManagerApp app({instance, audio, settings,
                     [](const QString& text) { Grab(QMessageBox::Warning, QStringLiteral("KolmVMail"), text); }},
                    {argv[1], {"#WITHTA#WITHINFO#MCUVERSION_0_#ORVANEVER#SETTINGPAGE"}, "en_US", {}});
    if (app.InitInstance() != CManagerApp::StartResult::Run) return 1;
    // Installed after InitInstance because the language index comes from it. The translator lives
    // in main until return, so it outlasts every box.
    QTranslator qtTexts;
    InstallQtTranslation(static_cast<LanguageIndex>(app.languageIndex()), qtTexts);
    kolm::platform::fake::RecordingSystemServices system;
    AppWindowHost host(app, system, [](QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text) {
        Grab(icon, title, text);
    });
    host.runSettingsSheet(MainWindowHost::SheetStart::FirstPage);
    return 0;
}
