/*
 * Holds the contents of a referral and converts them to and from JSON and a Qt data stream. Each
 * Directive points at a reference-counted DirectiveData; copies share it until one of them is
 * written through, and that one then gets its own copy first. Two static tables, one of named keys
 * and one of bare member pointers, drive the conversions, so reading and writing use the same
 * table. jsonParams stands outside both tables and is handled by hand after them in all four
 * conversions.
 */
#include "data/records/directive.h"

#include "data/stream/boundedread.h"

#include "data/core/fields.h"

#include <QJsonDocument>

namespace Data {

// The implicit copy constructor of this class runs when shared data has to be split, so the
// members must stay plain copyable values. A new field needs its member here plus an entry in
// json(), stream() and operator==; left out of one of them, it would silently be missing from that
// conversion or comparison.
class DirectiveData : public QSharedData
{
public:
    // Directive has no setter for this field, so apart from copying a whole record it changes only
    // through fromJson and the stream operator.
    quint32 directiveId = 0;
    quint32 appointId = 0;
    quint32 clientId = 0;
    QString clientName;
    QString clientAddress;
    QString clientHKName;
    QByteArray clientSSID;
    QByteArray clientHKCode;
    quint8 clientAge = 0;
    QString directCompany;
    QString directStudy;
    QString directConsultation;
    QString directTreatment;
    QByteArray diagnose;
    QString diagnoseDesc;
    QString anamnesis;
    QString eval;
    QString doctorName;
    QByteArray doctorCode;
    QByteArray doctorPhone;
    QString companyName;
    QString companyAddress;
    QByteArray companyLicNo;
    QByteArray companyEmail;
    quint16 createdBy = 0;
    QDateTime createdTime;
    // Neither this nor deletedTime can be set through Directive; both arrive only with data that
    // is read.
    quint16 deletedBy = 0;
    QDateTime deletedTime;
    qint32 action = 0;
    StringMap parameters;
    qint32 type = 0;
    // Kept as a parsed object and not as text, so key order and spacing in the source JSON play no
    // part in comparisons.
    QJsonObject jsonParams;

    // Every field but jsonParams, whose reading never fails.
    static const Fields::JsonFields<DirectiveData> &json()
    {
        using D = DirectiveData;
        // Built on the first call and shared from then on. The strings are the external key names:
        // renaming a member does not affect them, but changing a string cuts the link to JSON
        // written with the old one.
        static const Fields::JsonFields<D> fields{
            {"directiveId", &D::directiveId},
            {"appointId", &D::appointId},
            {"clientId", &D::clientId},
            {"clientName", &D::clientName},
            {"clientAddress", &D::clientAddress},
            {"clientHKName", &D::clientHKName},
            {"clientSSID", &D::clientSSID},
            {"clientHKCode", &D::clientHKCode},
            {"clientAge", &D::clientAge},
            {"directCompany", &D::directCompany},
            {"directStudy", &D::directStudy},
            {"directConsultation", &D::directConsultation},
            {"directTreatment", &D::directTreatment},
            {"diagnose", &D::diagnose},
            {"diagnoseDesc", &D::diagnoseDesc},
            {"anamnesis", &D::anamnesis},
            {"eval", &D::eval},
            {"doctorName", &D::doctorName},
            {"doctorCode", &D::doctorCode},
            {"doctorPhone", &D::doctorPhone},
            {"companyName", &D::companyName},
            {"companyAddress", &D::companyAddress},
            {"companyLicNo", &D::companyLicNo},
            {"companyEmail", &D::companyEmail},
            {"createdBy", &D::createdBy},
            {"createdTime", &D::createdTime},
            {"deletedBy", &D::deletedBy},
            {"deletedTime", &D::deletedTime},
            {"action", &D::action},
            {"parameters", &D::parameters},
            {"type", &D::type},
        };
        return fields;
    }

    // Every field but jsonParams, which travels as binary JSON after them.
    static const Fields::StreamFields<DirectiveData> &stream()
    {
        using D = DirectiveData;
        // The table holds no names, so a value is tied to its field by position alone. Swapping
        // two entries of one type, say directStudy and directConsultation, would still compile,
        // but data written in the old order would put each text into the other field.
        static const Fields::StreamFields<D> fields{
            &D::directiveId,   &D::appointId,      &D::clientId,           &D::clientName,
            &D::clientAddress, &D::clientHKName,   &D::clientSSID,         &D::clientHKCode,
            &D::clientAge,     &D::directCompany,  &D::directStudy,        &D::directConsultation,
            &D::directTreatment, &D::diagnose,     &D::diagnoseDesc,       &D::anamnesis,
            &D::eval,          &D::doctorName,     &D::doctorCode,         &D::doctorPhone,
            &D::companyName,   &D::companyAddress, &D::companyLicNo,       &D::companyEmail,
            &D::createdBy,     &D::createdTime,    &D::deletedBy,          &D::deletedTime,
            &D::action,        &D::parameters,     &D::type,
        };
        return fields;
    }

