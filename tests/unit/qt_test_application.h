#pragma once

#include <QApplication>

namespace kolm::testing {

// The test program's one QApplication (Qt allows a single one per process), made on first use and
// kept to the end of the program.
inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "kolm_unit_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace kolm::testing
