#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <utility>

namespace transfer {

// What a map keeps counted over its values while they change, so that a sum over thousands of entries is
// read without walking them. A value type that needs counts specialises it beside its own definition; by
// default nothing is counted.
template <typename Value>
class MapTally {
public:
    void add(const Value &, qsizetype) {}
    void replace(const Value &, const Value &, qsizetype) {}
};

// A map from text keys that keeps the order in which keys were first inserted. Copies share their data
// until one of them is changed, so snapshots that hold large maps are cheap to copy. The entries live in
// fixed-size chunks that are shared separately: changing one value of a shared map copies only that
// value's chunk and the short list of chunks, so a new snapshot per change stays cheap however many keys
// the map holds. Its tally follows every insert.
template <typename Value>
class OrderedMap {
public:
    using Entry = std::pair<QString, Value>;

private:
    static constexpr qsizetype chunkSize = 64;
    using Chunk = QList<Entry>;

public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entry *;
        using reference = const Entry &;

        const_iterator() = default;

        reference operator*() const { return (*m_chunks)[m_position / chunkSize][m_position % chunkSize]; }
        pointer operator->() const { return &**this; }
        const_iterator &operator++() {
            ++m_position;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_position;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b) {
            return a.m_position == b.m_position;
        }

    private:
        friend class OrderedMap;
        const_iterator(const QList<Chunk> *chunks, qsizetype position)
            : m_chunks(chunks)
            , m_position(position) {}

        const QList<Chunk> *m_chunks = nullptr;
        qsizetype m_position = 0;
    };

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry &entry : entries)
            insert(entry.first, entry.second);
    }

    qsizetype size() const { return m_index.size(); }
    bool isEmpty() const { return m_index.isEmpty(); }
    bool contains(const QString &key) const { return m_index.contains(key); }

    // The value under `key`, or nullptr when there is none; valid until this map is changed.
    const Value *find(const QString &key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.cend() ? nullptr : &at(*found).second;
    }

    // The entry at `position` (0 is the first inserted); valid until this map is changed.
    const Entry &at(qsizetype position) const {
        return m_chunks.at(position / chunkSize).at(position % chunkSize);
    }

    // A new key goes last; an existing key keeps its place and takes the new value.
    void insert(const QString &key, Value value) {
        const auto found = m_index.constFind(key);
        if (found != m_index.cend()) {
            Value &held = m_chunks[*found / chunkSize][*found % chunkSize].second;
            m_tally.replace(held, value, *found);
            held = std::move(value);
            return;
        }
        const qsizetype position = m_index.size();
        m_tally.add(value, position);
        if (position % chunkSize == 0)
            m_chunks.append(Chunk());
        m_chunks.last().append(Entry(key, std::move(value)));
        m_index.insert(key, position);
    }

    const MapTally<Value> &tally() const { return m_tally; }

    QStringList keys() const {
        QStringList keys;
        keys.reserve(size());
        for (const Entry &entry : *this)
            keys << entry.first;
        return keys;
    }

    const_iterator begin() const { return const_iterator(&m_chunks, 0); }
    const_iterator end() const { return const_iterator(&m_chunks, size()); }

private:
    QList<Chunk> m_chunks;
    QHash<QString, qsizetype> m_index;
    MapTally<Value> m_tally;
};

} // namespace transfer
