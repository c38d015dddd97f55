// The referral service catalogues (four from the practice server, the ambulatory one from the
// local cache), who may send referrals, in whose name a resident works, and the sortable tables.

#include "client/src/cache/doctorlistmodel.h"
#include "client/src/medicalrecord/referralservicehandler.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "tests/cache/modelfixture.h"
#include "tests/medicalrecord/medicalrecordfixture.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QStandardItemModel>
#include <QTableView>

using namespace Zuvelo;

namespace {

// Keeps the order of the list, so comparing the result also checks how the catalogue was sorted.
QStringList names(const QList<MedicalService> &services)
{
    QStringList list;
    for (const MedicalService &service : services)
        list << service.name;
    return list;
}

// Works on the default database connection, so a CacheDatabase has to exist first, and it can run
// once per database because it creates the table. A failed check leaves only this helper, not the
// calling test.
void fillServices(const QList<QVariantList> &rows)
{
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("CREATE TABLE services (`code` CHAR(6), `name` TEXT, `speciality` CHAR(4), "
                                      "`specialityName` VARCHAR(64))")));
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO services VALUES(?, ?, ?, ?)")));
    for (const QVariantList &row : rows) {
        // The statement is prepared once and rebound for each row, so a row has to supply all four
        // values.
        for (int i = 0; i < row.size(); ++i)
            query.bindValue(i, row.at(i));
        QVERIFY(query.exec());
    }
}

// A residentOf of 0 leaves the parameter unset, which makes an ordinary user. The id 20 is what
// residentActsAsTheDoctor() expects to find unchanged for such a user.
Data::User user(int level, uint residentOf)
{
    Data::User made;
    made.setId(20);
    made.setLevel(level);
    if (residentOf)
        made.setParam(QStringLiteral("residentDoctor"), residentOf);
    return made;
}

} // namespace

