/*
 * Holds a list of paths as model rows and works out, when a new list comes in, which rows a view
 * has to touch. The setter first reports the rows overwritten in place, then one block removed or
 * inserted, and the count last. Views read the rows back through rowCount and data, so the stored
 * list must change between the matching begin and end calls.
 */
#include "zelvan_agent/settings/directory_list_model.h"

int ZelvanAgentDirectoryListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_paths.size());
}

QVariant ZelvanAgentDirectoryListModel::data(const QModelIndex &index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == PathRole || role == Qt::DisplayRole)
        return m_paths.at(index.row());
    return {};
}

QHash<int, QByteArray> ZelvanAgentDirectoryListModel::roleNames() const {
    return {{PathRole, "path"}};
}

void ZelvanAgentDirectoryListModel::setPaths(const QStringList &paths) {
    // The rows outside the common head and tail of both lists are the changed ones.
    const qsizetype oldCount = m_paths.size();
    const qsizetype newCount = paths.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_paths.at(head) == paths.at(head))
        ++head;
    qsizetype tail = 0;
    // Leaving out the head keeps a row from being counted twice: from [a, a] to [a], head is 1 and
    // tail stays 0, so one row goes.
    while (tail < oldCount - head && tail < newCount - head &&
           m_paths.at(oldCount - 1 - tail) == paths.at(newCount - 1 - tail))
        ++tail;
    const qsizetype oldMiddle = oldCount - head - tail;
    const qsizetype newMiddle = newCount - head - tail;
    // From [a, b, c, d] to [a, x, d], head and tail are 1 and the middles 2 and 1: row 1 becomes x
    // and row 2 is removed.
    const qsizetype replaced = std::min(oldMiddle, newMiddle);

    for (qsizetype i = 0; i < replaced; ++i)
        m_paths[head + i] = paths.at(head + i);
    if (replaced > 0)
        Q_EMIT dataChanged(index(int(head)), index(int(head + replaced - 1)), {PathRole});
    if (oldMiddle > newMiddle) {
        // Qt takes the last row as inclusive, hence the - 1.
        beginRemoveRows({}, int(head + replaced), int(head + oldMiddle - 1));
        m_paths.remove(head + replaced, oldMiddle - newMiddle);
        endRemoveRows();
    } else if (newMiddle > oldMiddle) {
        beginInsertRows({}, int(head + replaced), int(head + newMiddle - 1));
        for (qsizetype i = replaced; i < newMiddle; ++i)
            m_paths.insert(head + i, paths.at(head + i));
        endInsertRows();
    }
    if (oldCount != newCount)
        Q_EMIT countChanged();
}
