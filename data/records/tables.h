#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace Data {

// One code table from the server: its name, the server's time stamp of its last change and its
// rows, either as numbered text columns (a code and description texts) or as named columns of
// any value.
class Tables : public ToJson
{
public:
    // One row of numbered text columns.
    class Row : public ToJson, public QMap<qint32, QString>
    {
    public:
        Row() = default;
        Row(const QMap<qint32, QString> &cells) : QMap<qint32, QString>(cells) {}

        // Keys are column numbers as decimal text; added to the cells already held.
        bool fromJson(const QJsonValue &value) override;
        QJsonValue toJson(int flags = PlainJson) const override;
    };

    class RowList : public RecordList<Row>
    {
    public:
        using RecordList<Row>::RecordList;
        RowList() = default;
        RowList(const QList<Row> &rows) : RecordList<Row>(rows) {}
    };

    Tables() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    // Table and column names come from the server and become SQL identifiers in the local
    // cache, which refuses any name that is not [A-Za-z_][A-Za-z0-9_]*.
    static bool isValidIdentifier(const QString &name);
    static bool isValidIdentifier(const QByteArray &name);

    QByteArray table() const { return m_table; }
    void setTable(const QByteArray &table) { m_table = table; }
    QDateTime timeStamp() const { return m_timeStamp; }
    void setTimeStamp(const QDateTime &timeStamp) { m_timeStamp = timeStamp; }
    RowList list() const { return m_list; }
    void setList(const RowList &list) { m_list = list; }
    QList<QVariantHash> list2() const { return m_list2; }
    void setList2(const QList<QVariantHash> &list2) { m_list2 = list2; }
    // The number of cells of the first numbered row, in 8 bits; 0 without rows.
    quint8 columnCount() const;

    bool operator==(const Tables &other) const;
    bool operator!=(const Tables &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Tables &);
    friend QDataStream &operator>>(QDataStream &, Tables &);

    QByteArray m_table;
    QDateTime m_timeStamp;
    RowList m_list;
    QList<QVariantHash> m_list2;
};

QDataStream &operator<<(QDataStream &stream, const Tables::Row &row);
QDataStream &operator>>(QDataStream &stream, Tables::Row &row);
QDataStream &operator<<(QDataStream &stream, const Tables &tables);
QDataStream &operator>>(QDataStream &stream, Tables &tables);

typedef QList<Tables> TablesList;

} // namespace Data

Q_DECLARE_METATYPE(Data::Tables)
Q_DECLARE_METATYPE(Data::TablesList)
