/*
 * Fixed-size dialog listing held calls in the given order, numbered from 1. Resume stores the
 * selected row in chosenRow_ and accepts. Cancel rejects and leaves chosenRow_ at -1.
 */
#include "held_calls_dlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace kolm::manager {

CHeldCallsDlg::CHeldCallsDlg(const MainWindowHost& host, const std::vector<HeldCallRow>& calls, QWidget* parent)
    : QDialog(parent), list_(new QTreeWidget(this)) {
    const QString title = host.uiString(QStringLiteral("IDS_TITLE_RESERVED"));
    setWindowTitle(title);
    setFixedSize(327, 327);
    // Placed 50 pixels right of and below the parent's top-left corner, in screen coordinates.
    if (parent != nullptr) move(parent->mapToGlobal(QPoint(50, 50)));

    auto* caption = new QLabel(title, this);
    caption->setGeometry(25, 25, 300, 20);

    list_->setObjectName(QStringLiteral("control%1").arg(kListId));
    list_->setGeometry(25, 55, 267, 180);
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels(
        {QString(), host.uiString(QStringLiteral("IDS_NICKNAME")), host.uiString(QStringLiteral("IDS_ACCOUNT_NAME"))});
    list_->setColumnWidth(0, 20);
    list_->setColumnWidth(1, 123);
    list_->setColumnWidth(2, 120);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setIndentation(0);
    list_->header()->setDefaultAlignment(Qt::AlignCenter);
    int number = 1;
    for (const HeldCallRow& call : calls) {
        // Rows follow the order of calls, so a chosen row index is also an index into calls. The
        // shown number is that index plus one.
        auto* item = new QTreeWidgetItem(list_, {QString::number(number++), call.name, call.handle});
        for (int column = 0; column < 3; ++column) item->setTextAlignment(column, Qt::AlignCenter);
    }

    auto* resumeButton = new QPushButton(host.uiString(QStringLiteral("IDS_BUTTON_RESUME")), this);
    resumeButton->setObjectName(QStringLiteral("control%1").arg(kResumeId));
    resumeButton->setGeometry(25, 55 + 180 + 10, 100, 25);
    auto* cancelButton = new QPushButton(host.uiString(QStringLiteral("IDS_CANCEL")), this);
    cancelButton->setGeometry(145, 55 + 180 + 10, 100, 25);
    connect(resumeButton, &QPushButton::clicked, this, [this] { resume(); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void CHeldCallsDlg::resume() {
    const QModelIndex current = list_->currentIndex();
    // A current index is not enough: it must also be selected. Otherwise the dialog still accepts,
    // with -1, which chooseHeldCall turns into no choice.
    chosenRow_ = current.isValid() && list_->selectionModel()->isSelected(current) ? current.row() : -1;
    accept();
}

}  // namespace kolm::manager
