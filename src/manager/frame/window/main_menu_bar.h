#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "frame/skin/skin_button.h"
#include "frame/skin/skin_files.h"
#include "frame/window/manager_page.h"

namespace kolm::manager {

// The main window's column of six image buttons, one per page; the button of the page shown
// carries the selected look.
class CMainMenuBar final : public QWidget {
public:
    static constexpr int kChildId = 3000;
    static constexpr int kButtonWidth = 60;
    static constexpr int kButtonHeight = 64;

    CMainMenuBar(const SkinFolders& skin, const std::function<QString(const QString&)>& uiString,
                 std::function<void(PageKind)> onPick, QWidget* parent);

    CSkinButton& button(PageKind kind) const { return *buttons_.at(kind); }
    // Marks the button of `kind` selected and clears the others, repainting those that change.
    void select(PageKind kind);
    // The voicemail button's images: with unheard messages, or the plain ones.
    void setVoicemailUnheard(bool unheard);
    bool voicemailUnheard() const { return voicemailUnheard_; }

private:
    void setImages(CSkinButton& button, std::string_view normalFile, std::string_view base);

    SkinFolders skin_;
    std::map<PageKind, CSkinButton*> buttons_;  // children of this bar
    bool voicemailUnheard_ = false;
};

}  // namespace kolm::manager
