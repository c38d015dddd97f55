/*
 * Fills a store with patients, appointments and staff accounts for a demonstration practice.
 * seedDemoData runs the steps in order: patients first, then appointments counted from the Monday
 * of the current week, then the staff if the store still reports itself empty. The patients come
 * from a fixed table, and their personal codes are computed from birth date, gender and a running
 * serial number. Patients refer to staff by plain numbers, so the ids given to the accounts and
 * those written into the patients have to agree.
 */
#include "devserver/demodata.h"

#include "data/core/personalcode.h"

#include "devserver/appointments.h"
#include "devserver/patients.h"
#include "devserver/store.h"

#include <QDate>
#include <QSqlQuery>

namespace {
// Builds the part of an account that all demo users share. The level is a set of bits, so a user
// with several roles gets them joined with "|". The login is read as Latin-1, while the names
// arrive as ready QStrings and may hold Estonian letters.
Data::User staff(quint32 id, const char *login, const QString &firstName, const QString &lastName, qint32 level)
{
    Data::User user;
    user.setId(id);
    user.setUserName(QString::fromLatin1(login));
    user.setFirstName(firstName);
    user.setLastName(lastName);
    user.setLevel(level);
    return user;
}
} // namespace

// Patients and appointments are seeded before the emptiness test, so both steps also run on a
// store that already has its staff. The patient step makes its own check and leaves existing
// patients alone. Only the accounts below depend on isEmpty().
void seedDemoData(Store &store, const QString &password)
{
    seedDemoPatients(store);
    const QDate today = QDate::currentDate();
    // Qt numbers Monday 1 and Sunday 7, so this steps back to the week's Monday: on a Wednesday 1
    // - 3 moves two days back, on a Monday 1 - 1 moves none.
    seedDemoAppointments(store, today.addDays(1 - today.dayOfWeek()));
    if (!store.isEmpty())
        return;
    store.addUser(staff(1, "admin", QStringLiteral("Anne"), QStringLiteral("Administraator"), Data::User::AdministratorLevel | Data::User::ManagerLevel | Data::User::BillsLevel), password);
    // Users with more than the common fields are built in a variable first, so that the code,
    // licence and parameters are in the record when addUser receives it.
    Data::User mari = staff(2, "mari", QStringLiteral("Mari"), QStringLiteral("Maasikas"), Data::User::DoctorLevel);
    mari.setSsid("48001010005"); // the person of the stand-in's Mobile-ID and Smart-ID (certs/person.crt)
    // The profiles her visits are recorded under on the treatment card.
    mari.setParam(QStringLiteral("profile"), QStringLiteral("A66,A36"));
    // A doctor's code, without which no prescription, referral or order can be written in her name.
    mari.setLicense("D54321");
    // The register's speciality of a dentist: her prescriptions and certificates name it.
    mari.setParam(QStringLiteral("speciality"), QStringLiteral("E300"));
    store.addUser(mari, password);
    store.addUser(staff(3, "kati", QStringLiteral("Kati"), QStringLiteral("Karu"), Data::User::ReceptionLevel), password);
    store.addUser(staff(4, "jaan", QStringLiteral("Jaan"), QStringLiteral("Tamm"), Data::User::ManagerLevel | Data::User::BillsLevel), password);
    // Two more doctors, with the profiles and specialities that choose a new visit's profile.
    Data::User tiina = staff(5, "tiina", QStringLiteral("Tiina"), QStringLiteral("Lõhmus"), Data::User::DoctorLevel);
    tiina.setParam(QStringLiteral("speciality"), QStringLiteral("E450"));
    tiina.setParam(QStringLiteral("profile"), QStringLiteral("A66,A68"));
    store.addUser(tiina, password);
    Data::User rein = staff(6, "rein", QStringLiteral("Rein"), QStringLiteral("Kuusk"), Data::User::DoctorLevel);
    rein.setParam(QStringLiteral("speciality"), QStringLiteral("E440"));
    rein.setParam(QStringLiteral("profile"), QStringLiteral("A36,A66"));
    store.addUser(rein, password);
    // The service level, a reception user with bills, and a doctor who left (deleted, restorable).
    store.addUser(staff(7, "hooldus", QStringLiteral("Hugo"), QStringLiteral("Hooldaja"), Data::User::ServiceLevel | Data::User::AdministratorLevel | Data::User::ManagerLevel), password);
    store.addUser(staff(8, "liis", QStringLiteral("Liis"), QStringLiteral("Lepp"), Data::User::ReceptionLevel | Data::User::BillsLevel), password);
    Data::User peeter = staff(9, "peeter", QStringLiteral("Peeter"), QStringLiteral("Pärn"), Data::User::DoctorLevel);
    peeter.setSsid("37605030299");
    peeter.setLicense("D12345");
    // The account is added like the others; this parameter is what marks it as deleted.
    peeter.setParam(QStringLiteral("deleted"), 1);
    store.addUser(peeter, password);
}

