#pragma once

#include "settings/settings_services.h"

namespace kolm::manager {

// The settings pages' boxes as real modal dialogs; the host gives the password box its texts.
class ModalSettingsDialogs final : public SettingsDialogs {
public:
    explicit ModalSettingsDialogs(const MainWindowHost& host) : host_(host) {}

    void warning(QWidget* parent, const QString& caption, const QString& text) override;
    void notice(QWidget* parent, const QString& text) override;
    bool askYesNo(QWidget* parent, const QString& caption, const QString& text) override;
    std::optional<QString> browseForFolder(QWidget* parent, const QString& title) override;
    std::optional<QString> openFile(QWidget* parent, const QString& filter) override;
    std::optional<int> askPassword(QWidget* parent, int current) override;

private:
    const MainWindowHost& host_;
};

}  // namespace kolm::manager
