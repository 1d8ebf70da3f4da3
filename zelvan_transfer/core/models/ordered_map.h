#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

namespace transfer {

// A map from text keys that keeps the order in which keys were first inserted. Copies share their data
// until one of them is changed, so snapshots that hold large maps are cheap to copy.
template <typename Value>
class OrderedMap {
public:
    using Entry = std::pair<QString, Value>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &key) const { return m_index.contains(key); }

    // The value under `key`, or nullptr when there is none; valid until this map is changed.
    const Value *find(const QString &key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &m_entries.at(*found).second;
    }

    // A new key goes last; an existing key keeps its place and takes the new value.
    void insert(const QString &key, Value value) {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            m_entries[*found].second = std::move(value);
            return;
        }
        m_index.insert(key, m_entries.size());
        m_entries.append(Entry(key, std::move(value)));
    }

    QStringList keys() const {
        QStringList keys;
        keys.reserve(m_entries.size());
        for (const Entry &entry : m_entries)
            keys << entry.first;
        return keys;
    }

    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace transfer
