// The request 215 client: each operation's method, endpoint, compact body and expected status,
// the judging of answers by their status alone, and the failures of the link.

#include "client/src/medicalrecord/medicalrecordclient.h"
#include "tests/medicalrecord/medicalrecordfixture.h"

#include <QJsonDocument>
#include <QtConcurrent>

#include <atomic>

using Zuvelo::MedicalRecordManagerClient;
using ServiceResponse = MedicalRecordManagerClient::ServiceResponse;

namespace {

// What the scripted service answers next.
struct Script
{
    // answered() sets the status and the body before it makes its call, so the handler reads the
    // values meant for that request.
    std::atomic<int> status{200};
    QByteArray body;
};

// One call of the client in a common shape, so that a single test body can run them all from a
// table. The name becomes the label of the test row.
struct Operation
{
    const char *name;
    // The client is passed in on each call and not captured, which lets the table outlive the
    // short-lived clients that answered() creates.
    std::function<Future<ServiceResponse>(MedicalRecordManagerClient &, const QJsonObject &)> call;
};

// The position in this list is what ties an operation to its expected method, endpoint and status
// in operations_data(). An entry added or moved here needs the same change there.
const QList<Operation> &operationTable()
{
    using C = MedicalRecordManagerClient;
    // Built on first use and kept, so the references handed out stay valid. The last two entries
    // ignore the JSON object and send fixed arguments. The image's length of 5 is given explicitly
    // because its first byte is zero, and a constructor that looks for the end of the string would
    // make it empty.
    static const QList<Operation> list{
        {"queryRecord", [](C &c, const QJsonObject &b) { return c.queryRecord(b); }},
        {"queryMedicalResources", [](C &c, const QJsonObject &b) { return c.queryMedicalResources(b); }},
        {"queryMedicalResourceDoctors", [](C &c, const QJsonObject &b) { return c.queryMedicalResourceDoctors(b); }},
        {"submitMedicalResource", [](C &c, const QJsonObject &b) { return c.submitMedicalResource(b); }},
        {"deleteMedicalResource", [](C &c, const QJsonObject &b) { return c.deleteMedicalResource(b); }},
        {"queryOrganizationReferrals", [](C &c, const QJsonObject &b) { return c.queryOrganizationReferrals(b); }},
        {"queryPatientReferrals", [](C &c, const QJsonObject &b) { return c.queryPatientReferrals(b); }},
        {"submitAmbulatoryReferral", [](C &c, const QJsonObject &b) { return c.submitAmbulatoryReferral(b); }},
        {"submitAnalysisReferral", [](C &c, const QJsonObject &b) { return c.submitAnalysisReferral(b); }},
        {"submitEConsultationReferral", [](C &c, const QJsonObject &b) { return c.submitEConsultationReferral(b); }},
        {"submitExaminationReferral", [](C &c, const QJsonObject &b) { return c.submitExaminationReferral(b); }},
        {"submitHospitalReferral", [](C &c, const QJsonObject &b) { return c.submitHospitalReferral(b); }},
        {"submitProcedureReferral", [](C &c, const QJsonObject &b) { return c.submitProcedureReferral(b); }},
        {"deleteReferral", [](C &c, const QJsonObject &b) { return c.deleteReferral(b); }},
        {"queryReferralAnswers", [](C &c, const QJsonObject &b) { return c.queryReferralAnswers(b); }},
        {"submitEConsultationAnswer", [](C &c, const QJsonObject &b) { return c.submitEConsultationAnswer(b); }},
        {"deleteReferralAnswer", [](C &c, const QJsonObject &b) { return c.deleteReferralAnswer(b); }},
        {"createEConsultImageSession", [](C &c, const QJsonObject &b) { return c.createEConsultImageSession(b); }},
        {"deleteEConsultImageSession", [](C &c, const QJsonObject &) { return c.deleteEConsultImageSession(QStringLiteral("S-1")); }},
        {"uploadEConsultImage", [](C &c, const QJsonObject &) { return c.uploadEConsultImage(QStringLiteral("S-2"), QByteArray("\x00\x01img", 5)); }},
    };
    return list;
}

} // namespace

// The fixture is shared by the slots, and their order matters: pendingCallEndsWhenTheLinkDrops()
// changes how the server treats requests and cuts the connections, and linkDownFailsAtOnce()
// destroys the fixture. Tests that need a scripted answer belong before these two.
class TestMedicalRecordClient : public QObject
{
    Q_OBJECT

    std::unique_ptr<MedicalRecordFixture> m_fixture;
    // Shared with the handler installed in initTestCase(), which holds its own reference, so the
    // script stays alive for as long as the handler may run.
    std::shared_ptr<Script> m_script;

