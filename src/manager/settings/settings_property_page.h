#pragma once

#include <QWidget>
#include <functional>

#include "settings/settings_services.h"

namespace kolm::manager {

// A page of the settings sheet. Its values live in the page and are read from the settings files
// each time the page becomes the sheet's current one; a change marks the page modified, which
// makes the sheet's Apply active; Apply and OK validate and then save and notify, or show the first
// failing message and keep the sheet on the page; Cancel writes nothing.
class CSettingsPropertyPage : public QWidget {
public:
    CSettingsPropertyPage(SettingsServices& services, QWidget* parent = nullptr);

    // Loads the values and shows them; also when the page comes back after another one.
    virtual void OnSetActive() = 0;
    // Validates, then saves what changed and notifies the middleware. False: a message was shown
    // and the sheet stays on this page with the user's input intact.
    virtual bool OnApply() = 0;
    // The sheet is left with Cancel: nothing is written (a page may stop its sound here).
    virtual void OnCancel() {}
    // Sound devices came or went while the sheet is open.
    virtual void OnDevicesChanged() {}

    // Marks the page modified (Apply becomes active) or not.
    void SetModified(bool modified = true);
    bool isModified() const { return modified_; }
    // Told whenever the modified mark changes; the sheet enables Apply from it.
    void setModifiedHandler(std::function<void(bool modified)> handler) { modifiedHandler_ = std::move(handler); }

protected:
    SettingsServices& services() const { return services_; }
    ProfileStore& store() const { return services_.pages.store; }
    QString text(const char* key) const;
    void notify(shared::ChangeCode code, platform::LParam value = 0) const;
    // The exclamation box captioned with the language text of IDS_ERROR.
    void showError(const QString& message);

private:
    SettingsServices& services_;
    bool modified_ = false;
    std::function<void(bool)> modifiedHandler_;
};

}  // namespace kolm::manager
