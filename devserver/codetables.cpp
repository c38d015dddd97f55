#include "devserver/codetables.h"
#include "devserver/firmsettings.h"
#include "devserver/reports.h"
#include "devserver/schedules.h"
#include "devserver/supplier.h"

#include "data/records/calendarroom.h"
#include "data/records/cashdesk.h"
#include "data/records/clinic.h"
#include "devserver/clinics.h"
#include "data/records/country.h"
#include "data/records/drug.h"
#include "data/records/favorites.h"
#include "data/records/hpappreason.h"
#include "data/records/image.h"
#include "data/records/material.h"
#include "data/records/price.h"
#include "data/records/region.h"
#include "data/records/setting.h"
#include "data/records/tables.h"
#include "data/records/toothactions.h"
#include "data/records/user.h"
#include "data/records/workschedule.h"
#include "data/records/xrayrooms.h"
#include "data/stream/requesttype.h"
#include "devserver/diagnoses.h"
#include "devserver/messages.h"
#include "devserver/onlinebooking.h"
#include "devserver/pricelists.h"
#include "devserver/companies.h"
#include "devserver/orderingrights.h"
#include "devserver/server.h"
#include "devserver/prescriptions.h"
#include "devserver/toothcatalogue.h"
#include "devserver/users.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

using Rows = QList<QStringList>;

