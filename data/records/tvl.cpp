/*
 * Stores a certificate of incapacity for work as a flat record and converts it to and from JSON
 * and the binary stream by two tables of member pointers. fromXtee builds such a record from one
 * XML entry: it takes the texts by path, turns the entry's letter codes into the record's own
 * numbers and puts what has no member of its own into the parameters. typeText later turns the
 * type number chosen there into a readable name. The comparison covers the same members as both
 * tables, so a new member belongs in all three places.
 */
#include "data/records/tvl.h"

#include "data/core/fields.h"
#include "data/core/xmlpath.h"

#include <QCoreApplication>

namespace Data {

namespace {

const Fields::JsonFields<TVL> &tvlJsonFields()
{
    using T = TVL;
    // Each key is the member's name with its prefix, so renaming a member must not change the key,
    // or JSON written earlier no longer matches.
    static const Fields::JsonFields<T> fields{
            {"m_id", &T::m_id},
            {"m_appointId", &T::m_appointId},
            {"m_number", &T::m_number},
            {"m_type", &T::m_type},
            {"m_initial", &T::m_initial},
            {"m_date", &T::m_date},
            {"m_clientId", &T::m_clientId},
            {"m_clientId2", &T::m_clientId2},
            {"m_ssId", &T::m_ssId},
            {"m_ssId2", &T::m_ssId2},
            {"m_firstName", &T::m_firstName},
            {"m_lastName", &T::m_lastName},
            {"m_firstName2", &T::m_firstName2},
            {"m_lastName2", &T::m_lastName2},
            {"m_reason", &T::m_reason},
            {"m_treatmentType1", &T::m_treatmentType1},
            {"m_treatmentType2", &T::m_treatmentType2},
            {"m_treatmentType3", &T::m_treatmentType3},
            {"m_treatmentType4", &T::m_treatmentType4},
            {"m_treatmentFrom1", &T::m_treatmentFrom1},
            {"m_treatmentFrom2", &T::m_treatmentFrom2},
            {"m_treatmentFrom3", &T::m_treatmentFrom3},
            {"m_treatmentFrom4", &T::m_treatmentFrom4},
            {"m_treatmentTo1", &T::m_treatmentTo1},
            {"m_treatmentTo2", &T::m_treatmentTo2},
            {"m_treatmentTo3", &T::m_treatmentTo3},
            {"m_treatmentTo4", &T::m_treatmentTo4},
            {"m_neglectDate", &T::m_neglectDate},
            {"m_neglectType", &T::m_neglectType},
            {"m_disability", &T::m_disability},
            {"m_endReason", &T::m_endReason},
            {"m_endDate", &T::m_endDate},
            {"m_AEKDate", &T::m_AEKDate},
            {"m_AEKDecisionDate", &T::m_AEKDecisionDate},
            {"m_AEKDecision", &T::m_AEKDecision},
            {"m_regNo", &T::m_regNo},
            {"m_phone", &T::m_phone},
            {"m_name", &T::m_name},
            {"m_address", &T::m_address},
            {"m_doctorId", &T::m_doctorId},
            {"m_doctorSpeciality", &T::m_doctorSpeciality},
            {"m_doctorCode", &T::m_doctorCode},
            {"m_doctorName", &T::m_doctorName},
            {"m_action", &T::m_action},
            {"m_deletedDate", &T::m_deletedDate},
            {"m_xtee", &T::m_xtee},
            {"m_parameters", &T::m_parameters},
    };
    return fields;
}

// Each person's id, personal code and names travel together, unlike the member order.
const Fields::StreamFields<TVL> &tvlStreamFields()
{
    using T = TVL;
    // Position alone tells the fields apart in the stream. m_action goes through asByte, so it
    // takes one byte there whatever the member's own width.
    static const Fields::StreamFields<T> fields{
        &T::m_id,
        &T::m_appointId,
        &T::m_number,
        &T::m_type,
        &T::m_initial,
        &T::m_date,
        &T::m_clientId,
        &T::m_ssId,
        &T::m_firstName,
        &T::m_lastName,
        &T::m_clientId2,
        &T::m_ssId2,
        &T::m_firstName2,
        &T::m_lastName2,
        &T::m_reason,
        &T::m_treatmentType1,
        &T::m_treatmentType2,
        &T::m_treatmentType3,
        &T::m_treatmentType4,
        &T::m_treatmentFrom1,
        &T::m_treatmentFrom2,
        &T::m_treatmentFrom3,
        &T::m_treatmentFrom4,
        &T::m_treatmentTo1,
        &T::m_treatmentTo2,
        &T::m_treatmentTo3,
        &T::m_treatmentTo4,
        &T::m_neglectDate,
        &T::m_neglectType,
        &T::m_disability,
        &T::m_endReason,
        &T::m_endDate,
        &T::m_AEKDate,
        &T::m_AEKDecisionDate,
        &T::m_AEKDecision,
        &T::m_regNo,
        &T::m_phone,
        &T::m_name,
        &T::m_address,
        &T::m_doctorId,
        &T::m_doctorSpeciality,
        &T::m_doctorCode,
        &T::m_doctorName,
        Fields::asByte(&T::m_action),
        &T::m_deletedDate,
        &T::m_xtee,
        &T::m_parameters,
    };
    return fields;
}

// Takes only the exact form: "2024-03-05" gives 5 March 2024, while an empty text, "05.03.2024" or
// a date with a time zone after it gives an invalid QDate.
QDate xteeDate(const QString &text)
{
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// Fills only what the entry tells. m_id, m_appointId and m_clientId keep the values a new TVL
// starts with, so id() and patientId() say nothing about the entry until they are set elsewhere.
TVL TVL::fromXtee(const QDomElement &entry)
{
    // The paths are relative to the entry, with a slash between the levels. The entry is captured
    // by reference, which is enough because the lambda does not outlive this call.
    const auto text = [&entry](const char *path) { return xmlPathText(entry, QLatin1String(path)); };
    TVL tvl;
    // Marks the record's origin among the parameters as the text "true", not as a bool; m_xtee is
    // set next to it as a member.
    tvl.setParameter(QStringLiteral("fromList"), QStringLiteral("true"));
    tvl.m_xtee = true;
    // Codes become Latin-1 bytes, but the names below stay QString, since a letter such as "š" has
    // no place in Latin-1.
    tvl.m_ssId = text("tvlIsik/isikukood").toLatin1();
    tvl.m_firstName = text("tvlIsik/eesnimi");
    tvl.m_lastName = text("tvlIsik/perenimi");
    tvl.m_number = text("tvlId").toLatin1();

    QByteArray diagnosis = text("diagnoos").toLatin1();
    // Keeps only what stands before the first zero byte: "K02", a zero byte and "x" become "K02".
    // indexOf gives -1 when there is none, and a zero byte at position 0 leaves the diagnosis
    // empty.
    const int nul = diagnosis.indexOf('\0');
    if (nul >= 0)
        diagnosis.truncate(nul);
    // Set in any case, so the key "diag" is present even when the diagnosis is empty.
    tvl.setParameter(QStringLiteral("diag"), QString::fromUtf8(diagnosis));

    tvl.m_doctorCode = text("arst/arsti_kood").toLatin1();
    // Last name first, then the first name. With both texts empty the result is a single space, so
    // an isEmpty() test on it is false. Giving both to one arg() call keeps a "%2" inside the
    // first text from being replaced.
    tvl.m_doctorName = QStringLiteral("%1 %2").arg(text("arst/perenimi"), text("arst/eesnimi"));
    tvl.m_phone = text("arst/telefon").toLatin1();
    tvl.m_doctorSpeciality = text("arstiEriala").toLatin1();
    tvl.m_regNo = text("tto/kood").toLatin1();
    tvl.m_name = text("tto/nimi");

    const QString initialId = text("esmaseTvlId");
    // An entry that names an initial certificate is itself not the initial one. Without that id
    // m_initial keeps its starting value and the "initialId" parameter stays absent.
    if (!initialId.isEmpty()) {
        tvl.setParameter(QStringLiteral("initialId"), initialId);
        tvl.m_initial = false;
    }

    // "ho" becomes 3, "sy" 2 and "la" 4; any other text, an empty one or "HO" in capitals
    // included, becomes 1. typeText relies on the same numbers.
    const QByteArray kind = text("tvlLiik").toLatin1();
    if (kind == "ho")
        tvl.m_type = QByteArrayLiteral("3");
    else if (kind == "sy")
        tvl.m_type = QByteArrayLiteral("2");
    else if (kind == "la")
        tvl.m_type = QByteArrayLiteral("4");
    else
        tvl.m_type = QByteArrayLiteral("1");

    // toUInt gives 0 for an empty text or one that is no number, so 0 also stands for a missing
    // reason. Codes up to 255 survive the narrowing to quint8.
    tvl.m_reason = quint8(text("tvlPohjus").toUInt());

    // The entry's one period goes into the first of the four treatment slots and the other three
    // are left alone. The type "A" is set even if the dates turn out invalid.
    tvl.m_treatmentFrom1 = xteeDate(text("tvPeriood/alates"));
    tvl.m_treatmentTo1 = xteeDate(text("tvPeriood/kuni"));
    tvl.m_treatmentType1 = QByteArrayLiteral("A");

    // Needs m_type as chosen above, so it cannot move before the mapping. Only type 3 has a second
    // person, and m_clientId2 is not filled for them.
    if (tvl.m_type == "3") {
        tvl.m_ssId2 = text("hooldatavIsik/isikukood").toLatin1();
        tvl.m_firstName2 = text("hooldatavIsik/eesnimi");
        tvl.m_lastName2 = text("hooldatavIsik/perenimi");
    }

    const QString neglected = text("raviEiramine/aeg");
    // The time decides whether there is anything to record: without it both neglect members stay
    // untouched and the reason is not looked at.
    if (!neglected.isEmpty()) {
        tvl.m_neglectDate = xteeDate(neglected);
        const QString reason = text("raviEiramine/pohjus");
        // "V" gives 3, "M" gives 2, and any other reason, a missing one too, gives 1.
        tvl.m_neglectType = reason == QLatin1String("V") ? 3 : reason == QLatin1String("M") ? 2 : 1;
    }

    // Becomes 0 when there is no decision code. m_endDate is not filled from the entry.
    tvl.m_endReason = quint8(text("leheLopetamiseOtsus/otsusKood").toUInt());
    return tvl;
}

bool TVL::fromJson(const QJsonValue &value)
{
    return Fields::readJson(value, *this, tvlJsonFields());
}

QJsonValue TVL::toJson(int flags) const
{
    return Fields::writeJson(*this, tvlJsonFields(), flags);
}

int TVL::id() const { return int(m_id); }
int TVL::patientId() const { return int(m_clientId); }
QString TVL::title() const { return QStringLiteral("Töövõimetusleht"); }

void TVL::setParameter(const QString &key, const QString &value)
{
    // An empty value is stored like any other, where the treatment plan's text overload would
    // remove the key.
    m_parameters.insert(key, value);
}

// The texts are looked up under the "QObject" context, so a translation has to be filed there. The
// lookup runs on each call and so follows the translator installed at that time.
QString TVL::typeText() const
{
    if (m_type == "2")
        return QCoreApplication::translate("QObject", "sünnitusleht");
    if (m_type == "3")
        return QCoreApplication::translate("QObject", "hooldusleht");
    if (m_type == "4")
        return QCoreApplication::translate("QObject", "lapsendamisleht");
    // Reached for type 1 and equally for an empty or unknown type.
    return QCoreApplication::translate("QObject", "haigusleht");
}

bool TVL::operator==(const TVL &other) const
{
    // m_xtee and the parameters count too, so a record from fromXtee differs from one entered with
    // the same data but without the "fromList" mark.
    return m_id == other.m_id && m_appointId == other.m_appointId && m_number == other.m_number
        && m_type == other.m_type && m_initial == other.m_initial && m_date == other.m_date
        && m_clientId == other.m_clientId && m_clientId2 == other.m_clientId2 && m_ssId == other.m_ssId
        && m_ssId2 == other.m_ssId2 && m_firstName == other.m_firstName && m_lastName == other.m_lastName
        && m_firstName2 == other.m_firstName2 && m_lastName2 == other.m_lastName2 && m_reason == other.m_reason
        && m_treatmentType1 == other.m_treatmentType1 && m_treatmentType2 == other.m_treatmentType2
        && m_treatmentType3 == other.m_treatmentType3 && m_treatmentType4 == other.m_treatmentType4
        && m_treatmentFrom1 == other.m_treatmentFrom1 && m_treatmentFrom2 == other.m_treatmentFrom2
        && m_treatmentFrom3 == other.m_treatmentFrom3 && m_treatmentFrom4 == other.m_treatmentFrom4
        && m_treatmentTo1 == other.m_treatmentTo1 && m_treatmentTo2 == other.m_treatmentTo2
        && m_treatmentTo3 == other.m_treatmentTo3 && m_treatmentTo4 == other.m_treatmentTo4
        && m_neglectDate == other.m_neglectDate && m_neglectType == other.m_neglectType
        && m_disability == other.m_disability && m_endReason == other.m_endReason
        && m_endDate == other.m_endDate && m_AEKDate == other.m_AEKDate
        && m_AEKDecisionDate == other.m_AEKDecisionDate && m_AEKDecision == other.m_AEKDecision
        && m_regNo == other.m_regNo && m_phone == other.m_phone && m_name == other.m_name
        && m_address == other.m_address && m_doctorId == other.m_doctorId
        && m_doctorSpeciality == other.m_doctorSpeciality && m_doctorCode == other.m_doctorCode
        && m_doctorName == other.m_doctorName && m_action == other.m_action
        && m_deletedDate == other.m_deletedDate && m_xtee == other.m_xtee && m_parameters == other.m_parameters;
}

QDataStream &operator<<(QDataStream &stream, const TVL &tvl)
{
    Fields::save(stream, tvl, tvlStreamFields());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, TVL &tvl)
{
    // Overwrites the given record field by field in the order of the table that operator<< used.
    Fields::load(stream, tvl, tvlStreamFields());
    return stream;
}

} // namespace Data
