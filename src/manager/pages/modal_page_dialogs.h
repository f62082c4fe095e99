#pragma once

#include "pages/page_services.h"

namespace kolm::manager {

// The pages' boxes as real modal dialogs.
class ModalPageDialogs final : public PageDialogs {
public:
    explicit ModalPageDialogs(const MainWindowHost& host) : host_(host) {}

    bool confirm(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> askText(QWidget* parent, const TextRequest& request) override;
    std::optional<int> chooseHeldCall(QWidget* parent, const std::vector<HeldCallRow>& calls) override;
    void showHelp(QWidget* parent, const QString& file, const QString& title, int sizeMode) override;
    void question(QWidget* parent, const QString& title, const QString& text) override;
    std::optional<QString> askMessageName(QWidget* parent, const QString& folder, const QStringList& names,
                                          const QString& proposed) override;

private:
    const MainWindowHost& host_;
};

// Opens the help page `file` of the help folder, or says there is no help when the folder is empty.
void OpenHelp(PageServices& services, QWidget* parent, const QString& file, const QString& title, int sizeMode);

}  // namespace kolm::manager
