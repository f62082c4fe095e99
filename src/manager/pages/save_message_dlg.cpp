/*
 * A fixed-size modal dialog that asks for the name to save a message under. It shows the target
 * folder, lists the recordings already there, and offers a name field seeded with the proposed
 * name. Picking a listed name copies it into the field. Save stores the field's text in fileName_
 * as typed and accepts the dialog; Cancel rejects it.
 */
#include "save_message_dlg.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kolm::manager {

CSaveMessageDlg::CSaveMessageDlg(const MainWindowHost& host, const QString& folder, const QStringList& names,
                                 const QString& proposed, QWidget* parent)
    : QDialog(parent), name_(new QLineEdit(proposed, this)), names_(new QListWidget(this)) {
    setWindowTitle(host.uiString(QStringLiteral("IDS_SAVEMESSAGE")));
    setFixedSize(473, 365);
    const auto label = [&](const QString& text, int x, int y, int w) {
        auto* shown = new QLabel(text, this);
        shown->setGeometry(x, y, w, 20);
        return shown;
    };
    label(host.uiString(QStringLiteral("IDS_FILE_LOCATION")), 20, 15, 120);
    // Shown with native separators. The tooltip is set before eliding, so it keeps the whole path
    // while the label cuts out the middle to fit its 313 pixels.
    QLabel* where = label(QDir::toNativeSeparators(folder), 140, 15, 313);
    where->setToolTip(where->text());
    where->setText(where->fontMetrics().elidedText(where->text(), Qt::ElideMiddle, where->width()));

    // Object names take the form control followed by the dialog's id constant.
    names_->setObjectName(QStringLiteral("control%1").arg(kNamesId));
    names_->setGeometry(20, 45, 433, 220);
    // Selecting an entry copies its text into the name field through the currentTextChanged
    // connection below.
    names_->addItems(names);
    // A name already used is offered to be typed over.
    connect(names_, &QListWidget::currentTextChanged, name_, &QLineEdit::setText);

    label(host.uiString(QStringLiteral("IDS_FILENAME_SAVE")), 20, 282, 120);
    name_->setObjectName(QStringLiteral("control%1").arg(kNameId));
    name_->setGeometry(140, 280, 200, 24);
    label(host.uiString(QStringLiteral("IDS_FILE_TYPE")), 20, 318, 120);
    label(host.uiString(QStringLiteral("IDS_WAVE_TYPE")), 140, 318, 200);

    auto* saveButton = new QPushButton(host.uiString(QStringLiteral("IDS_SAVE")), this);
    saveButton->setObjectName(QStringLiteral("control%1").arg(kSaveId));
    saveButton->setGeometry(353, 278, 100, 28);
    // The default button, so Enter in the name field saves.
    saveButton->setDefault(true);
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    auto* cancelButton = new QPushButton(host.uiString(QStringLiteral("IDS_CANCEL")), this);
    cancelButton->setGeometry(353, 313, 100, 28);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CSaveMessageDlg::save() {
    // The text is taken as it stands, even when empty; fileName_ is set only on this path.
    fileName_ = name_->text();
    accept();
}

QStringList RecordingNames(const QString& folder) {
    QStringList names;
    const QDir dir(folder);
    // QDir name filters ignore case unless told otherwise, so "A.WAV" is listed too; the names are
    // sorted by name, ignoring case.
    for (const QString& file : dir.entryList({QStringLiteral("*.wav")}, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        // chopped(4) removes the extension, e.g. "Hello.wav" gives "Hello".
        names << file.chopped(4);
    }
    return names;
}

}  // namespace kolm::manager