// Each slot builds its own fixture, so the tests do not depend on their order. A slot ending in
// _data supplies the rows for the slot of the same name without the suffix.
class TestMedicalRecordCatalogues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // Both services share code and name and differ only in their single qualifier, so the loop can
    // hold them to the same values.
    void eConsultCatalogueFromTheServer()
    {
        MedicalRecordFixture fixture;
        const QList<MedicalService> services = resultOf(ReferralServiceHandler::getEConsultServices());
        QCOMPARE(services.size(), 2);
        for (const MedicalService &service : services) {
            QCOMPARE(service.code, QStringLiteral("3039"));
            QCOMPARE(service.codeSystem, QStringLiteral("1.3.6.1.4.1.28284.6.2.1.6.51"));
            QCOMPARE(service.codeSystemName, QStringLiteral("Haigekassa hinnakirjakoodid"));
            QCOMPARE(service.name, QStringLiteral("Erialadevaheline e-konsultatsioon tervise infosüsteemi vahendusel"));
            QCOMPARE(service.qualifiers.size(), 1);
            QCOMPARE(service.qualifiers.first().codeSystem, QStringLiteral("1.3.6.1.4.1.28284.6.2.1.292.5"));
            QCOMPARE(service.qualifiers.first().codeSystemName, QStringLiteral("E-konsultatsiooni teenused"));
        }
        QStringList qualifiers{services.at(0).qualifiers.first().code, services.at(1).qualifiers.first().code};
        // Sorting by name cannot tell the two services apart, so their order is left open and the
        // qualifier codes are sorted before comparing.
        qualifiers.sort();
        QCOMPARE(qualifiers, QStringList({"E300", "E310"}));

        // value(0) gives a default-made request when none was received, so the test then fails on
        // the comparison instead of reading past the list. The request may carry no parameter
        // besides "function".
        const Data::Request sent = fixture.requests(Data::EConsultServicesQuery).value(0);
        QCOMPARE(sent.parameters().keys(), QStringList{QStringLiteral("function")});
        QVERIFY(sent.timestamp().isValid());
    }

    // The column `which` picks the catalogue call in the test: 0 inpatient, 1 analysis, 2
    // procedure. The names stand in the sorted order the call has to return.
    void serverCatalogues_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("codeSystem");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("inpatient") << 0 << "1.3.6.1.4.1.28284.6.2.1.329.3" << QStringList{"Haiglaravi", "Päevaravi"};
        QTest::newRow("analysis") << 1 << "1.3.6.1.4.1.28284.6.2.1.6.51" << QStringList{"Uriinianalüüs", "Vereanalüüs"};
        QTest::newRow("procedure") << 2 << "1.3.6.1.4.1.28284.6.2.1.6.51" << QStringList{"Koonuskiir-KT", "Panoraamröntgen"};
    }

    void serverCatalogues()
    {
        QFETCH(int, which);
        QFETCH(QString, codeSystem);
        QFETCH(QStringList, names);
        MedicalRecordFixture fixture;
        const Future<QList<MedicalService>> catalogue = which == 0 ? ReferralServiceHandler::getInpatientServices()
            : which == 1                                           ? ReferralServiceHandler::getAnalysisServices()
                                                                   : ReferralServiceHandler::getProcedureServices();
        const QList<MedicalService> services = resultOf(catalogue);
        // The fetched variable hides the helper function, hence the :: prefix. A failed comparison
        // ends the test, so first() below is reached only with a filled list.
        QCOMPARE(::names(services), names);
        QCOMPARE(services.first().codeSystem, codeSystem);
        QVERIFY(services.first().qualifiers.isEmpty());
        QVERIFY(!services.first().code.isEmpty());
    }

    void unansweredCatalogues()
    {
        // Signed out: the stand-in refuses, and the catalogue is empty.
        MedicalRecordFixture fixture(false);
        QVERIFY(resultOf(ReferralServiceHandler::getAnalysisServices()).isEmpty());
        // The catalogue functions take no socket argument, so the first link is destroyed before
        // another Socket is made for the offline case.
        fixture.link.reset();
        // Offline: empty at once.
        FakeHost host;
        host.settings.insert(QStringLiteral("Server/port"), 1);
        Socket socket(&host);
        const Future<QList<MedicalService>> offline = ReferralServiceHandler::getProcedureServices();
        // Checked directly and not through resultOf(), which would run events for up to 15 s and
        // hide an answer that came late.
        QVERIFY(offline.isFinished());
        QVERIFY(offline.result().isEmpty());
    }

    void catalogueReading_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        // Plain code-point order would put "Gamma" before "beta"; the expected order ignores case.
        QTest::newRow("any letter case")
            << QByteArray(R"([{"code": "1", "name": "beta"}, {"code": "2", "name": "Gamma"}, {"code": "3", "name": "Alfa"},
                             {"code": "4", "name": "delta"}])")
            << QStringList{"Alfa", "beta", "delta", "Gamma"};
        // Input that is not a JSON array gives an empty list, whether it is an object, nothing at
        // all or not JSON.
        QTest::newRow("an object") << QByteArray(R"({"code": "1", "name": "x"})") << QStringList();
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("not JSON") << QByteArray("<x/>") << QStringList();
        // An element that is not an object is not skipped: it becomes a service with an empty
        // name.
        QTest::newRow("a number in the array") << QByteArray(R"([5])") << QStringList{""};
    }

    void catalogueReading()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, names);
        // The second argument is the function that turns one array element into a service.
        QCOMPARE(::names(ReferralServiceHandler::readCatalogue(data, &ReferralServiceHandler::priceListService)), names);
    }

    // "ABC" and "abc" are equal when case is ignored, so either may come first. The test fixes
    // only the ends, "a" and "b", and that the two middle names match apart from case.
    void sameNamesInAnyCase()
    {
        const QList<MedicalService> services = ReferralServiceHandler::readCatalogue(
            QByteArray(R"([{"name": "b"}, {"name": "ABC"}, {"name": "abc"}, {"name": "a"}])"),
            &ReferralServiceHandler::priceListService);
        QCOMPARE(services.first().name, QStringLiteral("a"));
        QCOMPARE(services.last().name, QStringLiteral("b"));
        QCOMPARE(QString::compare(services.at(1).name, services.at(2).name, Qt::CaseInsensitive), 0);
    }

    void ambulatoryCatalogue()
    {
        CacheDatabase cache;
        // The rows cover a specialty with two services, one with a single service, and two
        // services without a usable specialty, A4 holding NULL. "Hambaravi" is inserted before
        // "Breketid" so that insertion order would fail the sorting check.
        fillServices({{"A1", "Hambaravi", "E250", "Ortodontia"},
                      {"A2", "Breketid", "E250", "Ortodontia"},
                      {"A3", "Konsultatsioon", "E300", "Kirurgia"},
                      {"A4", "Üldine", QVariant(QVariant::String), QVariant(QVariant::String)},
                      {"A5", "Muu", "", ""}});
        const QList<MedicalService> orthodontics = ReferralServiceHandler::getAmbulatoryServices(QStringLiteral("E250"));
        QCOMPARE(names(orthodontics), QStringList({"Breketid", "Hambaravi"}));
        QCOMPARE(orthodontics.first().code, QStringLiteral("A2"));
        QCOMPARE(orthodontics.first().codeSystem, QStringLiteral("1.3.6.1.4.1.28284.6.2.1.293.28"));
        QCOMPARE(orthodontics.first().codeSystemName, QStringLiteral("Ambulatoorsed vastuvõtud"));
        QCOMPARE(names(ReferralServiceHandler::getAmbulatoryServices(QStringLiteral(""))), QStringList({"Muu", "Üldine"}));
        QVERIFY(ReferralServiceHandler::getAmbulatoryServices(QStringLiteral("X999")).isEmpty());
        // A null argument finds nothing, although A4 has NULL in that column and is returned by
        // the call two lines up.
        QVERIFY(ReferralServiceHandler::getAmbulatoryServices(QString()).isEmpty());

        const QList<MedicalSpecialty> specialties = ReferralServiceHandler::getAmbulatorySpecialties();
        // Five rows give two specialties: E250 is listed once despite its two services, and A4 and
        // A5 add none. They are sorted by name, so Kirurgia (E300) precedes Ortodontia (E250).
        QCOMPARE(specialties.size(), 2);
        QCOMPARE(specialties.at(0).name, QStringLiteral("Kirurgia"));
        QCOMPARE(specialties.at(1).code, QStringLiteral("E250"));
        QCOMPARE(specialties.at(1).toJson(), QJsonObject({{"code", "E250"}, {"name", "Ortodontia"}}));
    }

    // fillServices() is not called, so both queries fail; each must warn and return an empty list.
    void ambulatoryCatalogueWithoutTable()
    {
        CacheDatabase cache;
        // Has to be announced before the call that warns, and the test fails if the warning does
        // not come. The pattern is anchored only at the start, so the database's own error text
        // may vary.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Couldn't get ambulatory services from DB:")));
        QVERIFY(ReferralServiceHandler::getAmbulatoryServices(QStringLiteral("E250")).isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Couldn't get ambulatory service specialties from DB:")));
        QVERIFY(ReferralServiceHandler::getAmbulatorySpecialties().isEmpty());
    }

    // An invalid QVariant in `setting` means the firm setting is absent. The literals are written
    // 0u and 12u because the values must match the column's uint type exactly.
    void canSubmit_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("residentOf");
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("may");
        QTest::newRow("doctor, setting on") << qint32(Data::User::DoctorLevel) << 0u << QVariant(true) << true;
        // The level is a set of bits: the doctor bit is enough, whatever else is set.
        QTest::newRow("doctor with other bits") << qint32(Data::User::ReceptionLevel | Data::User::DoctorLevel | Data::User::ManagerLevel) << 0u << QVariant() << true;
        QTest::newRow("resident, no setting") << qint32(Data::User::DoctorLevel) << 12u << QVariant() << true;
        QTest::newRow("resident, setting off") << qint32(Data::User::DoctorLevel) << 12u << QVariant(false) << true;
        // The one case where a user with the doctor bit is refused: a resident while the setting
        // is on. The first row shows that the same setting does not affect a doctor who is no
        // resident.
        QTest::newRow("resident, setting on") << qint32(Data::User::DoctorLevel) << 12u << QVariant(true) << false;
        QTest::newRow("reception") << qint32(Data::User::ReceptionLevel) << 0u << QVariant() << false;
        QTest::newRow("manager, resident") << qint32(Data::User::ManagerLevel) << 12u << QVariant(false) << false;
    }

    void canSubmit()
    {
        QFETCH(int, level);
        QFETCH(uint, residentOf);
        QFETCH(QVariant, setting);
        QFETCH(bool, may);
        ModelFixture fixture;
        // An absent setting is not inserted at all, so the code under test falls back on its own
        // default.
        if (setting.isValid())
            fixture.host.firmSettings.insert("Disable/ReferralSubmissionForResident", setting);
        // Being a resident does not depend on the level: the manager row with residentOf 12 counts
        // as one, yet may not submit.
        QCOMPARE(isResident(user(level, residentOf)), residentOf != 0);
        QCOMPARE(canSubmitReferrals(user(level, residentOf)), may);
    }

    // resolveResidentDoctor() changes the user in place, looking the doctor up by id in the doctor
    // list model, which therefore has to be filled first. The resident starts with id 20 and ends
    // with the id, name and licence of doctor 12.
    void residentActsAsTheDoctor()
    {
        ModelFixture fixture;
        Data::User doctor;
        doctor.setId(12);
        doctor.setFirstName(QStringLiteral("Jaan"));
        doctor.setLastName(QStringLiteral("Tamm"));
        doctor.setLicense("D55555");
        doctor.setLevel(Data::User::DoctorLevel);
        fixture.model->doctorListModel()->setUsers({doctor});

        Data::User resident = user(Data::User::DoctorLevel, 12);
        resolveResidentDoctor(resident);
        QCOMPARE(resident.id(), 12);
        QCOMPARE(resident.lastName(), QStringLiteral("Tamm"));
        QCOMPARE(resident.license(), QByteArray("D55555"));

        // No doctor 77 is in the list, so the number itself turns up as the first name.
        Data::User unknown = user(Data::User::DoctorLevel, 77);
        resolveResidentDoctor(unknown);
        QCOMPARE(unknown.firstName(), QStringLiteral("77"));
        Data::User plain = user(Data::User::DoctorLevel, 0);
        resolveResidentDoctor(plain);
        QCOMPARE(plain.id(), 20);
    }

    // The source rows are Karu 0, Aas 1 and Tamm 2. Selections are made by view row, and
    // selectedSourceRow() must translate them back through the sort proxy.
    void sortedTables()
    {
        QStandardItemModel model;
        for (const char *name : {"Karu", "Aas", "Tamm"})
            model.appendRow(new QStandardItem(QLatin1String(name)));
        QTableView view;
        attachSortProxy(&view, &model);
        // Watches the proxy for breaches of the model rules while the sorting below rearranges it.
        QAbstractItemModelTester tester(view.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!selectedSourceRow(&view));
        view.sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("Aas"));
        view.selectRow(2); // "Tamm"
        // Without a selection value_or(-1) gives a row that cannot match, so the comparison fails
        // cleanly. Tamm is row 2 in view and source alike, so this step alone would not reveal a
        // missing translation.
        QCOMPARE(selectedSourceRow(&view).value_or(-1), 2);
        // Descending order shows Tamm, Karu, Aas, where view and source rows differ: view row 0 is
        // source row 2, and view row 1 is source row 0.
        view.sortByColumn(0, Qt::DescendingOrder);
        view.selectRow(0);
        QCOMPARE(selectedSourceRow(&view).value_or(-1), 2);
        view.selectRow(1);
        QCOMPARE(selectedSourceRow(&view).value_or(-1), 0);
    }
};

// Supplies main() with the application object that the table view needs. The moc output is
// included after it because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMedicalRecordCatalogues)
#include "tst_catalogues.moc"
