// A patient the server already sent whole, inside another answer, is taken from what came: the
// windows that need the patient do not ask for it again.

#include "tests/app/apptesting.h"
#include "tests/support/devserverthread.h"

#include "client/src/cache/model.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "data/records/appoint.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/store.h"

class TestSentPatients : public QObject
{
    Q_OBJECT

private slots:
    void patientOfAVisitListIsNotAskedForAgain();
};

void TestSentPatients::patientOfAVisitListIsNotAskedForAgain()
{
    quint32 patientId = 0;
    DemoSession session([&patientId](DevServer &stand, Store &store) {
        installPatients(stand);
        // One with no visit of the demo's, which no window of the session looks up.
        Data::Patient patient;
        patient.setFirstName(QStringLiteral("Liisa"));
        patient.setLastName(QStringLiteral("Kuusk"));
        patient = storePatient(store, patient);
        patientId = quint32(patient.id());
        patient.setFetchType(Data::Patient::FullFetch);
        // The visit list carries one visit of this patient, whole, as a server that sends its
        // patients so does.
        stand.takeOver(Data::AppointListType);
        stand.setHandler(Data::AppointListType, [&stand, patient](ServerSession *session, const Data::Request &request) {
            Data::Response answer(request);
            answer.setStatus(Data::StatusSuccess);
            Data::AppointList visits;
            // Only the test's own list carries it: the calendar keeps the patients of the visits
            // it shows itself.
            if (request.parameter(QStringLiteral("date")).toDate() == QDate(2026, 12, 1)) {
                Data::Appoint visit;
                visit.setAppId(9100);
                visit.setAppDate(stand.now().date());
                visit.setAppStart(QTime(9, 0));
                visit.setAppPat(patient);
                visits << visit;
            }
            answer.setData(QVariant::fromValue(visits));
            stand.answer(session, answer);
        });
    });
    AppRun &run = *session.run;
    QVERIFY(run->isInitialized());
    QVERIFY(logInToSession(run, QStringLiteral("mari")));
    QVERIFY(patientId != 0);
    PatientListModel *patients = Model::instance()->patientListModel();
    QCOMPARE(patients->cached(patientId).id(), 0u);

    Data::Request visits(Data::AppointListType, QString());
    visits.setParameter(QStringLiteral("date"), QDate(2026, 12, 1));
    QCOMPARE(run->socket()->wait(visits, 15000).status(), int(Data::StatusSuccess));
    // The link hands the patient over on the window's thread, after the answer; the lists that
    // show the visit look its patient up meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(quint32(patients->cached(patientId).id()), patientId, 10000);
    QCOMPARE(quint32(patients->patient(patientId, Data::Patient::FullFetch).id()), patientId);
    QCoreApplication::processEvents();
    int asked = 0;
    for (const Data::Request &request : session.server->requests(Data::PatientDataType))
        asked += request.parameter(QStringLiteral("id")).toUInt() == patientId;
    QCOMPARE(asked, 0);
}

// The test makes the one application object itself.
QTEST_APPLESS_MAIN(TestSentPatients)
#include "tst_sentpatients.moc"
