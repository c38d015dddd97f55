/*
 * Implements the record of dental work done at a visit, with its fields in a reference-counted
 * data object reached through d. Two static tables drive the serial forms: json() lists fields by
 * name and stream() lists them by position, and the two don't cover the same set. Billing joins
 * two stores: HKCodes holds rows by group, quantity holds amounts by service code, and billRows()
 * merges them into the flat list that hkTotal() and hasContent() work on. The string map carries
 * extra values under text keys, among them the second assistant and the sending state.
 */
#include "data/records/toothvisit.h"

#include "data/stream/boundedread.h"

#include "data/core/bytemaps.h"
#include "data/core/fields.h"
#include "data/core/money.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace Data {

// Holds the fields and the converters that the tables name. The compiler doesn't notice a
// forgotten field, so a new one has to be considered in json(), in stream() and in
// ToothVisit::operator==.
class ToothVisitData : public QSharedData
{
public:
    qint32 id = 0;
    qint32 tmpId = 0;
    Appoint appoint;
    Appoint treatmentAppoint;
    // Order matters in this list and the next: the entry at index 0 is what firstTooth() and
    // firstObject() report.
    QList<quint8> toothList;
    QList<quint8> objectList;
    QByteArray rhkCode;
    QString rhkDescription;
    QString comment;
    QString commentC;
    QString additional;
    QList<QByteArray> sides;
    // Rows by group number. The order of groups in a hash is unspecified, while rows within a
    // group keep the order they were added in.
    QHash<quint8, BillRowList> HKCodes;
    QHash<quint8, ToothMaterialList> materials;
    // Amounts by service code, from 0 to 255. An entry here takes precedence over the amount in
    // the row itself when billRows() runs.
    QHash<QByteArray, quint8> quantity;
    quint16 createdBy = 0;
    quint16 assistant = 0;
    QDateTime createdTime;
    bool well = false;
    bool deleted = false;
    StringMap map;
    QMap<QByteArray, Blob> blobs;

    // Group numbers are written in decimal; a name that is no number is group 0.
    static quint8 groupOf(const QString &name)
    {
        bool ok = false;
        const qint64 group = name.toLongLong(&ok, 10);
        // The cast keeps the low 8 bits, so "7" gives 7 but "300" gives 44.
        return ok ? quint8(group) : 0;
    }

