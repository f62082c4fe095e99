#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>

#include "pages/page_services.h"

namespace kolm::manager {

// The phonebook's rows over the contact directory. Names, telephone numbers and speed-dial numbers
// are edited in place: each edit is written to the settings file and the middleware is rung (1830).
class PhonebookModel : public QAbstractTableModel {
public:
    enum class Column { Status, Nickname, Account, Phone, SpeedDial };
    static constexpr int kSpeedDialLength = 2;
    static constexpr int kPhoneLength = 15;

    explicit PhonebookModel(PageServices& services, QObject* parent = nullptr);

    // Reads the friends again.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The column of a model column index (the telephone column exists only with the gateway).
    Column columnAt(int column) const;
    int columnOf(Column column) const;

    const Contact* contactAt(int row) const;
    // What a call or a profile request uses for a row: the handle, or else its telephone number.
    QString selectionValue(int row) const;

    void rename(int row, const QString& name);
    void setPhone(int row, const QString& number);
    void setSpeedDial(int row, const QString& number);
    void setBlocked(int row, bool blocked);
    void removeContact(int row);

    // A telephone number as stored: leading zeros go, unless nothing else is left.
    static QString StoredPhoneNumber(const QString& typed);

private:
    void changed(int row, Column column);

    PageServices& services_;
    std::array<QIcon, 10> statusIcons_;
    QIcon blockedIcon_;
};

}  // namespace kolm::manager
