#pragma once

#include "settings/settings_services.h"

namespace kolm::manager {

// The settings pages' boxes as real modal dialogs.
class ModalSettingsDialogs final : public SettingsDialogs {
public:
    void warning(QWidget* parent, const QString& caption, const QString& text) override;
    void notice(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> browseForFolder(QWidget* parent, const QString& title) override;
    std::optional<QString> openFile(QWidget* parent, const QString& filter) override;
};

}  // namespace kolm::manager
