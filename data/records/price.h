#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>

namespace Data {

// The VAT rates of one price-list item in one price-list version, by clinic id.
class PriceVatMap : public ToJson, public QHash<quint8, double>
{
public:
    PriceVatMap() = default;
    PriceVatMap(const QHash<quint8, double> &rates) : QHash<quint8, double>(rates) {}

    // An object of clinic-id texts, or an array of [clinic-id text, rate] pairs; added to what
    // the map holds.
    bool fromJson(const QJsonValue &value) override;
    // With the full typed flags an array of pairs, else an object.
    QJsonValue toJson(int flags = PlainJson) const override;
};

QDataStream &operator<<(QDataStream &stream, const PriceVatMap &rates);
QDataStream &operator>>(QDataStream &stream, PriceVatMap &rates);

class PriceData;

// One item of the practice's price list, with its prices and VAT rates by price-list version
// (master id) and clinic id.
class Price : public ToJson
{
public:
    // Price-list version -> clinic -> price.
    typedef QMap<quint8, QMap<quint8, double>> Prices;
    // Price-list version -> VAT rates by clinic.
    typedef QHash<quint8, PriceVatMap> VatMap;

    Price();
    Price(const Price &other);
    Price &operator=(const Price &other);
    ~Price() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;
    QString title() const override;

    void setId(quint16 id);
    quint8 type() const;
    void setType(quint8 type);
    quint8 cat() const;
    void setCat(quint8 cat);
    quint8 subCat() const;
    void setSubCat(quint8 subCat);
    QByteArray code() const;
    void setCode(const QByteArray &code);
    QByteArray subCode() const;
    void setSubCode(const QByteArray &subCode);
    QString name() const;
    void setName(const QString &name);
    Prices prices() const;
    void setPrices(const Prices &prices);
    // 0.0 when the version or the clinic has no price.
    double price(quint8 masterId, quint8 clinicId) const;
    void setPrice(quint8 masterId, quint8 clinicId, double value);
    // Leaves the version's (possibly empty) clinic map in place.
    void removePrice(quint8 masterId, quint8 clinicId);
    quint8 sideCount() const;
    // Ids of the visit types under which the item is listed.
    QList<quint8> groups() const;
    void addGroup(quint8 visitTypeId);
    bool deleted() const;
    void setDeleted(bool deleted);
    VatMap vatMap() const;
    void setVatMap(const VatMap &vatMap);
    // 0.0 when the version or the clinic has no rate.
    double vat(quint8 masterId, quint8 clinicId) const;
    void setVat(quint8 masterId, quint8 clinicId, double rate);
    // The Health Insurance Fund type of the service.
    qint32 htype() const;

    bool operator==(const Price &other) const;
    bool operator!=(const Price &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Price &);
    friend QDataStream &operator>>(QDataStream &, Price &);
    QSharedDataPointer<PriceData> d;
};

QDataStream &operator<<(QDataStream &stream, const Price &price);
QDataStream &operator>>(QDataStream &stream, Price &price);

class PriceList : public RecordList<Price>
{
public:
    using RecordList<Price>::RecordList;
    PriceList() = default;
    PriceList(const QList<Price> &list) : RecordList<Price>(list) {}

    QString title() const override;
};

QDataStream &operator<<(QDataStream &stream, const PriceList &list);
QDataStream &operator>>(QDataStream &stream, PriceList &list);

class PriceListMasterData;

// The header of one price-list version. Its items travel only in JSON.
class PriceListMaster : public ToJson
{
public:
    PriceListMaster();
    PriceListMaster(const PriceListMaster &other);
    PriceListMaster &operator=(const PriceListMaster &other);
    ~PriceListMaster() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    // The day from which this version applies.
    QDate validFrom() const;
    QByteArray sign() const;
    // The version's coefficient as text.
    QByteArray coef() const;
    QString comment() const;
    QByteArray url() const;
    QDate imported() const;
    PriceList list() const;

    bool operator==(const PriceListMaster &other) const;
    bool operator!=(const PriceListMaster &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const PriceListMaster &);
    friend QDataStream &operator>>(QDataStream &, PriceListMaster &);
    QSharedDataPointer<PriceListMasterData> d;
};

QDataStream &operator<<(QDataStream &stream, const PriceListMaster &master);
QDataStream &operator>>(QDataStream &stream, PriceListMaster &master);

class PriceListMasterList : public QList<PriceListMaster>
{
public:
    using QList<PriceListMaster>::QList;
    PriceListMasterList() = default;
    PriceListMasterList(const QList<PriceListMaster> &list) : QList<PriceListMaster>(list) {}
};

// One row of the NOMESCO procedure-code table.
class Nomesco : public ToJson
{
public:
    Nomesco() = default;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QByteArray code() const { return m_code; }
    void setCode(const QByteArray &code) { m_code = code; }
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    QString desc() const { return m_desc; }
    void setDesc(const QString &desc) { m_desc = desc; }

    bool operator==(const Nomesco &other) const;
    bool operator!=(const Nomesco &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Nomesco &);
    friend QDataStream &operator>>(QDataStream &, Nomesco &);

    QByteArray m_code;
    QString m_name;
    QString m_desc;
};

QDataStream &operator<<(QDataStream &stream, const Nomesco &nomesco);
QDataStream &operator>>(QDataStream &stream, Nomesco &nomesco);

class NomescoList : public QList<Nomesco>
{
public:
    using QList<Nomesco>::QList;
    NomescoList() = default;
    NomescoList(const QList<Nomesco> &list) : QList<Nomesco>(list) {}
};

} // namespace Data

Q_DECLARE_METATYPE(Data::PriceVatMap)
Q_DECLARE_METATYPE(Data::Price)
Q_DECLARE_METATYPE(Data::PriceList)
Q_DECLARE_METATYPE(Data::PriceListMaster)
Q_DECLARE_METATYPE(Data::PriceListMasterList)
Q_DECLARE_METATYPE(Data::Nomesco)
Q_DECLARE_METATYPE(Data::NomescoList)
