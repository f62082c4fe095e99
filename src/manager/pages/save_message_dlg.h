#pragma once

#include <QDialog>
#include <QStringList>

#include "frame/window/main_window_host.h"

class QLineEdit;
class QListWidget;

namespace kolm::manager {

// Names a voice message before it is copied into the voice-reserve folder: shows the folder and the
// names already used there, and gives back the name as typed (the caller copies).
class CSaveMessageDlg final : public QDialog {
public:
    static constexpr int kNamesId = 3069;
    static constexpr int kSaveId = 3070;
    static constexpr int kNameId = 3071;

    CSaveMessageDlg(const MainWindowHost& host, const QString& folder, const QStringList& names,
                    const QString& proposed, QWidget* parent);

    // The typed name once Save was pressed; empty before.
    const QString& fileName() const { return fileName_; }
    QLineEdit* nameEdit() const { return name_; }
    QListWidget* names() const { return names_; }
    void save();

private:
    QLineEdit* name_;
    QListWidget* names_;
    QString fileName_;
};

// The names of the recordings (".wav" in any case) in `folder`, without that extension, sorted.
QStringList RecordingNames(const QString& folder);

}  // namespace kolm::manager
