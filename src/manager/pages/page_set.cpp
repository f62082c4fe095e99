/*
 * Builds the manager's pages and the services they share, and passes middleware notices on to the
 * main window. PageSet owns the contact directory and, when no dialogs are given, its own modal
 * dialogs. Its factory lambda turns a page kind into a page built on those services; any other
 * kind gets a captioned placeholder. MainWindowNotifier drops calls until its window is set.
 */
#include "page_set.h"

#include "frame/window/manager_dlg.h"
#include "frame/window/page_table.h"
#include "frame/window/unbuilt_page.h"
#include "pages/call_history_page.h"
#include "pages/dial_page.h"
#include "pages/modal_page_dialogs.h"
#include "pages/phonebook_page.h"
#include "pages/recorded_messages_page.h"
#include "pages/voicemail_page.h"

namespace kolm::manager {

// Before setWindow the notice is dropped, not queued.
void MainWindowNotifier::NotifyMiddleware(shared::ChangeCode code, platform::LParam value) {
    if (window_ != nullptr) window_->NotifyMiddleware(code, value);
}

void MainWindowNotifier::SetVoicemailButtonState(bool unheard) {
    if (window_ != nullptr) window_->SetVoicemailButtonState(unheard);
}

namespace {
// Picks the caller's dialogs when given, else the owned ones; the constructor leaves ownDialogs_
// empty only when `dialogs` is non-null.
PageDialogs& DialogsOf(std::unique_ptr<PageDialogs>& own, PageDialogs* given) {
    return given != nullptr ? *given : *own;
}
}  // namespace

// ownDialogs_ is declared before services_, so it already exists when DialogsOf dereferences it.
PageSet::PageSet(MainWindowHost& host, ProfileStore& store, MiddlewareNotifier& notifier, Options options,
                 PageDialogs* dialogs)
    : ownDialogs_(dialogs == nullptr ? std::make_unique<ModalPageDialogs>(host) : nullptr),
      services_{host, store, notifier, DialogsOf(ownDialogs_, dialogs), contacts_, options.gateway},
      options_(options) {}

PageSet::~PageSet() = default;

PageFactory PageSet::factory() {
    return [this](PageKind kind, QWidget* parent) -> std::unique_ptr<ManagerPage> {
        switch (kind) {
            case PageKind::Phonebook: return std::make_unique<CPhonebookPage>(services_, parent);
            case PageKind::CallHistory: return std::make_unique<CCallHistoryPage>(services_, parent);
            case PageKind::Dial: return std::make_unique<CDialPage>(services_, options_.traditionalChinese, parent);
            case PageKind::Voicemail: return std::make_unique<CVoiceMailPage>(services_, parent);
            case PageKind::RecordedMessages: return std::make_unique<CRecordedMessagesPage>(services_, parent);
            // Any other kind shows its translated tooltip text as a placeholder; the key is copied
            // with its length because a string_view need not end in a null.
            default: {
                const std::string_view key = PageEntryOf(kind).tooltipKey;
                return std::make_unique<UnbuiltPage>(
                    services_.host.uiString(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))), parent);
            }
        }
    };
}

// A case-sensitive prefix test: "zh_TW.UTF-8", "zh-TW" and "zh_Hant_HK" match; "zh_CN" and "zh_tw"
// do not.
bool IsTraditionalChineseLocale(const QString& locale) {
    return locale.startsWith(QLatin1String("zh_TW")) || locale.startsWith(QLatin1String("zh-TW")) ||
           locale.startsWith(QLatin1String("zh_Hant"));
}

}  // namespace kolm::manager
