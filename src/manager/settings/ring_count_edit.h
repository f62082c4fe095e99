#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace kolm::manager {

class CFilteredEdit;

// The ring count of the service pages: a two-digit edit with an up-down pair beside it, 1 to 30.
// What is typed is taken at once: 0 becomes 1 and anything above 30 becomes 30, and the edit shows
// the corrected value. An emptied edit keeps the last count until something is typed again (it
// shows the count again when it loses the focus). The arrows step within the range.
class CRingCountEdit : public QWidget {
public:
    static constexpr int kMinRings = 1;
    static constexpr int kMaxRings = 30;

    // `editId` and `upDownId` name the parts ("control<id>") for the pages' tests and shots.
    CRingCountEdit(int editId, int upDownId, QWidget* parent = nullptr);

    // Shows `rings`, brought into the range (a stored count outside it shows its nearest bound).
    void setRings(int rings);
    int rings() const { return rings_; }
    // Told after each change the user made, with the new count.
    void setChangedHandler(std::function<void(int rings)> handler) { changed_ = std::move(handler); }

    CFilteredEdit* edit() const { return edit_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

    static int Clamped(int rings);

private:
    void typed(const QString& text);
    void step(int by);
    void display(int rings);
    void updateArrows();

    CFilteredEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    int rings_ = kMinRings;
    std::function<void(int)> changed_;
};

}  // namespace kolm::manager
