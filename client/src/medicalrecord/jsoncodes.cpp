/*
 * Translates between Country values, alpha-3 codes and OIDs through one table in which the row
 * index is the enumeration value. Lookups from text go through two hashes filled from that table
 * on first use, while lookups from a value read the row directly. The merge of JSON objects stands
 * apart from this.
 */
#include "client/src/medicalrecord/jsoncodes.h"

#include <QHash>

namespace Zuvelo {

namespace {

const QString OidPrefix = QStringLiteral("1.3.6.1.4.1.28284.6.2.2.");

struct CountryRow
{
    const char *code;
    int numeric; // ISO 3166 numeric code; 0: no OID by that rule
};

// By value; the numeric codes give the OIDs of the personal-code systems.
const CountryRow Rows[] = {
    {"ALB", 8},   {"AND", 20},  {"AUT", 40},  {"BLR", 112}, {"BEL", 56},  {"BIH", 70},  {"BGR", 100},
    {"HRV", 191}, {"CYP", 196}, {"CZE", 203}, {"DNK", 208}, {"EST", 0},   {"FRO", 234}, {"FIN", 246},
    {"FRA", 250}, {"DEU", 276}, {"GIB", 292}, {"GRC", 300}, {"GRL", 304}, {"VAT", 336}, {"HUN", 348},
    {"ISL", 352}, {"IRL", 372}, {"ITA", 380}, {"XKX", 0},   {"LVA", 428}, {"LIE", 438}, {"LTU", 440},
    {"LUX", 442}, {"MLT", 470}, {"MDA", 498}, {"MCO", 492}, {"MNE", 499}, {"NLD", 528}, {"MKD", 807},
    {"NOR", 578}, {"POL", 616}, {"PRT", 620}, {"ROU", 642}, {"RUS", 643}, {"SMR", 674}, {"SRB", 688},
    {"SVK", 703}, {"SVN", 705}, {"ESP", 724}, {"SWE", 752}, {"CHE", 756}, {"UKR", 804}, {"GBR", 826},
    {"N/A", 1},
};
constexpr int RowCount = int(sizeof(Rows) / sizeof(Rows[0]));
// Catches a missing or surplus row but not two swapped ones: the rows must keep the order of
// Country.
static_assert(RowCount == NoCountry + 1, "one row per country");

QString oidOf(int value)
{
    // Tested before the zero check, since the EST row holds 0 and yet has an OID, the prefix
    // followed by "1".
    if (value == EST)
        return OidPrefix + QLatin1Char('1');
    if (value < 0 || value >= RowCount || Rows[value].numeric == 0)
        return QString();
    // DEU, with 276, gives the prefix followed by "16.276".
    return OidPrefix + QStringLiteral("16.") + QString::number(Rows[value].numeric);
}

struct Tables
{
    QHash<QString, Country> byOid;
    QHash<QString, Country> byCode;
    Tables()
    {
        for (int value = 0; value < RowCount; ++value) {
            const QString oid = oidOf(value);
            // XKX has no OID; entered here, it would be the answer for an empty text instead of
            // NoCountry.
            if (!oid.isEmpty())
                byOid.insert(oid, Country(value));
            byCode.insert(QLatin1String(Rows[value].code), Country(value));
        }
    }
};

const Tables &tables()
{
    static const Tables instance;
    return instance;
}

} // namespace

Country countryFromOid(const QString &oid)
{
    return tables().byOid.value(oid, NoCountry);
}

Country countryFromCode(const QString &code)
{
    return tables().byCode.value(code.toUpper(), NoCountry);
}

QString countryCode(int country)
{
    if (country < 0 || country >= RowCount)
        return QString(QLatin1String(""));
    return QLatin1String(Rows[country].code);
}

QString countryOid(int country)
{
    return oidOf(country);
}

// The merge is shallow: {"a":1,"b":{"x":1}} and then {"b":{"y":2}} give {"a":1,"b":{"y":2}}.
QJsonObject mergeJsonObjects(const QList<QJsonObject> &objects)
{
    QJsonObject merged;
    for (const QJsonObject &object : objects)
        for (auto it = object.begin(); it != object.end(); ++it)
            merged.insert(it.key(), it.value());
    return merged;
}

} // namespace Zuvelo
