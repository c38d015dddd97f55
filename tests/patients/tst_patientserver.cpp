// The stand-in server's patients: search filters and sort, one patient by id or code, the
// checks of a save, the signed-out refusal, and the push of a saved patient to the others.

#include "data/stream/requesttype.h"
#include "devserver/patients.h"
#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

namespace {

struct SignedIn
{
    LinkFixture link;

    // With signIn false the constructor ends once the link is up and before anyone signs in, the
    // state signedOutIsRefused needs.
    explicit SignedIn(bool signIn = true)
    {
        link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
        // The handlers and the demo patients go in before the link is opened, so that the first
        // request finds both.
        link.server->run([](DevServer &server, Store &store) {
            installPatients(server);
            seedDemoPatients(store);
        });
        QVERIFY(link.connect());
        if (!signIn)
            return;
        link.socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
        // The sign-in is finished only when its answer has come, hence the wait; a request sent
        // sooner could meet the refusal that signedOutIsRefused expects.
        QVERIFY(LinkFixture::waitFor([this] { return link.socket->isAuthorized(); }));
    }

    Data::Response call(const Data::Request &request)
    {
        // The wait of 6000 is longer than the 5000 given to the request, so a request that runs
        // out of time can end by itself before the wait gives up.
        return link.socket->send(request, 5000).waitForResult(6000, Data::Response());
    }

    Data::Response search(const Data::PatientFilters &filters, const Data::PatientSort &sort = {}, int limit = 0)
    {
        Data::Request request(Data::PatientListType);
        request.setParameter(QStringLiteral("filters"), QVariant::fromValue(filters));
        request.setParameter(QStringLiteral("sort"), QVariant::fromValue(sort));
        // A limit of 0 means that no limit parameter is sent and the choice is left to the server,
        // which is not the same as asking for no rows.
        if (limit)
            request.setParameter(QStringLiteral("limit"), limit);
        return call(request);
    }
};

QStringList names(const Data::Response &response)
{
    QStringList found;
    // An answer without a patient list converts to an empty list, so a failed search looks here
    // like one without hits. That is why searchFilters checks the status before the names.
    for (const Data::Patient &patient : response.data().value<Data::PatientList>())
        found << patient.fullName(true);
    return found;
}

} // namespace