// A table stamped as the demo's tables are, or later when its rows changed since.
Data::Tables codeTable(const char *name, const Rows &rows, const QDateTime &stamp = codeTablesStamp())
{
    Data::Tables table;
    table.setTable(name);
    table.setTimeStamp(stamp);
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
    Data::TablesList tables;
    tables << codeTable("appTypes", {{"1", "Esmane visiit", "30"}, {"2", "Korduv visiit", "20"}, {"3", "Konsultatsioon", "15"},
                                     {"4", "Laste hambaravi", "30"}, {"10", "Ortodontia", "30"}, {"12", "Noorte hambaravi", "30"},
                                     {"13", "Laste profülaktika", "20"}, {"14", "Laste ortodontia", "30"},
                                     {"31", "Proteesimine", "45"}, {"33", "Täiskasvanute hambaravi", "30"},
                                     {"35", "Tasuta hambaravi", "30"}})
           // The pay kinds by the codes payments carry: 0 cash, 1 transfer, 2 card, 3 a prepayment
           // used; 99 names the cash rounding's records.
           << codeTable("payTypes", {{"0", "Sularaha"}, {"1", "Ülekanne"}, {"2", "Pangakaart"},
                                     {"3", "Ettemaksu kasutamine"}, {"4", "Tšernobõli fond"}, {"5", "Stebby"},
                                     {"99", "Sularaha ümardus"}})
           << codeTable("appProfiles", {{"A36", "Suukirurgia"}, {"A54", "Parodontoloogia"}, {"A66", "Hambaravi"},
                                        {"A67", "Proteetika"}, {"A68", "Ortodontia"}, {"V99", "Veebibroneering"}})
           // code, name, the order of the doctors' groups
           << codeTable("appGroupTags", {{"1", "Lapsed", "1"}, {"2", "Täiskasvanud", "2"}})
           << codeTable("specialities", {{"D01", "Hambaarst"}, {"D02", "Ortodont"}, {"D03", "Suukirurg"},
                                            // The register's codes the demo doctors carry.
                                            {"E300", "Hambaarst (E300)"}, {"E440", "Ortodont (E440)"},
                                            {"E450", "Suukirurg (E450)"}})
           << codeTable("appDReasons", {{"1", "Patsient ei tulnud"}, {"2", "Patsient tühistas"}})
           // code, reachable from the neighbouring group, name, colour, group. Waiting (0) is no row of
           // its own: the visit's status choices add it, with its clock, to booked and missed visits.
           // The visit's bills set 3 (a bill being made), 4 (made, not paid), 8 (made for a payor
           // other than the patient) and 5 (paid). Renamed after the first stamp: a later stamp of
           // its own brings the names to a cache that holds the table from before.
           << codeTable("appStatus", {{"1", "1", "Broneeritud", "#F9F9C1", "1"},
                                      {"2", "1", "Aktiivne", "#A8E4A0", "2"}, {"3", "0", "Arve koostamisel", "#FFD59E", "3"},
                                      {"4", "0", "Arve maksmata", "#9FC5F8", "3"}, {"5", "0", "Arve tasutud", "#C9B3F5", "3"},
                                      {"6", "0", "Tühistatud", "#BDBDBD", "4"}, {"7", "1", "Ei ilmunud", "#F4A6A6", "2"},
                                      {"8", "0", "Arve teisele maksjale", "#B6E3E9", "3"}, {"10", "1", "Ootenimekirjas", "#E0E0E0", "1"}},
                        QDateTime(QDate(2026, 12, 30), QTime(12, 0), Qt::UTC))
           << codeTable("visitTypes", demoVisitTypes())
           << codeTable("billStatus", {{"1", "Kinnitamata"}, {"2", "Edastamata"}, {"3", "Prinditud"}, {"4", "Mahakantud"},
                                      {"5", "Makstud"}, {"6", "Tähtajaks maksmata"}, {"7", "Edastatud"}, {"8", "Vigane"},
                                      {"9", "Kustutatud püsivalt"}})
           << codeTable("tvlReasons", {{"1", "Haigus"}, {"2", "Vigastus"}, {"3", "Tööõnnetus"}, {"4", "Kutsehaigus"},
                                        {"5", "Liiklusvigastus"}, {"6", "Olmevigastus"}, {"7", "Raseduse katkemine"},
                                        {"8", "Karantiin"}, {"10", "Elundidoonorlus"}, {"12", "Haige lapse hooldus"},
                                        {"13", "Haige pereliikme hooldus"}, {"14", "Puudega lapse hooldus"},
                                        {"15", "Rasedus ja sünnitus"}, {"16", "Lapsendamine"}})
           << codeTable("patientReferred", {{"1", "Sõber"}, {"2", "Internet"}, {"3", "Perearst"}})
           // code, the reason's code a bill keeps ("muu" asks for a text), its name, the list's order
           << codeTable("billDiscounts", {{"1", "pension", "Pensionär", "1"}, {"2", "opilane", "Õpilane", "2"},
                                          {"3", "muu", "Muu", "9"}})
           << codeTable("clinicGroup", {{"1", "Tallinn"}, {"2", "Tartu"}})
           << codeTable("billComments", {{"1", "Tasuda 14 päeva jooksul"}, {"2", "Tasutud sularahas"}, {"3", "muu"}})
           << codeTable("priceList_additional", {{"1", "Materjalid"}})
           << codeTable("appSlotTypes", {{"2", "Töö", "2", "Töö", "1"}, {"3", "Lõuna", "3", "Lõuna", "2"},
                                         {"7", "Veebiaeg", "7", "Veeb", "3"}})
           << codeTable("appReasons", {{"1", "Valu"}, {"2", "Kontroll"}, {"3", "Hügieen"}, {"61", "Ravi"}})
           << codeTable("appInsRegions", {{"1", "1", "Harju osakond", "01"}, {"2", "2", "Tartu osakond", "02"}})
           << codeTable("billEndReason", {{"1", "Ravi lõpetatud"}, {"2", "Suunatud edasi"}})
           // the unit's code as materials carry it, its short form, its name
           << codeTable("materialUnits", {{"tk", "tk", "tükk"}, {"ml", "ml", "milliliiter"}, {"g", "g", "gramm"}})
           << codeTable("referredTypes", {{"1", "Konsultatsioon"}, {"2", "Uuring"}})
           << codeTable("toothActionGroups", demoToothActionGroups())
           << codeTable("tvlEndType", {{"1", "Tervenenud"}, {"2", "Suunatud SKA-sse"}, {"6", "Töövõimeline"}})
           << codeTable("tvlTreatmentType", {{"A", "Ambulatoorne või päevaravi"}, {"H", "Statsionaarne ravi"},
                                              {"AT", "Ambulatoorne taastusravi"}, {"HT", "Statsionaarne taastusravi"}})
           << codeTable("cephList", {{"1", "Steiner"}})
           // The notices read their topics by "id" and "topic".
           << namedTable("messageTopic", {{{QStringLiteral("id"), 1}, {QStringLiteral("topic"), QStringLiteral("Meeldetuletus")}},
                                          {{QStringLiteral("id"), 2}, {QStringLiteral("topic"), QStringLiteral("Arve")}},
                                          {{QStringLiteral("id"), 3}, {QStringLiteral("topic"), QStringLiteral("Patsient")}}})
           << codeTable("drugs_ravimvorm", {{"1", "õhukese polümeerikattega tablett"}, {"2", "suuvesi"}, {"3", "kõvakapsel"}, {"4", "geel"}, {"5", "suspensioon"}})
           << namedTable("drugs_settings", demoDrugSettings())
           << codeTable("directiveCodes", {{"1", "Saatekiri"}})
           << codeTable("RTA", {{"1", "Hambaravi hüvitis", "", "", "1,3"},
                                // The severity marks of a visit's diagnoses.
                                {"11", "diagvalue", "1", "Kerge", "ALL"},
                                {"12", "diagvalue", "2", "Mõõdukas", "ALL"},
                                {"13", "diagvalue", "3", "Raske", "ALL"},
                                // What a Fund bill of the newer rules chooses from.
                                {"20", "source", "RA", "Ravikindlustus", "ALL"},
                                {"21", "source", "MK", "Mittekindlustatu", "ALL"},
                                {"22", "source", "VA", "Välisriigi kindlustatu", "ALL"},
                                {"23", "contractpartner", "74000091", "Tervisekassa", "ALL"},
                                {"24", "billreferred", "1", "Perearst", "ALL"},
                                {"25", "billreferred", "2", "Ise pöördunud", "ALL"},
                                {"26", "billreferred", "3", "Eriarst", "ALL"},
                                {"27", "billendtype", "14", "Ravi lõpetatud", "ALL"},
                                {"28", "billendtype", "15", "Suunatud teise asutusse", "ALL"},
                                {"30", "speciality", "71700001", "Hambaravi", "A66"},
                                {"31", "speciality", "71700003", "Laste ortodontia", "A68"},
                                {"32", "speciality", "71700006", "Erakorraline hambaravi", "A66"},
                                {"33", "speciality", "71700009", "Suukirurgia", "A66,A36"},
                                {"34", "speciality", "71700012", "Parodontoloogia", "A66,A54"},
                                {"35", "speciality", "71700018", "Ortodontia", "A68"},
                                {"36", "speciality", "71800101", "Mittekindlustatu ravi", "ALL"},
                                {"37", "speciality", "76100010", "Välisriigi kindlustatu ravi", "ALL"},
                                {"40", "apptype", "1", "Esmane visiit", "ALL"},
                                {"41", "apptype", "2", "Korduv visiit", "ALL"},
                                {"42", "apptype", "3", "Vältimatu abi", "ALL"},
                                {"43", "apptype", "4", "Laste hambaravi", "ALL"},
                                {"44", "apptype", "10", "Ortodontia", "ALL"},
                                {"45", "apptype", "11", "Laste ortodontia", "ALL"},
                                {"46", "apptype", "31", "Proteesimine", "ALL"},
                                {"47", "apptype", "33", "Täiskasvanute hambaravi", "ALL"}})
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
    company.setVatNo("EE100000001");
    company.setParameter(QStringLiteral("country"), 49);
    Data::ClinicBankAccount account;
    account.setName(QStringLiteral("Demo Pank"));
    account.setIban("EE382200221020145685");
    account.setSwift("HABAEE2X");
    company.setAccounts({account});
    Data::Clinic centre;
    centre.setId(2);
    centre.setName(QStringLiteral("Kesklinna kliinik"));
    centre.setRegNo("12345678");
    centre.setPhone1("+3726000001");
    Data::Clinic tartu;
    tartu.setId(3);
    tartu.setName(QStringLiteral("Tartu kliinik"));
    tartu.setRegNo("12345678");
    tartu.setPhone1("+3727000001");
    // The clinics bill under the firm's registry code with licences of their own: the firm's VAT
    // number is theirs, and their bills show the VAT.
    centre.setVatNo(company.vatNo());
    tartu.setVatNo(company.vatNo());
    // Both clinics order from the supplier: the centre under its own username, Tartu under
    // the firm's.
    centre.setParameter(QStringLiteral("Cito/clientId"), 1001);
    centre.setParameter(QStringLiteral("Cito/username"), QStringLiteral("kesklinn"));
    tartu.setParameter(QStringLiteral("Cito/clientId"), 1002);
    addArrivalTexts(centre);
    addArrivalTexts(tartu);
    list << company << centre << tartu;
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
    auto add = [&list](quint16 id, quint16 code, quint16 parent, quint8 level, const char *name) {
        Data::Region region;
        region.setId(id);
        region.setCode(code);
        region.setParent(parent);
        region.setLevel(level);
        region.setName(QString::fromUtf8(name));
        list << region;
    };
    add(1, 37, 0, 1, "Harju maakond");
    add(2, 78, 0, 1, "Tartu maakond");
    add(3, 68, 0, 1, "Pärnu maakond");
    add(4, 784, 1, 3, "Tallinn");
    add(5, 793, 2, 3, "Tartu linn");
    add(6, 298, 4, 4, "Kesklinna linnaosa");
    add(7, 624, 3, 3, "Pärnu linn");
    return list;
}

