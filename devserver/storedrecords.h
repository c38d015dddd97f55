#pragma once

// Records the stand-in acknowledges, kept in its store so that a restart (or a killed process)
// loses none of them: a map held in memory for the handlers' reads, each change written to its
// own table at once, as one row per record (the key and the record in the wire's byte form).
// A table seen for the first time tells its owner to seed its demo records, once per store.

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class Store;

namespace StoredRows {
// Makes the table when missing; true the first time this store sees it.
bool attach(Store *store, const QString &table);
QList<QPair<QByteArray, QByteArray>> read(Store *store, const QString &table);
void write(Store *store, const QString &table, const QByteArray &key, const QByteArray &record);
void erase(Store *store, const QString &table, const QByteArray &key);

template <typename T>
QByteArray bytes(const T &value)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << value;
    return out;
}

template <typename T>
T from(const QByteArray &in)
{
    T value{};
    QDataStream stream(in);
    stream.setVersion(QDataStream::Qt_5_15);
    stream >> value;
    return value;
}
} // namespace StoredRows

// Several writes that stand or fall together (a save of many records, a seed): one transaction
// of the store, unless one is open already.
class StoreBatch
{
public:
    explicit StoreBatch(Store *store);
    ~StoreBatch();
    StoreBatch(const StoreBatch &) = delete;
    StoreBatch &operator=(const StoreBatch &) = delete;

private:
    Store *m_store;
    bool m_began = false;
};

// Without a store (a server made without one) the map lives in memory only.
template <typename Key, typename Value>
class StoredMap
{
public:
    using const_iterator = typename QMap<Key, Value>::const_iterator;

    // Reads what `table` of `store` holds; true when the store is new to it (seed it then).
    bool attach(Store *store, const QString &table)
    {
        m_store = store;
        m_table = table;
        m_records.clear();
        if (!m_store)
            return true;
        const bool fresh = StoredRows::attach(m_store, m_table);
        for (const auto &row : StoredRows::read(m_store, m_table))
            m_records.insert(StoredRows::from<Key>(row.first), StoredRows::from<Value>(row.second));
        return fresh;
    }

    void insert(const Key &key, const Value &value)
    {
        m_records.insert(key, value);
        if (m_store)
            StoredRows::write(m_store, m_table, StoredRows::bytes(key), StoredRows::bytes(value));
    }

    void remove(const Key &key)
    {
        m_records.remove(key);
        if (m_store)
            StoredRows::erase(m_store, m_table, StoredRows::bytes(key));
    }

    Value value(const Key &key) const { return m_records.value(key); }
    bool contains(const Key &key) const { return m_records.contains(key); }
    QList<Key> keys() const { return m_records.keys(); }
    QList<Value> values() const { return m_records.values(); }
    int size() const { return m_records.size(); }
    bool isEmpty() const { return m_records.isEmpty(); }
    const_iterator cbegin() const { return m_records.cbegin(); }
    const_iterator cend() const { return m_records.cend(); }
    const_iterator begin() const { return m_records.cbegin(); }
    const_iterator end() const { return m_records.cend(); }

private:
    Store *m_store = nullptr;
    QString m_table;
    QMap<Key, Value> m_records;
};

// A running number (ids a feature hands out) that goes on after a restart where it stopped.
class StoredCounter
{
public:
    // `first` is the number a new store starts from.
    void attach(Store *store, const QString &table, quint32 first = 1);
    quint32 take();
    // `count` numbers in a row, written once: the first of them.
    quint32 take(quint32 count);
    quint32 peek() const { return m_next.value(0); }
    // Never hands out a number at or below `used` (records made by other means).
    void passed(quint32 used);

private:
    StoredMap<int, quint32> m_next;
};
