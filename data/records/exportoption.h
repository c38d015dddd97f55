#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QString>

namespace Data {

// One row of the value mapping of data import and export: for a kind of data, our value and
// the other system's.
class ExportOption : public ToJson
{
public:
    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    bool operator==(const ExportOption &other) const;
    bool operator!=(const ExportOption &other) const { return !(*this == other); }

    // "visitType", "visitSubType" ...
    QByteArray m_type;
    QString m_zuvelo;
    QString m_other;
};

QDataStream &operator<<(QDataStream &stream, const ExportOption &option);
QDataStream &operator>>(QDataStream &stream, ExportOption &option);

class ExportOptionList : public QList<ExportOption>
{
public:
    using QList<ExportOption>::QList;
    ExportOptionList() = default;
    ExportOptionList(const QList<ExportOption> &list) : QList<ExportOption>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const ExportOptionList &list);
QDataStream &operator>>(QDataStream &stream, ExportOptionList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::ExportOption)
Q_DECLARE_METATYPE(Data::ExportOptionList)