Data::RegionOtherList otherRegions()
{
    Data::RegionOtherList list;
    auto add = [&list](quint16 id, const QByteArray &country, const QByteArray &code, const char *name) {
        Data::RegionOther region;
        region.setId(id);
        region.setCountry(country);
        region.setCode(code);
        region.setLevel(1);
        region.setName(QString::fromUtf8(name));
        list << region;
    };
    add(1, "LV", "RIX", "Rīga");
    add(2, "FI", "HEL", "Helsinki");
    return list;
}

Data::DrugList drugs()
{
    return demoDrugs();
}

Data::ToothActionsList toothActions()
{
    return demoToothActions();
}

// The right-side permanent teeth with their canals; the client mirrors the left side. The picture
// names are those of the chart's detailed tooth pictures; 14 and 46 come in two types.
Data::ToothParametersList toothParameters()
{
    struct Type
    {
        quint8 tooth, type;
        const char *image;
        QList<const char *> canals;
    };
    const QList<Type> types = {
        {11, 1, "tooth11", {"K"}},        {12, 1, "tooth12", {"K"}},        {13, 1, "tooth13", {"K"}},
        {14, 1, "tooth14", {"B", "P"}},   {14, 2, "tooth14b", {"K"}},       {15, 1, "tooth15", {"K"}},
        {16, 1, "tooth16", {"MB", "DB", "P"}}, {17, 1, "tooth17", {"MB", "DB", "P"}},
        {18, 1, "tooth18", {"MB", "DB", "P"}}, {41, 1, "tooth41", {"K"}}, {42, 1, "tooth42", {"K"}},
        {43, 1, "tooth43", {"K"}},        {44, 1, "tooth44", {"K"}},        {45, 1, "tooth45", {"K"}},
        {46, 1, "tooth46", {"M", "D"}},   {46, 2, "tooth46b", {"MB", "ML", "D"}},
        {47, 1, "tooth47", {"M", "D"}},   {48, 1, "tooth48", {"M", "D"}}};
    Data::ToothParametersList list;
    for (const Type &type : types) {
        Data::ToothParameters parameters;
        parameters.setToothId(type.tooth);
        parameters.setToothTypeId(type.type);
        parameters.setImage(QByteArray(type.image));
        QHash<quint8, Data::ToothCanalParameters> canals;
        for (int i = 0; i < type.canals.size(); ++i) {
            Data::ToothCanalParameters parameter;
            parameter.setRootChar(QByteArray(type.canals.at(i)));
            // Canal sides from 101: the length's decimals go to the side 100 below.
            parameter.setRootSideId(quint8(101 + i));
            parameter.setX(quint16(90 + 90 * i));
            parameter.setY(460);
            canals.insert(quint8(101 + i), parameter);
        }
        parameters.setCanal(canals);
        list << parameters;
    }
    return list;
}

