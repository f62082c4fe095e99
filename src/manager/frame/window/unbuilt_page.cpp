/*
 * Gives the placeholder page its only content: a bold grey caption in an otherwise empty vertical
 * layout.
 */
#include "unbuilt_page.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kolm::manager {

UnbuiltPage::UnbuiltPage(const QString& caption, QWidget* parent) : ManagerPage(parent) {
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(caption, this);
    caption_->setAlignment(Qt::AlignCenter);
    QFont font = caption_->font();
    font.setPixelSize(18);
    font.setBold(true);
    caption_->setFont(font);
    caption_->setStyleSheet("color: #505050;");
    // A stretch of 2 above and 3 below places the caption two fifths of the way down the page.
    layout->addStretch(2);
    layout->addWidget(caption_);
    layout->addStretch(3);
}

QString UnbuiltPage::caption() const { return caption_->text(); }

}  // namespace kolm::manager
