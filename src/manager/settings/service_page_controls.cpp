/*
 * Factory helpers for the widgets of the service pages. Each one takes its language text from the
 * host's uiString lookup and names itself "control<id>" after the id it is given. The help helpers
 * build on the host's help folder, and PaintWhite gives a page its white background.
 */
#include "service_page_controls.h"

#include <QLabel>
#include <QPalette>

#include "frame/skin/filtered_edit.h"
#include "frame/skin/skin_button.h"
#include "pages/modal_page_dialogs.h"
#include "pages/page_skin.h"
#include "settings/skin_check_box.h"

namespace kolm::manager {

namespace {
// Help pages of the service settings open at the middle size (405 x 300).
constexpr int kHelpSizeMode = 1;
constexpr int kHelpButtonSize = 26;
// Numbers longer than this are no telephone numbers.
constexpr int kMaxNumberLength = 32;

// The Latin-1 key is looked up in the host's current language strings.
QString Text(const SettingsServices& services, const char* key) {
    return services.pages.host.uiString(QString::fromLatin1(key));
}
}  // namespace

// The style number and the host's skin folders are passed on to the box unchanged.
CSkinCheckBox* MakeOptionBox(const SettingsServices& services, QWidget* parent, int id, int style, const char* key) {
    auto* box = new CSkinCheckBox(parent);
    box->SetStyle(style, services.pages.host.skinFolders());
    box->setText(Text(services, key));
    box->setObjectName(QStringLiteral("control%1").arg(id));
    return box;
}

QLabel* MakeTextLabel(const SettingsServices& services, QWidget* parent, const char* key) {
    auto* label = new QLabel(Text(services, key), parent);
    label->setWordWrap(true);
    return label;
}

// Entry is limited to kDialDigits characters and to at most 32 of them.
CFilteredEdit* MakeNumberEdit(QWidget* parent, int id) {
    auto* edit = new CFilteredEdit(parent);
    edit->setObjectName(QStringLiteral("control%1").arg(id));
    edit->setValidCharacters(kDialDigits);
    edit->setMaxLength(kMaxNumberLength);
    return edit;
}

// Only the second and third image slots are filled, from "help hint_n_w.bmp" and "help hint_d.bmp"
// in the skin's Common/ folder. The other slots are left empty.
CSkinButton* MakeHelpButton(const SettingsServices& services, QWidget* parent, int id) {
    auto* button = new CSkinButton(parent);
    const SkinFolders folders = services.pages.host.skinFolders();
    const QString folder = QStringLiteral("Common/");
    button->SetButtonImages({}, SkinFile(folders, folder, QStringLiteral("help hint_n_w.bmp")),
                            SkinFile(folders, folder, QStringLiteral("help hint_d.bmp")), {}, {}, {});
    button->SetButtonTip(Text(services, "IDS_HELP"));
    button->setObjectName(QStringLiteral("control%1").arg(id));
    button->setFixedSize(kHelpButtonSize, kHelpButtonSize);
    return button;
}

// Help pages open in size mode 1.
void OpenServiceHelp(SettingsServices& services, QWidget* parent, const char* file, const char* titleKey) {
    OpenHelp(services.pages, parent, QString::fromLatin1(file), Text(services, titleKey), kHelpSizeMode);
}

QString ServiceHelpPath(const SettingsServices& services, const char* file) {
    const QString folder = services.pages.host.helpFolder();
    if (folder.isEmpty()) return {};
    // No separator is added: a folder "H/" and the file "a.html" give "H/a.html".
    return folder + QString::fromLatin1(file);
}

void PaintWhite(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    // Without auto-fill a child widget does not paint its Window colour, and the page would not
    // show white.
    widget->setAutoFillBackground(true);
}

}  // namespace kolm::manager