    static bool readSides(const QJsonValue &value, ToothVisitData &d)
    {
        if (!value.isArray())
            return false;
        bool ok = true;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            QByteArray side;
            // The &= operator doesn't short-circuit, so items after a failed one are still read.
            // The failed item is appended as well, which keeps later sides at their positions in
            // the array.
            ok &= Data::fromJson(item, side);
            d.sides.append(side);
        }
        return ok;
    }

    static QJsonValue writeSides(const ToothVisitData &d)
    {
        QJsonArray array;
        for (const QByteArray &side : d.sides)
            array.append(byteKeyText(side));
        return array;
    }

    // Reads an object whose names are group numbers and whose values are lists. A list that
    // reports failure is still stored with whatever it could read, and the failure shows in the
    // result.
    template <class List>
    static bool readGroups(const QJsonValue &value, QHash<quint8, List> &groups)
    {
        if (!value.isObject())
            return false;
        bool ok = true;
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            List list;
            ok &= list.fromJson(it.value());
            // Names that map to the same group replace each other: "0" and a name that is no
            // number both land in group 0, and the one met later stays.
            groups.insert(groupOf(it.key()), list);
        }
        return ok;
    }

    // The lists inside are always written in the plain form.
    template <class List>
    static QJsonValue writeGroups(const QHash<quint8, List> &groups)
    {
        QJsonObject object;
        // Keys lie between 0 and 255, so the decimal name leads groupOf() back to the same group.
        for (auto it = groups.constBegin(); it != groups.constEnd(); ++it)
            object.insert(QString::number(it.key()), it.value().toJson(PlainJson));
        return object;
    }

    // Accepts both shapes that writeQuantities() produces: an object such as {"A": 2} and an array
    // of pairs such as [["A", 2]]. Malformed entries are skipped and turn the result false, but
    // the good ones are kept.
    static bool readQuantities(const QJsonValue &value, ToothVisitData &d)
    {
        bool ok = true;
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
                if (!it.value().isDouble()) {
                    ok = false;
                    continue;
                }
                d.quantity.insert(it.key().toUtf8(), quint8(jsonInt(it.value())));
            }
            return ok;
        }
        // Null or a missing value is neither shape and counts as failure, whereas an empty object
        // or array succeeds and adds nothing.
        if (!value.isArray())
            return false;
        const QJsonArray array = value.toArray();
        for (const QJsonValue &item : array) {
            // For an item that is no array, toArray() gives an empty one, so the checks below can
            // run on it. Elements after the second are ignored.
            const QJsonArray pair = item.toArray();
            if (!item.isArray() || pair.size() < 2 || !pair.at(0).isString() || !pair.at(1).isDouble()) {
                ok = false;
                continue;
            }
            d.quantity.insert(pair.at(0).toString().toUtf8(), quint8(jsonInt(pair.at(1))));
        }
        return ok;
    }

    static QJsonValue writeQuantities(const ToothVisitData &d, int flags)
    {
        // This tests for equality, not for a bit, so FullTypedJson combined with another flag
        // would take the object form below.
        if (flags == FullTypedJson) {
            QJsonArray pairs;
            for (auto it = d.quantity.constBegin(); it != d.quantity.constEnd(); ++it)
                pairs.append(QJsonArray{byteKeyText(it.key()), int(it.value())});
            return pairs;
        }
        QJsonObject object;
        for (auto it = d.quantity.constBegin(); it != d.quantity.constEnd(); ++it)
            object.insert(byteKeyText(it.key()), int(it.value()));
        return object;
    }

    static bool readBlobs(const QJsonValue &value, ToothVisitData &d)
    {
        // Names become byte keys through byteKeyFromText, and the lambda reads each value into its
        // Blob. writeBlobs() is the reverse path, so the two key conversions have to stay a
        // matching pair.
        return fromJsonObject<QMap<QByteArray, Blob>>(value, d.blobs, byteKeyFromText,
                                                      [](const QJsonValue &v, Blob &blob) { return blob.fromJson(v); });
    }

    static QJsonValue writeBlobs(const ToothVisitData &d)
    {
        return byteKeyedObject(d.blobs, [](const Blob &blob) { return blob.toJson(PlainJson); });
    }

    // The keys read back; "m_treatmentAppoint" is written here too but read apart, when present.
    static const Fields::JsonFields<ToothVisitData> &json()
    {
        using D = ToothVisitData;
        // Built once, on the first call. The names are the stored format, so renaming one makes
        // existing documents unreadable for that field. Of the converters written by hand,
        // writeQuantities alone looks at the flags; the lambdas drop them.
        static const Fields::JsonFields<D> fields{
            {"m_id", &D::id},
            {"m_tmpId", &D::tmpId},
            {"m_appoint", &D::appoint},
            Fields::numbers("m_toothList", &D::toothList),
            Fields::numbers("m_objectList", &D::objectList),
            {"m_rhkCode", &D::rhkCode},
            {"m_rhkDescription", &D::rhkDescription},
            {"m_comment", &D::comment},
            {"m_commentC", &D::commentC},
            {"m_additional", &D::additional},
            {"m_sides", [](const D &d, int) { return writeSides(d); }, &readSides},
            {"m_HKCodes", [](const D &d, int) { return writeGroups(d.HKCodes); },
             [](const QJsonValue &v, D &d) { return readGroups(v, d.HKCodes); }},
            {"m_materials", [](const D &d, int) { return writeGroups(d.materials); },
             [](const QJsonValue &v, D &d) { return readGroups(v, d.materials); }},
            {"m_quantity", &writeQuantities, &readQuantities},
            {"m_createdBy", &D::createdBy},
            {"m_assistant", &D::assistant},
            {"m_createdTime", &D::createdTime},
            {"m_well", &D::well},
            {"m_deleted", &D::deleted},
            {"m_map", &D::map},
            {"m_blobs", [](const D &d, int) { return writeBlobs(d); }, &readBlobs},
        };
        return fields;
    }
    // tmpId and the quantities do not travel; the assistant comes after the two flags.
    static const Fields::StreamFields<ToothVisitData> &stream()
    {
        using D = ToothVisitData;
        // The binary form carries no names, so order and types are the format: an entry inserted,
        // removed or moved shifts what is read after it. As quantities are left out, a fresh visit
        // loaded from a stream has none, and billRows() then keeps the amounts stored in its rows.
        static const Fields::StreamFields<D> fields{
            &D::id,        &D::appoint,     &D::treatmentAppoint, &D::toothList,      &D::objectList,
            &D::rhkCode,   &D::rhkDescription, &D::comment,       &D::commentC,       &D::additional,
            &D::sides,     &D::HKCodes,     &D::materials,        &D::createdBy,      &D::createdTime,
            &D::well,      &D::deleted,     &D::assistant,        &D::map,            &D::blobs,
        };
        return fields;
    }
};

