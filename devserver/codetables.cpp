#include "devserver/codetables.h"

#include "data/records/clinic.h"
#include "data/records/country.h"
#include "data/records/region.h"
#include "data/records/setting.h"
#include "data/records/tables.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "devserver/server.h"

namespace {

using Rows = QList<QStringList>;

Data::Tables codeTable(const char *name, const Rows &rows)
{
    Data::Tables table;
    table.setTable(name);
    table.setTimeStamp(codeTablesStamp());
    Data::Tables::RowList list;
    for (const QStringList &cells : rows) {
        Data::Tables::Row row;
        for (int i = 0; i < cells.size(); ++i)
            row.insert(i, cells.at(i));
        list << row;
    }
    table.setList(list);
    return table;
}

Data::Tables namedTable(const char *name, const QList<QVariantHash> &rows)
{
    Data::Tables table;
    table.setTable(name);
    table.setTimeStamp(codeTablesStamp());
    table.setList2(rows);
    return table;
}

Data::TablesList package()
{
    const QString s;
    Data::TablesList tables;
    tables << codeTable("appTypes", {{"1", "Esmane visiit", "30"}, {"2", "Korduv visiit", "20"}, {"3", "Konsultatsioon", "15"}})
           << codeTable("payTypes", {{"1", "Sularaha"}, {"2", "Pangakaart"}, {"3", "Ülekanne"}, {"4", "Ettemaks"}})
           << codeTable("appProfiles", {{"1", "Hambaravi"}, {"2", "Ortodontia"}, {"3", "Suukirurgia"}})
           << codeTable("appGroupTags", {{"1", "Lapsed"}, {"2", "Täiskasvanud"}})
           << codeTable("specialities", {{"D01", "Hambaarst"}, {"D02", "Ortodont"}, {"D03", "Suukirurg"}})
           << codeTable("appDReasons", {{"1", "Patsient ei tulnud"}, {"2", "Patsient tühistas"}})
           << codeTable("appStatus", {{"0", "Broneeritud"}, {"1", "Kohal"}, {"2", "Lõpetatud"}})
           << codeTable("visitTypes", {{"1", "Ravi"}, {"2", "Kontroll"}})
           << codeTable("billStatus", {{"0", "Koostamisel"}, {"1", "Kinnitatud"}, {"2", "Tasutud"}})
           << codeTable("tvlReasons", {{"1", "Haigus"}, {"2", "Vigastus"}})
           << namedTable("labSettingsView", {{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Labor")}}});
    return tables;
}

Data::ClinicList clinics()
{
    Data::ClinicList list;
    Data::Clinic company;
    company.setId(1);
    company.setName(QStringLiteral("Demo Hambaravi OÜ"));
    company.setRegNo("12345678");
    Data::Clinic clinic;
    clinic.setId(2);
    clinic.setName(QStringLiteral("Kesklinna kliinik"));
    clinic.setRegNo("12345678");
    list << company << clinic;
    return list;
}

Data::CountryList countries()
{
    return {Data::Country(49, QStringLiteral("Eesti"), "EST", true, "EE"),
            Data::Country(50, QStringLiteral("Läti"), "LVA", true, "LV"),
            Data::Country(51, QStringLiteral("Soome"), "FIN", true, "FI")};
}

Data::RegionList regions()
{
    Data::RegionList list;
    int id = 1;
    for (const char *name : {"Harju maakond", "Tartu maakond", "Pärnu maakond"}) {
        Data::Region region;
        region.setId(quint16(id));
        region.setCode(quint16(36 + id));
        region.setLevel(1);
        region.setName(QString::fromUtf8(name));
        list << region;
        ++id;
    }
    return list;
}

Data::Rhk10List diagnoses()
{
    Data::Rhk10List list;
    const QList<QPair<const char *, const char *>> codes = {
        {"K02.1", "Dentiinikaaries"}, {"K04.0", "Pulpiit"}, {"K05.1", "Krooniline gingiviit"}};
    quint32 id = 1;
    for (const auto &code : codes) {
        Data::Rhk10 rhk;
        rhk.setRhkId(id++);
        rhk.setRhkCode(code.first);
        rhk.setRhkEst(QString::fromUtf8(code.second));
        list << rhk;
    }
    return list;
}

Data::CompanyList companies()
{
    Data::Company company;
    company.setId(1);
    company.setName(QStringLiteral("Kindlustus AS"));
    company.setRegNo("10000001");
    return {company};
}

Data::AssistantList assistants()
{
    Data::Assistant assistant;
    assistant.setType(1);
    assistant.setFirstName(QStringLiteral("Liis"));
    assistant.setLastName(QStringLiteral("Lepp"));
    assistant.setCode(QStringLiteral("A1"));
    return {assistant};
}

// Types whose answer is "unchanged" (the number 0) for a client that holds the current stamp.
bool honoursStamp(int type)
{
    switch (type) {
    case 8: case 9: case 19: case 31: case 32: case 37: case 40: case 44: case 65: case 91: case 93: case 170:
    case 172: case 180:
        return true;
    default:
        return false;
    }
}

QVariant tableData(int type, DevServer &server)
{
    switch (type) {
    case Data::ClinicListType: return QVariant::fromValue(clinics());
    case Data::CountryListType: return QVariant::fromValue(countries());
    case Data::RegionListType: return QVariant::fromValue(regions());
    case Data::RhkListType: return QVariant::fromValue(diagnoses());
    case Data::UserListType: return QVariant::fromValue(server.store()->users());
    case Data::CompanyListType: return QVariant::fromValue(companies());
    case Data::AssistantListType: return QVariant::fromValue(assistants());
    default: return QVariant();
    }
}

} // namespace

QDateTime codeTablesStamp()
{
    return QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC);
}

void installCodeTables(DevServer &server)
{
    DevServer *self = &server;
    server.setHandler(Data::TableRequestType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        if (session->user().id() == 0) {
            response.setStatus(Data::StatusFailed);
            self->answer(session, response);
            return;
        }
        Data::TablesList changed;
        for (const Data::Tables &table : package()) {
            const QDateTime held = request.parameter(QString::fromLatin1(table.table())).toDateTime();
            if (!held.isValid() || held < table.timeStamp())
                changed << table;
        }
        response.setParameters({});
        response.setStatus(Data::StatusSuccess);
        response.setData(QVariant::fromValue(changed));
        self->answer(session, response);
    });

    QList<int> types = {193, 14, 72, 31, 4, 8, 180, 9, 65, 176, 19, 67, 32, 37, 44, 40,
                        81, 91, 93, 97, 101, 103, 114, 133, 212, 213, 170, 172, 135, 109, 182, 28};
    for (int type : types) {
        server.setHandler(type, [self, type](ServerSession *session, const Data::Request &request) {
            Data::Response response(request);
            response.setParameters({});
            if (session->user().id() == 0) {
                response.setStatus(Data::StatusFailed);
                self->answer(session, response);
                return;
            }
            response.setStatus(Data::StatusSuccess);
            response.setTimestamp(codeTablesStamp());
            const QDateTime held = request.timestamp();
            if (honoursStamp(type) && held.isValid() && held >= codeTablesStamp())
                response.setData(0);
            else
                response.setData(tableData(type, *self));
            self->answer(session, response);
        });
    }
}