Data::MaterialList materials()
{
    Data::MaterialList list;
    Data::Material composite;
    composite.setId(1);
    composite.setCode("KOMP1");
    composite.setDescription(QStringLiteral("Komposiit"));
    composite.setRate("0.2");
    composite.setUnit("g");
    composite.setWorkTypes({1, 2});
    Data::Material gloves;
    gloves.setId(2);
    gloves.setCode("KIND");
    gloves.setDescription(QStringLiteral("Kindad"));
    gloves.setRate("2");
    gloves.setUnit("tk");
    gloves.setCito(true);
    list << composite << gloves;
    return list;
}

QVariantList services()
{
    auto service = [](const char *code, const char *name, const char *speciality, const char *specialityName) {
        return QVariantMap{{QStringLiteral("code"), QString::fromLatin1(code)},
                           {QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("speciality"), QString::fromLatin1(speciality)},
                           {QStringLiteral("specialityName"), QString::fromUtf8(specialityName)}};
    };
    return {service("7001", "Läbivaatus", "D01", "Hambaarst"), service("7101", "Ortodontiline konsultatsioon", "D02", "Ortodont"),
            service("7102", "Ortodontiline ravi", "E440", "Ortodont"), service("7201", "Hamba eemaldamine", "E450", "Suukirurg")};
}

