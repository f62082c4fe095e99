#pragma once

#include <QColor>
#include <QFont>
#include <QMenu>
#include <QSize>
#include <memory>
#include <vector>

#include "frame/skin/control_services.h"

namespace kolm::manager {

// A colour given as the settings' and pages' 0x00BBGGRR number.
QColor ColourFromBgr(quint32 bgr);

// The manager's context menu, drawn in the skin's colours with a flat highlight. Every item is as
// wide as the widest item text + 30 pixels and as high as the tallest text + 4; separators are 6
// pixels high. Highlighting an enabled item plays its sound (an empty sound stops the one playing).
class CSkinMenu : public QMenu {
public:
    enum ItemFlag { Plain = 0x0, Separator = 0x1, Disabled = 0x2 };
    Q_DECLARE_FLAGS(ItemFlags, ItemFlag)

    // Room around an item text, added to its measured size.
    static constexpr int kTextWidthPadding = 30;
    static constexpr int kTextHeightPadding = 4;
    static constexpr int kSeparatorHeight = 6;
    static constexpr int kTextIndent = 15;
    static constexpr int kDisabledTextIndent = 8;

    explicit CSkinMenu(ItemSoundPlayer soundPlayer = {}, QWidget* parent = nullptr);
    ~CSkinMenu() override;

    void SetFont(const QFont& font);
    void SetColours(const QColor& text, const QColor& back, const QColor& disabledText, const QColor& highlight,
                    const QColor& frame);
    // Appends an item with a command id; a non-empty text widens and heightens all items as needed.
    QAction* AppendItem(ItemFlags flags, int id, const QString& text, const QString& soundFile = {});
    void setSoundOn(bool on) { soundOn_ = on; }

    // The size every non-separator item has.
    QSize itemSize() const { return {itemWidth_, itemHeight_}; }
    // Shows the menu at a screen position until an item is picked or the menu is dismissed; the
    // picked item's command id, or 0.
    int track(const QPoint& globalPosition);
    // The command id of one of this menu's items, or 0.
    static int CommandOf(const QAction* action);

private:
    class Style;
    struct Item {
        QString text;
        QString soundFile;
    };
    struct Colours {
        QColor text{0, 0, 0};
        QColor back{255, 255, 255};
        QColor disabledText{0x60, 0x60, 0x60};
        QColor highlight{0xBB, 0xB7, 0xC7};
        QColor frame{0xE6, 0xE6, 0xE6};
    };

    void itemHighlighted(QAction* action);
    const Item* itemOf(const QAction* action) const;

    std::vector<Item> items_;
    QFont font_;
    Colours colours_;
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    bool soundOn_ = true;
    ItemSoundPlayer soundPlayer_;
    std::unique_ptr<Style> style_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CSkinMenu::ItemFlags)

}  // namespace kolm::manager
