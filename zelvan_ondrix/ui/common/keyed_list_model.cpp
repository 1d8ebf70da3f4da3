/*
 * Keeps keyed rows for a view and turns each new list into inserts, moves, value changes and a
 * final removal. Each change to m_rows is framed by the matching begin and end calls, so views
 * stay in step with it. data() and roleNames() share one numbering, with the key at Qt::UserRole
 * and the named roles right after it.
 */
#include "zelvan_ondrix/ui/common/keyed_list_model.h"

namespace ondrix::ui {

KeyedListModel::KeyedListModel(const QList<QByteArray> &roles, QObject *parent)
    : QAbstractListModel(parent)
    , m_roles(roles) {}

int KeyedListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    if (role == Qt::UserRole)
        return row.key;
    // With two named roles, Qt::UserRole + 2 gives column 1, while Qt::DisplayRole gives a
    // negative column and so an empty value.
    const qsizetype column = role - Qt::UserRole - 1;
    return column >= 0 && column < row.values.size() ? row.values.at(column) : QVariant();
}

QHash<int, QByteArray> KeyedListModel::roleNames() const {
    QHash<int, QByteArray> names{{Qt::UserRole, "key"}};
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + int(i), m_roles.at(i));
    return names;
}

QVariant KeyedListModel::value(int row, const QByteArray &role) const {
    const qsizetype column = m_roles.indexOf(role);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).values.value(column);
}

void KeyedListModel::update(QList<Row> rows) {
    const int before = count();
    for (int i = 0; i < rows.size(); ++i) {
        Row &wanted = rows[i];
        int found = -1;
        // Rows before i are already final, so the search starts at i. From A, B, C to C, A: C
        // moves from 2 to 0, A is found at 1, and B is left at row 2 for the removal below.
        for (int j = i; j < m_rows.size(); ++j) {
            if (m_rows.at(j).key == wanted.key) {
                found = j;
                break;
            }
        }
        if (found < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, std::move(wanted));
            endInsertRows();
            continue;
        }
        if (found != i) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
        }
        if (m_rows.at(i).values != wanted.values) {
            m_rows[i].values = std::move(wanted.values);
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    if (m_rows.size() > rows.size()) {
        beginRemoveRows({}, int(rows.size()), int(m_rows.size()) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    if (count() != before)
        Q_EMIT countChanged();
}

} // namespace ondrix::ui