QVariantList directiveTypes()
{
    return {QVariantMap{{QStringLiteral("ext"), QStringLiteral("SK")}, {QStringLiteral("name"), QStringLiteral("Saatekiri")}},
            QVariantMap{{QStringLiteral("ext"), QStringLiteral("EK")}, {QStringLiteral("name"), QStringLiteral("E-konsultatsioon")}}};
}

Data::XRayRoomsList xrayRooms()
{
    Data::XRayRooms room;
    room.setXrayroomId(1);
    room.setYksusId(10);
    room.setYksusNimi(QStringLiteral("Panoraamröntgen"));
    room.setRuumId(5);
    room.setRuumNimi(QStringLiteral("Röntgenikabinet"));
    room.setRuumNum(12);
    room.setCtime(QDateTime(QDate(2025, 11, 3), QTime(9, 0)));
    return {room};
}

QDate weekStart()
{
    const QDate today = QDate::currentDate();
    return today.addDays(1 - today.dayOfWeek());
}

Data::WorkScheduleItemList workSchedule()
{
    Data::WorkScheduleItemList list;
    quint32 id = 1;
    for (int day = 0; day < 5; ++day) {
        Data::WorkScheduleItem item;
        item.setId(id++);
        item.setUserId(2);
        item.setClinicId(2);
        item.setDate(weekStart().addDays(day));
        item.setTime(QTime(9, 0));
        item.setType(Data::WorkScheduleItem::Work);
        list << item;
    }
    return list;
}

Data::WorkScheduleProfileList workProfiles()
{
    Data::WorkScheduleProfile profile;
    profile.setId(1);
    profile.setDoctor(2);
    profile.setClinic(2);
    profile.setFrom(QDate(2026, 1, 1));
    profile.setTo(QDate(2026, 12, 31));
    profile.setCBy(1);
    profile.setCTime(QDateTime(QDate(2025, 12, 1), QTime(10, 0)));
    profile.setEvenDays(true);
    profile.setOddDays(true);
    profile.setParameter(QStringLiteral("desc"), QStringLiteral("Tavaline nädal"));
    return {profile};
}

Data::WorkScheduleTimeSlotList timeSlots()
{
    Data::WorkScheduleTimeSlotList list;
    quint32 id = 1;
    for (int day = 0; day < 5; ++day) {
        Data::WorkScheduleTimeSlot slot;
        slot.setId(id++);
        slot.setUserId(2);
        slot.setClinicId(2);
        slot.setSlotDate(weekStart().addDays(day));
        slot.setSlotStartTime(QTime(9, 0));
        slot.setSlotEndTime(QTime(17, 0));
        slot.setSlotType(Data::WorkScheduleTimeSlot::Work);
        slot.setSlotRoom(QStringLiteral("101"));
        list << slot;
    }
    return list;
}

Data::WorkScheduleTimeSlotNoteList slotNotes()
{
    Data::WorkScheduleTimeSlotNote note;
    note.setId(1);
    note.setUserId(2);
    note.setClinicId(2);
    note.setSlotDate(weekStart());
    note.setSlotStartTime(QTime(12, 0));
    note.setSlotEndTime(QTime(12, 30));
    note.setNote(QStringLiteral("Koosolek"));
    note.setCBy(1);
    note.setCTime(QDateTime(QDate(2025, 12, 1), QTime(10, 0)));
    return {note};
}

Data::CalendarRoomList calendarRooms()
{
    // Doctor 2 works in one room of clinic 2 through the demo visits' fortnight.
    Data::CalendarRoomList rooms;
    for (int day = 0; day < 14; ++day) {
        Data::CalendarRoom room;
        room.setUserId(2);
        room.setClinicId(2);
        room.setDate(weekStart().addDays(day));
        room.setText(QStringLiteral("Kabinet 101"));
        rooms << room;
    }
    return rooms;
}

