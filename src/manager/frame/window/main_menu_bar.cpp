/*
 * Builds the main menu column: one CSkinButton per entry of kPageKinds, stacked from the top, each
 * reporting its PageKind through onPick when clicked. Images come from the skin's Menu folder, and
 * the pressed image doubles as the selected look. select and setVoicemailUnheard later change the
 * buttons kept in buttons_, by flipping the selected flag or by swapping the voicemail images.
 */
#include "main_menu_bar.h"

#include "frame/window/page_table.h"

namespace kolm::manager {

namespace {
constexpr int kTopMargin = 4;

QString MenuText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

CMainMenuBar::CMainMenuBar(const SkinFolders& skin, const std::function<QString(const QString&)>& uiString,
                           std::function<void(PageKind)> onPick, QWidget* parent)
    : QWidget(parent), skin_(skin) {
    setObjectName(QString::number(kChildId));
    // Buttons stack from 4 px down, 64 px each: the third (Dial) starts at 4 + 2*64 = 132 and the
    // sixth ends at 388, inside the 392 px column.
    int top = kTopMargin;
    for (const PageKind kind : kPageKinds) {
        const PageEntry& entry = PageEntryOf(kind);
        auto* button = new CSkinButton(this);
        button->setObjectName(QString::number(entry.buttonId));
        button->SetButtonTip(uiString(MenuText(entry.tooltipKey)));
        setImages(*button, entry.normalFile, entry.imageBase);
        button->setGeometry(0, top, kButtonWidth, kButtonHeight);
        top += kButtonHeight;
        // onPick and kind are copied into the slot, so the handler stays usable after the
        // constructor returns.
        QObject::connect(button, &QAbstractButton::clicked, this, [onPick, kind] { onPick(kind); });
        buttons_.emplace(kind, button);
    }
}

void CMainMenuBar::setImages(CSkinButton& button, std::string_view normalFile, std::string_view base) {
    const QString folder = skin_.skinFolder + QStringLiteral("Menu/");
    const auto file = [&](std::string_view name) { return ResolveSkinFile(skin_, folder + MenuText(name)); };
    // The pressed file is reused as the selected image, so the button of the page shown looks held
    // down.
    const QString pressed = file(std::string(base) + "_d.bmp");
    button.SetButtonImages({}, file(normalFile), pressed, file(std::string(base) + "_o.bmp"), {}, {});
    button.SetSelectedImage(pressed);
}

void CMainMenuBar::select(PageKind kind) {
    for (const auto& [buttonKind, button] : buttons_) {
        const bool selected = buttonKind == kind;
        // Buttons already in the wanted state are skipped, so at most the old and the new
        // selection repaint.
        if (button->selectedFlag() == selected) continue;
        button->setSelectedFlag(selected);
        button->update();
    }
}

void CMainMenuBar::setVoicemailUnheard(bool unheard) {
    voicemailUnheard_ = unheard;
    const PageEntry& entry = PageEntryOf(PageKind::Voicemail);
    const std::string base(unheard ? kUnheardVoicemailBase : entry.imageBase);
    CSkinButton& voicemail = button(PageKind::Voicemail);
    // With unheard messages, every image comes from kUnheardVoicemailBase, the normal one as base
    // + "_n.bmp"; otherwise the entry's own normal file and base return.
    setImages(voicemail, unheard ? base + "_n.bmp" : std::string(entry.normalFile), base);
    voicemail.update();
}

}  // namespace kolm::manager
