#pragma once

#include <QAbstractListModel>
#include <QList>
#include <algorithm>

namespace ondrix::ui {

// How a list that grows at its head and is cut at its tail changed: `inserted` new entries at the head,
// followed by the first `kept` entries of the list before.
struct HeadGrowth {
    qsizetype inserted = 0;
    qsizetype kept = 0;
};

// The fewest entries added at the head of `before` that, with the rest of it cut at the tail, give `after`.
// Any other change (a reordering) ends as every entry replaced. Keys are compared by position, so equal keys
// (two equal activity lines) are no obstacle.
template <typename Key>
HeadGrowth headGrowth(const QList<Key> &before, const QList<Key> &after) {
    for (qsizetype inserted = 0; inserted < after.size(); ++inserted) {
        const qsizetype kept = std::min(before.size(), after.size() - inserted);
        if (inserted + kept == after.size() &&
            std::equal(before.begin(), before.begin() + kept, after.begin() + inserted))
            return HeadGrowth{inserted, kept};
    }
    return HeadGrowth{after.size(), 0};
}

// A list model over items that arrive at the head of the source list, newest first, while the oldest drop
// off its tail (history records, activity lines). A new snapshot becomes row insertions at the top and row
// removals at the bottom, never a reset, so views keep the rows they already show.
template <typename Item>
class HeadGrowingList : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }
    const QList<Item> &items() const { return m_items; }

protected:
    virtual QString keyOf(const Item &item) const = 0;

    void show(QList<Item> next) {
        const HeadGrowth growth = headGrowth(keysOf(m_items), keysOf(next));
        if (growth.kept < m_items.size()) {
            beginRemoveRows({}, static_cast<int>(growth.kept), static_cast<int>(m_items.size() - 1));
            m_items.erase(m_items.begin() + growth.kept, m_items.end());
            endRemoveRows();
        }
        if (growth.inserted > 0) {
            beginInsertRows({}, 0, static_cast<int>(growth.inserted - 1));
            m_items = std::move(next);
            endInsertRows();
        } else {
            // Equal keys: the kept rows show the same items.
            m_items = std::move(next);
        }
    }

private:
    QList<QString> keysOf(const QList<Item> &items) const {
        QList<QString> keys;
        keys.reserve(items.size());
        for (const Item &item : items)
            keys << keyOf(item);
        return keys;
    }

    QList<Item> m_items;
};

} // namespace ondrix::ui
