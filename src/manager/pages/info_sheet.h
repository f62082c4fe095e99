#pragma once

#include <QDialog>

#include "data/profile_store.h"
#include "frame/window/main_window_host.h"

class QLabel;
class QPushButton;

namespace kolm::manager {

class CInfoPage;

// Stands in for the settings sheet until it is built: the information page (versions, rights,
// vendor link) with a line saying the settings are not there yet. Started as the settings sheet
// alone (from the tray), it also offers the main window, so that the phonebook, call history and
// dialling are one click away; it ends with MainWindowHost::kOpenMainWindow then.
class CInfoSheet final : public QDialog {
public:
    CInfoSheet(MainWindowHost& host, ProfileStore& store, bool settingsOnly, QWidget* parent);

    CInfoPage* page() const { return page_; }
    QLabel* note() const { return note_; }
    // Null unless started as the settings sheet alone.
    QPushButton* openManagerButton() const { return openManager_; }
    QPushButton* closeButton() const { return close_; }

private:
    CInfoPage* page_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* openManager_ = nullptr;
    QPushButton* close_ = nullptr;
};

}  // namespace kolm::manager
