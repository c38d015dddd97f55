// The Fund's benefit widget: the cached answers and their table, when a cached result is fresh,
// the summary's colours, reading the Fund's answers, the prosthetics query after the dental one,
// and which patients show the widget at all.

#include "client/src/ehealth/hkprotees.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "tests/ehealth/ehealthfixture.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QSignalSpy>
#include <QTreeView>
#include <QUrlQuery>

namespace {

// Each test builds its own fixture before its widget, so the widget is destroyed first and the
// session facts it reads outlive it. Values set through setValue() belong to this fixture alone,
// which is why the tests that query the Fund each switch X-tee on for themselves.
struct BenefitFixture : EHealthFixture
{
    BenefitFixture()
    {
        // The second fact captures this and reads the specialties member each time it is called,
        // not once here. whoSeesIt() can therefore change the member after the fixture is built
        // and still have the widget see the new value.
        HKProtees::setSessionFacts([] { return true; }, [this] { return specialties; });
        setValue("Company/HKHyvitis", true);
        setValue("Company/HKPHyvitis", true);
    }
    // The facts are kept by static functions and outlast the fixture. Putting plain lambdas in
    // their place drops the one that captured this, which would otherwise point at a destroyed
    // object when the next widget asks.
    ~BenefitFixture() { HKProtees::setSessionFacts([] { return true; }, [] { return false; }); }

    bool specialties = false;

    void setValue(const char *key, const QVariant &value)
    {
        // The map belongs to the link's host and is changed under that host's mutex. The lock is
        // held to the end of the function, so this must not be called by code that already holds
        // it.
        QMutexLocker lock(&link->host.mutex);
        link->host.serverValues.insert(key, value);
    }
    // A patient the widget finds in the patient list without asking the server.
    QByteArray person(quint32 id, int years, bool company = false)
    {
        // The code is 49000000000 plus the id, so id 900 becomes 49000000900 and two different ids
        // cannot share rows in the cached table. A test that needs two patients only has to pass
        // two ids.
        Data::Patient patient;
        patient.setCommonId(id);
        patient.setPatientCode(QByteArray::number(quint64(49000000000ull + id)));
        // The extra day puts the birthday behind today: with a clock at 2036-06-15 and 19 years,
        // the date is 2017-06-14, so the person has turned 19 and is not yet 20. A negative number
        // of years gives a null date, which stands for an unknown birthday.
        patient.setBirthDate(years < 0 ? QDate() : Socket::dateTime().date().addYears(-years).addDays(-1));
        patient.setIsComp(company);
        patient.setFetchType(Data::Patient::FetchType(2));
        patients()->remember(patient);
        return patient.patientCode();
    }
    QList<int> fundActions()
    {
        // Keeps the order in which the requests reached the server, so comparing with {33, 8}
        // checks the sequence as well as the number. Other X-tee actions are passed over, and a
        // test may see them without failing.
        QList<int> actions;
        for (const Data::Request &request : link->server->requests(Data::XteeType)) {
            const int action = request.parameter(QStringLiteral("action")).toInt();
            if (action == 33 || action == 8)
                actions << action;
        }
        return actions;
    }
    QStringList texts() const
    {
        // The boxes come in the order they were shown, which lets a test tell the dental message
        // from the prosthetics one by index. An empty list is how the silent queries are checked.
        QStringList all;
        for (const auto &box : notifier.boxes)
            all << box.text;
        return all;
    }
};

// An answer of request 106: "checkTime|service" = "limit|kind|start|end".
Data::Response cached(const QList<QPair<QString, QString>> &rows)
{
    // QUrlQuery keeps the order of its items and keeps repeated keys, so rows reach the widget
    // exactly as a test lists them, two with the same time and service included.
    QUrlQuery query;
    for (const auto &row : rows)
        query.addQueryItem(row.first, row.second);
    Data::Response resp;
    resp.setType(Data::HKProteesListType);
    resp.setStatus(Data::StatusSuccess);
    // Fully encoded, because the values hold spaces, colons and separators that must come through
    // the query string unchanged.
    resp.setData(query.toString(QUrl::FullyEncoded).toUtf8());
    return resp;
}

QString ago(int seconds)
{
    // Counts from Socket::dateTime() and not from the machine's clock, so a row's age is measured
    // by the clock the client uses. A negative argument gives a time ahead: -600 is ten minutes
    // from now.
    return Socket::dateTime().addSecs(-seconds).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The list parameter names the benefit the answer is about and decides the wording of the message:
// HKj22kRavi leads to "Hambaravi", HKj22kProt to "Hambaproteesi".
Data::Response fundAnswer(const QByteArray &content, const char *list = "HKj22kRavi")
{
    Data::Response resp;
    resp.setStatus(Data::StatusSuccess);
    resp.setParameter(QStringLiteral("content"), content);
    resp.setParameter(QStringLiteral("list"), QByteArray(list));
    return resp;
}

} // namespace

class TestBenefitWidget : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this slot before the others, so the Data types are registered before a response
    // or request is first used.
    void initTestCase() { Data::registerTypes(); }

