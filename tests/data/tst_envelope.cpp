// The request and response records: constructors, parameters, JSON and the lock-answer test.

#include "data/core/registry.h"
#include "data/records/servermessage.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/fingerprint.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "data/stream/streamconfig.h"
#include "tests/support/childprocess.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {

// The first request id and client status id a process draws, made in a child process that
// starts from this one's state: two workstations started alike, in the same second.
QByteArray firstIdsOfAChild()
{
    // The ids are joined without a separator, the request's first, so the caller splits the result
    // at byte 16.
    return inForkedChild([] { return Request().hash() + ClientStatus().hash(); });
}

} // namespace

// The slots share no record; what they have in common is the type registration done at the start.
class TestEnvelope : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the record types are known by the time a
    // slot puts them into variants, JSON or streams.
    void initTestCase() { registerTypes(); }

    void defaultsCarryEmptyFunction()
    {
        const Request request;
        QVERIFY(request.parameters().contains(QStringLiteral("function")));
        QCOMPARE(request.parameter(QStringLiteral("function")).userType(), int(QMetaType::QString));
        // Empty and null are different values on a Qt stream: an empty string is written with
        // length 0, a null one with the marker ffffffff. The default must be the empty one.
        QVERIFY(!request.parameter(QStringLiteral("function")).toString().isNull());
        QCOMPARE(request.hash().size(), 16);
        QVERIFY(Response().parameters().contains(QStringLiteral("function")));
    }

    // The server remembers a save's answer by user and request id: ids drawn from a state two
    // processes share (a generator seeded with the start time in seconds) repeat across them.
    void freshProcessesDrawDifferentIds()
    {
        // This process draws no id between the two calls, so both children start from the same
        // state and only a source outside that state can tell their ids apart.
        const QByteArray first = firstIdsOfAChild();
        const QByteArray second = firstIdsOfAChild();
        // The sizes are checked before the split: 16 bytes of request id and 40 of client status
        // id, 56 together.
        QCOMPARE(first.size(), 16 + 40);
        QCOMPARE(second.size(), 16 + 40);
        QVERIFY(first.left(16) != second.left(16));
        QVERIFY(first.mid(16) != second.mid(16));
    }

    void responseFromRequestKeepsHeader()
    {
        Request request(41, 6, 5, QStringLiteral("save"));
        request.setTimestamp(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
        const Response response(request);
        // The answer takes over the id of its request, which lets the two be matched.
        QCOMPARE(response.hash(), request.hash());
        QCOMPARE(response.type(), 41);
        QCOMPARE(response.action(), 6);
        QCOMPARE(response.parameters(), request.parameters());
        QCOMPARE(response.status(), 0);
        // The request was built with the value 5, but that does not become the answer's data,
        // which stays invalid until it is set.
        QVERIFY(!response.data().isValid());
    }

    void responseFromVariant()
    {
        Response original(5, QVariant(3));
        QCOMPARE(Response(original.toVariant()).hash(), original.hash());
        // A variant that holds something other than a response gives a fresh default one, with
        // status 0 and the function parameter present. The constructor reports no error, so a
        // caller can't tell this from a real default.
        const Response fallback((QVariant(QStringLiteral("no"))));
        QCOMPARE(fallback.status(), 0);
        QVERIFY(fallback.parameters().contains(QStringLiteral("function")));
    }

    void textParameter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("kept");
        // Only the exact texts "0" and "" mean no value. "00" and " 0" would also be zero as
        // numbers, but they are compared as text and kept.
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("double zero") << "00" << true;
        QTest::newRow("blank zero") << " 0" << true;
    }

    void textParameter()
    {
        QFETCH(QString, text);
        QFETCH(bool, kept);
        Request request;
        // The key first gets a number, so that the text has something to replace. For "0" the key
        // must be gone afterwards; a call that merely ignored the text would leave the 1 in place.
        request.setParameter(QStringLiteral("k"), QVariant(1));
        request.setParameter(QStringLiteral("k"), text);
        QCOMPARE(request.parameters().contains(QStringLiteral("k")), kept);
        if (kept)
            QCOMPARE(request.parameter(QStringLiteral("k")).toString(), text);
    }

    void lockAnswers()
    {
        // The loop runs past both ends of the range: 0 and 6 to 10 must give false, 1 to 5 true.
        for (int action = 0; action <= 10; ++action) {
            Response response;
            response.setAction(action);
            QCOMPARE(response.isLockAnswer(), action >= 1 && action <= 5);
        }
    }

    void timestampText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // The fraction appears only when there are milliseconds, and then after a point: 250 ms
        // gives ".250", a whole second gives nothing. The day comes before the month, as 2 January
        // shows.
        QTest::newRow("whole seconds") << QTime(10, 15, 30) << "02.01.2024 10:15:30";
        QTest::newRow("ms") << QTime(10, 15, 30, 250) << "02.01.2024 10:15:30.250";
    }

    void timestampText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        Request request;
        request.setTimestamp(QDateTime(QDate(2024, 1, 2), time));
        QCOMPARE(request.toJson().toObject().value(QLatin1String("timestamp")).toString(), text);
    }

    void requestJsonRoundTrip()
    {
        Request request(6, 16, QVariant(), QStringLiteral("search"));
        // JSON has no date type, so the date comes back as a QDate only because the form used
        // below records the types of the values.
        request.setParameter(QStringLiteral("from"), QDate(2024, 2, 29));
        // A record inside a parameter has to survive too, not just plain values.
        request.setParameter(QStringLiteral("config"), QVariant::fromValue(StreamConfig(Json)));
        Request back;
        QVERIFY(back.fromJson(request.toJson(FullTypedJson)));
        QCOMPARE(back.hash(), request.hash());
        QCOMPARE(back.type(), 6);
        QCOMPARE(back.action(), 16);
        QCOMPARE(back.parameter(QStringLiteral("from")), QVariant(QDate(2024, 2, 29)));
        QCOMPARE(back.parameter(QStringLiteral("config")).value<StreamConfig>().protocol(), int(Json));
        QCOMPARE(back.parameter(QStringLiteral("function")).toString(), QStringLiteral("search"));
    }

    void requestFromJsonWithoutFunction()
    {
        // Starting from the JSON of a real request keeps the other keys well formed, so the
        // replaced parameters are the one difference.
        QJsonObject json = Request().toJson().toObject();
        json.insert(QLatin1String("parameters"), QJsonObject{{QStringLiteral("x"), 1}});
        Request back(QStringLiteral("mine"));
        QVERIFY(back.fromJson(json));
        // The parameters read replace the old ones as a whole. Neither "mine" from the constructor
        // nor the empty default is put back, so code after a read can't count on the function key.
        QVERIFY(!back.parameters().contains(QStringLiteral("function")));
        QCOMPARE(back.parameter(QStringLiteral("x")), QVariant(1));
    }

    void responseJson()
    {
        Response response(70, QVariant::fromValue(StreamConfig(JsonGzip)));
        response.setStatus(StatusSuccess);
        response.setAdditionalObjects({QVariant(QStringLiteral("a"))});
        Response back;
        // The data is a record inside a variant; the typed form lets the reader rebuild it as a
        // StreamConfig.
        QVERIFY(back.fromJson(response.toJson(TypedJson)));
        QCOMPARE(back.data().value<StreamConfig>().protocol(), int(JsonGzip));
        QCOMPARE(back.status(), 4);
        QCOMPARE(back.additionalObjects(), QVariantList{QStringLiteral("a")});

        QJsonObject broken = response.toJson(TypedJson).toObject();
        // An object where a list is expected makes the whole read fail, rather than giving an
        // empty list.
        broken.insert(QLatin1String("additionalObjects"), QJsonObject());
        QVERIFY(!Response().fromJson(broken));
    }

    // A repeated save is told by its fingerprint: the request's id and time stamp are not part of
    // it, every other thing it carries is.
    void fingerprintOfARequest_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        QTest::newRow("another id") << "id" << true;
        QTest::newRow("another time stamp") << "timestamp" << true;
        QTest::newRow("another parameter value") << "parameter" << false;
        QTest::newRow("another action") << "action" << false;
        QTest::newRow("another type") << "type" << false;
    }

    void fingerprintOfARequest()
    {
        QFETCH(QString, change);
        QFETCH(bool, same);
        // The base request that each row changes in one place.
        Request first(BillType, AddAction, QStringLiteral("10.00"), QString());
        first.setTimestamp(QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC));
        // The copy has the same id and time stamp, so whatever differs later comes from the one
        // branch taken below.
        Request other = first;
        if (change == QLatin1String("id"))
            other.setHash(Request().hash());
        else if (change == QLatin1String("timestamp"))
            other.setTimestamp(QDateTime(QDate(2024, 3, 2), QTime(17, 30), Qt::UTC));
        else if (change == QLatin1String("parameter"))
            other.setParameter(QStringLiteral("data"), QStringLiteral("15.00"));
        else if (change == QLatin1String("action"))
            other.setAction(ChangeAction);
        else
            other.setType(BillPaymentType);
        // Taken after the copy was changed, so it also shows that changing the copy leaves the
        // first request as it was.
        const QByteArray fingerprint = Stream::requestFingerprint(first);
        // An empty result stands for no request at all, as the next slot shows. Two empty results
        // would be equal and let the rows that expect the same fingerprint pass for nothing.
        QVERIFY(!fingerprint.isEmpty());
        QCOMPARE(Stream::requestFingerprint(other) == fingerprint, same);
        // Taken from the bytes as they travel, it is the fingerprint of the request they hold.
        QCOMPARE(Stream::requestFingerprint(Stream::QtSerializer().image(other.toVariant())),
                 Stream::requestFingerprint(other));
    }

    void fingerprintOfAnotherRecordIsEmpty()
    {
        // The answer carries its request's id, type, action and parameters, yet its bytes give no
        // fingerprint: the kind of record decides, not the fields it shares with a request.
        const Response answer(Request(BillType, AddAction, QStringLiteral("10.00"), QString()));
        QVERIFY(Stream::requestFingerprint(Stream::QtSerializer().image(answer.toVariant())).isEmpty());
        QVERIFY(Stream::requestFingerprint(QByteArray("\0\0\0\x7f")).isEmpty());
    }

    void streamConfig_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("protocol");
        // A name that isn't known is accepted and gives protocol 1, as the empty name does. A
        // value that is not text also sets 1, but the read reports failure.
        QTest::newRow("unknown name") << QByteArray(R"({"protocol":"xml"})") << true << 1;
        QTest::newRow("number") << QByteArray(R"({"protocol":3})") << false << 1;
        QTest::newRow("gzip") << QByteArray(R"({"protocol":"JsonGzip"})") << true << 3;
        QTest::newRow("empty") << QByteArray(R"({"protocol":""})") << true << 1;
    }

    void streamConfig()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(int, protocol);
        // Starts from Json, number 2, which no row expects, so each row shows that the read has
        // replaced the protocol, even where it returns false.
        StreamConfig config(Json);
        QCOMPARE(config.fromJson(QJsonDocument::fromJson(json).object()), ok);
        QCOMPARE(config.protocol(), protocol);
    }

    void streamConfigWithoutName()
    {
        // 7 has no name and is written as null. QJsonObject gives an undefined value for a missing
        // key, and isNull is false for that, so the key itself must be there.
        QVERIFY(StreamConfig(7).toJson().toObject().value(QLatin1String("protocol")).isNull());
        // Names are turned into numbers here without a config: "qt43" gives 1 and "Json" gives 2,
        // the number the slot above starts from.
        QCOMPARE(streamProtocolFromName(QStringLiteral("qt43")), 1);
        QCOMPARE(streamProtocolFromName(QStringLiteral("Json")), 2);
    }
};

QTEST_GUILESS_MAIN(TestEnvelope)
#include "tst_envelope.moc"
