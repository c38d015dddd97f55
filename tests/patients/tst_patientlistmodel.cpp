// The patient list model: its cache and the depth rule, the look-ups that ask the server, the
// temporary table and the patient combo, pushed patients and the missing-data check.

#include "client/src/cache/sqlmodels.h"
#include "data/stream/requesttype.h"
#include "tests/patients/patientsfixture.h"
#include "tests/support/signallog.h"

namespace {

// Builds the message that tells clients of a changed patient: the broadcast type, the action (add,
// change or delete), a success status and the patient wrapped in a QVariant. The tests hand it
// straight to the model's update(), or send it through the server's link after toVariant().
Data::Response pushed(int action, const Data::Patient &patient)
{
    Data::Response push(Data::PatientBroadcastType);
    push.setAction(action);
    push.setStatus(Data::StatusSuccess);
    push.setData(QVariant::fromValue(patient));
    return push;
}

} // namespace

// Tests that need the model make a PatientsFixture of their own, so the patients one test stores
// are not counted on by the next. Those that look patients up on the server pass true and then
// read the server's request log: an unchanged count proves an answer came from the cache. Those
// that pass false fill the model by applySearchAnswer(), update() or not at all.
class TestPatientListModel : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the data types are registered before any
    // patient travels inside a QVariant.
    void initTestCase() { Data::registerTypes(); }

    // Three ways lead to one object: the fixture, the main model and the static shared(). The
    // pointers are compared, not the contents, because a second instance would keep a cache of its
    // own.
    void sharedThroughModel()
    {
        PatientsFixture f(false);
        QVERIFY(f.patients());
        QCOMPARE(f.model->patientListModel(), f.patients());
        QCOMPARE(PatientListModel::shared(), f.patients());
        // The default limit in milliseconds. The tests that time a look-up rely on it: a look-up
        // that ends well under 5000 was answered and did not run out of time.
        QCOMPARE(f.patients()->waitTimeout(), 5000);
    }

    // Cached at depth `cached`, asked at depth `asked`: from the cache without a request, or not.
    void cacheDepthRule_data()
    {
        // The depth is a kind of record, not a plain scale, so the rule is not "cached is at least
        // asked". The rows pin both sides of it: depth 2 serves all four depths, while the others
        // serve their own depth and, for 1, also 0.
        QTest::addColumn<int>("cached");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("fromCache");
        QTest::newRow("same depth 1") << 1 << 1 << true;
        QTest::newRow("same depth 3") << 3 << 3 << true;
        QTest::newRow("2 serves 0") << 2 << 0 << true;
        QTest::newRow("2 serves 1") << 2 << 1 << true;
        // The larger number is still served: a record at depth 2 is enough for a caller asking for
        // 3.
        QTest::newRow("2 serves 3") << 2 << 3 << true;
        QTest::newRow("1 serves 0") << 1 << 0 << true;
        QTest::newRow("1 does not serve 2") << 1 << 2 << false;
        QTest::newRow("0 does not serve 1") << 0 << 1 << false;
        // The reverse of the row "2 serves 3": a comparison by size would let 3 serve 2, but here
        // a request must go out.
        QTest::newRow("3 does not serve 2") << 3 << 2 << false;
    }

    void cacheDepthRule()
    {
        QFETCH(int, cached);
        QFETCH(int, asked);
        QFETCH(bool, fromCache);
        PatientsFixture f(true);
        // Makes sure the server has patient 1, since the rows that miss the cache need its answer.
        QCOMPARE(f.serverPatient(1).id(), 1u);
        // The cached copy carries a first name of its own under the id of a server patient, so the
        // name that comes back shows which of the two was returned.
        f.patients()->remember(demoPatient(1, QStringLiteral("Vahemälu"), QStringLiteral("Kirje"), "x", cached));
        // Counted after the cache is filled, so that only requests made by the look-up below enter
        // the difference.
        const int before = f.link->server->requests(Data::PatientDataType).size();

        const Future<Data::Patient> future = f.patients()->patientFuture(1, asked);
        // A served copy is there at once; an asked one may be too when the stand-in is quick, so the
        // request count below tells the two apart.
        if (fromCache)
            QVERIFY(future.isFinished());
        // The empty patient is what comes back if no answer arrives within the 5000 ms; its id 0
        // then fails the next comparison.
        const Data::Patient patient = future.waitForResult(5000, Data::Patient());
        QCOMPARE(patient.id(), 1u);
        QCOMPARE(patient.firstName() == QStringLiteral("Vahemälu"), fromCache);
        const QList<Data::Request> asks = f.link->server->requests(Data::PatientDataType);
        QCOMPARE(asks.size() - before, fromCache ? 0 : 1);
        if (!fromCache) {
            // A failed QCOMPARE leaves the function, so last() is reached only when exactly one
            // new request was logged.
            QCOMPARE(asks.last().parameter(QStringLiteral("id")).toUInt(), 1u);
            // The record comes back at depth 2 whatever was asked. In the row "0 does not serve 1"
            // the caller asks for 1 and still gets 2, a copy that can serve later calls at any
            // depth in the table.
            QCOMPARE(patient.fetchType(), Data::Patient::FetchType(2));
        }
    }

    // Id 0 stands for "no patient". The future must be finished already, with no server taking
    // part, so callers may pass an unset id without waiting.
    void idZeroIsAnEmptyPatientAtOnce()
    {
        PatientsFixture f(false);
        const Future<Data::Patient> future = f.patients()->patientFuture(0, 2);
        QVERIFY(future.isFinished());
        QCOMPARE(future.result().id(), 0u);
    }

    void patientFromTheServerIsCached()
    {
        PatientsFixture f(true);
        const Data::Patient patient = f.patients()->patient(3, 2);
        QCOMPARE(patient.id(), 3u);
        QCOMPARE(patient.firstName(), QStringLiteral("Kadri"));
        // Taken after the first read, which had to ask. The second read of the same id and depth
        // must leave it unchanged.
        const int asked = f.link->server->requests(Data::PatientDataType).size();
        QCOMPARE(f.patients()->patient(3, 2).lastName(), QStringLiteral("Sepp"));
        QCOMPARE(f.link->server->requests(Data::PatientDataType).size(), asked);
        // One that does not exist: empty, without waiting out the limit.
        QElapsedTimer timer;
        // An unknown id ends with an answer, not with the time limit: 4000 ms is below the default
        // limit of 5000, so a look-up that waited it out would fail here.
        timer.start();
        QCOMPARE(f.patients()->patient(999, 2).id(), 0u);
        QVERIFY(timer.elapsed() < 4000);
    }

    // Looks by personal code first on the server, then in the cache, and checks that the depth
    // rule holds for codes as it does for ids.
    void patientByCode()
    {
        PatientsFixture f(true);
        const QByteArray code = f.serverPatient(2).patientCode();
        // From the server, by "patientcode".
        const Data::Patient fromServer = f.patients()->patientByCode(code, 2);
        QCOMPARE(fromServer.id(), 2u);
        const Data::Request ask = f.link->server->requests(Data::PatientDataType).last();
        QCOMPARE(ask.parameter(QStringLiteral("patientcode")).toByteArray(), code);
        // Then from the cache.
        const int asked = f.link->server->requests(Data::PatientDataType).size();
        // The answer to the first look-up was cached and can be found by its code too, so no
        // further request is logged.
        QCOMPARE(f.patients()->patientByCode(code, 2).id(), 2u);
        QCOMPARE(f.link->server->requests(Data::PatientDataType).size(), asked);
        // A shallower cached record is not enough for depth 2.
        f.patients()->remember(demoPatient(50, QStringLiteral("A"), QStringLiteral("B"), "49403136526", 1));
        // Depth 1 is satisfied by the remembered copy. The next line asks for depth 2 with the
        // same code: using the copy would give id 50, so id 0 shows that it was passed over.
        QCOMPARE(f.patients()->patientByCode("49403136526", 1).id(), 50u);
        QCOMPARE(f.patients()->patientByCode("49403136526", 2).id(), 0u);
        // An empty code finds no one, even with patients in the cache.
        QCOMPARE(f.patients()->patientByCode(QByteArray(), 2).id(), 0u);
    }

    void givesUpWithAnEmptyPatient()
    {
        PatientsFixture f(true);
        // With answers to patient requests held back, only the time limit can end the look-ups
        // below.
        f.link->server->run([](DevServer &server, Store &) { server.hold(Data::PatientDataType); });
        // Shortened from the default of 5000 ms, both to keep the test quick and to show that the
        // set value is the one used.
        f.patients()->setWaitTimeout(300);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(f.patients()->patient(4, 2).id(), 0u);
        // The lower bound shows that the look-up did wait, with 20 ms of tolerance under the limit
        // of 300. The upper one stays under the default of 5000, so a look-up that ignored the new
        // limit would fail.
        QVERIFY(timer.elapsed() >= 280);
        QVERIFY(timer.elapsed() < 3000);
        // Without the restart the time spent on the first look-up would count for the second, and
        // its lower bound would pass at once.
        timer.restart();
        QCOMPARE(f.patients()->patientByCode("38001085718", 2).id(), 0u);
        QVERIFY(timer.elapsed() >= 280);
        QVERIFY(timer.elapsed() < 3000);
    }

    void insertedPatientsFillTableModelAndCombo()
    {
        PatientsFixture f(false);
        Data::Patient mari = demoPatient(7, QStringLiteral("Mari"), QStringLiteral("Tamm"), "49403136526", 1);
        mari.setBirthDate(QDate(1994, 3, 13));
        mari.setCell("+372 5123 4567");
        const Data::Patient juri = demoPatient(8, QStringLiteral("Jüri"), QStringLiteral("Õun"), "38001085718", 1);
        // One call feeds three places checked below: the model's rows, the temporary table
        // PatientList and the combo that reads it.
        f.patients()->applySearchAnswer({mari, juri});

        QCOMPARE(f.patients()->rowCount(), 2);
        // The CAST and the coalesce make the rows comparable with plain strings: the code comes
        // back as text, and a patient without a birth date gives an empty string instead of NULL.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, firstname, lastname, CAST(patientcode AS TEXT), "
                                                    "coalesce(birthDate, '') FROM PatientList ORDER BY id")),
                 (QList<QVariantList>{{7, "Mari", "Tamm", "49403136526", "1994-03-13"},
                                      {8, "Jüri", "Õun", "38001085718", ""}}));
        QSqlTableModelEx *combo = f.model->patientsComboModel();
        // Two patients and an empty first row, which lets the user choose no one. Patients
        // therefore start at row 1 in the combo.
        QCOMPARE(combo->rowCount(), 3);
        QCOMPARE(combo->data(combo->index(0, 0)).toString(), QString());
        QCOMPARE(combo->data(combo->index(1, 0)).toString(), QStringLiteral("Tamm Mari 13.03.1994"));
        QCOMPARE(combo->data(combo->index(1, 0), Qt::UserRole).toUInt(), 7u);
        // Without a birth date the text keeps the space that would stand before it.
        QCOMPARE(combo->data(combo->index(2, 0)).toString(), QStringLiteral("Õun Jüri "));

        // The local search: names from their start, any case; the code; the phone.
        auto ids = [&](const PatientSearchTerms &terms) {
            QList<uint> found;
            for (const Data::Patient &patient : f.patients()->search(terms, 10))
                found << uint(patient.id());
            return found;
        };
        QCOMPARE(ids({QString(), QStringLiteral("ta"), QString(), QString()}), QList<uint>{7});
        // A capital beyond ASCII must match as well; SQLite's own case folding covers only ASCII
        // letters.
        QCOMPARE(ids({QString(), QStringLiteral("õU"), QString(), QString()}), QList<uint>{8});
        QCOMPARE(ids({QStringLiteral("jü"), QStringLiteral("õ"), QString(), QString()}), QList<uint>{8});
        QCOMPARE(ids({QString(), QString(), QStringLiteral("494031"), QString()}), QList<uint>{7});
        // Unlike names and codes, the phone is matched inside the number: 5123 follows the prefix
        // +372.
        QCOMPARE(ids({QString(), QString(), QString(), QStringLiteral("5123")}), QList<uint>{7});
        // The percent sign is taken as a character, not as a wildcard that would match every name.
        QCOMPARE(ids({QString(), QStringLiteral("%"), QString(), QString()}), QList<uint>{});
        // No terms at all find no one, not the whole list.
        QCOMPARE(ids({}), QList<uint>{});
    }

    // The local search over names and codes that begin alike: a term finds the names and codes
    // that begin with it, in any case, taken literally, and none that only sort next to them.
    void localSearchFindsWhatBeginsWithTheTerm_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<uint>>("found");
        QTest::newRow("last name prefix") << QString() << QStringLiteral("ta") << QString() << QList<uint>{1, 2, 3};
        // The neighbour of the row above: Tben sorts right after the names in "Ta", so a range
        // that ended too late would give it to "ta" as well.
        QTest::newRow("a name that sorts next to it") << QString() << QStringLiteral("tb") << QString() << QList<uint>{4};
        QTest::newRow("the whole name") << QString() << QStringLiteral("tamm") << QString() << QList<uint>{1, 2};
        QTest::newRow("upper case term") << QString() << QStringLiteral("TAMM_") << QString() << QList<uint>{2};
        QTest::newRow("underscore is a letter") << QString() << QStringLiteral("tamm_") << QString() << QList<uint>{2};
        // As a wildcard this would find patients 1, 2 and 3; as text it finds none, since no name
        // has a percent sign there.
        QTest::newRow("percent is a letter") << QString() << QStringLiteral("ta%") << QString() << QList<uint>{};
        QTest::newRow("letters beyond Latin-1") << QString() << QStringLiteral("ŽU") << QString() << QList<uint>{5};
        // Both terms must hold: Mati has the right first name but is called Tben, and Jaan
        // Tamm_Kask fails on the first name.
        QTest::newRow("last and first") << QStringLiteral("ma") << QStringLiteral("ta") << QString() << QList<uint>{1, 3};
        QTest::newRow("code prefix") << QString() << QString() << QStringLiteral("3850") << QList<uint>{1, 2};
        // The code 3851 sorts directly after anything that begins with 38509, but does not begin
        // with it.
        QTest::newRow("code not beyond it") << QString() << QString() << QStringLiteral("38509") << QList<uint>{};
        QTest::newRow("code with letters, any case") << QString() << QString() << QStringLiteral("ab1") << QList<uint>{4};
        QTest::newRow("code and name") << QString() << QStringLiteral("tamm") << QStringLiteral("38502") << QList<uint>{2};
    }

    void localSearchFindsWhatBeginsWithTheTerm()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, lastName);
        QFETCH(QString, code);
        QFETCH(QList<uint>, found);
        PatientsFixture f(false);
        f.patients()->applySearchAnswer({demoPatient(1, QStringLiteral("Mari"), QStringLiteral("Tamm"), "38501010001", 1),
                                         demoPatient(2, QStringLiteral("Jaan"), QStringLiteral("Tamm_Kask"), "38502020002", 1),
                                         demoPatient(3, QStringLiteral("Maie"), QStringLiteral("Talts"), "48601010003", 1),
                                         demoPatient(4, QStringLiteral("Mati"), QStringLiteral("Tben"), "AB123", 1),
                                         demoPatient(5, QStringLiteral("Ülle"), QStringLiteral("Žukov"), "3851", 1)});
        QList<uint> ids;
        for (const Data::Patient &patient : f.patients()->search({firstName, lastName, code, QString()}, 10))
            ids << uint(patient.id());
        // Only the set of patients matters here; the expected ids are written in ascending order.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, found);
    }

    // A long answer (the cache's first fill) is stored with the table's indexes made after it:
    // the list keeps them, and finds its patients by them.
    void longAnswerKeepsTheIndexes()
    {
        PatientsFixture f(false);
        // Stored first, so that the table already holds a row when the long answer comes and must
        // still hold it afterwards.
        f.patients()->applySearchAnswer({demoPatient(1, QStringLiteral("Mari"), QStringLiteral("Tamm"), "49403136526", 1)});
        Data::PatientList patients;
        // Gives ids 100 to 10099, names Kask0 to Kask9999 and codes of 11 digits: for i = 7 the
        // padding makes 38001010007.
        for (int i = 0; i < 10000; ++i)
            patients << demoPatient(quint32(100 + i), QStringLiteral("Jaan"), QStringLiteral("Kask%1").arg(i),
                                    "3800101" + QByteArray::number(i).rightJustified(4, '0'), 1);
        f.patients()->applySearchAnswer(patients);
        // The table is a temporary one, so SQLite lists its indexes in sqlite_temp_master and not
        // in sqlite_master.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT name FROM sqlite_temp_master WHERE type='index' "
                                                    "AND tbl_name='PatientList' ORDER BY name")),
                 (QList<QVariantList>{{"PatientList_code"}, {"PatientList_last"}}));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT COUNT(*) FROM PatientList")).toInt(), 10001);
        // Only i = 9999 has this name, and its id is 100 + 9999 = 10099.
        const Data::PatientList found = f.patients()->search({QString(), QStringLiteral("kask9999"), QString(), QString()}, 10);
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id(), 10099u);
        QCOMPARE(f.patients()->search({QString(), QStringLiteral("tamm"), QString(), QString()}, 10).size(), 1);
    }

    void pushedPatientUpdatesModelTableComboAndOpenList()
    {
        PatientsFixture f(false);
        const Data::Patient mari = demoPatient(7, QStringLiteral("Mari"), QStringLiteral("Tamm"), "49403136526", 1);
        const Data::Patient juri = demoPatient(8, QStringLiteral("Jüri"), QStringLiteral("Saar"), "38001085718", 1);
        f.patients()->applySearchAnswer({mari, juri});
        // Connected after the first fill, so only signals caused by the pushes are counted.
        SignalLog changed(f.patients(), &PatientListModel::patientChanged);

        Data::Patient renamed = mari;
        renamed.setLastName(QStringLiteral("Kask"));
        // The push brings a deeper record than the listed one, which was stored at depth 1.
        renamed.setFetchType(Data::Patient::FetchType(2));
        f.patients()->update(pushed(Data::ChangeAction, renamed));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.patients()->patientAt(0).lastName(), QStringLiteral("Kask"));
        QCOMPARE(f.patients()->cached(7).lastName(), QStringLiteral("Kask"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT lastname FROM PatientList WHERE id=7")).toString(),
                 QStringLiteral("Kask"));
        QSqlTableModelEx *combo = f.model->patientsComboModel();
        QCOMPARE(combo->data(combo->index(1, 0)).toString(), QStringLiteral("Kask Mari "));

        const Data::Patient added = demoPatient(9, QStringLiteral("Liis"), QStringLiteral("Aas"), "", 2);
        f.patients()->update(pushed(Data::AddAction, added));
        // The empty row, Kask, Saar and now Aas. The combo is sorted by name, so the new patient
        // takes row 1.
        QCOMPARE(combo->rowCount(), 4);
        QCOMPARE(combo->data(combo->index(1, 0), Qt::UserRole).toUInt(), 9u);

        f.patients()->update(pushed(Data::DeleteAction, juri));
        // The added patient went to the table and the combo but not into the model's own rows:
        // those were Mari and Jüri, and deleting Jüri leaves one.
        QCOMPARE(f.patients()->rowCount(), 1);
        QCOMPARE(f.patients()->cached(8).id(), 0u);
        // The empty row, Aas and Kask: here the added patient does count.
        QCOMPARE(combo->rowCount(), 3);
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM PatientList WHERE id=8")).toInt(), 0);

        // Another type, or a push without a patient, changes nothing.
        Data::Response other = pushed(Data::ChangeAction, renamed);
        other.setType(Data::PatientType);
        f.patients()->update(other);
        f.patients()->update(Data::Response(Data::PatientBroadcastType));
        // The total since the log was connected: one signal for the change and one for the add and
        // the delete together, so the two pushes above gave none.
        QCOMPARE(changed.count(), 2);
    }

    void pushThroughTheLink()
    {
        PatientsFixture f(true);
        // receivedPatient is overloaded, and qOverload picks the form that carries the whole
        // response, which is what update() takes.
        QObject::connect(f.link->socket.get(), qOverload<const Data::Response &>(&Socket::receivedPatient),
                         f.patients(), &PatientListModel::update);
        // Puts patient 1 into row 0, where the change is looked for.
        f.patients()->applySearchAnswer({f.serverPatient(1)});
        Data::Patient changed = f.serverPatient(1);
        changed.setCell("59990000");
        f.link->server->run([&](DevServer &server, Store &) { server.push(pushed(Data::ChangeAction, changed).toVariant()); });
        // The push crosses the link and arrives through the event loop, so the test waits for the
        // new number instead of reading it at once.
        QVERIFY(LinkFixture::waitFor([&] { return f.patients()->patientAt(0).cell() == "59990000"; }));
    }

    void missingData_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("country");
        QTest::addColumn<int>("county");
        QTest::addColumn<bool>("company");
        QTest::addColumn<QString>("missing");
        QTest::newRow("complete resident") << "Mari" << "Tamm" << QByteArray("49403136526") << 49 << 1 << false << "";
        // With no country set, the code and the county are not asked for, though both are empty;
        // the country itself is listed as missing.
        QTest::newRow("nothing") << "" << "" << QByteArray() << 0 << 0 << false << "eesnimi, perekonnanimi, riik";
        // Country 49 is the one that makes the personal code (isikukood) and the county (maakond)
        // required. The next row differs in country, 51, and needs neither.
        QTest::newRow("resident without code and county") << "Mari" << "Tamm" << QByteArray() << 49 << 0 << false
                                                           << "isikukood, maakond";
        QTest::newRow("foreigner needs no code or county") << "John" << "Smith" << QByteArray() << 51 << 0 << false << "";
        QTest::newRow("company has no first name") << "" << "OÜ Hammas" << QByteArray("12345678") << 49 << 1 << true << "";
    }

    void missingData()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QByteArray, code);
        QFETCH(int, country);
        QFETCH(int, county);
        QFETCH(bool, company);
        QFETCH(QString, missing);
        Data::Patient patient = demoPatient(5, first, last, code, 2);
        patient.setCountry(quint16(country));
        patient.setState(quint16(county));
        patient.setIsComp(company);
        // The static form judges the record it is given, so no fixture, cache or server is
        // involved.
        QCOMPARE(PatientListModel::missingData(patient), missing);
    }

    // The form that takes an id finds the patient first: number 1 comes from the server, number
    // 500 from the cache, where depth 2 is enough.
    void missingDataById()
    {
        PatientsFixture f(true);
        QCOMPARE(f.patients()->missingData(1), QString());
        f.patients()->remember(demoPatient(500, QStringLiteral("Mari"), QString(), "", 2));
        // The empty code is not reported, because without a country the patient does not count as
        // a resident. The items keep a fixed order, last name before country.
        QCOMPARE(f.patients()->missingData(500), QStringLiteral("perekonnanimi, riik"));
    }
};

// Makes the main function that runs the private slots. The class has Q_OBJECT inside a .cpp file,
// so moc's output has to be included after it.
QTEST_MAIN(TestPatientListModel)
#include "tst_patientlistmodel.moc"
