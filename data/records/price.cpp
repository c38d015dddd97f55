/*
 * Keeps price list entries with prices and VAT rates per list version and clinic, the list
 * versions themselves, and a small record of three texts, and converts them to JSON and a binary
 * stream. Prices and rates sit in two-level maps, version id first and clinic id second, whose
 * 8-bit keys become decimal text in JSON. Price and PriceListMaster hand their conversions to
 * static field tables, one for JSON keys and one for stream order. A field therefore has to be
 * entered in the table of each form it should appear in.
 */
#include "data/records/price.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QJsonArray>

namespace Data {

namespace {

// Version and clinic ids are 8-bit map keys written as decimal text; a text that is not a
// number gives key 0.
bool priceKeyFromText(const QString &text, quint8 &key)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    key = quint8(ok ? number : 0);
    return ok;
}

QString priceKeyText(quint8 key)
{
    return QString::number(key);
}

// A plain function with the shape the map reader takes for its values, used for the inner level of
// the price map.
bool priceFromJson(const QJsonValue &value, double &out)
{
    return fromJson(value, out);
}

QJsonValue clinicPricesToJson(const QMap<quint8, double> &prices)
{
    QJsonObject object;
    for (auto it = prices.constBegin(); it != prices.constEnd(); ++it)
        object.insert(priceKeyText(it.key()), it.value());
    return object;
}

// Reads the inner level, clinic to price. readPrices passes this function on as its value reader,
// which is how the two-level map is read by one template.
bool clinicPricesFromJson(const QJsonValue &value, QMap<quint8, double> &prices)
{
    return fromJsonObject<QMap<quint8, double>>(value, prices, &priceKeyFromText, &priceFromJson);
}

} // namespace

// ---- PriceVatMap ----

bool PriceVatMap::fromJson(const QJsonValue &value)
{
    bool ok = true;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            quint8 clinic = 0;
            double rate = 0;
            ok &= priceKeyFromText(it.key(), clinic);
            // The qualified name is needed because the member fromJson hides the free functions of
            // the namespace.
            ok &= Data::fromJson(it.value(), rate);
            // Inserted even when a part failed; the failure shows only in the result, and the
            // remaining clinics are still read.
            insert(clinic, rate);
        }
        return ok;
    }
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &item : array) {
        const QJsonArray pair = item.toArray();
        quint8 clinic = 0;
        double rate = 0;
        // The clinic must be a text here, since toString() on a JSON number gives an empty text
        // and so a failure with key 0. An item that is no array, or is too short, ends the same
        // way, because at() past the end gives an undefined value.
        ok &= priceKeyFromText(pair.at(0).toString(), clinic);
        ok &= Data::fromJson(pair.at(1), rate);
        insert(clinic, rate);
    }
    return ok;
}

QJsonValue PriceVatMap::toJson(int flags) const
{
    // An exact comparison: only this one flags value selects the list of pairs, any other gives an
    // object. The map is a hash, so the order of the pairs is not fixed and must not be relied on.
    if (flags == FullTypedJson) {
        QJsonArray pairs;
        for (auto it = constBegin(); it != constEnd(); ++it)
            pairs.append(QJsonArray{priceKeyText(it.key()), it.value()});
        return pairs;
    }
    QJsonObject object;
    for (auto it = constBegin(); it != constEnd(); ++it)
        object.insert(priceKeyText(it.key()), it.value());
    return object;
}

QDataStream &operator<<(QDataStream &stream, const PriceVatMap &rates)
{
    // The cast selects the operator of the base hash; passing rates itself would call this
    // function again without end.
    return stream << static_cast<const QHash<quint8, double> &>(rates);
}

QDataStream &operator>>(QDataStream &stream, PriceVatMap &rates)
{
    Stream::read(stream, static_cast<QHash<quint8, double> &>(rates));
    return stream;
}

// ---- Price ----

class PriceData : public QSharedData
{
public:
    quint16 id = 0;
    quint8 type = 0;
    quint8 cat = 0;
    quint8 subCat = 0;
    QByteArray code;
    QByteArray subCode;
    QString name;
    // Version id to clinic id to price. An absent entry is read as 0.0 by Price::price.
    Price::Prices price;
    quint8 sideCount = 0;
    QList<quint8> groups;
    bool deleted = false;
    Price::VatMap vatMap;
    qint32 htype = 0;