namespace {
// Shared by fromJson() and toJson(), so the name read and the name written stay the same.
const QLatin1String TreatmentAppointKey("m_treatmentAppoint");
}

// The data object is allocated at once, since the methods below dereference d without checking for
// null.
ToothVisit::ToothVisit() : d(new ToothVisitData) {}
ToothVisit::ToothVisit(const ToothVisit &other) = default;
ToothVisit &ToothVisit::operator=(const ToothVisit &other) = default;
ToothVisit::~ToothVisit() = default;

// A value that is no object returns false before anything is changed. Other failures also return
// false, but the fields that could be read stay in the record, so a caller wanting all or nothing
// should read into a temporary visit.
bool ToothVisit::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    bool ok = Fields::readJson(object, *d, ToothVisitData::json());
    // Older writers left the second appointment out, so its absence is no failure.
    const QJsonValue treatment = object.value(TreatmentAppointKey);
    // Undefined means the name is absent. An explicit null is present, so it goes to the
    // appointment's reader and that result counts.
    if (!treatment.isUndefined())
        ok &= d->treatmentAppoint.fromJson(treatment);
    return ok;
}

QJsonValue ToothVisit::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, ToothVisitData::json(), flags);
    // Added by hand because the table leaves it out. It is written unconditionally, with the same
    // flags as the rest.
    object.insert(TreatmentAppointKey, d->treatmentAppoint.toJson(flags));
    return object;
}

int ToothVisit::id() const { return d->id; }
// Taken from the main appointment; the treatment appointment has no say in it.
int ToothVisit::patientId() const { return d->appoint.patientId(); }
QString ToothVisit::title() const { return QStringLiteral("Ravikanne"); }

void ToothVisit::setId(qint32 id) { d->id = id; }
qint32 ToothVisit::tmpId() const { return d->tmpId; }
void ToothVisit::setTmpId(qint32 tmpId) { d->tmpId = tmpId; }
Appoint ToothVisit::appoint() const { return d->appoint; }
void ToothVisit::setAppoint(const Appoint &appoint) { d->appoint = appoint; }
Appoint ToothVisit::treatmentAppoint() const { return d->treatmentAppoint; }
void ToothVisit::setTreatmentAppoint(const Appoint &appoint) { d->treatmentAppoint = appoint; }
QList<quint8> ToothVisit::toothList() const { return d->toothList; }
QList<quint8> ToothVisit::objectList() const { return d->objectList; }
QByteArray ToothVisit::rhkCode() const { return d->rhkCode; }
void ToothVisit::setRhkCode(const QByteArray &rhkCode) { d->rhkCode = rhkCode; }
QString ToothVisit::rhkDescription() const { return d->rhkDescription; }
void ToothVisit::setRhkDescription(const QString &rhkDescription) { d->rhkDescription = rhkDescription; }
QString ToothVisit::comment() const { return d->comment; }
void ToothVisit::setComment(const QString &comment) { d->comment = comment; }
QString ToothVisit::commentC() const { return d->commentC; }
void ToothVisit::setCommentC(const QString &commentC) { d->commentC = commentC; }
QString ToothVisit::additional() const { return d->additional; }
void ToothVisit::setAdditional(const QString &additional) { d->additional = additional; }
QList<QByteArray> ToothVisit::sides() const { return d->sides; }
void ToothVisit::setSides(const QList<QByteArray> &sides) { d->sides = sides; }