Data::MessageTemplateList messageTemplates()
{
    return demoMessageTemplates();
}

Data::ReminderList reminders()
{
    Data::Reminder reminder;
    reminder.setReminderId(1);
    reminder.setReminderDate(weekStart().addDays(2));
    reminder.setReminderTime(QTime(10, 0));
    reminder.setReminderText(QStringLiteral("Helistada laborisse"));
    reminder.setCTime(QDateTime(QDate(2025, 12, 1), QTime(10, 0)));
    return {reminder};
}

Data::FavoritesList favourites()
{
    Data::Favorites favourite(1);
    favourite.setTypeId(1);
    favourite.setAlias(QStringLiteral("kontr"));
    favourite.setText(QStringLiteral("Kontrollvisiit 6 kuu pärast."));
    return {favourite};
}

Data::CashDeskList cashDesks()
{
    Data::CashDeskList list;
    for (int clinic : {2, 3}) {
        Data::CashDesk desk;
        desk.fromJson(QJsonObject{{QStringLiteral("id"), clinic - 1}, {QStringLiteral("name"), QStringLiteral("Kassa %1").arg(clinic - 1)},
                                  {QStringLiteral("clinic"), clinic}});
        list << desk;
    }
    return list;
}

// Settings the program's options add for the whole run (./run's card terminal).
Data::SettingList &extraSettings()
{
    static Data::SettingList extra;
    return extra;
}

