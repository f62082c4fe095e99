// The manager program: the application object's start-up, then the main window on the real
// backends (ManagerProgram).
#include <QApplication>
#include <QTranslator>
#include <iostream>
#include <string>
#include <vector>

#include "frame/app/manager_app.h"
#include "frame/app/manager_backends.h"
#include "frame/app/qt_translations.h"
#include "program/manager_program.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    namespace manager = kolm::manager;
    manager::ManagerBackends backends(arguments, std::cerr);
    manager::CManagerApp app(backends.services(), backends.context());
    if (app.InitInstance() != manager::CManagerApp::StartResult::Run) return 0;
    // Qt's own buttons and menus in the language of the UI texts.
    QTranslator qtTexts;
    if (!manager::InstallQtTranslation(static_cast<manager::LanguageIndex>(app.languageIndex()), qtTexts) &&
        app.languageIndex() != manager::kEnglish) {
        app.trace().line("Qt's translations are not installed: its buttons stay English");
    }

    {
        manager::ManagerProgram program(app, backends);
        program.run();
    }
    app.ExitInstance();
    return 0;
}
