/*
 * Builds a modeless check list: a wrapped explanation, then one grid row per item with a drawn
 * bullet and the item's text. NoticeDialogSlot owns the single open instance and destroys the old
 * dialog before it creates a new one.
 */
#include "tray/notice_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <array>

namespace kolm::middleware {

namespace {
constexpr int kBulletSize = 10;

// The bullet is drawn once and shared by every row. The 1-pixel inset keeps the antialiased edge
// inside the 10-pixel pixmap, which leaves an 8-pixel disc.
QPixmap Bullet() {
    QPixmap pixmap(kBulletSize, kBulletSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(30, 90, 170));
    painter.drawEllipse(QRectF(1, 1, kBulletSize - 2, kBulletSize - 2));
    return pixmap;
}

QString Text(UiString id, UiLanguage language) { return QString::fromUtf8(LoadUiString(id, language)); }
}  // namespace

NoticeDialog::NoticeDialog(UiLanguage language, QWidget* parent) : QDialog(parent) {
    setWindowTitle(Text(UiString::NoticeTitle, language));
    setModal(false);

    auto* explanation = new QLabel(Text(UiString::NoticeExplanation, language), this);
    explanation->setWordWrap(true);

    auto* items = new QGridLayout;
    // Only the text column stretches, so the bullet column stays as narrow as its pixmap.
    items->setColumnStretch(1, 1);
    const QPixmap bullet = Bullet();
    constexpr std::array kItems{UiString::NoticeNetwork, UiString::NoticeSkypeAccess,
                                UiString::NoticeSkypeConnection, UiString::NoticeUsbAudioDriver,
                                UiString::NoticeTaCard};
    int row = 0;
    for (UiString item : kItems) {
        auto* mark = new QLabel(this);
        mark->setPixmap(bullet);
        items->addWidget(mark, row, 0);
        items->addWidget(new QLabel(Text(item, language), this), row, 1);
        ++row;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addSpacing(8);
    layout->addLayout(items);
    setMinimumWidth(420);
}

void NoticeDialogSlot::show(UiLanguage language) {
    // The reset destroys the open dialog first, so two never exist at once. The new one has no
    // parent; the slot's pointer alone owns it.
    dialog_.reset();
    dialog_ = std::make_unique<NoticeDialog>(language);
    dialog_->show();
}

void NoticeDialogSlot::close() { dialog_.reset(); }

}  // namespace kolm::middleware
