#include "data/records/ipaccess.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"
#include "data/core/listjson.h"
#include "data/records/clinic.h"

#include <QJsonArray>

#include <cmath>

namespace Data {

class IpAccessData : public QSharedData
{
public:
    QString ssid;
    QStringList ipList;
    QSet<AuthMethod> methods;

    static QJsonValue writeIpList(const IpAccessData &d, int) { return QJsonArray::fromStringList(d.ipList); }
    static bool readIpList(const QJsonValue &value, IpAccessData &d)
    {
        return Data::fromJson<QString>(value, d.ipList,
                                       [](const QJsonValue &v, QString &text) { return Data::fromJson(v, text); });
    }
    static const Fields::JsonFields<IpAccessData> &json()
    {
        using D = IpAccessData;
        static const Fields::JsonFields<D> fields{
            {"ssid", &D::ssid},
            {"ipList", &D::writeIpList, &D::readIpList},
            Fields::numbers("methods", &D::methods),
        };
        return fields;
    }
    static const Fields::StreamFields<IpAccessData> &stream()
    {
        using D = IpAccessData;
        static const Fields::StreamFields<D> fields{&D::ssid, &D::ipList, &D::methods};
        return fields;
    }
};

IpAccess::IpAccess() : d(new IpAccessData) {}
IpAccess::IpAccess(const IpAccess &other) = default;
IpAccess &IpAccess::operator=(const IpAccess &other) = default;
IpAccess::~IpAccess() = default;

bool IpAccess::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, IpAccessData::json());
}

QJsonValue IpAccess::toJson(int flags) const
{
    return Fields::writeJson(*d, IpAccessData::json(), flags);
}

QString IpAccess::ssid() const { return d->ssid; }
void IpAccess::setSsid(const QString &ssid) { d->ssid = ssid; }
QStringList IpAccess::ipList() const { return d->ipList; }
void IpAccess::setIpList(const QStringList &ipList) { d->ipList = ipList; }
QSet<AuthMethod> IpAccess::methods() const { return d->methods; }
void IpAccess::setMethods(const QSet<AuthMethod> &methods) { d->methods = methods; }

bool IpAccess::operator==(const IpAccess &other) const
{
    return d->ssid == other.d->ssid && d->ipList == other.d->ipList && d->methods == other.d->methods;
}

QDataStream &operator<<(QDataStream &stream, const IpAccess &access)
{
    Fields::save(stream, *access.d, IpAccessData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, IpAccess &access)
{
    Fields::load(stream, *access.d, IpAccessData::stream());
    return stream;
}

// ---- mass message ----

class MassMessageData : public QSharedData
{
public:
    quint32 id = 0;
    LanguageMap text;
    quint32 cBy = 0;
    QDateTime cTime;
    Parameters parameters;

    static QJsonValue writeText(const MassMessageData &d, int)
    {
        QJsonObject object;
        for (auto it = d.text.constBegin(); it != d.text.constEnd(); ++it)
            object.insert(QString::number(int(it.key())), toJsonValue(it.value()));
        return object;
    }
    // A key that is not a decimal number fails and its text goes under language 0.
    static bool readText(const QJsonValue &value, MassMessageData &d)
    {
        return fromJsonObject<LanguageMap>(
            value, d.text,
            [](const QString &name, Language &language) {
                bool ok = false;
                language = Language(name.toInt(&ok));
                return ok;
            },
            [](const QJsonValue &v, QString &text) { return Data::fromJson(v, text); });
    }
    static QJsonValue writeParameters(const MassMessageData &d, int flags)
    {
        return toJsonObject(d.parameters, flags);
    }
    static bool readParameters(const QJsonValue &value, MassMessageData &d)
    {
        return fromJsonObject(value, static_cast<QVariantMap &>(d.parameters));
    }
    static void saveParameters(QDataStream &stream, const MassMessageData &d)
    {
        stream << static_cast<const QVariantMap &>(d.parameters);
    }
    static void loadParameters(QDataStream &stream, MassMessageData &d)
    {
        Stream::read(stream, static_cast<QVariantMap &>(d.parameters));
    }

    static const Fields::JsonFields<MassMessageData> &json()
    {
        using D = MassMessageData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"text", &D::writeText, &D::readText},
            {"cBy", &D::cBy},
            {"cTime", &D::cTime},
            {"parameters", &D::writeParameters, &D::readParameters},
        };
        return fields;
    }
    // The parameters' writers and readers are not streamed: a loaded message keeps its own.
    static const Fields::StreamFields<MassMessageData> &stream()
    {
        using D = MassMessageData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::text, &D::cBy, &D::cTime, {&D::saveParameters, &D::loadParameters},
        };
        return fields;
    }

    static QJsonValue writeClinicIds(const QVariant &value)
    {
        return Data::toJson<quint32>(value.value<ClinicIdList>(),
                                     [](const quint32 &id) { return QJsonValue(qint64(id)); });
    }
    static QVariant readClinicIds(const QJsonValue &value)
    {
        ClinicIdList ids;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &element : array)
            ids.append(quint32(jsonInt(element)));
        return QVariant::fromValue(ids);
    }
};

MassMessage::MassMessage() : d(new MassMessageData)
{
    const QString clinics = QStringLiteral("target_clinics");
    d->parameters.setWriter(clinics, &MassMessageData::writeClinicIds);
    d->parameters.setReader(clinics, &MassMessageData::readClinicIds);
}

MassMessage::MassMessage(const MassMessage &other) = default;
MassMessage &MassMessage::operator=(const MassMessage &other) = default;
MassMessage::~MassMessage() = default;

bool MassMessage::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, MassMessageData::json());
}