    // The unused second parameter is the flags value, present because the field table expects this
    // signature. Prices have the same shape for all flags.
    static QJsonValue writePrices(const PriceData &d, int)
    {
        QJsonObject object;
        for (auto it = d.price.constBegin(); it != d.price.constEnd(); ++it)
            object.insert(priceKeyText(it.key()), clinicPricesToJson(it.value()));
        return object;
    }

    // Each version named in the JSON gets a fresh clinic map; versions not named keep theirs.
    static bool readPrices(const QJsonValue &value, PriceData &d)
    {
        return fromJsonObject<Price::Prices>(value, d.price, &priceKeyFromText, &clinicPricesFromJson);
    }

    // The rates are always written as objects, whatever the flags.
    static QJsonValue writeVatMap(const PriceData &d, int)
    {
        QJsonObject object;
        for (auto it = d.vatMap.constBegin(); it != d.vatMap.constEnd(); ++it)
            object.insert(priceKeyText(it.key()), it.value().toJson(PlainJson));
        return object;
    }

    // A version key that is not a number is taken as version 0 without failing.
    static bool readVatMap(const QJsonValue &value, PriceData &d)
    {
        if (!value.isObject())
            return false;
        bool ok = true;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            quint8 master = 0;
            priceKeyFromText(it.key(), master);
            // A new map for each version, so a version named in the JSON loses its former clinics
            // instead of being merged. Versions that are not named stay as they were.
            PriceVatMap rates;
            ok &= rates.fromJson(it.value());
            d.vatMap.insert(master, rates);
        }
        return ok;
    }

    // The prices and rates name a pair of functions instead of a member, since nested maps with
    // number keys need their own conversion. The keys are the JSON format, used for reading and
    // writing alike.
    static const Fields::JsonFields<PriceData> &json()
    {
        using D = PriceData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"type", &D::type},
            {"cat", &D::cat},
            {"subCat", &D::subCat},
            {"code", &D::code},
            {"subCode", &D::subCode},
            {"name", &D::name},
            {"price", &D::writePrices, &D::readPrices},
            {"sideCount", &D::sideCount},
            Fields::numbers("groups", &D::groups),
            {"deleted", &D::deleted},
            {"vatMap", &D::writeVatMap, &D::readVatMap},
            {"htype", &D::htype},
        };
        return fields;
    }
    // The order of the entries is the stream format. Moving, adding or removing one makes data
    // written earlier unreadable, whereas the order in json() carries no such weight. The htype
    // goes through asByte here but is a plain field in JSON.
    static const Fields::StreamFields<PriceData> &stream()
    {
        using D = PriceData;
        static const Fields::StreamFields<D> fields{
            &D::id,    &D::type,      &D::cat,    &D::subCat,  &D::code,   &D::subCode, &D::name,
            &D::price, &D::sideCount, &D::groups, &D::deleted, &D::vatMap, Fields::asByte(&D::htype),
        };
        return fields;
    }
};

// The special members stand after PriceData because creating, copying and destroying the shared
// data needs the complete type.
Price::Price() : d(new PriceData) {}
Price::Price(const Price &other) = default;
Price &Price::operator=(const Price &other) = default;
Price::~Price() = default;

bool Price::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, PriceData::json());
}

QJsonValue Price::toJson(int flags) const
{
    return Fields::writeJson(*d, PriceData::json(), flags);
}

int Price::id() const { return d->id; }
QString Price::title() const { return QStringLiteral("Hinnakiri"); }

