/*
 * A ring-count spin control: an edit for typed digits plus up and down arrows, all of which write
 * one stored count, rings_. Typed text goes through typed() and arrow clicks through step(); each
 * clamps the count, shows it through display() and then calls the changed handler. display() also
 * enables each arrow according to whether the count can still move that way. setRings() changes
 * the count without calling the handler, so only user edits report a change.
 */
#include "ring_count_edit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "frame/skin/filtered_edit.h"

namespace kolm::manager {

namespace {

// Calls `restore_` when the watched object loses focus, and returns false so the edit still gets
// the event itself.
class FocusOutRestorer : public QObject {
public:
    FocusOutRestorer(QObject* parent, std::function<void()> restore) : QObject(parent), restore_(std::move(restore)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) restore_();
        return false;
    }

private:
    std::function<void()> restore_;
};

// NoFocus means a click on an arrow leaves the focus, and any text being typed, in the edit.
QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setAutoRepeat(true);
    button->setFixedSize(16, 11);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(name);
    return button;
}

}  // namespace

// For example, 0 becomes 1, 45 becomes 30 and 7 stays 7.
int CRingCountEdit::Clamped(int rings) { return std::clamp(rings, kMinRings, kMaxRings); }

// The container and the arrows share `upDownId` and the edit takes `editId`; with upDownId 5 the
// names are "control5", "control5up" and "control5down".
CRingCountEdit::CRingCountEdit(int editId, int upDownId, QWidget* parent)
    : QWidget(parent),
      edit_(new CFilteredEdit(this)),
      up_(ArrowButton(this, Qt::UpArrow, QStringLiteral("control%1up").arg(upDownId))),
      down_(ArrowButton(this, Qt::DownArrow, QStringLiteral("control%1down").arg(upDownId))) {
    setObjectName(QStringLiteral("control%1").arg(upDownId));
    edit_->setObjectName(QStringLiteral("control%1").arg(editId));
    edit_->setValidCharacters(kDigits);
    edit_->setMaxLength(2);
    edit_->setFixedWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    edit_->setAlignment(Qt::AlignRight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    layout->addWidget(edit_);
    auto* arrows = new QVBoxLayout;
    arrows->setSpacing(0);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    layout->addLayout(arrows);
    // This shows the initial count of 1, which disables the down arrow.
    display(rings_);
    // textEdited is only emitted for user edits, not for setText, so display() calling setText
    // does not re-enter typed().
    connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
    connect(up_, &QToolButton::clicked, this, [this] { step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { step(-1); });
    // The filter's parent is this widget, so it lives as long as the edit it watches.
    edit_->installEventFilter(new FocusOutRestorer(this, [this] {
        if (edit_->text().isEmpty()) display(rings_);
    }));
}

void CRingCountEdit::setRings(int rings) {
    rings_ = Clamped(rings);
    display(rings_);
}

// The text is only replaced when it differs. Typed "7" is left alone, but "05" reads as 5 and is
// rewritten as "5".
void CRingCountEdit::display(int rings) {
    const QString text = QString::number(rings);
    if (edit_->text() != text) edit_->setText(text);
    updateArrows();
}

// The arrows follow rings_, not the value passed to display(); at 30 only the down arrow is
// enabled.
void CRingCountEdit::updateArrows() {
    up_->setEnabled(rings_ < kMaxRings);
    down_->setEnabled(rings_ > kMinRings);
}

// Every readable edit calls the handler, even one that ends on the same count as before. Typing
// "0" stores 1, shows "1" and reports 1.
void CRingCountEdit::typed(const QString& text) {
    if (text.isEmpty()) return;
    bool number = false;
    const int value = text.toInt(&number);
    if (!number) {
        display(rings_);
        return;
    }
    rings_ = Clamped(value);
    display(rings_);
    if (changed_) changed_(rings_);
}

// At a bound the step changes nothing and the handler is not called; for example, 30 plus 1 clamps
// back to 30.
void CRingCountEdit::step(int by) {
    const int next = Clamped(rings_ + by);
    if (next == rings_) return;
    rings_ = next;
    display(rings_);
    if (changed_) changed_(rings_);
}

}  // namespace kolm::manager
