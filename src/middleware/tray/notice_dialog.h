#pragma once

#include <QDialog>
#include <memory>

#include "core/ui_language.h"

namespace kolm::middleware {

// The set-up check list shown when the handset or Skype is not ready: fixed texts, no logic.
class NoticeDialog : public QDialog {
public:
    explicit NoticeDialog(UiLanguage language, QWidget* parent = nullptr);
};

// Keeps at most one notice dialog open; showing it again replaces the open one.
class NoticeDialogSlot {
public:
    void show(UiLanguage language);
    void close();
    NoticeDialog* current() const { return dialog_.get(); }

private:
    std::unique_ptr<NoticeDialog> dialog_;
};

}  // namespace kolm::middleware