void Price::setId(quint16 id) { d->id = id; }
quint8 Price::type() const { return d->type; }
void Price::setType(quint8 type) { d->type = type; }
quint8 Price::cat() const { return d->cat; }
void Price::setCat(quint8 cat) { d->cat = cat; }
quint8 Price::subCat() const { return d->subCat; }
void Price::setSubCat(quint8 subCat) { d->subCat = subCat; }
QByteArray Price::code() const { return d->code; }
void Price::setCode(const QByteArray &code) { d->code = code; }
QByteArray Price::subCode() const { return d->subCode; }
void Price::setSubCode(const QByteArray &subCode) { d->subCode = subCode; }
QString Price::name() const { return d->name; }
void Price::setName(const QString &name) { d->name = name; }
Price::Prices Price::prices() const { return d->price; }
void Price::setPrices(const Prices &prices) { d->price = prices; }

// An unknown version gives an empty clinic map and an unknown clinic gives 0.0, so a missing price
// cannot be told from a price of zero. Neither lookup adds anything to the maps.
double Price::price(quint8 masterId, quint8 clinicId) const
{
    return d->price.value(masterId).value(clinicId, 0.0);
}

void Price::setPrice(quint8 masterId, quint8 clinicId, double value)
{
    // operator[] creates the version on first use: on an empty map, setPrice(2, 5, 30.0) gives
    // version 2 with the single clinic 5 at 30.0. An existing price is replaced.
    d->price[masterId].insert(clinicId, value);
}

void Price::removePrice(quint8 masterId, quint8 clinicId)
{
    d->price[masterId].remove(clinicId);
}

quint8 Price::sideCount() const { return d->sideCount; }
QList<quint8> Price::groups() const { return d->groups; }
// Appends without looking for the same id, so adding one twice keeps both. The order also counts
// when operator== compares two prices.
void Price::addGroup(quint8 visitTypeId) { d->groups.append(visitTypeId); }
bool Price::deleted() const { return d->deleted; }
void Price::setDeleted(bool deleted) { d->deleted = deleted; }
Price::VatMap Price::vatMap() const { return d->vatMap; }
void Price::setVatMap(const VatMap &vatMap) { d->vatMap = vatMap; }

// Follows the same rule as price(): no rate for the version or the clinic means 0.0.
double Price::vat(quint8 masterId, quint8 clinicId) const
{
    return d->vatMap.value(masterId).value(clinicId, 0.0);
}

void Price::setVat(quint8 masterId, quint8 clinicId, double rate)
{
    // Works on a copy of the version's rates, empty if the version is new, and puts it back.
    // Without the last insert the change would be lost with the copy.
    PriceVatMap rates = d->vatMap.value(masterId);
    rates.insert(clinicId, rate);
    d->vatMap.insert(masterId, rates);
}

qint32 Price::htype() const { return d->htype; }

// Prices and rates are compared as exact doubles, so values that differ only by rounding make two
// entries unequal. A new field must be added here as well as to the tables.
bool Price::operator==(const Price &other) const
{
    const PriceData &a = *d;
    const PriceData &b = *other.d;
    return a.id == b.id && a.type == b.type && a.cat == b.cat && a.subCat == b.subCat && a.code == b.code
        && a.subCode == b.subCode && a.name == b.name && a.price == b.price && a.sideCount == b.sideCount
        && a.groups == b.groups && a.deleted == b.deleted && a.vatMap == b.vatMap && a.htype == b.htype;
}