QJsonValue MassMessage::toJson(int flags) const
{
    return Fields::writeJson(*d, MassMessageData::json(), flags);
}

int MassMessage::id() const { return int(d->id); }
LanguageMap MassMessage::text() const { return d->text; }
void MassMessage::setText(Language language, const QString &text) { d->text.insert(language, text); }
quint32 MassMessage::cBy() const { return d->cBy; }
QDateTime MassMessage::cTime() const { return d->cTime; }
Parameters MassMessage::parameters() const { return d->parameters; }
void MassMessage::setParameter(const QString &key, const QVariant &value) { d->parameters.insert(key, value); }

bool MassMessage::operator==(const MassMessage &other) const
{
    const MassMessageData &a = *d;
    const MassMessageData &b = *other.d;
    return a.id == b.id && a.text == b.text && a.cBy == b.cBy && a.cTime == b.cTime
        && static_cast<const QVariantMap &>(a.parameters) == static_cast<const QVariantMap &>(b.parameters);
}

QDataStream &operator<<(QDataStream &stream, const MassMessage &message)
{
    Fields::save(stream, *message.d, MassMessageData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, MassMessage &message)
{
    Fields::load(stream, *message.d, MassMessageData::stream());
    return stream;
}

// ---- basket import result ----

class CitoBasketImportResultData : public QSharedData
{
public:
    qint64 productId = 0;
    qint64 quantityAllowed = 0;
    qint64 quantityBasket = 0;
    qint64 quantityBackOrder = 0;
    QString productName;

    // Quantities are read through 64 bits, so what the writer puts out comes back; a number
    // that is not whole or lies outside 64 bits reads as 0.
    static Fields::JsonField<CitoBasketImportResultData> quantity(const char *key, qint64 CitoBasketImportResultData::*m)
    {
        return {key, [m](const CitoBasketImportResultData &d, int) { return QJsonValue(d.*m); },
                [m](const QJsonValue &v, CitoBasketImportResultData &d) {
                    if (!v.isDouble())
                        return false;
                    const double n = v.toDouble();
                    const bool whole = std::isfinite(n) && std::floor(n) == n;
                    d.*m = whole && n >= -9223372036854775808.0 && n < 9223372036854775808.0 ? qint64(n) : 0;
                    return true;
                }};
    }

    static const Fields::JsonFields<CitoBasketImportResultData> &json()
    {
        using D = CitoBasketImportResultData;
        static const Fields::JsonFields<D> fields{
            quantity("productId", &D::productId),
            quantity("quantityAllowed", &D::quantityAllowed),
            quantity("quantityBasket", &D::quantityBasket),
            quantity("quantityBackOrder", &D::quantityBackOrder),
        };
        return fields;
    }
    static const Fields::StreamFields<CitoBasketImportResultData> &stream()
    {
        using D = CitoBasketImportResultData;
        static const Fields::StreamFields<D> fields{
            &D::productId, &D::productName, &D::quantityAllowed, &D::quantityBasket, &D::quantityBackOrder,
        };
        return fields;
    }
};

CitoBasketImportResult::CitoBasketImportResult() : d(new CitoBasketImportResultData) {}
CitoBasketImportResult::CitoBasketImportResult(const CitoBasketImportResult &other) = default;
CitoBasketImportResult &CitoBasketImportResult::operator=(const CitoBasketImportResult &other) = default;
CitoBasketImportResult::~CitoBasketImportResult() = default;

bool CitoBasketImportResult::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, CitoBasketImportResultData::json());
}

QJsonValue CitoBasketImportResult::toJson(int flags) const
{
    return Fields::writeJson(*d, CitoBasketImportResultData::json(), flags);
}

int CitoBasketImportResult::id() const { return int(qint32(d->productId)); }
qint64 CitoBasketImportResult::productId() const { return d->productId; }
qint64 CitoBasketImportResult::quantityAllowed() const { return d->quantityAllowed; }
qint64 CitoBasketImportResult::quantityBasket() const { return d->quantityBasket; }
qint64 CitoBasketImportResult::quantityBackOrder() const { return d->quantityBackOrder; }
void CitoBasketImportResult::setQuantityBackOrder(qint64 quantity) { d->quantityBackOrder = quantity; }
QString CitoBasketImportResult::productName() const { return d->productName; }
void CitoBasketImportResult::setProductId(qint64 id) { d->productId = id; }
void CitoBasketImportResult::setQuantityAllowed(qint64 quantity) { d->quantityAllowed = quantity; }
void CitoBasketImportResult::setQuantityBasket(qint64 quantity) { d->quantityBasket = quantity; }
void CitoBasketImportResult::setProductName(const QString &name) { d->productName = name; }

bool CitoBasketImportResult::hasBackOrder(const CitoBasketImportResultList &results)
{
    for (const CitoBasketImportResult &result : results) {
        if (result.d->quantityBackOrder != 0)
            return true;
    }
    return false;
}

bool CitoBasketImportResult::operator==(const CitoBasketImportResult &other) const
{
    const CitoBasketImportResultData &a = *d;
    const CitoBasketImportResultData &b = *other.d;
    return a.productId == b.productId && a.quantityAllowed == b.quantityAllowed
        && a.quantityBasket == b.quantityBasket && a.quantityBackOrder == b.quantityBackOrder
        && a.productName == b.productName;
}

QDataStream &operator<<(QDataStream &stream, const CitoBasketImportResult &result)
{
    Fields::save(stream, *result.d, CitoBasketImportResultData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CitoBasketImportResult &result)
{
    Fields::load(stream, *result.d, CitoBasketImportResultData::stream());
    return stream;
}

} // namespace Data
