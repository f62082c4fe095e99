/*
 * Presents the shared contact directory as a table and writes each change back. An edited name,
 * number, speed dial or block flag is changed in the directory's contact, written to the profile
 * store, announced to views with dataChanged and rung to the middleware with kContactsChanged. The
 * telephone column exists only with a gateway, so columnAt and columnOf translate between view
 * columns and Column values. Removing a contact takes its row out of the directory and deletes the
 * friend from the store.
 */
#include "phonebook_model.h"

#include <QPainter>
#include <QPixmap>

#include "frame/window/status_icon.h"
#include "frame/window/status_icon_image.h"
#include "shared/settings_keys.h"

namespace kolm::manager {

namespace ini = shared::ini;
using shared::ChangeCode;

namespace {

// A red "no entry" badge for a blocked contact.
QIcon BlockedIcon() {
    // A 16-pixel transparent pixmap: a white disc ringed in dark red, with a diagonal stroke
    // across it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xB0, 0x20, 0x20), 2));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(2, 2, 12, 12));
    painter.drawLine(QPointF(4.5, 11.5), QPointF(11.5, 4.5));
    return QIcon(pixmap);
}

}  // namespace

PhonebookModel::PhonebookModel(PageServices& services, QObject* parent)
    : QAbstractTableModel(parent), services_(services), blockedIcon_(BlockedIcon()) {
    // All ten slots are filled once here, so data() only indexes them.
    for (int i = 0; i < static_cast<int>(statusIcons_.size()); ++i) {
        statusIcons_[static_cast<std::size_t>(i)] = StatusIconImage(i);
    }
}

void PhonebookModel::reload() {
    // The reset brackets the reload so that views drop their indices into the old contact list.
    beginResetModel();
    services_.contacts.load(services_.store);
    endResetModel();
}

int PhonebookModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(services_.contacts.contacts().size());
}

int PhonebookModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Status, name, account and speed dial, plus the telephone column with a gateway.
    return services_.gateway ? 5 : 4;
}

PhonebookModel::Column PhonebookModel::columnAt(int column) const {
    // Without a gateway, view column 3 is the speed dial: columnAt(3) gives SpeedDial, and Phone
    // is never returned.
    if (!services_.gateway && column >= static_cast<int>(Column::Phone)) return Column::SpeedDial;
    return static_cast<Column>(column);
}

int PhonebookModel::columnOf(Column column) const {
    // The inverse of columnAt: without a gateway Phone has no column (-1) and SpeedDial sits at 3.
    if (column == Column::Phone && !services_.gateway) return -1;
    if (column == Column::SpeedDial && !services_.gateway) return static_cast<int>(Column::Phone);
    return static_cast<int>(column);
}

const Contact* PhonebookModel::contactAt(int row) const {
    const auto& contacts = services_.contacts.contacts();
    // Out-of-range rows, including -1 for no selection, give null, and callers stop on that.
    return row >= 0 && row < static_cast<int>(contacts.size()) ? &contacts[static_cast<std::size_t>(row)] : nullptr;
}

QString PhonebookModel::selectionValue(int row) const {
    const Contact* contact = contactAt(row);
    if (contact == nullptr) return {};
    // A friend without a handle is reached by its telephone number.
    return contact->handle.isEmpty() ? contact->phone : contact->handle;
}

QVariant PhonebookModel::data(const QModelIndex& index, int role) const {
    const Contact* contact = contactAt(index.row());
    if (contact == nullptr) return {};
    const Column column = columnAt(index.column());
    if (role == Qt::DecorationRole && column == Column::Status) {
        // A blocked contact shows the blocked badge instead of its status icon.
        if (contact->blocked) return blockedIcon_;
        return statusIcons_[static_cast<std::size_t>(StatusIconIndexForCode(static_cast<int>(contact->status)))];
    }
    if (role == Qt::ToolTipRole && column == Column::Nickname) return contact->name;
    // Only the display and edit roles reach the texts; the status column has none.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (column) {
        case Column::Status: return {};
        case Column::Nickname: return contact->name;
        case Column::Account: return contact->handle;
        case Column::Phone: return contact->phone;
        case Column::SpeedDial: return contact->speedDial;
    }
    return {};
}