Data::SettingList baseSettings()
{
    return demoReportSettings() + Data::SettingList{Data::Setting(Data::UserLevel, "Clinic/ID", 2), Data::Setting(Data::FirmLevel, "HP/hpHideGlobal", false),
            // The patient tags the calendar marks visits with.
            Data::Setting(Data::FirmLevel, "Tags/name0", QStringLiteral("VIP")),
            Data::Setting(Data::FirmLevel, "Tags/color0", QStringLiteral("#E57373")),
            Data::Setting(Data::FirmLevel, "Tags/letter0", QStringLiteral("V")),
            Data::Setting(Data::FirmLevel, "Tags/name1", QStringLiteral("Allergia")),
            Data::Setting(Data::FirmLevel, "Tags/color1", QStringLiteral("#FFB74D")),
            Data::Setting(Data::FirmLevel, "Tags/icon1", QStringLiteral("check_16x16.png")),
            Data::Setting(Data::FirmLevel, "Tags/name2", QStringLiteral("Lapsevanem")),
            Data::Setting(Data::FirmLevel, "Tags/color2", QStringLiteral("#64B5F6")),
            Data::Setting(Data::FirmLevel, "Tags/letter2", QStringLiteral("L")),
            // The waiting list beside the calendar.
            Data::Setting(Data::FirmLevel, "Modules/waitinglist", true),
            // The calendar names the doctors' rooms; its visit menu offers the sales bill.
            Data::Setting(Data::FirmLevel, "Calendar/useRooms", true),
            Data::Setting(Data::FirmLevel, "Bills/showQuick", true),
            // Online booking through the portal, and the e-booking register's resources.
            Data::Setting(Data::FirmLevel, "HP/enabled", true),
            Data::Setting(Data::FirmLevel, "Directive/digi", true),
            // The accounting exports of the sales bills and the import and export window.
            Data::Setting(Data::FirmLevel, "Modules/importExport", true),
            Data::Setting(Data::FirmLevel, "Modules/meritXML", true),
            Data::Setting(Data::FirmLevel, "Modules/sbXML", true),
            Data::Setting(Data::FirmLevel, "Modules/hansa", true),
            // Gift cards at the desk, numbered by the server in quantity mode.
            Data::Setting(Data::FirmLevel, "Modules/giftCard", true),
            Data::Setting(Data::FirmLevel, "Modules/giftCardNum", true),
            Data::Setting(Data::FirmLevel, "Modules/giftCardCodes", QStringLiteral("KK25,KK50")),
            // Ordering from the supplier: the firm's username and where order confirmations go.
            Data::Setting(Data::FirmLevel, "WorkSchedule/v2enabled", true),
            Data::Setting(Data::FirmLevel, "Cito/username", QStringLiteral("tartu")),
            Data::Setting(Data::FirmLevel, "Bills/goodsSearch", true),
            // A discount on a bill names its reason from the firm's list (or a text for "Muu").
            Data::Setting(Data::FirmLevel, "Bills/discountText", true),
            // The clinics keep a cash box; the help on sending Fund packages.
            Data::Setting(Data::FirmLevel, "Bills/cashBox", true),
            // The service code of the manager's monthly bills for instalment contracts.
            Data::Setting(Data::FirmLevel, "Bills/caseCode", QStringLiteral("5110")),
            // Where the Fund's office takes notices of credited prosthesis bills.
            Data::Setting(Data::FirmLevel, "Bills/hkCreditNoticeEmail", QStringLiteral("kreeditarved@tervisekassa.example")),
            Data::Setting(Data::FirmLevel, "Help/fundPackages", QStringLiteral("https://abi.zuvelo.example/tervisekassa-pakid")),
            Data::Setting(Data::FirmLevel, "Cito/orderEmail", QStringLiteral("tellimused@cito.example")),
            Data::Setting(Data::FirmLevel, "Cito/testOrderEmail", QStringLiteral("testtellimused@cito.example")),
            Data::Setting(Data::FirmLevel, "Cito/senderEmail", QStringLiteral("tellimus@zuvelo.example")),
            Data::Setting(Data::FirmLevel, "Cito/helpPhoneTallinn", QStringLiteral("6 123 456")),
            Data::Setting(Data::FirmLevel, "Cito/helpPhoneTartu", QStringLiteral("7 123 456")),
            // The firm orders radiology studies through the national worklist under its image-bank account.
            Data::Setting(Data::FirmLevel, "Image/radiologyWorklist", true),
            // The documents panel lists the diagnostic and the in-house referrals.
            Data::Setting(Data::FirmLevel, "Directive/diag", true),
            Data::Setting(Data::FirmLevel, "Directive/intra", true),
            Data::Setting(Data::FirmLevel, "images/Pildipank", true),
            // The workstations' Kodak folders are polled for new pictures.
            Data::Setting(Data::FirmLevel, "Image/kodakPoller", true),
            Data::Setting(Data::FirmLevel, "images/AccNr", QStringLiteral("ZUV1001")),
            // The firm speaks to the Fund over its own X-tee connection: no card needed to query.
            Data::Setting(Data::FirmLevel, "Xtee/useXtee", true),
            Data::Setting(Data::FirmLevel, "Xtee/oid", QStringLiteral("EE/COM/10000001/zuvelo")),
            // Adults' dental benefit and the prosthetics benefit are asked of the Fund.
            Data::Setting(Data::FirmLevel, "Company/HKHyvitis", true),
            Data::Setting(Data::FirmLevel, "Company/HKPHyvitis", true)};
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
    case Data::ClinicListType: return QVariant::fromValue(clientClinics(*server.store()));
    case Data::CountryListType: return QVariant::fromValue(countries());
    case Data::RegionListType: return QVariant::fromValue(regions());
    case Data::RegionListOtherType: return QVariant::fromValue(otherRegions());
    case Data::RhkListType: return QVariant::fromValue(demoDiagnoses());
    case Data::CompanyListType: return QVariant::fromValue(storedCompanies(server));
    case Data::AssistantListType: return QVariant::fromValue(storedAssistants(*server.store()));
    case Data::DrugsListType: return QVariant::fromValue(drugs());
    case Data::NomescoListType: return QVariant::fromValue(demoNomescoCodes());
    case Data::ToothActionsType: return QVariant::fromValue(toothActions());
    case Data::ToothParametersListType: return QVariant::fromValue(toothParameters());
    case Data::MaterialListType: return QVariant::fromValue(SupplierRelay::of(server)->firmMaterials());
    case Data::ServiceListType: return services();
    case Data::DirectiveEtervisTypeListType: return directiveTypes();
    case Data::HPAppReasonListType: return QVariant::fromValue(storedBookingReasons(server));
    case Data::XRayRoomsListType: return QVariant::fromValue(xrayRooms());
    case Data::WorkScheduleListType: return QVariant::fromValue(Data::WorkScheduleItemList(workSchedule() + storedWorkRows(*server.store())));
    case Data::WorkScheduleProfileListType: return QVariant::fromValue(Data::WorkScheduleProfileList(workProfiles() + storedWorkProfiles(*server.store())));
    case Data::WorkScheduleTimeSlotsListType: return QVariant::fromValue(timeSlots());
    case Data::WorkScheduleTimeSlotsNotesListType: return QVariant::fromValue(slotNotes());
    case Data::CalendarRoomType: return QVariant::fromValue(calendarRooms());
    case Data::MessageTemplateListType: return QVariant::fromValue(messageTemplates());
    case Data::ReminderListType: return QVariant::fromValue(reminders());
    case Data::FavoritesListType: return QVariant::fromValue(favourites());
    case Data::CashDeskListType: return QVariant::fromValue(cashDesks());
    case Data::DocumentListType: return QVariant::fromValue(Data::DocumentList());
    case Data::ClinicZeroBanks: return QVariant::fromValue(Data::ClinicBankAccountList());
    case Data::CitoUserRightsType: return QVariant::fromValue(storedOrderingRights(server));
    default: return QVariant();
    }
}

} // namespace

