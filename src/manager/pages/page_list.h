#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <vector>

class QTableView;
class QWidget;

namespace kolm::manager {

class CSkinButton;
class CTextLabel;
class MainWindowHost;

// What one row of a page's list shows beside its image: the first text (a running number on the
// lists that count their rows), then the person as a name (the account when there is none), the
// account itself and the time.
struct PersonCells {
    QString first;
    QString name;
    QString account;
    QString time;
};

// The lists of the call history, voicemail and recorded messages pages share one layout: a row
// image, a first text column, "IDS_NICKNAME", "IDS_ACCOUNT_NAME" and "IDS_TIME". The first column
// either counts the rows from 1 (no header) or shows a text of the row under its own header.
class PersonListModel : public QAbstractTableModel {
public:
    static constexpr int kColumns = 5;

    // An empty `firstHeaderKey` makes the first column the running number.
    PersonListModel(const MainWindowHost& host, QString firstHeaderKey, std::vector<QIcon> icons,
                    QObject* parent = nullptr);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The row changed in place: its look follows.
    void rowChanged(int row);

protected:
    // The index into the icons of the row's image; outside them: no image.
    virtual int iconOf(int row) const = 0;
    // What column 0 gives under Qt::UserRole (the row's kind or state, for tests and callers).
    virtual QVariant valueOf(int row) const = 0;
    virtual PersonCells cellsOf(int row) const = 0;

private:
    const MainWindowHost& host_;
    QString firstHeaderKey_;
    std::vector<QIcon> icons_;
};

// A PersonListModel over a vector of rows, replaced whole or changed in place.
template <class Row>
class PersonRowsModel : public PersonListModel {
public:
    using PersonListModel::PersonListModel;

    void setRows(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    const std::vector<Row>& rows() const { return rows_; }
    std::vector<Row>& rows() { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }

protected:
    const Row& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

private:
    std::vector<Row> rows_;
};

// A row image of the installation (bitmap resource `id`, black standing for the transparent parts),
// or the drawn one when the installation lacks it.
QIcon ResourceRowIcon(const std::filesystem::path& installFolder, int id, const std::function<QIcon()>& drawn);

// The page's caption label as the list pages show it: centred on a grey band.
CTextLabel* MakePageCaption(QWidget* page, const QString& text);

// Gives the list its id, its model and the list pages' look: whole rows selected, no editing, a
// grid, no row header, texts cut with an ellipsis instead of a horizontal scroll bar.
void SetUpPersonList(QTableView& list, int id, QAbstractItemModel& model, bool severalRows);

// How the list's width is shared, in twentieths after the image column: the first text column (at
// least as wide as `firstAtLeast`), the name and the account; the time takes the rest.
struct PersonColumnShares {
    int first;
    int name;
    int account;
    QString firstAtLeast;
};
void FitPersonColumns(QTableView& list, const PersonColumnShares& shares);

// A skinned button of a list page: its id, skin sub-folder ("VoiceMail/"), image base ("play") and
// tooltip key.
struct PageButton {
    int id;
    const char* folder;
    const char* base;
    const char* tip;
};

// The buttons of a list page, made from a table, found by id and laid out in the table's order.
class PageButtons {
public:
    PageButtons(QWidget* page, const MainWindowHost& host, std::span<const PageButton> table);
    // Null for an id that is none of the page's.
    CSkinButton* button(int id) const;
    const std::vector<QWidget*>& inOrder() const { return inOrder_; }

private:
    std::map<int, CSkinButton*> byId_;
    std::vector<QWidget*> inOrder_;
};

// Lays out a list page top down: the caption across the page, the buttons in a row below it;
// gives the top of what comes under the buttons.
int LayOutCaptionAndButtons(QWidget& page, CTextLabel& caption, const std::vector<QWidget*>& buttons);

}  // namespace kolm::manager
