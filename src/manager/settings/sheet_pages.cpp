/*
 * Builds the settings sheet's set of pages from the start settings and runs the sheet.
 * SheetPageList decides which page kinds appear and in what tab order. SheetPageIndexOf and
 * AddSheetPages both work from that one list, so the tab numbers used to open the sheet at a page
 * match the pages that were added. MakeSheetPage turns each kind into its page object.
 * RunSettingsSheet fills a sheet held on the stack, runs it modally and tells an optional observer
 * about the sheet while it runs.
 */
#include "sheet_pages.h"

#include <QLabel>
#include <QVBoxLayout>

#include "pages/info_page.h"
#include "settings/custom_property_sheet.h"
#include "settings/dial_mode_page.h"
#include "settings/service_set4p_page.h"
#include "settings/service_set_page.h"
#include "settings/service_tel6p_page.h"
#include "settings/setting_page.h"

namespace kolm::manager {

namespace {

// The information page as a sheet page: it shows and keeps nothing to apply.
class InformationSheetPage final : public CSettingsPropertyPage {
public:
    // Wraps CInfoPage at a fixed 480×440 with no margins; its second option flag is the inverse of
    // start.zembra.
    InformationSheetPage(SettingsServices& services, QWidget* parent = nullptr)
        : CSettingsPropertyPage(services, parent) {
        // White as the other pages and the pictures on it.
        setAutoFillBackground(true);
        QPalette white = palette();
        white.setColor(QPalette::Window, Qt::white);
        setPalette(white);
        auto* info = new CInfoPage(services.pages.host, services.pages.store,
                                   {services.pages.host.settingsOnly(), !services.start.zembra}, this);
        info->setFixedSize(480, 440);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(info);
    }
    // There is nothing to load when the page becomes active and nothing to store, so apply just
    // reports success.
    void OnSetActive() override {}
    bool OnApply() override { return true; }
};

// Returns the index of the first entry of the kind. A kind missing from the list gives 0, the
// first tab, so opening the sheet at an absent page lands on its first page.
int IndexOf(const std::vector<SheetPageEntry>& list, SheetPageKind kind) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind == kind) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace

// Example: hasVoicemail with gateway gives ServiceSet, ServiceTel6P, TelephoneSetup, DialingMode
// and Information on tabs 0–4. hasVoicemail without gateway gives ServiceSet4P and then the last
// three on tabs 0–3. Without voicemail only the last three are listed, on tabs 0–2, whatever
// gateway says.
std::vector<SheetPageEntry> SheetPageList(const SettingsStart& start) {
    std::vector<SheetPageEntry> list;
    if (start.hasVoicemail) {
        if (start.gateway) {
            list.push_back({SheetPageKind::ServiceSet, "IDS_SKYPEPHONE_SETTINGS"});
            list.push_back({SheetPageKind::ServiceTel6P, "IDS_TELEPHONE_SETTINGS"});
        } else {
            list.push_back({SheetPageKind::ServiceSet4P, "IDS_SKYPEPHONE_SETTINGS"});
        }
    }
    list.push_back({SheetPageKind::TelephoneSetup, "IDS_TELEPHONE_SETUP"});
    list.push_back({SheetPageKind::DialingMode, "IDS_DIALING_MODE"});
    list.push_back({SheetPageKind::Information, "IDS_UTILITY_INFORMATION"});
    return list;
}

// Traced for a voicemail start without a gateway: telephoneSettings is 0 because ServiceTel6P is
// absent, telephoneSetup is 1, dialingMode is 2 and information is 3.
SheetPageIndex SheetPageIndexOf(const SettingsStart& start) {
    const std::vector<SheetPageEntry> list = SheetPageList(start);
    return {0, IndexOf(list, SheetPageKind::ServiceTel6P), IndexOf(list, SheetPageKind::TelephoneSetup),
            IndexOf(list, SheetPageKind::DialingMode), IndexOf(list, SheetPageKind::Information)};
}

std::unique_ptr<CSettingsPropertyPage> MakeSheetPage(SheetPageKind kind, SettingsServices& services) {
    switch (kind) {
    case SheetPageKind::DialingMode: return std::make_unique<CDialModePage>(services);
    case SheetPageKind::Information: return std::make_unique<InformationSheetPage>(services);
    case SheetPageKind::ServiceSet: return std::make_unique<CServiceSetPage>(services);
    case SheetPageKind::ServiceSet4P: return std::make_unique<CServiceSet4PPage>(services);
    case SheetPageKind::ServiceTel6P: return std::make_unique<CServiceTel6PPage>(services);
    case SheetPageKind::TelephoneSetup: return std::make_unique<CSettingPage>(services);
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

void AddSheetPages(CCustomPropertySheet& sheet, SettingsServices& services) {
    for (const SheetPageEntry& entry : SheetPageList(services.start)) {
        // release() hands each page to the sheet; the title is looked up through the host's UI
        // strings by the entry's key.
        sheet.AddPage(MakeSheetPage(entry.kind, services).release(),
                      services.pages.host.uiString(QString::fromLatin1(entry.titleKey)));
    }
}

int RunSettingsSheet(SettingsServices& services, int initialPage, QWidget* parent, const QString& openMainWindowText,
                     const std::function<void(CCustomPropertySheet*)>& open) {
    CCustomPropertySheet sheet(services.pages.host, parent);
    AddSheetPages(sheet, services);
    sheet.setInitialPage(initialPage);
    if (!openMainWindowText.isEmpty()) sheet.offerMainWindow(openMainWindowText);
    // The sheet is a local object, so the observer gets its pointer before exec and null after
    // exec, before the sheet is destroyed at return.
    if (open) open(&sheet);
    const int result = sheet.exec();
    if (open) open(nullptr);
    return result;
}

}  // namespace kolm::manager
