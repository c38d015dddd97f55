/*
 * Declares a cash desk record that is copied as a value while its data sits in a shared,
 * forward-declared block, together with a list type that has its own stream operators. Both are
 * registered as metatypes so that a QVariant can hold them.
 */
#pragma once

#include "data/core/tojson.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

class CashDeskData;

// One cash desk (till) of a clinic.
class CashDesk : public ToJson
{
public:
    CashDesk();
    // Copying and destruction are defined in the .cpp, where CashDeskData is complete, as
    // QSharedDataPointer needs.
    CashDesk(const CashDesk &other);
    CashDesk &operator=(const CashDesk &other);
    ~CashDesk() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    quint32 clinic() const;
    QString name() const;

    bool operator==(const CashDesk &other) const;
    bool operator!=(const CashDesk &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const CashDesk &);
    friend QDataStream &operator>>(QDataStream &, CashDesk &);
    // Copies share this block until a non-const access detaches one of them.
    QSharedDataPointer<CashDeskData> d;
};

QDataStream &operator<<(QDataStream &stream, const CashDesk &desk);
QDataStream &operator>>(QDataStream &stream, CashDesk &desk);

class CashDeskList : public QList<CashDesk>
{
public:
    using QList<CashDesk>::QList;
    CashDeskList() = default;
    // Implicit, so a plain QList<CashDesk> converts where this type is expected.
    CashDeskList(const QList<CashDesk> &list) : QList<CashDesk>(list) {}
};

QDataStream &operator<<(QDataStream &stream, const CashDeskList &list);
QDataStream &operator>>(QDataStream &stream, CashDeskList &list);

} // namespace Data

Q_DECLARE_METATYPE(Data::CashDesk)
Q_DECLARE_METATYPE(Data::CashDeskList)