static Data::SettingList settings()
{
    Data::SettingList all = extraSettings();
    for (const Data::Setting &setting : baseSettings())
        all << setting;
    return all;
}

Data::ClinicList demoClinics()
{
    return clinics();
}

Data::SettingList demoSettings()
{
    return settings();
}

void addRunSetting(const Data::Setting &setting)
{
    extraSettings() << setting;
}

Data::MaterialList demoMaterials()
{
    return materials();
}

QDateTime codeTablesStamp()
{
    return QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC);
}

Data::User withDemoClinics(Data::User user)
{
    if (user.clinics().isEmpty())
        user.setClinics({2, 3});
    return user;
}

Data::WorkScheduleTimeSlotList demoTimeSlots()
{
    return timeSlots();
}

void installCodeTables(DevServer &server)
{
    DevServer *self = &server;
    // Made now, not at a first read: a request that reads writes nothing. The clinics, the
    // assistants and the booking reasons are seeded into a new store as they are first read.
    SettingBook::of(server);
    SupplierRelay::of(server);
    clientClinics(*server.store());
    storedAssistants(*server.store());
    storedBookingReasons(server);
    // Sessions whose settings went out: the client reads them when the refresh completes, so
    // they must be there before the answer to the last table request.
    auto settingsSent = std::make_shared<QSet<int>>();
    auto sendSettings = [self, settingsSent](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
        response.setParameters({});
        response.setStatus(Data::StatusSuccess);
        // The demo settings with what the firm and the user stored over them.
        response.setData(QVariant::fromValue(SettingBook::of(*self)->forUser(session->user().id())));
        settingsSent->insert(session->id());
        self->answer(session, response);
    };
    // The settings and the tables' time stamps only read: a workstation signing in reads them
    // while another writes.
    server.setHandler(Data::SettingListType, sendSettings, DevServer::Access::reads());

    server.setHandler(Data::TableRequestType, [self](ServerSession *session, const Data::Request &request) {
        Data::Response response(request);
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
    }, DevServer::Access::reads());

    // The price lists (31, 32) and the favourite diagnoses (67) are answered by the features
    // installed below, from the store.
    QList<int> types = {193, 14, 72, 4, 8, 180, 9, 65, 176, 19, 37, 44, 40,
                        81, 91, 93, 97, 101, 103, 114, 133, 212, 213, 170, 172, 135, 109, 182, 28};
    for (int type : types) {
        server.setHandler(type, [self, type, settingsSent, sendSettings](ServerSession *session,
                                                                          const Data::Request &request) {
            if (type == Data::FavoritesListType && !settingsSent->contains(session->id()))
                sendSettings(session, Data::Request(Data::SettingListType));
            Data::Response response(request);
            response.setParameters({});
            response.setStatus(Data::StatusSuccess);
            response.setTimestamp(codeTablesStamp());
            const QDateTime held = request.timestamp();
            if (honoursStamp(type) && held.isValid() && held >= codeTablesStamp())
                response.setData(0);
            else if (type == Data::UserListType)
                // What the user may see of the others.
                response.setData(QVariant::fromValue(usersSeenBy(*self->store(), self->store()->user(session->user().id()))));
            else
                response.setData(tableData(type, *self));
            self->answer(session, response);
        }, DevServer::Access::reads());
    }
    // Favourite diagnoses are each user's own (67), and change by push (66).
    installDiagnoses(server);
    // The price list and its masters change by push (31) and are served from the store.
    installPriceLists(server);
    installOrderingRights(server);
    installCompanies(server);
}
