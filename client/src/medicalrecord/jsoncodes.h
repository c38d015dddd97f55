#pragma once

// What the medical-record calls share about patients' countries and the service's code systems,
// the interface of records that write themselves as JSON, and the merge of part objects.

#include <QJsonObject>
#include <QList>
#include <QString>

namespace Zuvelo {

// Records that write themselves as the service's JSON.
class JsonSerializable
{
public:
    virtual QJsonObject toJson() const = 0;

protected:
    // Records are never destroyed through this interface.
    ~JsonSerializable() = default;
};

// The European countries the service knows, with "N/A" (49) for none or unknown.
enum Country {
    ALB, AND, AUT, BLR, BEL, BIH, BGR, HRV, CYP, CZE, DNK, EST, FRO, FIN, FRA, DEU, GIB, GRC, GRL, VAT,
    HUN, ISL, IRL, ITA, XKX, LVA, LIE, LTU, LUX, MLT, MDA, MCO, MNE, NLD, MKD, NOR, POL, PRT, ROU, RUS,
    SMR, SRB, SVK, SVN, ESP, SWE, CHE, UKR, GBR, NoCountry
};

// By the OID of the country's personal-code system, exactly; 49 for any other text.
Country countryFromOid(const QString &oid);
// By the ISO 3166 alpha-3 code in any letter case; 49 for any other text.
Country countryFromCode(const QString &code);
// The alpha-3 code, "N/A" for 49, empty for a value outside the table.
QString countryCode(int country);
// The OID of the country's personal-code system; empty for XKX and values outside the table.
QString countryOid(int country);

// Every key of every object; a later object's value wins.
QJsonObject mergeJsonObjects(const QList<QJsonObject> &objects);

// A value, or the text of why there is none. Converters of enumerations answer with it, so a
// value outside a table reaches the window as a message instead of ending the program.
template <class T>
struct Checked
{
    T value{};
    QString error;
    bool ok() const { return error.isEmpty(); }
};

namespace CodeSystem {
// A qualifier whose code system holds this names an e-consultation service.
inline const QString EConsultServices = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.292");
// The services "3029" and "3039" by which the organisation's e-consultation resources are found.
inline const QString HealthServices = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.6");
inline const QString EConsultQualifiers = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.292.5");
inline const QString FundPriceCodes = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.6.51");
inline const QString InpatientServices = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.329.3");
inline const QString AmbulatoryServices = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.293.28");
// The record types of a deletion: referrals and their answers.
inline const QString RecordTypes = QStringLiteral("1.3.6.1.4.1.28284.6.2.1.3.11");
} // namespace CodeSystem

} // namespace Zuvelo