    // Null and empty texts count as equal, as Qt defines it. Times compare as moments, so 12:00
    // UTC equals 14:00 at UTC+2.
    bool operator==(const DirectiveData &o) const
    {
        return directiveId == o.directiveId && appointId == o.appointId && clientId == o.clientId
            && clientName == o.clientName && clientAddress == o.clientAddress && clientHKName == o.clientHKName
            && clientSSID == o.clientSSID && clientHKCode == o.clientHKCode && clientAge == o.clientAge
            && directCompany == o.directCompany && directStudy == o.directStudy
            && directConsultation == o.directConsultation && directTreatment == o.directTreatment
            && diagnose == o.diagnose && diagnoseDesc == o.diagnoseDesc && anamnesis == o.anamnesis
            && eval == o.eval && doctorName == o.doctorName && doctorCode == o.doctorCode
            && doctorPhone == o.doctorPhone && companyName == o.companyName && companyAddress == o.companyAddress
            && companyLicNo == o.companyLicNo && companyEmail == o.companyEmail && createdBy == o.createdBy
            && createdTime == o.createdTime && deletedBy == o.deletedBy && deletedTime == o.deletedTime
            && action == o.action && parameters == o.parameters && type == o.type && jsonParams == o.jsonParams;
    }
};

// The data object is allocated at once, so d is never null and the other methods dereference it
// unchecked. No move members are declared, so moving a Directive copies it and leaves the source
// usable.
Directive::Directive() : d(new DirectiveData) {}
// Copies the pointer and raises the reference count; the fields themselves are not copied.
Directive::Directive(const Directive &other) = default;
Directive &Directive::operator=(const Directive &other) = default;
Directive::~Directive() = default;

// A false result does not promise an unchanged object: once the value has proved to be an object,
// jsonParams is replaced whatever readJson returns.
bool Directive::fromJson(const QJsonValue &value)
{
    // Null, arrays and plain values stop here before d is touched, so the old contents survive.
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    // Dereferencing d in a non-const method detaches it first, so other copies of this record keep
    // their values.
    const bool ok = Fields::readJson(object, *d, DirectiveData::json());
    // A missing key gives an undefined value, which toObject() turns into an empty object, so
    // earlier parameters are cleared and not kept.
    d->jsonParams = object.value(QLatin1String("jsonParams")).toObject();
    return ok;
}

QJsonValue Directive::toJson(int flags) const
{
    QJsonObject object = Fields::writeJson(*d, DirectiveData::json(), flags);
    // The flags do not reach this field: it is inserted even when empty.
    object.insert(QLatin1String("jsonParams"), d->jsonParams);
    return object;
}

// The conversion to int turns ids above 2147483647 negative, for example 4294967295 into -1;
// directiveId() returns the unsigned value.
int Directive::id() const { return int(d->directiveId); }
int Directive::patientId() const { return int(d->clientId); }
// A fixed Estonian text that does not pass through tr(), so it stays the same in every interface
// language.
QString Directive::title() const { return QStringLiteral("Saatekiri"); }

quint32 Directive::directiveId() const { return d->directiveId; }
quint32 Directive::appointId() const { return d->appointId; }
// Like the other setters, this detaches shared data before writing, even if the new value equals
// the old one, and checks nothing.
void Directive::setAppointId(quint32 appointId) { d->appointId = appointId; }
quint32 Directive::clientId() const { return d->clientId; }
void Directive::setClientId(quint32 clientId) { d->clientId = clientId; }
QString Directive::clientName() const { return d->clientName; }
void Directive::setClientName(const QString &clientName) { d->clientName = clientName; }
QString Directive::clientAddress() const { return d->clientAddress; }
void Directive::setClientAddress(const QString &clientAddress) { d->clientAddress = clientAddress; }
QString Directive::clientHKName() const { return d->clientHKName; }
void Directive::setClientHKName(const QString &clientHKName) { d->clientHKName = clientHKName; }
QByteArray Directive::clientSSID() const { return d->clientSSID; }
void Directive::setClientSSID(const QByteArray &clientSSID) { d->clientSSID = clientSSID; }
QByteArray Directive::clientHKCode() const { return d->clientHKCode; }
void Directive::setClientHKCode(const QByteArray &clientHKCode) { d->clientHKCode = clientHKCode; }
quint8 Directive::clientAge() const { return d->clientAge; }
// The parameter holds 0 to 255; a larger number is cut to its low byte by the call itself, so 300
// would arrive as 44.
void Directive::setClientAge(quint8 clientAge) { d->clientAge = clientAge; }
QString Directive::directCompany() const { return d->directCompany; }
void Directive::setDirectCompany(const QString &directCompany) { d->directCompany = directCompany; }
QString Directive::directStudy() const { return d->directStudy; }
void Directive::setDirectStudy(const QString &directStudy) { d->directStudy = directStudy; }
QString Directive::directConsultation() const { return d->directConsultation; }
void Directive::setDirectConsultation(const QString &directConsultation) { d->directConsultation = directConsultation; }
QString Directive::directTreatment() const { return d->directTreatment; }
void Directive::setDirectTreatment(const QString &directTreatment) { d->directTreatment = directTreatment; }
QByteArray Directive::diagnose() const { return d->diagnose; }
void Directive::setDiagnose(const QByteArray &diagnose) { d->diagnose = diagnose; }
QString Directive::diagnoseDesc() const { return d->diagnoseDesc; }
void Directive::setDiagnoseDesc(const QString &diagnoseDesc) { d->diagnoseDesc = diagnoseDesc; }
QString Directive::anamnesis() const { return d->anamnesis; }
void Directive::setAnamnesis(const QString &anamnesis) { d->anamnesis = anamnesis; }
QString Directive::eval() const { return d->eval; }
void Directive::setEval(const QString &eval) { d->eval = eval; }
QString Directive::doctorName() const { return d->doctorName; }
void Directive::setDoctorName(const QString &doctorName) { d->doctorName = doctorName; }
QByteArray Directive::doctorCode() const { return d->doctorCode; }
void Directive::setDoctorCode(const QByteArray &doctorCode) { d->doctorCode = doctorCode; }
QByteArray Directive::doctorPhone() const { return d->doctorPhone; }
void Directive::setDoctorPhone(const QByteArray &doctorPhone) { d->doctorPhone = doctorPhone; }
QString Directive::companyName() const { return d->companyName; }
void Directive::setCompanyName(const QString &companyName) { d->companyName = companyName; }
QString Directive::companyAddress() const { return d->companyAddress; }
void Directive::setCompanyAddress(const QString &companyAddress) { d->companyAddress = companyAddress; }
QByteArray Directive::companyLicNo() const { return d->companyLicNo; }
void Directive::setCompanyLicNo(const QByteArray &companyLicNo) { d->companyLicNo = companyLicNo; }
QByteArray Directive::companyEmail() const { return d->companyEmail; }
void Directive::setCompanyEmail(const QByteArray &companyEmail) { d->companyEmail = companyEmail; }
quint16 Directive::createdBy() const { return d->createdBy; }
void Directive::setCreatedBy(quint16 user) { d->createdBy = user; }
QDateTime Directive::createdTime() const { return d->createdTime; }
void Directive::setCreatedTime(const QDateTime &time) { d->createdTime = time; }
quint16 Directive::deletedBy() const { return d->deletedBy; }
QDateTime Directive::deletedTime() const { return d->deletedTime; }
qint32 Directive::action() const { return d->action; }
void Directive::setAction(qint32 action) { d->action = action; }
StringMap Directive::parameters() const { return d->parameters; }
QString Directive::parameter(const QString &key) const { return d->parameters.value(key); }
// Replaces the value of an existing key. An empty text keeps the key in the map, so the record
// still differs from one without that key.
void Directive::setParameter(const QString &key, const QString &value) { d->parameters.insert(key, value); }
qint32 Directive::type() const { return d->type; }
void Directive::setType(qint32 type) { d->type = type; }
QJsonObject Directive::jsonParams() const { return d->jsonParams; }
void Directive::setJsonParams(const QJsonObject &jsonParams) { d->jsonParams = jsonParams; }

bool Directive::operator==(const Directive &other) const
{
    // Copies that still share their data are equal without looking at a field. After a setter has
    // split them the addresses differ, and the fields decide.
    return d == other.d || *d == *other.d;
}

QDataStream &operator<<(QDataStream &stream, const Directive &directive)
{
    Fields::save(stream, *directive.d, DirectiveData::stream());
    // The server keeps Qt's binary JSON here, which only the deprecated calls still speak.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    stream << QJsonDocument(directive.d->jsonParams).toBinaryData();
    QT_WARNING_POP
    return stream;
}

QDataStream &operator>>(QDataStream &stream, Directive &directive)
{
    // This one non-const dereference detaches the data, and the reference then serves all the
    // reads below.
    DirectiveData &d = *directive.d;
    Fields::load(stream, d, DirectiveData::stream());
    // A byte array is streamed with its length in front, so reading it takes exactly the bytes of
    // jsonParams and leaves the stream at whatever follows, even if the content is not valid JSON.
    QByteArray binary;
    stream >> binary;
    // Data that fails validation gives a null document, whose object() is empty. This does not
    // change the stream's status, so a caller cannot tell it from an empty jsonParams.
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    d.jsonParams = QJsonDocument::fromBinaryData(binary, QJsonDocument::Validate).object();
    QT_WARNING_POP
    return stream;
}

QDataStream &operator<<(QDataStream &stream, const DirectiveList &list)
{
    // The cast selects Qt's operator for QList; without it this function would call itself without
    // end.
    return stream << static_cast<const QList<Directive> &>(list);
}

QDataStream &operator>>(QDataStream &stream, DirectiveList &list)
{
    // Has to accept what Qt's list operator writes: the element count, then the elements in order.
    Stream::read(stream, static_cast<QList<Directive> &>(list));
    return stream;
}

} // namespace Data