namespace {

// A valid personal code for the birth date, gender (1 woman, 2 man) and serial number.
QByteArray demoPersonalCode(const QDate &birth, int gender, int serial)
{
    // The first digit joins century and gender. For a woman born in 1985 the division gives 1, so
    // 1 * 2 + 2 = 4, and a man of that year gets 3; for 2001 the division gives 2, so a woman gets
    // 6 and a man 5.
    const int century = (birth.year() - 1800) / 100 * 2 + (gender == 2 ? 1 : 2);
    // The serial is padded to three digits, which makes ten digits before the check digit: a woman
    // born on 14 March 1985 with serial 210 gets "4850314210". A serial above 999 would make the
    // code too long.
    QByteArray code = QByteArray::number(century) + birth.toString(QStringLiteral("yyMMdd")).toLatin1()
        + QByteArray::number(serial).rightJustified(3, '0');
    const int check = Data::personalCodeCheckDigit(QString::fromLatin1(code));
    return code + QByteArray::number(check);
}

// One row of the patient table below. Names and street are UTF-8 text and are decoded as such when
// the patient is built; zip is plain ASCII. Gender uses the same 1 and 2 as demoPersonalCode, so
// one value serves both the record and the code.
struct DemoPatient
{
    const char *firstName;
    const char *lastName;
    int gender;
    QDate birth;
    const char *cell;
    const char *street;
    int town; // 1 Tallinn, 2 Tartu, 3 Pärnu county
    const char *zip;
    const char *email;
};

} // namespace