// UTF-8, like every other conversion of these bytes, so that a text survives the JSON form.
void ToothVisit::setSides(const QStringList &sides)
{
    QList<QByteArray> bytes;
    for (const QString &side : sides)
        bytes.append(side.toUtf8());
    d->sides = bytes;
}

// Returns a value, so appending to the result doesn't change the visit. Use addHKCode() or
// addHKRow(), or set the edited hash back.
QHash<quint8, BillRowList> ToothVisit::HKCodes() const { return d->HKCodes; }
void ToothVisit::setHKCodes(const QHash<quint8, BillRowList> &codes) { d->HKCodes = codes; }
QHash<quint8, ToothMaterialList> ToothVisit::materials() const { return d->materials; }
void ToothVisit::setMaterials(const QHash<quint8, ToothMaterialList> &materials) { d->materials = materials; }
QHash<QByteArray, quint8> ToothVisit::quantities() const { return d->quantity; }
void ToothVisit::setQuantities(const QHash<QByteArray, quint8> &quantities) { d->quantity = quantities; }
quint16 ToothVisit::createdBy() const { return d->createdBy; }
void ToothVisit::setCreatedBy(quint16 user) { d->createdBy = user; }
quint16 ToothVisit::assistant() const { return d->assistant; }
void ToothVisit::setAssistant(quint16 user) { d->assistant = user; }
QDateTime ToothVisit::createdTime() const { return d->createdTime; }
bool ToothVisit::well() const { return d->well; }
void ToothVisit::setWell(bool well) { d->well = well; }
bool ToothVisit::deleted() const { return d->deleted; }
void ToothVisit::setDeleted(bool deleted) { d->deleted = deleted; }
StringMap ToothVisit::map() const { return d->map; }
void ToothVisit::setMap(const StringMap &map) { d->map = map; }
QMap<QByteArray, Blob> ToothVisit::blobs() const { return d->blobs; }

// On an empty list value(0) returns 0, where first() would be invalid. A result of 0 can therefore
// mean no tooth or a stored 0.
quint8 ToothVisit::firstTooth() const { return d->toothList.value(0); }
quint8 ToothVisit::firstObject() const { return d->objectList.value(0); }
void ToothVisit::addTooth(quint8 toothId) { d->toothList.append(toothId); }
// Prepending changes the answer of firstTooth(): with 11 and 12 in the list, prepending 21 makes
// it 21. Duplicates aren't filtered here or in addTooth().
void ToothVisit::prependTooth(quint8 toothId) { d->toothList.prepend(toothId); }
void ToothVisit::prependObject(quint8 objectId) { d->objectList.prepend(objectId); }
void ToothVisit::setObjectList(const QList<quint8> &objects) { d->objectList = objects; }

void ToothVisit::setToothList(const QStringList &teeth)
{
    QList<quint8> list;
    for (const QString &text : teeth) {
        // Empty texts, such as the middle part of "11,,12" after a split, leave no entry behind.
        if (text.isEmpty())
            continue;
        bool ok = false;
        const qulonglong number = text.toULongLong(&ok, 10);
        // Text that is no unsigned number still takes a place, as 0, so "11", "x", "12" becomes
        // 11, 0, 12. Numbers above 255 keep their low 8 bits.
        list.append(ok ? quint8(number) : 0);
    }
    d->toothList = list;
}

void ToothVisit::addSide(const QByteArray &side) { d->sides.append(side); }

// Returns an empty string for a missing key, so a caller can't tell that apart from an empty value
// stored with setMapValue().
QString ToothVisit::mapValue(const QString &key) const { return d->map.value(key); }
void ToothVisit::setMapValue(const QString &key, const QString &value) { d->map.insert(key, value); }