    // Scripts the next answer, makes one call by its index in operationTable() and returns the
    // finished response. The script is written before the call starts; the other way round, the
    // server could answer with the values of the previous test.
    ServiceResponse answered(int operation, int status, const QByteArray &body, const QJsonObject &request = {})
    {
        m_script->status = status;
        m_script->body = body;
        // A fresh client for each call, so no state of a client is carried from one row to the
        // next.
        MedicalRecordManagerClient client;
        return resultOf(operationTable().at(operation).call(client, request));
    }

    // With nothing sent yet this gives a default request, because last() must not be called on an
    // empty list. The comparisons that follow then fail in the ordinary way.
    Data::Request lastRequest()
    {
        const QList<Data::Request> sent = m_fixture->requests(Data::MedicalRecordManagerRequest);
        return sent.isEmpty() ? Data::Request() : sent.last();
    }

private slots:
    // Starts the fixture once for all slots and installs one handler that answers each client
    // request from m_script. Later tests change the script, not the handler.
    void initTestCase()
    {
        Data::registerTypes();
        m_fixture = std::make_unique<MedicalRecordFixture>();
        m_script = std::make_shared<Script>();
        // A lambda cannot capture a member by value. The local copy gives the handler a share of
        // the script itself and not a pointer to this object.
        auto script = m_script;
        m_fixture->link->server->run([script](DevServer &server, Store &) {
            // The handler is kept after this function has returned, so it captures the server's
            // address by value.
            DevServer *self = &server;
            server.setHandler(Data::MedicalRecordManagerRequest, [self, script](ServerSession *session, const Data::Request &request) {
                Data::Response response = answerTo(request);
                response.setParameter(QStringLiteral("statusCode"), int(script->status));
                response.setParameter(QStringLiteral("responseBody"), script->body);
                self->answer(session, response);
            });
        });
    }
    // Resetting an empty pointer does nothing, so this also works after linkDownFailsAtOnce() has
    // already destroyed the fixture.
    void cleanupTestCase() { m_fixture.reset(); }

