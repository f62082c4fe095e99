#pragma once

#include <QString>

#include "frame/window/manager_page.h"

class QLabel;

namespace kolm::manager {

// Stands in for a page that this build does not have yet: an empty page with the page's caption;
// reloads and notices find nothing to do.
class UnbuiltPage final : public ManagerPage {
public:
    UnbuiltPage(const QString& caption, QWidget* parent);

    void showPage() override { show(); }
    void reload() override {}
    void pageNotice(PageNotice) override {}

    QString caption() const;

private:
    QLabel* caption_;
};

}  // namespace kolm::manager