QVariant PhonebookModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (columnAt(section)) {
        case Column::Status: return QString();
        case Column::Nickname: return services_.host.uiString(QStringLiteral("IDS_NICKNAME"));
        case Column::Account: return services_.host.uiString(QStringLiteral("IDS_ACCOUNT_NAME"));
        case Column::Phone: return services_.host.uiString(QStringLiteral("IDS_PHONENO"));
        case Column::SpeedDial: return services_.host.uiString(QStringLiteral("IDS_SPEEDDIAL"));
    }
    return {};
}

Qt::ItemFlags PhonebookModel::flags(const QModelIndex& index) const {
    // The name, telephone and speed-dial cells are editable; the account and status cells are not.
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    const Column column = columnAt(index.column());
    if (column == Column::Nickname || column == Column::Phone || column == Column::SpeedDial) {
        flags |= Qt::ItemIsEditable;
    }
    return flags;
}

bool PhonebookModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || contactAt(index.row()) == nullptr) return false;
    const QString text = value.toString();
    switch (columnAt(index.column())) {
        // Each accepted edit goes through the same setters as the page's commands, so the
        // truncation, the storing and the middleware notice happen here too.
        case Column::Nickname: rename(index.row(), text); return true;
        case Column::Phone: setPhone(index.row(), text); return true;
        case Column::SpeedDial: setSpeedDial(index.row(), text); return true;
        default: return false;
    }
}

QString PhonebookModel::StoredPhoneNumber(const QString& typed) {
    qsizetype zeros = 0;
    while (zeros < typed.size() && typed[zeros] == QLatin1Char('0')) ++zeros;
    return zeros == typed.size() ? typed : typed.mid(zeros);
}

void PhonebookModel::changed(int row, Column column) {
    // Only the one changed cell is redrawn; the middleware notice carries no value.
    const QModelIndex cell = index(row, columnOf(column));
    emit dataChanged(cell, cell);
    services_.notifier.NotifyMiddleware(ChangeCode::kContactsChanged, 0);
}

void PhonebookModel::rename(int row, const QString& name) {
    Contact& contact = services_.contacts.contacts()[static_cast<std::size_t>(row)];
    contact.name = name;
    services_.store.SetDisplayName({}, contact.handle, name);
    changed(row, Column::Nickname);
}

void PhonebookModel::setPhone(int row, const QString& number) {
    Contact& contact = services_.contacts.contacts()[static_cast<std::size_t>(row)];
    // The number is cut to 15 characters before the zeros go: "0012345" is stored as "12345".
    contact.phone = StoredPhoneNumber(number.left(kPhoneLength));
    services_.store.SetContactValue({}, contact.handle, ini::section::kCellPhone, contact.phone);
    changed(row, Column::Phone);
}

void PhonebookModel::setSpeedDial(int row, const QString& number) {
    Contact& contact = services_.contacts.contacts()[static_cast<std::size_t>(row)];
    // The speed dial keeps at most two characters, leading zeros included.
    contact.speedDial = number.left(kSpeedDialLength);
    services_.store.SetContactValue({}, contact.handle, ini::section::kSpeedDial, contact.speedDial);
    changed(row, Column::SpeedDial);
}

void PhonebookModel::setBlocked(int row, bool blocked) {
    Contact& contact = services_.contacts.contacts()[static_cast<std::size_t>(row)];
    contact.blocked = blocked;
    // The store gets 1 or 0; the Status cell is refreshed so the badge appears or goes.
    services_.store.SetBlocked({}, contact.handle, blocked ? 1 : 0);
    changed(row, Column::Status);
}

void PhonebookModel::removeContact(int row) {
    const Contact* contact = contactAt(row);
    if (contact == nullptr) return;
    // The handle is copied first because the contact pointer refers into the directory that
    // remove() changes.
    const QString handle = contact->handle;
    beginRemoveRows({}, row, row);
    services_.contacts.remove(row);
    endRemoveRows();
    // The store and the middleware are told only after the view has dropped the row.
    services_.store.DeleteFriend(handle);
    services_.notifier.NotifyMiddleware(ChangeCode::kDeleteFriend, 0);
}

}  // namespace kolm::manager
