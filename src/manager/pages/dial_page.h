#pragma once

#include <QString>
#include <array>
#include <map>
#include <vector>

#include "frame/window/manager_page.h"
#include "pages/page_services.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace kolm::manager {

class CCallControlBar;
class CFilteredEdit;
class CSkinButton;
class CTextLabel;

// The combo's text for a country: with a traditional-Chinese system locale the name and the
// description, elsewhere the name alone.
QString CountryEntryText(const Country& country, bool traditionalChinese);

// Types a telephone number on a keypad, puts a country's international prefix in front and calls
// it through the call-control bar.
class CDialPage final : public ManagerPage {
public:
    static constexpr int kNumberId = 3041;
    static constexpr int kClearId = 3042;
    static constexpr int kCountryId = 3043;
    static constexpr int kCountryCodeId = 3044;
    static constexpr int kApplyId = 3045;
    static constexpr int kHelpId = 3110;

    // `traditionalChinese`: the system locale is Chinese (Taiwan).
    CDialPage(PageServices& services, bool traditionalChinese, QWidget* parent);

    void showPage() override;
    void reload() override {}
    void pageNotice(PageNotice notice) override;

    // A keypad key: types its character at the caret and tells the middleware.
    void pressKey(QChar key);
    void chooseCountry(int index);
    void applyCountryCode();
    void clearNumber();
    void openHelp();

    QString number() const;
    CFilteredEdit* numberEdit() const { return number_; }
    QLineEdit* countryCodeEdit() const { return countryCode_; }
    QComboBox* countries() const { return countryList_; }
    CCallControlBar* callBar() const { return bar_; }
    CSkinButton* button(int id) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageServices& services_;
    std::vector<Country> countries_;
    CTextLabel* caption_;
    QComboBox* countryList_;
    QLineEdit* countryCode_;
    CFilteredEdit* number_;
    CCallControlBar* bar_;
    std::map<int, CSkinButton*> buttons_;
    std::map<QString, QLabel*> labels_;
};

// The keypad's keys: id, skin file name and the character typed.
struct KeypadKey {
    int id;
    const char* file;
    char character;
};
extern const std::array<KeypadKey, 12> kKeypadKeys;

}  // namespace kolm::manager
