#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "settings/settings_services.h"

class QLabel;
class QPushButton;
class QLineEdit;

namespace kolm::manager {

// Why a voicemail folder cannot be used, as the pages say it; nothing when it can. The folder must
// be an existing folder named by an absolute path other than the root: the middleware records into
// nothing else (it falls back to its own folder for the rest).
std::optional<QString> VoicemailFolderProblem(const QString& folder);

// The voicemail folder line of the service pages: its label, the folder edit, and the Default and
// Browse buttons beside it. Default puts the data layer's default folder in; Browse the folder
// picked in the folder browser, when it differs from the one shown other than in case.
class CVoicemailFolderRow : public QWidget {
public:
    struct Ids {
        int edit;
        int defaultButton;
        int browseButton;
    };

    CVoicemailFolderRow(SettingsServices& services, Ids ids, QWidget* parent = nullptr);

    QString folder() const;
    void setFolder(const QString& folder);
    QLineEdit* edit() const { return edit_; }
    QLabel* label() const { return label_; }
    // Told after each change of the folder: typed, Default or Browse.
    void setChangedHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void browse();
    void takeDefault();
    void changed();

    SettingsServices& services_;
    QLabel* label_;
    QLineEdit* edit_;
    QPushButton* default_;
    QPushButton* browse_;
    std::function<void()> changed_;
};

}  // namespace kolm::manager