// Writer and reader walk the same table, which keeps their field order in step.
QDataStream &operator<<(QDataStream &stream, const Price &price)
{
    Fields::save(stream, *price.d, PriceData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Price &price)
{
    Fields::load(stream, *price.d, PriceData::stream());
    return stream;
}

// ---- PriceList ----

QString PriceList::title() const
{
    return QStringLiteral("Hinnakirjad");
}

QDataStream &operator<<(QDataStream &stream, const PriceList &list)
{
    // The cast leads to the operator of the base list, which writes the entries one by one through
    // the Price operator; without it this would recurse.
    return stream << static_cast<const QList<Price> &>(list);
}

QDataStream &operator>>(QDataStream &stream, PriceList &list)
{
    Stream::read(stream, static_cast<QList<Price> &>(list));
    return stream;
}

// ---- PriceListMaster ----

class PriceListMasterData : public QSharedData
{
public:
    quint8 id = 0;
    QDate validFrom;
    QByteArray sign;
    QByteArray coef;
    QString comment;
    QByteArray url;
    QDate imported;
    // The entries of this version. They are part of the JSON form and of operator==, but not of
    // the stream form.
    PriceList list;

    static const Fields::JsonFields<PriceListMasterData> &json()
    {
        using D = PriceListMasterData;
        static const Fields::JsonFields<D> fields{
            {"id", &D::id},
            {"validFrom", &D::validFrom},
            {"sign", &D::sign},
            {"coef", &D::coef},
            {"comment", &D::comment},
            {"url", &D::url},
            {"imported", &D::imported},
            {"list", &D::list},
        };
        return fields;
    }
    // Leaves out the list, so a master read from a stream keeps whatever list it had before. The
    // coef comes after the url here, unlike in the JSON table, and that position must stay for
    // existing data to be readable.
    static const Fields::StreamFields<PriceListMasterData> &stream()
    {
        using D = PriceListMasterData;
        static const Fields::StreamFields<D> fields{
            &D::id, &D::validFrom, &D::sign, &D::comment, &D::url, &D::coef, &D::imported,
        };
        return fields;
    }
};

PriceListMaster::PriceListMaster() : d(new PriceListMasterData) {}
PriceListMaster::PriceListMaster(const PriceListMaster &other) = default;
PriceListMaster &PriceListMaster::operator=(const PriceListMaster &other) = default;
PriceListMaster::~PriceListMaster() = default;

bool PriceListMaster::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *d, PriceListMasterData::json());
}

QJsonValue PriceListMaster::toJson(int flags) const
{
    return Fields::writeJson(*d, PriceListMasterData::json(), flags);
}

int PriceListMaster::id() const { return d->id; }
QDate PriceListMaster::validFrom() const { return d->validFrom; }
QByteArray PriceListMaster::sign() const { return d->sign; }
QByteArray PriceListMaster::coef() const { return d->coef; }
QString PriceListMaster::comment() const { return d->comment; }
QByteArray PriceListMaster::url() const { return d->url; }
QDate PriceListMaster::imported() const { return d->imported; }
PriceList PriceListMaster::list() const { return d->list; }

// Includes the list, so comparing two masters with long lists goes through their entries when the
// other fields are equal.
bool PriceListMaster::operator==(const PriceListMaster &other) const
{
    const PriceListMasterData &a = *d;
    const PriceListMasterData &b = *other.d;
    return a.id == b.id && a.validFrom == b.validFrom && a.sign == b.sign && a.coef == b.coef
        && a.comment == b.comment && a.url == b.url && a.imported == b.imported && a.list == b.list;
}

QDataStream &operator<<(QDataStream &stream, const PriceListMaster &master)
{
    Fields::save(stream, *master.d, PriceListMasterData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, PriceListMaster &master)
{
    Fields::load(stream, *master.d, PriceListMasterData::stream());
    return stream;
}

// ---- Nomesco ----

bool Nomesco::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = readKey(object, "m_code", m_code);
    ok &= readKey(object, "m_name", m_name);
    ok &= readKey(object, "m_desc", m_desc);
    return ok;
}

QJsonValue Nomesco::toJson(int) const
{
    // The m_ prefix is part of the JSON keys and matches what fromJson looks up, so renaming the
    // members must not change these texts. The flags have no effect on this record.
    return QJsonObject{
        {QStringLiteral("m_code"), toJsonValue(m_code)},
        {QStringLiteral("m_name"), toJsonValue(m_name)},
        {QStringLiteral("m_desc"), toJsonValue(m_desc)},
    };
}

bool Nomesco::operator==(const Nomesco &other) const
{
    return m_code == other.m_code && m_name == other.m_name && m_desc == other.m_desc;
}

QDataStream &operator<<(QDataStream &stream, const Nomesco &nomesco)
{
    return stream << nomesco.m_code << nomesco.m_name << nomesco.m_desc;
}

// Must read the three texts in the order the writer above sends them: they carry no names in the
// stream, so a swap would go unnoticed.
QDataStream &operator>>(QDataStream &stream, Nomesco &nomesco)
{
    return stream >> nomesco.m_code >> nomesco.m_name >> nomesco.m_desc;
}

} // namespace Data