    void operations_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<int>("expected");
        // The rows are matched to operationTable() by position. Submissions expect 201; queries,
        // deletions and the opening of an image session expect 200. The last row has an empty
        // method, which marks the image upload for operations().
        const struct
        {
            const char *method;
            const char *endpoint;
            int expected;
        } rows[] = {
            {"POST", "/v1/record/query", 200},
            {"POST", "/v1/medical-resource/query", 200},
            {"POST", "/v1/medical-resource/query/doctors", 200},
            {"POST", "/v1/medical-resource/submission", 201},
            {"DELETE", "/v1/medical-resource/submission", 200},
            {"POST", "/v1/referral/list-query/organization", 200},
            {"POST", "/v1/referral/list-query/patient", 200},
            {"POST", "/v1/referral/submission/ambulatory", 201},
            {"POST", "/v1/referral/submission/analysis", 201},
            {"POST", "/v1/referral/submission/e-consultation", 201},
            {"POST", "/v1/referral/submission/examination", 201},
            {"POST", "/v1/referral/submission/hospital", 201},
            {"POST", "/v1/referral/submission/procedure", 201},
            {"DELETE", "/v1/referral/submission", 200},
            {"POST", "/v1/referral-answer/list-query", 200},
            {"POST", "/v1/referral-answer/submission/e-consultation", 201},
            {"DELETE", "/v1/referral-answer/submission", 200},
            {"POST", "/v1/e-consult-images/session", 200},
            {"DELETE", "/v1/e-consult-images/session/S-1", 200},
            {"", "", 200},
        };
        // The loop runs to the size of operationTable() and reads rows with the same index, so
        // rows needs at least as many entries as there are operations.
        for (int i = 0; i < operationTable().size(); ++i)
            QTest::newRow(operationTable().at(i).name) << i << rows[i].method << rows[i].endpoint << rows[i].expected;
    }

    void operations()
    {
        QFETCH(int, operation);
        QFETCH(QString, method);
        QFETCH(QString, endpoint);
        QFETCH(int, expected);
        // QJsonObject keeps its keys sorted, which makes the serialised text predictable:
        // inquirerOrganizationCode, list, nested. The array and the inner object show that nested
        // values are sent whole.
        const QJsonObject body{{QStringLiteral("inquirerOrganizationCode"), QStringLiteral("10000001")},
                               {QStringLiteral("list"), QJsonArray{1, QStringLiteral("two")}},
                               {QStringLiteral("nested"), QJsonObject{{QStringLiteral("root"), QStringLiteral("1.2")}}}};
        // The space after each colon is deliberate input: the failure check at the end expects the
        // text without it.
        const QByteArray answerBody = R"({"answer": {"id": 7}})";

        const ServiceResponse good = answered(operation, expected, answerBody, body);
        QVERIFY(good.ok);
        QCOMPARE(good.body.value(QLatin1String("answer")).toObject().value(QLatin1String("id")).toInt(), 7);
        QVERIFY(good.error.isEmpty());

        // Taken before answered() is called again, since that sends another request, which would
        // then be the last one.
        const Data::Request sent = lastRequest();
        QCOMPARE(sent.type(), int(Data::MedicalRecordManagerRequest));
        // A parameter that is not there reads as an empty string, so this holds both for an absent
        // function and for an empty one.
        QCOMPARE(sent.parameter(QStringLiteral("function")).toString(), QString());
        if (method.isEmpty()) {
            // The upload form: no method, endpoint or body, the file's bytes as they are.
            QVERIFY(sent.parameter(QStringLiteral("eConsultImage")).toBool());
            QCOMPARE(sent.parameter(QStringLiteral("sessionId")).toString(), QStringLiteral("S-2"));
            // All five bytes must arrive, including the leading zero, so the file may not pass
            // through a zero-terminated string on its way.
            QCOMPARE(sent.parameter(QStringLiteral("file")).toByteArray(), QByteArray("\x00\x01img", 5));
            // Asks for the key and not for its value: an absent parameter and an empty one would
            // both read as an empty string.
            QVERIFY(!sent.parameters().contains(QStringLiteral("httpMethod")));
            QVERIFY(!sent.parameters().contains(QStringLiteral("requestBody")));
        } else {
            QCOMPARE(sent.parameter(QStringLiteral("httpMethod")).toString(), method);
            QCOMPARE(sent.parameter(QStringLiteral("endpoint")).toString(), endpoint);
            // Deleting a session takes an id and no JSON, so its body is an empty object and not
            // the test's body. The slash at the end of the prefix matters: without it the POST
            // that opens a session would match too.
            const QByteArray expectedBody = endpoint.startsWith(QLatin1String("/v1/e-consult-images/session/"))
                ? QByteArray("{}")
                : QByteArray(R"({"inquirerOrganizationCode":"10000001","list":[1,"two"],"nested":{"root":"1.2"}})");
            QCOMPARE(sent.parameter(QStringLiteral("requestBody")).toByteArray(), expectedBody);
            // toByteArray() would also convert a string, and the comparison above would still
            // pass. The type is therefore checked separately: the body must travel as bytes.
            QCOMPARE(sent.parameter(QStringLiteral("requestBody")).userType(), int(QMetaType::QByteArray));
        }

        // The other success code is a failure carrying the body as it came.
        const ServiceResponse other = answered(operation, expected == 200 ? 201 : 200, answerBody, body);
        QVERIFY(!other.ok);
        QVERIFY(other.body.isEmpty());
        // On a failure the body moves into the error as compact JSON, so {"answer": {"id": 7}}
        // loses its spaces, and the response's own body stays empty.
        QCOMPARE(other.error, QStringLiteral(R"({"answer":{"id":7}})"));
    }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("keys");
        // The last column counts the top-level keys of the response's body; here there is one,
        // record.
        QTest::newRow("200, an object") << 200 << QByteArray(R"({"record":"<x/>"})") << true << QString() << 1;
        // An array is not an object, so the body ends up empty, yet the call still succeeds
        // because the status is the expected one. The same goes for an empty body in the next row.
        QTest::newRow("200, an array") << 200 << QByteArray("[1,2]") << true << QString() << 0;
        QTest::newRow("200, empty") << 200 << QByteArray() << true << QString() << 0;
        // The error is parsed and written out again, which removes the spaces, and the body has no
        // keys because the object is reported through the error instead.
        QTest::newRow("404 with an object") << 404 << QByteArray(R"({ "code" : "NOT_FOUND", "message": "x" })") << false
                                            << QStringLiteral(R"({"code":"NOT_FOUND","message":"x"})") << 0;
        QTest::newRow("500, empty") << 500 << QByteArray() << false << QStringLiteral("{}") << 0;
        // Text that is not JSON is not passed on: the error becomes {}, exactly as for an empty
        // body, so the HTML does not reach the caller.
        QTest::newRow("400, not JSON") << 400 << QByteArray("<html/>") << false << QStringLiteral("{}") << 0;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        QFETCH(int, keys);
        // Index 0 is queryRecord, which expects 200, so the rows with 404, 500 and 400 are
        // failures.
        const ServiceResponse response = answered(0, status, body);
        QCOMPARE(response.ok, ok);
        QCOMPARE(response.error, error);
        QCOMPARE(response.body.size(), keys);
    }

    void emptySessionIdEndsInSlash()
    {
        // Only the status is set. The body is whatever an earlier test left, which does not matter
        // since success depends on the status alone.
        m_script->status = 200;
        MedicalRecordManagerClient client;
        QVERIFY(resultOf(client.deleteEConsultImageSession(QString())).ok);
        const Data::Request sent = lastRequest();
        // A null id is not refused by the client: the request goes out with nothing after the last
        // slash.
        QCOMPARE(sent.parameter(QStringLiteral("endpoint")).toString(), QStringLiteral("/v1/e-consult-images/session/"));
        QCOMPARE(sent.parameter(QStringLiteral("httpMethod")).toString(), QStringLiteral("DELETE"));
        QCOMPARE(sent.parameter(QStringLiteral("requestBody")).toByteArray(), QByteArray("{}"));
    }

    // A worker of the pool that waits for a call completes: the conversion does not need the
    // worker's own event loop.
    void poolThreadWaitCompletes()
    {
        m_script->status = 200;
        m_script->body = R"({"record":"<ClinicalDocument/>"})";
        MedicalRecordManagerClient client;
        // The lambda runs on a thread of the global pool and blocks there until the answer comes.
        // The client is captured by reference and lives in this function, so the function has to
        // wait for the worker.
        QFuture<ServiceResponse> worker = QtConcurrent::run([&client] {
            // The value to fall back on if no answer comes within 10000 ms. Its text tells a
            // timeout apart from an ordinary failed response.
            ServiceResponse timedOut;
            timedOut.error = QStringLiteral("timed out");
            return client.queryRecord({}).waitForResult(10000, timedOut);
        });
        // worker.waitForFinished() would block this thread together with its event loop, so the
        // test waits on a condition instead.
        QVERIFY(LinkFixture::waitFor([&] { return worker.isFinished(); }));
        QVERIFY(worker.result().ok);
        QCOMPARE(worker.result().body.value(QLatin1String("record")).toString(), QStringLiteral("<ClinicalDocument/>"));
    }

    // A call the server holds ends as a failure when the link drops.
    void pendingCallEndsWhenTheLinkDrops()
    {
        // From here on the server keeps these requests unanswered, so the scripted status and body
        // play no part in this test.
        m_fixture->link->server->run([](DevServer &server, Store &) { server.hold(Data::MedicalRecordManagerRequest); });
        MedicalRecordManagerClient client;
        const Future<ServiceResponse> pending = client.queryRecord({});
        QVERIFY(LinkFixture::waitFor([&] { return !m_fixture->requests(Data::MedicalRecordManagerRequest).isEmpty(); }));
        // The call must still be open before the connection is cut; otherwise its end would say
        // nothing about the link.
        QVERIFY(!pending.isFinished());
        m_fixture->link->server->run([](DevServer &server, Store &) {
            server.release(Data::MedicalRecordManagerRequest);
            server.cutConnections();
        });
        QVERIFY(LinkFixture::waitFor([&] { return pending.isFinished(); }));
        QVERIFY(!pending.result().ok);
        // A dropped link gives the same error text as an answer with an empty body, so a caller
        // finds {} in both cases and can treat the error as JSON.
        QCOMPARE(pending.result().error, QStringLiteral("{}"));
    }

    // Offline: the call ends at once, nothing waits.
    void linkDownFailsAtOnce()
    {
        // The fixture and its link go first, so that the socket created below is the one this test
        // is about.
        m_fixture.reset();
        FakeHost host;
        host.settings.insert(QStringLiteral("Server/host"), QStringLiteral("localhost"));
        host.settings.insert(QStringLiteral("Server/port"), 1);
        // Created after the settings are filled in and declared after the host, so it is destroyed
        // before the host it points to.
        Socket socket(&host);
        MedicalRecordManagerClient client;
        const Future<ServiceResponse> call = client.submitHospitalReferral({});
        // Nothing between the call and this check runs an event loop or waits, so the future must
        // already be finished when the method returns.
        QVERIFY(call.isFinished());
        QVERIFY(!call.result().ok);
        QCOMPARE(call.result().error, QStringLiteral("{}"));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, which is why the generated moc file has to
// be included at the end.
QTEST_MAIN(TestMedicalRecordClient)
#include "tst_client.moc"
