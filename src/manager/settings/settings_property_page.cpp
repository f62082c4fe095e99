/*
 * The base of the settings pages: it holds the shared services and the modified mark, and offers
 * helpers for language texts, middleware notices and error boxes.
 */
#include "settings_property_page.h"

namespace kolm::manager {

CSettingsPropertyPage::CSettingsPropertyPage(SettingsServices& services, QWidget* parent)
    : QWidget(parent), services_(services) {}

void CSettingsPropertyPage::SetModified(bool modified) {
    // Setting the mark it already has does nothing, so the handler hears only real changes.
    if (modified_ == modified) return;
    modified_ = modified;
    if (modifiedHandler_) modifiedHandler_(modified);
}

QString CSettingsPropertyPage::text(const char* key) const {
    return services_.pages.host.uiString(QString::fromLatin1(key));
}

void CSettingsPropertyPage::notify(shared::ChangeCode code, platform::LParam value) const {
    services_.pages.notifier.NotifyMiddleware(code, value);
}

void CSettingsPropertyPage::showError(const QString& message) {
    services_.dialogs.warning(this, text("IDS_ERROR"), message);
}

}  // namespace kolm::manager
