/*
 * Draws the skinned context menu through a proxy style that the menu owns, and keeps one record
 * per appended item holding its text and sound file. AppendItem stores the record's index and the
 * command id as action properties and grows the shared item size. The style reads that size, the
 * colours and the font straight from the menu whenever Qt measures or paints. The hovered signal
 * looks the record up again to play its sound, and track turns the picked action back into a
 * command id.
 */
#include "frame/skin/skin_menu.h"

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <algorithm>

namespace kolm::manager {
namespace {

// The property that ties an action to its item record.
constexpr const char* kItemIndexProperty = "kolmSkinMenuItem";
// Read by CommandOf; an action without this property yields 0, because an invalid QVariant
// converts to 0.
constexpr const char* kCommandProperty = "kolmSkinMenuCommand";

}  // namespace

// The low byte is red and the third byte is blue: 0x00FF8000 gives red 0x00, green 0x80, blue
// 0xFF.
QColor ColourFromBgr(quint32 bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// Measures and draws the items in place of the desktop style; the menu has no frame or margins of
// its own, so an item's rectangle is exactly its measured size.
class CSkinMenu::Style : public QProxyStyle {
public:
    explicit Style(const CSkinMenu& menu) : menu_(menu) {}

    // Zeroing the frame, margins, tear-off and scroller sizes makes the menu exactly the stack of
    // item sizes returned by sizeFromContents.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_MenuPanelWidth:
        case PM_MenuHMargin:
        case PM_MenuVMargin:
        case PM_MenuDesktopFrameWidth:
        case PM_MenuTearoffHeight:
        case PM_MenuScrollerHeight:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Returning 0 tells QMenu that a disabled item cannot become the active item.
        if (hint == SH_Menu_AllowActiveAndDisabled) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type != CT_MenuItem) return QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (item != nullptr && item->menuItemType == QStyleOptionMenuItem::Separator) {
            // Separators share the common width; before any text item is appended that width is
            // still 0.
            return {menu_.itemWidth_, kSeparatorHeight};
        }
        return {menu_.itemWidth_, menu_.itemHeight_};
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelMenu || element == PE_FrameMenu) {
            // PE_FrameMenu falls through to the return and draws nothing, so only the background
            // fill remains.
            if (element == PE_PanelMenu) painter->fillRect(option->rect, menu_.colours_.back);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_MenuEmptyArea) {
            painter->fillRect(option->rect, menu_.colours_.back);
            return;
        }
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || item == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        drawItem(*item, *painter);
    }

private:
    void drawItem(const QStyleOptionMenuItem& item, QPainter& painter) const {
        const Colours& colours = menu_.colours_;
        const QRect area = item.rect;
        painter.save();
        painter.fillRect(area, colours.back);
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            // The separator is a frame-coloured bar inset 4 pixels at the sides and 2 at top and
            // bottom: in a 100 by 6 item it covers 92 by 2.
            painter.fillRect(area.adjusted(4, 2, -4, -2), colours.frame);
            painter.restore();
            return;
        }
        painter.setFont(menu_.font_);
        QColor textColour = colours.text;
        int indent = kTextIndent;
        const bool enabled = item.state & State_Enabled;
        if (!enabled) {
            textColour = colours.disabledText;
            indent = kDisabledTextIndent;
        } else if (item.state & State_Selected) {
            // Filling the whole area and then the area shrunk by one pixel leaves a one-pixel
            // frame-coloured border around the highlight.
            painter.fillRect(area, colours.frame);
            painter.fillRect(area.adjusted(1, 1, -1, -1), colours.highlight);
        }
        painter.setPen(textColour);
        QString text = item.text;
        // Everything from the first tab on is dropped, so no shortcut column is drawn.
        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        if (tab >= 0) text.truncate(tab);
        painter.drawText(area.adjusted(indent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter.restore();
    }

    const CSkinMenu& menu_;
};

CSkinMenu::CSkinMenu(ItemSoundPlayer soundPlayer, QWidget* parent)
    : QMenu(parent), soundPlayer_(std::move(soundPlayer)), style_(std::make_unique<Style>(*this)) {
    // Qt does not take ownership of a style passed to setStyle, so style_ keeps it alive for as
    // long as the menu.
    setStyle(style_.get());
    QObject::connect(this, &QMenu::hovered, this, [this](QAction* action) { itemHighlighted(action); });
}

CSkinMenu::~CSkinMenu() {
    // The widget must not keep a style that is destroyed before it.
    setStyle(nullptr);
}

void CSkinMenu::SetFont(const QFont& font) {
    font_ = font;
    setFont(font);
}

void CSkinMenu::SetColours(const QColor& text, const QColor& back, const QColor& disabledText,
                           const QColor& highlight, const QColor& frame) {
    colours_ = {text, back, disabledText, highlight, frame};
    update();
}

QAction* CSkinMenu::AppendItem(ItemFlags flags, int id, const QString& text, const QString& soundFile) {
    // Separators also get a record and a command id, so record indexes follow append order.
    QAction* action = (flags & Separator) ? addSeparator() : addAction(text);
    action->setEnabled(!(flags & Disabled));
    // An index into items_ is stored rather than a pointer, because the vector may reallocate as
    // it grows while indexes stay valid.
    action->setProperty(kItemIndexProperty, static_cast<qulonglong>(items_.size()));
    action->setProperty(kCommandProperty, id);
    items_.push_back({text, soundFile});
    if (!text.isEmpty() && !(flags & Separator)) {
        const QFontMetrics metrics(font_);
        // Width and height only ever grow: with text measuring 70 by 16, every item becomes at
        // least 100 by 20.
        itemWidth_ = std::max(itemWidth_, metrics.horizontalAdvance(text) + kTextWidthPadding);
        itemHeight_ = std::max(itemHeight_, metrics.height() + kTextHeightPadding);
    }
    return action;
}

const CSkinMenu::Item* CSkinMenu::itemOf(const QAction* action) const {
    if (action == nullptr) return nullptr;
    bool ok = false;
    const qulonglong index = action->property(kItemIndexProperty).toULongLong(&ok);
    // Without the property the conversion fails and null comes back, as it does for an index past
    // the end.
    return ok && index < items_.size() ? &items_[index] : nullptr;
}

int CSkinMenu::CommandOf(const QAction* action) {
    return action == nullptr ? 0 : action->property(kCommandProperty).toInt();
}

void CSkinMenu::itemHighlighted(QAction* action) {
    const Item* item = itemOf(action);
    // Sound plays only for enabled, non-separator items of this menu, and only while sound is on
    // and a player was given.
    if (item == nullptr || !soundOn_ || !soundPlayer_ || action->isSeparator() || !action->isEnabled()) return;
    soundPlayer_(item->soundFile);
}

// exec returns null when the menu is dismissed, which CommandOf maps to 0.
int CSkinMenu::track(const QPoint& globalPosition) { return CommandOf(exec(globalPosition)); }

}  // namespace kolm::manager
