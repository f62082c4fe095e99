#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "frame/window/main_window_host.h"
#include "settings/settings_property_page.h"

namespace kolm::manager {

class CCustomPropertySheet;

// The pages the settings sheet can hold.
enum class SheetPageKind {
    ServiceSet,       // CServiceSetPage: unanswered calls, gateway handset
    ServiceSet4P,     // CServiceSet4PPage: unanswered calls, other handsets
    ServiceTel6P,     // CServiceTel6PPage: the telephone line (gateway handset)
    TelephoneSetup,   // CSettingPage: ring tones, greeting, devices, start-up
    DialingMode,      // CDialModePage
    Information,      // CInfoPage
};

struct SheetPageEntry {
    SheetPageKind kind;
    const char* titleKey;
};

// The sheet's pages in tab order for this start: the unanswered-call pages only with the
// answering machine's interface (HASVOICEMAIL at start), the telephone-line page only on a gateway
// handset.
std::vector<SheetPageEntry> SheetPageList(const SettingsStart& start);

// The tab of each later page, for opening the sheet at it; 0 for a page the sheet does not hold.
struct SheetPageIndex {
    int initial = 0;
    int telephoneSettings = 0;
    int telephoneSetup = 0;
    int dialingMode = 0;
    int information = 0;
};
SheetPageIndex SheetPageIndexOf(const SettingsStart& start);

// Makes the page of a kind.
std::unique_ptr<CSettingsPropertyPage> MakeSheetPage(SheetPageKind kind, SettingsServices& services);

// Fills a sheet with this start's pages under their titles.
void AddSheetPages(CCustomPropertySheet& sheet, SettingsServices& services);

// Runs the settings sheet modally at `initialPage`; `openMainWindowText` not empty: it also offers
// the main window (the settings sheet alone). Its result (MainWindowHost::kOpenMainWindow when the
// main window was asked for). `open` is told of the sheet while it runs (and of null after).
int RunSettingsSheet(SettingsServices& services, int initialPage, QWidget* parent,
                     const QString& openMainWindowText = {},
                     const std::function<void(CCustomPropertySheet*)>& open = {});

}  // namespace kolm::manager