    void cacheTable()
    {
        BenefitFixture f;
        HKProteesModel model("39001010008", nullptr);
        // Watches the model for as long as it lives and fails the test when the signals or indexes
        // of a reload contradict each other, for instance rows that change without being
        // announced.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The newest row stands in the middle, so neither the given order nor its reverse passes
        // for sorting by time. The rows also vary in length: four fields, two empty dates, and no
        // dates at all.
        model.setList(cached({{"2026-03-15 10:20:00|HKj22kRavi", "12.5|TAVA|2026-01-01|2026-12-31"},
                              {"2026-03-16 09:00:00|HKj22kRavi", "0|TASUTA||"},
                              {"2026-03-14 08:00:00|HKj22kProt", "260|"}})
                          .data()
                          .toByteArray());
        QCOMPARE(model.rowCount(), 3);
        // Newest first.
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("16.03.2026 09:00"));
        // The kind TASUTA takes the place of the amount: the row holds 0, yet the cell shows the
        // word and not a sum in euros.
        QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("TASUTA"));
        QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("12.50 €"));
        QCOMPARE(model.index(1, 3).data().toString(), QStringLiteral("Ravi"));
        QCOMPARE(model.index(1, 5).data().toString(), QStringLiteral("01.01.2026"));
        QCOMPARE(model.index(1, 6).data().toString(), QStringLiteral("31.12.2026"));
        QCOMPARE(model.index(2, 3).data().toString(), QStringLiteral("Protees"));
        // The row "260|" ends after its empty kind. Missing fields have to read as empty text, not
        // as an invalid date or a value taken from another row.
        QCOMPARE(model.index(2, 5).data().toString(), QString());
        // The display role is formatted text ("12.50 €"), while the edit role gives the bare
        // number for code that calculates or compares.
        QCOMPARE(model.index(1, 2).data(Qt::EditRole).toDouble(), 12.5);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Kontrollitud"));

        // Another code's answer leaves these rows; a code that is not one shows none.
        HKProteesModel other("49001010001", nullptr);
        // Both models store into the same table under their own codes. Storing a list replaces
        // rows, so this checks that the replacement is limited to one code. The row has only two
        // fields, which is enough.
        other.setList(cached({{"2026-03-15 10:20:00|HKj22kRavi", "1|TAVA"}}).data().toByteArray());
        model.select();
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(other.rowCount(), 1);
        HKProteesModel odd("1' OR '1'='1", nullptr);
        // Four rows are stored by now, three for one code and one for the other, so a count of
        // zero means that the code matched none of them and not that the table was empty.
        odd.select();
        QCOMPARE(odd.rowCount(), 0);
    }

    // A result counts as fresh while it is under 1800 seconds old: 1799 passes and 1800 does not.
    // A time ahead of the clock has a negative age and is fresh too, so clocks that differ a
    // little cause no needless query.
    void freshness_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("1799 s") << 1799 << true;
        QTest::newRow("1800 s") << 1800 << false;
        QTest::newRow("in the future") << -600 << true;
    }

    void freshness()
    {
        QFETCH(int, age);
        QFETCH(bool, fresh);
        BenefitFixture f;
        HKProtees widget(nullptr);
        // Connected before setPatient(), so the count of one further down would also include a
        // signal raised while the widget was being set up. The arguments are the dental remainder,
        // the prosthetics remainder and the kind.
        QSignalSpy limits(&widget, &HKProtees::HKlimit);
        // The server knows no answer for this code yet, and without X-tee nothing is asked.
        widget.setPatient(f.person(900, 40), true, true);
        QTRY_VERIFY(!widget.isHidden());
        QTRY_VERIFY(widget.listView());
        // X-tee is switched on only after the patient has been found and the view exists. Earlier,
        // the widget could have started a query of its own and the requests counted below would
        // not all come from receivedList().
        f.setValue("Xtee/useXtee", true);
        f.setValue("Xtee/oid", QByteArray("1.3.6.1.4.1.28284.6.2.2.1"));
        // A still clock: a second ticking between writing the times and reading them would
        // move 1799 s across the boundary. The stand-in's is the same one: the answers it keeps
        // carry its time, and their age is read against the client's (a time years ahead of any
        // machine's, so that an answer kept by the machine's clock would be found stale).
        const QDateTime still(QDate(2036, 6, 15), QTime(12, 0));
        f.link->server->run([still](DevServer &server, Store &) { server.setClock([still] { return still; }); });
        f.link->host.serverTime = still;
        // Each row has its own amount, so the signal shows which one was read: 45.00 for dental,
        // 100.00 for the newer prosthetics row, and 5.00 for the one at 1801 seconds, which must
        // not win.
        widget.receivedList(cached({{ago(age) + "|HKj22kRavi", "45.00|TAVA|2036-01-01|2036-12-31"},
                                    {ago(age + 1) + "|HKj22kProt", "100.00|"},
                                    {ago(1801) + "|HKj22kProt", "5.00|"}}));
        if (fresh) {
            QCOMPARE(limits.size(), 1);
            QCOMPARE(limits.first().at(0).toDouble(), 45.0);
            // The prosthetics row is a second older than the dental one. For age 1799 it is
            // exactly 1800 seconds old and its 100.00 is still expected; for -600 it is -599. The
            // value -1 stands for no remainder.
            QCOMPARE(limits.first().at(1).toDouble(), age + 1 > 1800 ? -1.0 : 100.0);
            QCOMPARE(limits.first().at(2).toByteArray(), QByteArray("TAVA"));
            // X-tee is on here, so the missing query is due to the fresh rows and not to a
            // switched-off service.
            QVERIFY(f.fundActions().isEmpty());
        } else {
            // Nothing from the stale rows (45.00). The Fund's answer to the silent query (40.00) and
            // the list after it may be there already: answers can come at once.
            for (const QList<QVariant> &limit : qAsConst(limits))
                QCOMPARE(limit.at(0).toDouble(), 40.0);
            // One silent query, and no more after its answer.
            QTRY_COMPARE(f.fundActions(), QList<int>({33, 8}));
            // One list was asked for by setPatient() and one more after each of the two Fund
            // answers, which makes three. Waiting for the third also means that both answers have
            // been handled before the queries are counted again.
            QTRY_COMPARE(f.link->server->requests(Data::HKProteesListType).size(), 3);
            QCOMPARE(f.fundActions().size(), 2);
            QVERIFY(f.texts().isEmpty());
            QTRY_VERIFY(!limits.isEmpty());
            QCOMPARE(limits.last().at(0).toDouble(), 40.0);
        }
    }

    // An amount turns red when it is below its limit, and the limit itself stays plain: 40 for
    // TAVA, 85 for KORGE, 260 for prosthetics. Each pair of rows sits one cent apart around one of
    // these.
    void summaryColours_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("ravi");
        QTest::addColumn<QString>("prot");
        QTest::addColumn<QString>("summary");
        const QString red = QStringLiteral("<font style='color:red;font-weight: bold;'>%1</font>");
        QTest::newRow("TAVA 39.99") << "TAVA" << "39.99" << "" << red.arg("ravi: 39.99");
        QTest::newRow("TAVA 40.00") << "TAVA" << "40.00" << "" << "ravi: 40.00";
        QTest::newRow("KORGE 84.99") << "KORGE" << "84.99" << "" << red.arg("ravi: 84.99");
        // Given as "85" and expected as 85.00: the summary formats the number and does not repeat
        // the stored text.
        QTest::newRow("KORGE 85.00") << "KORGE" << "85" << "" << "ravi: 85.00";
        // For TASUTA the stored 3.00 is not shown and no limit applies, although the amount would
        // be under both dental limits.
        QTest::newRow("TASUTA") << "TASUTA" << "3.00" << ""
                                << "<font style='color:blue;font-weight: bold;'>TASUTA</font>";
        QTest::newRow("prot 259.99") << "" << "" << "259.99" << red.arg("prot: 259.99");
        QTest::newRow("prot 260.00") << "" << "" << "260.00" << "prot: 260.00";
        // Each line is judged by its own limit: 50 is above the 40 of TAVA and stays plain, 10 is
        // under 260 and turns red. The dental line comes first.
        QTest::newRow("both") << "TAVA" << "50" << "10" << "ravi: 50.00<br />" + red.arg("prot: 10.00");
    }

    void summaryColours()
    {
        QFETCH(QString, kind);
        QFETCH(QString, ravi);
        QFETCH(QString, prot);
        QFETCH(QString, summary);
        BenefitFixture f;
        HKProtees widget(nullptr);
        // With false as the last argument setPatient() asks the server for no list, so the summary
        // is made from the rows handed over below and nothing arrives later to replace them.
        widget.setPatient(f.person(901, 40), true, false);
        QTRY_VERIFY(!widget.isHidden());
        QList<QPair<QString, QString>> rows;
        if (!ravi.isEmpty())
            rows << qMakePair(ago(10) + "|HKj22kRavi", ravi + "|" + kind);
        if (!prot.isEmpty())
            rows << qMakePair(ago(20) + "|HKj22kProt", prot + "|");
        widget.receivedList(cached(rows));
        QCOMPARE(widget.summary(), summary);
    }

    void fundAnswers_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("text");
        // The period is printed only beside a remainder the person has a right to, and only when
        // both dates are there. The row "no right" carries both dates and the row "one period
        // date" just the first; neither message has a period line.
        const QByteArray period = "<alg_limit_periood>2026-01-01</alg_limit_periood>"
                                  "<lopp_limit_periood>2026-12-31</lopp_limit_periood>";
        // The amount comes with blanks around it and a comma between the thousands. Both must go
        // before it is read as a number, or 1,234.50 would not turn into 1234.50.
        QTest::newRow("thousands") << "<a><keha><oigus_hyvitisele>true</oigus_hyvitisele><jaak_summa> 1,234.50 "
                                      "</jaak_summa>" + period + "</keha></a>"
                                   << QString("Hambaravi hüvitise jääk on: 1234.50\nPeriood: 01.01.2026 - 31.12.2026");
        // The faults 998 and 899 are answered with the full 260.00 instead of an error, and the
        // fault's own text is not shown. The next row has its fault inside response and not keha,
        // so both wrappers must be searched.
        QTest::newRow("998") << QByteArray("<a><keha><faultCode>998</faultCode><faultString>x</faultString></keha></a>")
                             << QString("Hambaravi hüvitise jääk on: 260.00");
        QTest::newRow("899 in response") << QByteArray("<a><response><faultCode>899</faultCode></response></a>")
                                         << QString("Hambaravi hüvitise jääk on: 260.00");
        QTest::newRow("no right") << "<a><keha><oigus_hyvitisele>false</oigus_hyvitisele><jaak_summa>5</jaak_summa>"
                                     + period + "</keha></a>"
                                  << QString("Hambaravi hüvitise jääk on: 0.00");
        // There is no oigus_hyvitisele here, and the amount still counts. Only an explicit false
        // brings the remainder to zero, as the row before shows with its amount of 5.
        QTest::newRow("one period date") << QByteArray("<a><keha><jaak_summa>7.00</jaak_summa><alg_limit_periood>2026-01-01"
                                                       "</alg_limit_periood></keha></a>")
                                         << QString("Hambaravi hüvitise jääk on: 7.00");
        const QString unreadable = QStringLiteral("Jäägi päring ebaõnnestus:\nTervisekassa vastust ei õnnestunud lugeda.");
        QTest::newRow("not XML") << QByteArray("Teenus ei ole kättesaadav") << unreadable;
        QTest::newRow("no answer node") << QByteArray("<a><b/></a>") << unreadable;
        // A right without an amount must not be read as 0.00, which would tell the user that the
        // benefit is used up.
        QTest::newRow("right without amount") << QByteArray("<a><keha><oigus_hyvitisele>true</oigus_hyvitisele></keha></a>")
                                              << unreadable;
    }

    void fundAnswers()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, text);
        BenefitFixture f;
        HKProtees widget(nullptr);
        widget.setPatient(f.person(902, 40), false, false);
        QTRY_VERIFY(!widget.isHidden());
        // The answer is handed straight to the widget, so X-tee can stay off and the message is
        // there when the call returns. Only the list request after it needs waiting for.
        widget.receivedResponse(fundAnswer(content));
        QCOMPARE(f.texts(), QStringList{text});
        // An unreadable answer reloads nothing.
        const bool read = !text.startsWith(QStringLiteral("Jäägi"));
        // setPatient() was told not to load, so the one request expected here comes from the
        // answer: once the Fund has been read, the widget fetches the list again.
        QTRY_COMPARE(f.link->server->requests(Data::HKProteesListType).size(), read ? 1 : 0);
    }

    void otherFaultShowsItsText()
    {
        BenefitFixture f;
        HKProtees widget(nullptr);
        widget.receivedResponse(fundAnswer("<a><keha><faultCode>500</faultCode><faultString>Isik puudub</faultString></keha></a>",
                                           "HKj22kProt"));
        // A fault that is not among the known ones is reported with its own text and is then still
        // followed by a remainder of 0.00. The order of the two boxes is part of the check.
        QCOMPARE(f.texts(), QStringList({"Jäägi päring ebaõnnestus:\nIsik puudub", "Hambaproteesi hüvitise jääk on: 0.00"}));
    }

    void prostheticsFollowsDental()
    {
        BenefitFixture f;
        f.setValue("Xtee/useXtee", true);
        f.setValue("Xtee/oid", QByteArray("1.3.6.1.4.1.28284.6.2.2.1"));
        HKProtees widget(nullptr);
        widget.setPatient(f.demoCode(1), true, false);
        QTRY_VERIFY(!widget.isHidden());
        // With false the query is not silent: each answer is shown in a box, and the two boxes are
        // what the lines below wait for.
        widget.checkLimit(false);
        QTRY_COMPARE(f.fundActions(), QList<int>({33, 8}));
        QTRY_COMPARE(f.texts().size(), 2);
        QVERIFY(f.texts()[0].startsWith(QStringLiteral("Hambaravi hüvitise jääk on: ")));
        QVERIFY(f.texts()[1].startsWith(QStringLiteral("Hambaproteesi hüvitise jääk on: 260.00")));
        // The server recorded both; the widget reads them back.
        QTRY_VERIFY(widget.summary().contains(QStringLiteral("prot: 260.00")));
    }

    // The stand-in's Fund answers every demo person in a form the widget reads: each query of
    // the round trip ends in a remainder, never in an error (a fault of the Fund the widget knows
    // counts as an answer). Nine people cover every kind of answer the demo Fund gives.
    void fundAnswersEveryDemoPerson_data()
    {
        QTest::addColumn<quint32>("patient");
        for (quint32 id = 1; id <= 9; ++id)
            QTest::newRow(qPrintable(QStringLiteral("patient %1").arg(id))) << id;
    }

    void fundAnswersEveryDemoPerson()
    {
        QFETCH(quint32, patient);
        BenefitFixture f;
        f.setValue("Xtee/useXtee", true);
        f.setValue("Xtee/oid", QByteArray("1.3.6.1.4.1.28284.6.2.2.1"));
        const Data::Patient person = f.serverPatient(patient);
        // The dental benefit for an adult, then the prosthetics benefit; a minor only the latter.
        const int queries = person.birthDate().isValid() && person.age() >= 19 ? 2 : 1;
        HKProtees widget(nullptr);
        widget.setPatient(person.patientCode(), true, false);
        QTRY_VERIFY(!widget.isHidden());
        widget.checkLimit(false);
        QTRY_COMPARE(f.texts().size(), queries);
        // Counted after the last expected box has appeared, so a query sent without an answer of
        // its own would show up as a surplus.
        QCOMPARE(f.fundActions().size(), queries);
        for (const QString &text : f.texts())
            QVERIFY2(text.contains(QStringLiteral("hüvitise jääk on: ")), qPrintable(text));
    }

    // An adult is 19 or older; a younger person needs the entitlement. It does not help a company
    // or a user in specialty mode, so those two rows are entitled and 40 years old: nothing but
    // the tested condition can hide the widget.
    void whoSeesIt_data()
    {
        QTest::addColumn<int>("years");
        QTest::addColumn<bool>("company");
        QTest::addColumn<bool>("entitled");
        QTest::addColumn<bool>("specialties");
        QTest::addColumn<bool>("shown");
        QTest::newRow("adult") << 19 << false << false << false << true;
        QTest::newRow("18 without entitlement") << 18 << false << false << false << false;
        QTest::newRow("18 entitled") << 18 << false << true << false << true;
        QTest::newRow("no birth date") << -1 << false << false << false << false;
        QTest::newRow("company") << 40 << true << true << false << false;
        QTest::newRow("specialty mode") << 40 << false << true << true << false;
    }

    void whoSeesIt()
    {
        QFETCH(int, years);
        QFETCH(bool, company);
        QFETCH(bool, entitled);
        QFETCH(bool, specialties);
        QFETCH(bool, shown);
        BenefitFixture f;
        f.specialties = specialties;
        HKProtees widget(nullptr);
        widget.setPatient(f.person(903, years, company), entitled, true);
        if (shown) {
            QTRY_VERIFY(!widget.isHidden());
            QTRY_COMPARE(f.link->server->requests(Data::HKProteesListType).size(), 1);
        } else {
            // The look-up answers at once from the list; nothing follows.
            QCoreApplication::processEvents();
            QVERIFY(widget.isHidden());
            // A patient who is turned away leaves no trace: no code is kept, so a later reload has
            // nobody to ask for.
            QVERIFY(widget.ssid().isEmpty());
            QVERIFY(f.link->server->requests(Data::HKProteesListType).isEmpty());
        }
    }

    // A widget placed in a host's frame is asked for its list again only once it has a patient.
    void reloadInAFrame()
    {
        BenefitFixture f;
        QFrame frame;
        HKProtees::placeInto(&frame, [](double, double, const QByteArray &) {});
        auto *widget = frame.findChild<HKProtees *>();
        QVERIFY(widget);
        // No patient is set yet, so this must send nothing; otherwise the count of one further
        // down would be two. A null frame is accepted and ignored.
        HKProtees::reloadIn(&frame);
        HKProtees::reloadIn(nullptr);
        const QByteArray code = f.person(906, 40);
        widget->setPatient(code, true, false);
        // The patient is looked up first, and the code appears once that is done. Reloading before
        // then would be the same as having no patient.
        QTRY_COMPARE(widget->ssid(), code);
        HKProtees::reloadIn(&frame);
        QTRY_COMPARE(f.link->server->requests(Data::HKProteesListType).size(), 1);
        QCOMPARE(f.link->server->requests(Data::HKProteesListType).first().parameter(QStringLiteral("ssid")).toByteArray(),
                 code);
    }

    // A widget placed in a host's frame asks the Fund itself again, without a word, once it has a
    // patient; the remainders reach the host.
    void recheckInAFrame()
    {
        BenefitFixture f;
        f.setValue("Xtee/useXtee", true);
        f.setValue("Xtee/oid", QByteArray("1.3.6.1.4.1.28284.6.2.2.1"));
        // Declared before the frame, so it is destroyed after it. The callback given to the widget
        // inside the frame refers to this list for as long as the frame lives.
        QList<double> treatment;
        QFrame frame;
        HKProtees::placeInto(&frame, [&treatment](double ravi, double, const QByteArray &) { treatment << ravi; });
        auto *widget = frame.findChild<HKProtees *>();
        QVERIFY(widget);
        HKProtees::recheckIn(&frame);
        HKProtees::recheckIn(nullptr);
        QVERIFY(f.fundActions().isEmpty());
        const QByteArray code = f.demoCode(1);
        widget->setPatient(code, true, false);
        QTRY_COMPARE(widget->ssid(), code);
        HKProtees::recheckIn(&frame);
        // A recheck goes through the same round as checkLimit(), dental first and prosthetics
        // after it, but the empty list of texts below shows that it puts up no boxes.
        QTRY_COMPARE(f.fundActions(), QList<int>({33, 8}));
        QTRY_VERIFY(!treatment.isEmpty());
        QVERIFY(f.texts().isEmpty());
    }

    void secondPatientKeepsItsRows()
    {
        BenefitFixture f;
        HKProtees widget(nullptr);
        const QByteArray first = f.person(904, 40);
        const QByteArray second = f.person(905, 40);
        widget.setPatient(first, true, false);
        QTRY_COMPARE(widget.ssid(), first);
        widget.loadList();
        // Stored while the first patient is shown. The row must survive the change of patient and
        // the storing of the second one's list.
        widget.receivedList(cached({{ago(5) + "|HKj22kRavi", "10|TAVA"}}));
        widget.setPatient(second, true, false);
        QTRY_COMPARE(widget.ssid(), second);
        widget.receivedList(cached({{ago(5) + "|HKj22kProt", "20|"}, {ago(6) + "|HKj22kProt", "30|"}}));
        // The view shows the second patient's rows alone, although the table holds three.
        QCOMPARE(widget.listView()->model()->rowCount(), 2);
        // Reads the table itself through the default connection, because the view cannot show
        // whether the first patient's row is still there.
        QSqlQuery query(QStringLiteral("SELECT ssid, COUNT(*) FROM HKProtees GROUP BY ssid ORDER BY ssid"));
        QStringList counts;
        while (query.next())
            counts << query.value(0).toString() + ":" + query.value(1).toString();
        QCOMPARE(counts, QStringList({QString::fromLatin1(first) + ":1", QString::fromLatin1(second) + ":2"}));
    }
};

// The widgets need an application object, which this macro creates. The moc file is included below
// because the test class is declared in a .cpp file.
QTEST_MAIN(TestBenefitWidget)
#include "tst_benefitwidget.moc"