void ToothVisit::updateMapValue(const QString &key, const QString &value)
{
    // Unlike setMapValue(), an empty value removes the key, which keeps blank entries out of the
    // saved map.
    if (value.isEmpty())
        d->map.remove(key);
    else
        d->map.insert(key, value);
}

void ToothVisit::setAssistants(quint16 assistant, quint16 secondAssistant)
{
    d->assistant = assistant;
    if (secondAssistant == 0)
        return;
    // The second assistant goes into the map when there is a first one and otherwise moves up into
    // the main field. With 5 and 7, assistant is 5 and "tId" is "7"; with 0 and 7, assistant
    // becomes 7 and the map isn't touched.
    if (assistant != 0)
        d->map.insert(QStringLiteral("tId"), QString::number(secondAssistant));
    else
        d->assistant = secondAssistant;
}

Blob ToothVisit::blob(const QByteArray &key) const { return d->blobs.value(key); }

void ToothVisit::setBlob(const Blob &blob)
{
    // The blob supplies its own key, and one without a key is dropped silently. A blob with a key
    // already present replaces the earlier one.
    if (blob.key().isEmpty())
        return;
    d->blobs.insert(blob.key(), blob);
}

void ToothVisit::addHKCode(quint8 group, const QByteArray &serviceCode, const QString &serviceDesc)
{
    BillRow row;
    row.setServiceCode(serviceCode);
    row.setServiceDesc(serviceDesc);
    // Indexing with [] creates an empty list for a group not seen before, so no group has to be
    // set up first.
    d->HKCodes[group].append(row);
}

void ToothVisit::addHKCode(quint8 group, const QByteArray &serviceCode, const QString &serviceDesc, double amount,
                           const StringMap &parameters)
{
    BillRow row;
    row.setServiceCode(serviceCode);
    row.setServiceDesc(serviceDesc);
    row.setAmount(amount);
    row.setMultiplier1(0);
    row.setPrice(0);
    StringMap rowParameters = parameters;
    // Inserted after the caller's parameters are copied, so a "cur" passed in by the caller is
    // overwritten.
    rowParameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    row.setParameters(rowParameters);
    d->HKCodes[group].append(row);
}

void ToothVisit::addHKRow(quint8 group, const BillRow &row) { d->HKCodes[group].append(row); }

void ToothVisit::addMaterial(quint8 group, const QByteArray &code, const QString &desc, double qty)
{
    // The group is used twice, as the hash key and inside the material, so both hold the same
    // number.
    d->materials[group].append(ToothMaterial(group, code, desc, qty));
}

void ToothVisit::setQuantity(const QByteArray &serviceCode, quint8 quantity)
{
    // Applies to the code in whichever group it occurs, so two rows with the same code both get
    // this amount. Zero is stored like other numbers and sets the amount to 0; it doesn't remove
    // the entry.
    d->quantity.insert(serviceCode, quantity);
}

// Flattens the groups into one list. Since the groups come from a hash, their order in the result
// isn't fixed, and callers that show or compare rows shouldn't rely on it.
BillRowList ToothVisit::billRows() const
{
    BillRowList rows;
    for (auto group = d->HKCodes.constBegin(); group != d->HKCodes.constEnd(); ++group) {
        // The loop takes a copy on purpose: the amount and parameter changed below must not get
        // into the stored rows.
        for (BillRow row : group.value()) {
            const auto quantity = d->quantity.constFind(row.serviceCode());
            // A row with amount 1 whose code has quantity 3 comes out with amount 3; a code
            // without an entry keeps the row's own amount.
            if (quantity != d->quantity.constEnd())
                row.setAmount(double(quantity.value()));
            StringMap parameters = row.parameters();
            // Flattening loses the hash key, so the group number goes along as a parameter,
            // replacing a "groupType" already in the row.
            parameters.insert(QStringLiteral("groupType"), QString::number(group.key()));
            row.setParameters(parameters);
            rows.append(row);
        }
    }
    return rows;
}

