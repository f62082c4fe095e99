#pragma once

#include <QDialog>
#include <QStringList>
#include <filesystem>
#include <functional>
#include <set>
#include <string_view>
#include <vector>

#include "frame/window/main_window_host.h"

class QPushButton;
class QStackedWidget;

namespace kolm::manager {

class CSettingsPropertyPage;
class CSkinTabCtrl;

// The modal sheet of the detailed settings: a skinned tab strip over the pages, and OK, Cancel and
// Apply below them, with the set-up wizard's button at the left end when the wizard is installed.
//
// A page is loaded each time it becomes the current one. Apply is active while any page is marked
// modified. Apply and OK apply every page that was shown, in page order; the first page that
// refuses becomes the current one (its input kept) and the sheet stays open. Cancel, Esc and the
// window's close button write nothing.
class CCustomPropertySheet final : public QDialog {
public:
    static constexpr int kWizardButtonId = 3126;
    static constexpr std::string_view kWizardProgram = "ZIVIrezav.exe";
    static constexpr int kNormalTabBitmap = 155;
    static constexpr int kSelectedTabBitmap = 154;
    static constexpr int kTabCapWidth = 3;

    // Starts a program file without arguments and without a shell; false when it did not start.
    using ProgramStarter = std::function<bool(const std::filesystem::path& program)>;
    static bool StartDetached(const std::filesystem::path& program);

    explicit CCustomPropertySheet(MainWindowHost& host, QWidget* parent = nullptr,
                                  ProgramStarter starter = &CCustomPropertySheet::StartDetached);
    ~CCustomPropertySheet() override;

    // Adds a page (the sheet takes it) under its title; in the order the tabs show them.
    void AddPage(CSettingsPropertyPage* page, const QString& title);
    // The tab that is current when the sheet opens.
    void setInitialPage(int index) { initialPage_ = index; }
    // Adds a button that ends the sheet with MainWindowHost::kOpenMainWindow after applying the pages
    // like OK: the way from the settings sheet alone to the main window.
    QPushButton* offerMainWindow(const QString& text);

    // Apply's work: true when every page that was shown accepted its values.
    bool applyPages();
    // Makes a page the current one and loads it.
    void setCurrentPage(int index);
    // The middleware has read the settings again: an open dial-mode page shows the stored values.
    void settingsReloaded();
    // Sound devices came or went: every page that lists them looks again.
    void devicesChanged();

    const QStringList& titles() const { return titles_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    CSettingsPropertyPage* page(int index) const;
    int currentIndex() const;
    CSkinTabCtrl* tabs() const { return tabs_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* applyButton() const { return apply_; }
    QPushButton* wizardButton() const { return wizard_; }
    std::filesystem::path wizardPath() const;

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Shows the page of the tab; `load`: as a newly chosen page (not when it is shown for a refusal).
    void showPage(int index, bool load);
    void refreshApply();
    void startWizard();

    MainWindowHost& host_;
    ProgramStarter starter_;
    QStringList titles_;
    std::vector<CSettingsPropertyPage*> pages_;
    // Pages that were shown since the sheet opened: only they are applied or cancelled.
    std::set<int> shown_;
    int initialPage_ = 0;
    bool opened_ = false;
    bool switching_ = false;

    CSkinTabCtrl* tabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QPushButton* wizard_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* apply_ = nullptr;
    QPushButton* openMainWindow_ = nullptr;
};

}  // namespace kolm::manager
