/*
 * Holds what the settings pages share and ties them to the main window. The factory makes the
 * settings page and remembers it, and runSheet opens the property sheet and remembers that. Volume
 * notices, reloads and device changes are passed to whichever of the two was recorded. Dialogs
 * come from the caller, or, when none are given, from modal dialogs that the set creates and
 * keeps.
 */
#include "settings_set.h"

#include "settings/custom_property_sheet.h"
#include "settings/handset_speaker_volume.h"
#include "settings/main_set_page.h"
#include "settings/sheet_pages.h"

namespace kolm::manager {

namespace {
// The constructor creates the owned dialogs exactly when none are given, so the chosen reference
// always has an object behind it.
SettingsDialogs& DialogsOf(std::unique_ptr<SettingsDialogs>& own, SettingsDialogs* given) {
    return given != nullptr ? *given : *own;
}
}  // namespace

SettingsSet::SettingsSet(PageServices& pages, SettingsStart start, HandsetSpeakerVolume* volume,
                         SettingsDialogs* dialogs, TelephoneSetupSystem* telephone)
    : ownDialogs_(dialogs == nullptr ? std::make_unique<ModalSettingsDialogs>(pages.host) : nullptr),
      services_{pages, DialogsOf(ownDialogs_, dialogs), start, telephone},
      volume_(volume) {}

SettingsSet::~SettingsSet() = default;

PageFactory SettingsSet::factory(PageFactory others) {
    return [this, others = std::move(others)](PageKind kind, QWidget* parent) -> std::unique_ptr<ManagerPage> {
        // Other kinds go to the chained factory; without one the result is null.
        if (kind != PageKind::Settings) return others ? others(kind, parent) : nullptr;
        auto page = std::make_unique<CMainSetPage>(services_, volume_, parent);
        // Each new settings page replaces the remembered one, whose volume onNotice refreshes.
        page_ = page.get();
        return page;
    };
}

int SettingsSet::runSheet(MainWindowHost::SheetStart start, QWidget* parent, bool settingsOnly) {
    const SheetPageIndex index = SheetPageIndexOf(services_.start);
    // Opening on the information page uses its index; any other start uses the initial index, and
    // both come from the layout the start flags determine.
    const int initialPage =
        start == MainWindowHost::SheetStart::InformationPage ? index.information : index.initial;
    const QString openMainWindow =
        settingsOnly ? services_.pages.host.uiString(QStringLiteral("IDS_OPEN_MANAGER")) : QString();
    return RunSettingsSheet(services_, initialPage, parent, openMainWindow,
                            [this](CCustomPropertySheet* sheet) { sheet_ = sheet; });
}

bool SettingsSet::onNotice(const platform::Message& message) {
    // Other messages return false so the caller can try other handlers; a volume notice counts as
    // handled even with no page.
    if (!HandsetSpeakerVolume::isChangeNotice(message)) return false;
    if (page_ != nullptr) page_->refreshVolume();
    return true;
}

void SettingsSet::settingsReloaded() {
    if (sheet_ != nullptr) sheet_->settingsReloaded();
}

void SettingsSet::devicesChanged() {
    if (sheet_ != nullptr) sheet_->devicesChanged();
}

}  // namespace kolm::manager