double ToothVisit::hkTotal() const
{
    // Rows are turned into whole cents before adding, so fractions don't build up in the sum. Two
    // units at 12.50 and one at 3.10 give 2500 + 310 = 2810 cents, returned as 28.1.
    qint64 cents = 0;
    const BillRowList rows = billRows();
    for (const BillRow &row : rows)
        cents += codeCents(row);
    return double(cents) / 100;
}

qint64 ToothVisit::codeCents(const BillRow &row)
{
    double unit = row.unitAfterDiscount();
    // A discount larger than the price can't turn a charged row into a credit: unit -2 with amount
    // 3 counts as 0. A negative amount at a positive price does stay negative, so 5.00 times -1
    // gives -500 cents.
    if (unit < 0 && row.amount() > 0)
        unit = 0;
    return Money::toCents(unit * row.amount());
}

bool ToothVisit::hasContent() const
{
    // Asks for rows instead of testing HKCodes itself, because a group may exist with an empty
    // list. Materials, sides and the other texts don't count as content here.
    return !d->comment.isEmpty() || !billRows().isEmpty();
}

bool ToothVisit::isSentToEHealth() const
{
    // A missing key gives an empty string, which matches neither value and so means not sent.
    const QString sent = d->map.value(QStringLiteral("xtee"));
    return sent == QLatin1String("1") || sent == QLatin1String("2");
}

QString ToothVisit::sidesJoined() const
{
    QStringList texts;
    for (const QByteArray &side : d->sides) {
        // Empty sides are left out so that no double commas appear: "M", "" and "D" give "M,D".
        if (!side.isEmpty())
            texts.append(byteKeyText(side));
    }
    return texts.join(QLatin1Char(','));
}

// Teeth 11 and 12 give "11,12", and an empty list gives an empty text. Split at the commas, the
// result can be passed to setToothList() again.
QString ToothVisit::toothListText() const
{
    QStringList texts;
    for (quint8 tooth : d->toothList)
        texts.append(QString::number(tooth));
    return texts.join(QLatin1Char(','));
}

// Compares tmpId and the quantities too, although the binary form omits them, so a visit that has
// either may differ from its copy read back from a stream.
bool ToothVisit::operator==(const ToothVisit &other) const
{
    const ToothVisitData &a = *d;
    const ToothVisitData &b = *other.d;
    return a.id == b.id && a.tmpId == b.tmpId && a.appoint == b.appoint && a.treatmentAppoint == b.treatmentAppoint
        && a.toothList == b.toothList && a.objectList == b.objectList && a.rhkCode == b.rhkCode
        && a.rhkDescription == b.rhkDescription && a.comment == b.comment && a.commentC == b.commentC
        && a.additional == b.additional && a.sides == b.sides && a.HKCodes == b.HKCodes
        && a.materials == b.materials && a.quantity == b.quantity && a.createdBy == b.createdBy
        && a.assistant == b.assistant && a.createdTime == b.createdTime && a.well == b.well
        && a.deleted == b.deleted && a.map == b.map && a.blobs == b.blobs;
}

QDataStream &operator<<(QDataStream &stream, const ToothVisit &visit)
{
    Fields::save(stream, *visit.d, ToothVisitData::stream());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, ToothVisit &visit)
{
    // Nothing is returned about success; as usual with QDataStream, the caller has to check the
    // stream's status before using the visit.
    Fields::load(stream, *visit.d, ToothVisitData::stream());
    return stream;
}

QString ToothVisitList::title() const { return QStringLiteral("Ravikanded"); }

QDataStream &operator<<(QDataStream &stream, const ToothVisitList &visits)
{
    // The cast selects the operator for the plain QList. Without it the call would pick this same
    // function again and never end.
    return stream << static_cast<const QList<ToothVisit> &>(visits);
}

QDataStream &operator>>(QDataStream &stream, ToothVisitList &visits)
{
    // Has to accept the layout that the operator above writes through QList, so the two sides must
    // change together.
    Stream::read(stream, static_cast<QList<ToothVisit> &>(visits));
    return stream;
}

} // namespace Data
