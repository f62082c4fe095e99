// The manager program: the application object's start-up, then the main window on the real
// backends.
#include <QApplication>
#include <string>
#include <vector>

#include "program/manager_run.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    return kolm::manager::RunManager(std::vector<std::string>(argv + 1, argv + argc));
}