// Adds the table's patients and one foreign visitor, but only where there are no patients yet: a
// single existing row is enough to skip them all, so repeated starts make no duplicates.
void seedDemoPatients(Store &store)
{
    QSqlQuery query(store.database());
    query.exec(QStringLiteral("SELECT count(*) FROM patients"));
    if (query.next() && query.value(0).toInt() > 0)
        return;
    const DemoPatient demo[] = {
        {"Mari", "Tamm", 1, QDate(1985, 3, 14), "5123 4567", "Pärnu mnt 22-5", 1, "10141", "mari.tamm@example.ee"},
        {"Jüri", "Saar", 2, QDate(1972, 11, 2), "5234 5678", "Tartu mnt 41-12", 1, "10115", ""},
        {"Kadri", "Sepp", 1, QDate(1990, 6, 21), "5345 6789", "Riia 15-3", 2, "51010", "kadri.sepp@example.ee"},
        {"Andres", "Mägi", 2, QDate(1968, 1, 30), "5456 7890", "Rüütli 8", 3, "80010", ""},
        {"Liis", "Kask", 1, QDate(2001, 9, 9), "5567 8901", "Kalda tee 3-44", 1, "11617", "liis.kask@example.ee"},
        {"Tõnu", "Kukk", 2, QDate(1955, 4, 17), "5678 9012", "Ülikooli 6", 2, "51003", ""},
        {"Anneli", "Rebane", 1, QDate(1979, 12, 24), "5789 0123", "Mustamäe tee 55-17", 1, "10621", ""},
        {"Margus", "Ilves", 2, QDate(1983, 7, 5), "5890 1234", "Aia 12", 3, "80011", "margus.ilves@example.ee"},
        {"Kristiina", "Pärn", 1, QDate(1995, 2, 28), "5901 2345", "Vanemuise 19-2", 2, "51014", ""},
        {"Priit", "Lepik", 2, QDate(1960, 10, 12), "5012 3456", "Narva mnt 7-30", 1, "10117", ""},
        {"Mari-Liis", "Kuusk", 1, QDate(2008, 5, 3), "5112 2334", "Sõpruse pst 200-8", 1, "13424", ""},
        {"Rein", "Oja", 2, QDate(1949, 8, 19), "5223 3445", "Lai 4", 3, "80010", ""},
        {"Katrin", "Luik", 1, QDate(1987, 3, 1), "5334 4556", "Raekoja plats 1", 2, "51004", "katrin.luik@example.ee"},
        {"Toomas", "Põder", 2, QDate(1975, 6, 30), "5445 5667", "Pirita tee 20-4", 1, "10127", ""},
        {"Eveli", "Karu", 1, QDate(1999, 11, 11), "5556 6778", "Kuperjanovi 9-1", 2, "50409", ""},
        {"Urmas", "Kivi", 2, QDate(1964, 2, 7), "5667 7889", "Suur-Sepa 16", 3, "80098", ""},
        {"Helen", "Vaher", 1, QDate(1992, 8, 22), "5778 8990", "Kopli 70-11", 1, "10412", "helen.vaher@example.ee"},
        {"Siim", "Lill", 2, QDate(2010, 1, 15), "5889 9001", "Annelinna 2-40", 2, "50605", ""},
        {"Ülle", "Jõgi", 1, QDate(1958, 9, 28), "5990 0112", "Endla 33-6", 1, "10122", ""},
        {"Madis", "Kõiv", 2, QDate(1981, 4, 4), "5101 1223", "Tammsaare tee 104-2", 1, "12918", ""},
        {"Triin", "Raud", 1, QDate(1993, 12, 6), "5212 2334", "Ringtee 45", 2, "50105", ""},
        {"Ants", "Koppel", 2, QDate(1970, 7, 18), "5323 3445", "Papiniidu 5", 3, "80042", ""},
        {"Pille", "Org", 1, QDate(1966, 10, 31), "5434 4556", "Sütiste tee 21-9", 1, "13419", ""},
        {"Kaspar", "Aas", 2, QDate(2004, 3, 25), "5545 5667", "Tähe 72", 2, "50108", "kaspar.aas@example.ee"},
        {"Merle", "Mets", 1, QDate(1977, 5, 13), "5656 6778", "Mere pst 10-3", 1, "10111", ""},
        {"Indrek", "Laur", 2, QDate(1986, 9, 2), "5767 7889", "Lossi 24", 2, "51003", ""},
        {"Maarja", "Uibo", 1, QDate(2015, 6, 8), "5878 8990", "Rüütli 40", 3, "80011", ""},
        {"Peeter", "Paju", 2, QDate(1952, 2, 20), "5989 9001", "Vabaduse pst 150", 1, "11612", ""},
        {"Külli", "Nõmm", 1, QDate(1984, 1, 9), "5090 0112", "Jakobi 5-7", 2, "51005", ""},
        {"Rasmus", "Sild", 2, QDate(1998, 10, 27), "5191 1223", "Paldiski mnt 68-15", 1, "10617", ""},
        {"Eha", "Kalda", 1, QDate(1945, 12, 1), "5292 2334", "Õhtu 3", 3, "80010", ""},
        {"Mihkel", "Teder", 2, QDate(1989, 8, 14), "5393 3445", "Kalevi 31", 2, "50104", "mihkel.teder@example.ee"},
        {"Grete", "Tamm", 1, QDate(2012, 4, 29), "5494 4556", "Pärnu mnt 22-5", 1, "10141", ""},
        {"Tarmo", "Soosaar", 2, QDate(1973, 3, 16), "5595 5667", "Ehitajate tee 90-21", 1, "13517", ""},
        {"Epp", "Remmel", 1, QDate(1961, 11, 23), "5696 6778", "Turu 14", 2, "50106", ""},
        {"Oskar", "Vares", 2, QDate(2006, 7, 7), "5797 7889", "Ranna pst 2", 3, "80012", ""},
    };
    // Each patient takes the next serial, 7 higher than the last, so two people of the same gender
    // and birth date would still get different codes. The 36 rows use 210 to 455, well within
    // three digits.
    int serial = 210;
    for (const DemoPatient &d : demo) {
        Data::Patient patient;
        patient.setFirstName(QString::fromUtf8(d.firstName));
        patient.setLastName(QString::fromUtf8(d.lastName));
        patient.setGender(quint8(d.gender));
        patient.setBirthDate(d.birth);
        patient.setPatientCode(demoPersonalCode(d.birth, d.gender, serial));
        serial += 7;
        // The table keeps the numbers readable; the record gets them without the space, "5123
        // 4567" as "51234567".
        patient.setCell(QByteArray(d.cell).replace(' ', QByteArray()));
        patient.setEmail(QByteArray(d.email));
        patient.setRemindSMS(true);
        patient.setCountry(49);
        patient.setState(quint16(d.town));
        // The town number serves directly as the state, but the city has its own numbering:
        // Tallinn is 4 and Tartu 5, and the Pärnu county rows get 0.
        patient.setCity(d.town == 1 ? 4 : d.town == 2 ? 5 : 0);
        patient.setAddress(QString::fromUtf8(d.street));
        patient.setZip(QString::fromLatin1(d.zip));
        // Doctor 2 is mari and creator 1 is admin in seedDemoData. Those accounts are added after
        // the patients, so changing an id there means changing it here and for the visitor below.
        patient.setDoctorId(2);
        patient.setCreatedBy(1);
        // A fixed moment keeps the creation time the same whatever day the store is filled.
        patient.setCreatedDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        storePatient(store, patient);
    }
    // A Finnish resident insured in Finland, with the European health insurance card's data: the
    // card's bill question finds her insured in another member state.
    Data::Patient visitor;
    visitor.setFirstName(QStringLiteral("Aino"));
    visitor.setLastName(QStringLiteral("Virtanen"));
    visitor.setGender(1);
    visitor.setBirthDate(QDate(1988, 2, 11));
    // After the loop the serial stands at 462, one step past the last table row, so the visitor's
    // code shares no serial with the others.
    visitor.setPatientCode(demoPersonalCode(QDate(1988, 2, 11), 1, serial));
    visitor.setCountry(51);
    visitor.setCity(4);
    visitor.setAddress(QStringLiteral("Mannerheimintie 12, Helsinki"));
    visitor.setParameter(QStringLiteral("elc"), QStringLiteral("FI"));
    visitor.setParameter(QStringLiteral("elt"), QStringLiteral("80246000012345678901"));
    visitor.setParameter(QStringLiteral("elto"), QStringLiteral("2028-12-31"));
    visitor.setParameter(QStringLiteral("elco"), QStringLiteral("Kela"));
    visitor.setDoctorId(2);
    visitor.setCreatedBy(1);
    visitor.setCreatedDateTime(QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
    storePatient(store, visitor);
}