class TestPatientServer : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test; the record types have to be registered before
    // they travel inside a QVariant.
    void initTestCase() { Data::registerTypes(); }

    void demoPatientsHaveValidCodes()
    {
        SignedIn s;
        const Data::Response all = s.search({}, {}, 1000);
        const Data::PatientList list = all.data().value<Data::PatientList>();
        // Without this floor the loop below would pass on an empty list. The limit of 1000 in the
        // search leaves room for all of the demo patients.
        QVERIFY(list.size() >= 30);
        for (const Data::Patient &patient : list) {
            QVERIFY2(serverValidPersonalCode(patient.patientCode()), patient.patientCode().constData());
            // A patient from a list carries fetch type 1 and one asked for alone carries 2, as
            // onePatient checks.
            QCOMPARE(patient.fetchType(), Data::Patient::FetchType(1));
        }
    }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("expected");
        // The expected names are the whole result in order, so another Tamm among the demo
        // patients would break this row even though the search still worked.
        QTest::newRow("last name, any case") << "lastName" << "TAMM" << QStringList{"Tamm Grete", "Tamm Mari"};
        QTest::newRow("Estonian letters") << "lastName" << "jõ" << QStringList{"Jõgi Ülle"};
        QTest::newRow("first name") << "firstName" << "mari-" << QStringList{"Kuusk Mari-Liis"};
        QTest::newRow("code prefix") << "patientCode" << "4850314" << QStringList{"Tamm Mari"};
        QTest::newRow("phone digits") << "phone" << "5123 45" << QStringList{"Tamm Mari"};
        // Taken as a pattern, "%" would match every last name; the empty result shows that it is
        // compared as a plain character. The next row does the same for a quote that would
        // otherwise end the text and make the condition true.
        QTest::newRow("wildcard is literal") << "lastName" << "%" << QStringList{};
        QTest::newRow("quote is literal") << "lastName" << "' OR 1=1 --" << QStringList{};
    }

    void searchFilters()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QStringList, expected);
        SignedIn s;
        // Direction 0 sorts upwards. The first name settles equal last names, which puts Tamm
        // Grete before Tamm Mari.
        const Data::Response answer =
            s.search(Data::PatientFilters({{key, value}}), {Data::PatientSortRule(QStringLiteral("lastName"), 0),
                                                            Data::PatientSortRule(QStringLiteral("firstName"), 0)});
        QCOMPARE(answer.status(), int(Data::StatusSuccess));
        QCOMPARE(names(answer), expected);
    }

    void sortAndLimit()
    {
        SignedIn s;
        // Direction 1 sorts downwards. The rule for a column that does not exist must neither fail
        // the search nor disturb the first rule.
        const Data::Response answer = s.search(Data::PatientFilters({{QStringLiteral("lastName"), QStringLiteral("k")}}),
                                               {Data::PatientSortRule(QStringLiteral("firstName"), 1),
                                                Data::PatientSortRule(QStringLiteral("nosuchcolumn"), 0)},
                                               3);
        QCOMPARE(names(answer).size(), 3);
        QStringList firsts;
        for (const Data::Patient &patient : answer.data().value<Data::PatientList>())
            firsts << patient.firstName();
        QStringList sorted = firsts;
        // Lower-casing both sides repeats the case-blind order expected of the server, and the
        // greater-than makes it descending.
        std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) { return a.toLower() > b.toLower(); });
        QCOMPARE(firsts, sorted);
    }

    void onePatient()
    {
        SignedIn s;
        Data::Request byId(Data::PatientDataType);
        byId.setParameter(QStringLiteral("id"), 2u);
        const Data::Response answer = s.call(byId);
        // QCOMPARE needs both sides to be of one type, hence the int around the enum here and the
        // u after the ids.
        QCOMPARE(answer.status(), int(Data::StatusSuccess));
        const Data::Patient patient = answer.data().value<Data::Patient>();
        QCOMPARE(patient.fullName(false), QStringLiteral("Jüri Saar"));
        QCOMPARE(patient.fetchType(), Data::Patient::FetchType(2));
        QCOMPARE(patient.address(), QStringLiteral("Tartu mnt 41-12"));

        Data::Request byCode(Data::PatientDataType);
        // The code comes from the answer above, so looking it up must lead back to id 2 without a
        // code being written out here.
        byCode.setParameter(QStringLiteral("patientcode"), QVariant(patient.patientCode()));
        QCOMPARE(s.call(byCode).data().value<Data::Patient>().id(), 2u);

        Data::Request missing(Data::PatientDataType);
        missing.setParameter(QStringLiteral("id"), 9999u);
        const Data::Response none = s.call(missing);
        QCOMPARE(none.status(), int(Data::StatusFailed));
        QCOMPARE(none.parameter(QStringLiteral("error")).toString(), QStringLiteral("Klienti ei leitud"));
    }

    void saveChecks_data()
    {
        // Each refused row breaks one thing and keeps the rest in order, so the error names the
        // check that stopped it. An empty error stands for a save that succeeds, and an empty code
        // is filled in by saveChecks().
        QTest::addColumn<int>("action");
        QTest::addColumn<quint32>("id");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("error");
        QTest::newRow("no first name") << int(Data::AddAction) << 0u << "" << QByteArray("38001010015") << "Eesnimi puudub";
        QTest::newRow("invalid code") << int(Data::AddAction) << 0u << "Mari" << QByteArray("38001010016") << "Vigane isikukood";
        QTest::newRow("code taken") << int(Data::AddAction) << 0u << "Mari" << QByteArray() << "Sama isikukoodiga klient on juba olemas";
        QTest::newRow("unknown id") << int(Data::ChangeAction) << 9999u << "Mari" << QByteArray("38001010015") << "Klienti ei leitud";
        QTest::newRow("delete is not offered") << int(Data::DeleteAction) << 1u << "Mari" << QByteArray("38001010015") << "Tundmatu toiming";
        QTest::newRow("added") << int(Data::AddAction) << 0u << "Mari" << QByteArray("38001010015") << "";
    }

    void saveChecks()
    {
        QFETCH(int, action);
        QFETCH(quint32, id);
        QFETCH(QString, first);
        QFETCH(QByteArray, code);
        QFETCH(QString, error);
        SignedIn s;
        Data::Patient patient;
        patient.setCommonId(id);
        patient.setFirstName(first);
        patient.setLastName(QStringLiteral("Uus"));
        // The "code taken" row leaves its code empty; the code of demo patient 1 is read from the
        // server and used, so the new patient is bound to collide with an existing one.
        if (code.isEmpty()) {
            Data::Request first(Data::PatientDataType);
            first.setParameter(QStringLiteral("id"), 1u);
            code = s.call(first).data().value<Data::Patient>().patientCode();
        }
        patient.setPatientCode(code);
        const Data::Response answer = s.call(Data::Request(Data::PatientType, action, QVariant::fromValue(patient)));
        QCOMPARE(answer.parameter(QStringLiteral("error")).toString(), error);
        QCOMPARE(answer.status(), error.isEmpty() ? int(Data::StatusSuccess) : int(Data::StatusFailed));
        // A successful save tells the id twice, in the returned patient and as a parameter, and
        // both must agree.
        if (error.isEmpty())
            QCOMPARE(answer.data().value<Data::Patient>().id(), answer.parameter(QStringLiteral("id")).toUInt());
    }

    void signedOutIsRefused()
    {
        SignedIn s(false);
        for (int type : {int(Data::PatientListType), int(Data::PatientDataType), int(Data::PatientType)}) {
            // The payload is empty for all three types: the refusal has to come from the missing
            // sign-in, before the content matters.
            const Data::Response answer = s.call(Data::Request(type, Data::AddAction, QVariant()));
            QCOMPARE(answer.status(), int(Data::StatusFailed));
            QCOMPARE(answer.parameter(QStringLiteral("error")).toString(), QStringLiteral("Sisselogimine puudub"));
        }
    }

    void changeOfALockedPatientIsRefused()
    {
        SignedIn s;
        // Patient 3 can still be read while the lock is set; only the save is turned down, with a
        // status of its own rather than the general failure.
        s.link.server->run([](DevServer &server, Store &) { server.setForeignLock(Data::PatientType, 3, true); });
        Data::Request read(Data::PatientDataType);
        read.setParameter(QStringLiteral("id"), 3u);
        Data::Patient patient = s.call(read).data().value<Data::Patient>();
        patient.setCell("50000000");
        const Data::Response answer = s.call(Data::Request(Data::PatientType, Data::ChangeAction, QVariant::fromValue(patient)));
        QCOMPARE(answer.status(), int(Data::StatusLocked));
    }

    void savedPatientIsPushedToTheOthers()
    {
        SignedIn s;
        // A second workstation.
        FakeHost otherHost;
        // The copied settings lead the second socket to the same server. Its host is declared
        // before it and so outlives it.
        otherHost.settings = s.link.host.settings;
        Socket other(&otherHost);
        other.start();
        QVERIFY(LinkFixture::waitFor([&] { return other.linkState() == Socket::Connected; }));
        other.loginWithPassword(QStringLiteral("mari"), "zuvelo");
        QVERIFY(LinkFixture::waitFor([&] { return other.isAuthorized(); }));
        // Both logs are attached before the save, since a push that came earlier would go
        // unrecorded.
        SignalLog theirs(&other, qOverload<const Data::Response &>(&Socket::receivedPatient));
        SignalLog mine(s.link.socket.get(), qOverload<const Data::Response &>(&Socket::receivedPatient));

        Data::Request read(Data::PatientDataType);
        read.setParameter(QStringLiteral("id"), 7u);
        Data::Patient patient = s.link.socket->send(read, 5000).waitForResult(6000, Data::Response()).data().value<Data::Patient>();
        patient.setEmail("uus@example.ee");
        const Data::Response saved = s.link.socket->send(Data::Request(Data::PatientType, Data::ChangeAction,
                                                                       QVariant::fromValue(patient)), 5000)
                                         .waitForResult(6000, Data::Response());
        QCOMPARE(saved.status(), int(Data::StatusSuccess));
        // The push may come before the save's own answer is read.
        QVERIFY(LinkFixture::waitFor([&] { return theirs.count() >= 1; }));
        const Data::Response push = theirs.at(0).at(0).value<Data::Response>();
        QCOMPARE(push.type(), int(Data::PatientBroadcastType));
        QCOMPARE(push.action(), int(Data::ChangeAction));
        QCOMPARE(push.data().value<Data::Patient>().email(), QByteArray("uus@example.ee"));
        // The workstation that saved gets its answer but no push. This is checked after the other
        // one's push has arrived, when the broadcast has already gone out.
        QCOMPARE(mine.count(), 0);
    }
};

QTEST_MAIN(TestPatientServer)
#include "tst_patientserver.moc"
