// The link's own records: server messages, diagnostic messages and client statuses.

#include "data/core/registry.h"
#include "data/records/servermessage.h"
#include "data/stream/serializer.h"
#include "data/stream/streamconfig.h"
#include "tests/data/streambytes.h"

#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using StreamBytes::fromStream;
using StreamBytes::streamed;

// The hash is set by hand because a new ClientStatus gets a different one each time. With it
// fixed, two calls give equal records, which travelInVariants() relies on. The user, timestamp and
// databaseName stay unset for the tests to fill in.
ClientStatus sampleMessageStatus()
{
    ClientStatus status;
    status.setHash(QByteArrayLiteral("h"));
    status.setHost(QHostAddress(QStringLiteral("127.0.0.1")));
    status.setClinicId(5);
    status.setStatus(QByteArrayLiteral("s"));
    status.setClientVersion(QByteArrayLiteral("2.10"));
    // A negative id shows that the sign survives: on the stream it is eight bytes,
    // fffffffffffffffe.
    status.setSocketId(-2);
    status.setScreenResolution(QSize(1920, 1080));
    status.setAuthMethod(IdCardAuthMethod);
    status.setStreamProtocol(Qt43);
    status.setClientUri(QByteArrayLiteral("u"));
    return status;
}
} // namespace

class TestServerMessage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, so the record types are registered before any
    // of them travels inside a QVariant.
    void initTestCase() { registerTypes(); }

    void diagnosticText_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("text");
        QTest::newRow("warning") << 1 << "a" << 12 << "f" << "[WARN] x\n\tat a:12\n\tin function f";
        // File, line and function are all given, yet the debug text leaves them out.
        QTest::newRow("debug never has the place") << 0 << "a" << 12 << "f" << "[DEBUG] x";
        QTest::newRow("critical without place") << 2 << "" << 0 << "" << "[CRITICAL] x";
        // A line number alone is enough for the place to be written, with nothing before the
        // colon. Only when file, line and function are all unset, as in the row above, is it left
        // out.
        QTest::newRow("line without file") << 2 << "" << 3 << "" << "[CRITICAL] x\n\tat :3";
        // A level without a name gets no tag in brackets, but the place is still written. The line
        // is shown even as 0 once there is a file.
        QTest::newRow("unknown level") << 7 << "a" << 0 << "" << "x\n\tat a:0";
    }

    void diagnosticText()
    {
        QFETCH(int, level);
        QFETCH(QString, file);
        QFETCH(int, line);
        QFETCH(QString, function);
        SystemDiagnosticMessage message;
        message.setLevel(level);
        message.setMessage(QStringLiteral("x"));
        message.setFile(file);
        message.setLine(line);
        message.setFunction(function);
        QTEST(message.toString(), "text");
    }

    // Qt's own numbers cannot be used as levels: QtInfoMsg is 4 and QtFatalMsg is 3, while the
    // levels expected here are 0 and 2.
    void diagnosticFromLogMessage_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("level");
        QTest::newRow("debug") << int(QtDebugMsg) << 0;
        QTest::newRow("info") << int(QtInfoMsg) << 0;
        QTest::newRow("warning") << int(QtWarningMsg) << 1;
        QTest::newRow("critical") << int(QtCriticalMsg) << 2;
        QTest::newRow("fatal") << int(QtFatalMsg) << 2;
    }

    void diagnosticFromLogMessage()
    {
        QFETCH(int, type);
        // The letter outside ASCII checks that the context's char pointer is read as UTF-8. Read
        // as Latin-1 it would become two characters.
        const QMessageLogContext context("ä.cpp", 12, "void f()", "default");
        const SystemDiagnosticMessage message(QtMsgType(type), context, QStringLiteral("m"));
        QTEST(message.level(), "level");
        QCOMPARE(message.file(), QStringLiteral("ä.cpp"));
        QCOMPARE(message.line(), 12);
        QCOMPARE(message.function(), QStringLiteral("void f()"));

        // A default context has null pointers for its file and function, as release builds of Qt
        // programs commonly do. They must become null strings, not merely empty ones.
        const SystemDiagnosticMessage noPlace(QtMsgType(type), QMessageLogContext(), QStringLiteral("m"));
        QVERIFY(noPlace.file().isNull());
        QVERIFY(noPlace.function().isNull());
    }

    void diagnosticForms()
    {
        SystemDiagnosticMessage message;
        // 258 is 0x102 and does not fit in one byte. The stream carries only the low byte, 02, so
        // the level comes back as 2.
        message.setLevel(258);
        message.setMessage(QStringLiteral("x"));
        message.setFile(QStringLiteral("a"));
        message.setLine(12);
        message.setFunction(QStringLiteral("f"));
        const QByteArray bytes = streamed(message);
        QCOMPARE(bytes.toHex(), QByteArrayLiteral("02" "000000020078" "000000020061" "0000000c" "000000020066"));
        QCOMPARE(fromStream<SystemDiagnosticMessage>(bytes).level(), 2);

        SystemDiagnosticMessage back;
        // JSON has no such limit: the record comes back equal, with its level still 258.
        QVERIFY(back.fromJson(message.toJson()));
        QCOMPARE(back, message);
        // An unset file is written as a JSON null. A missing key would read as undefined, for
        // which isNull() is false.
        QVERIFY(SystemDiagnosticMessage().toJson().toObject().value(QLatin1String("file")).isNull());
    }

    void serverMessageForms()
    {
        ServerMessage message;
        // 300 is 0x12c, so the stream's single byte holds 2c and gives back 44, while JSON below
        // keeps 300.
        message.setType(300);
        message.setParameters({{QStringLiteral("message"), QStringLiteral("hi")}});
        QCOMPARE(message.message(), QStringLiteral("hi"));
        QVERIFY(ServerMessage().message().isNull());

        const QByteArray bytes = streamed(message);
        // After the type comes the number of parameters, 1, then the key "message" as 14 bytes of
        // UTF-16. Its value is a QVariant: type 10 for a QString, a null flag of 00, and "hi" in 4
        // bytes.
        QCOMPARE(bytes.toHex(), QByteArrayLiteral("2c" "00000001" "0000000e" "006d006500730073006100670065"
                                                  "0000000a" "00" "00000004" "00680069"));
        const ServerMessage back = fromStream<ServerMessage>(bytes);
        QCOMPARE(back.type(), 44);
        QCOMPARE(back.parameters(), message.parameters());

        ServerMessage fromJson;
        // Reading JSON adds to the parameters already there instead of replacing them, so "kept"
        // must still be found beside "message".
        fromJson.setParameters({{QStringLiteral("kept"), 1}});
        QVERIFY(fromJson.fromJson(message.toJson()));
        QCOMPARE(fromJson.type(), 300);
        QCOMPARE(fromJson.message(), QStringLiteral("hi"));
        QCOMPARE(fromJson.parameters().value(QStringLiteral("kept")), QVariant(1));
        // An object that has only the type under this key is refused, and fromJson() reports that
        // by returning false.
        QVERIFY(!ServerMessage().fromJson(QJsonObject{{QStringLiteral("m_type"), 8}}));
    }

    // The hash leads; databaseName does not travel.
    void clientStatusStreamGolden()
    {
        ClientStatus status = sampleMessageStatus();
        // Set so that the bytes can show its absence: the expected stream has only the null length
        // ffffffff in the database's place.
        status.setDatabaseName(QByteArrayLiteral("secret"));
        QByteArray expected = "00000001" "68"   // hash
                              "00" "7f000001";  // host
        // A user that was not set still takes up its whole place in the stream, because the reader
        // finds the fields by their order alone.
        expected += "00000000" "ffffffff" "ffffffff" "ffffffff" "ffffffff" "ffffffff" "ffffffff" "ffffffff"
                    "00000000" "ffffffff" "00" "00" "00000000"; // user
        // The clinic id takes two bytes and the authentication method eight. The resolution is two
        // numbers of four bytes, 00000780 for 1920 and 00000438 for 1080.
        expected += "0005"                        // clinicId
                    "00000001" "73"               // status
                    "ffffffff"                    // database
                    "00000004" "322e3130"         // clientVersion
                    "00000000" "ffffffff" "ff"    // timestamp
                    "fffffffffffffffe"            // socketId
                    "00000780" "00000438"         // screenResolution
                    "0000000000000002"            // authMethod
                    "01"                          // streamProtocol
                    "00000001" "75";              // clientUri
        const QByteArray bytes = streamed(status);
        QCOMPARE(bytes.toHex(), expected);

        // Reading into a record that already has a databaseName must leave it alone, since the
        // stream has nothing to put there. A fresh record, read two lines below, stays without
        // one.
        ClientStatus target;
        target.setDatabaseName(QByteArrayLiteral("mine"));
        const ClientStatus back = fromStream<ClientStatus>(bytes, target);
        QCOMPARE(back.databaseName(), QByteArrayLiteral("mine"));
        QVERIFY(fromStream<ClientStatus>(bytes).databaseName().isEmpty());
        // The sent record differs from the one read back by its databaseName, so the name is
        // cleared on a copy before the whole records are compared.
        ClientStatus withoutName = status;
        withoutName.setDatabaseName(QByteArray());
        QCOMPARE(fromStream<ClientStatus>(bytes, ClientStatus()), withoutName);
    }

    void clientStatusStreamRoundTrip()
    {
        // Fills what the golden bytes leave empty or simple: an IPv6 host, a time with
        // milliseconds and a user with values.
        ClientStatus status = sampleMessageStatus();
        status.setHost(QHostAddress(QStringLiteral("2001:db8::1")));
        status.setTimestamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
        User user;
        user.setId(3);
        user.setUserName(QStringLiteral("mari"));
        status.setUser(user);
        QCOMPARE(fromStream<ClientStatus>(streamed(status)), status);
    }

    void clientStatusJson()
    {
        ClientStatus status = sampleMessageStatus();
        // Unlike the stream, JSON carries the databaseName, and the record read back must equal
        // the one written, name included.
        status.setDatabaseName(QByteArrayLiteral("Kliinik"));
        status.setTimestamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        const QJsonObject json = status.toJson().toObject();
        QCOMPARE(json.size(), 14);
        QCOMPARE(json.value(QLatin1String("host")).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(json.value(QLatin1String("streamProtocol")).toString(), QStringLiteral("Qt43"));
        ClientStatus back;
        QVERIFY(back.fromJson(json));
        QCOMPARE(back, status);
        // The record's id is its clinic's id, 5 in the sample.
        QCOMPARE(back.id(), 5);

        ClientStatus nameless;
        nameless.setHost(QHostAddress());
        // No protocol has the number 7, so there is no name to write and the field becomes null,
        // like the host that was not set.
        nameless.setStreamProtocol(7);
        const QJsonObject empty = nameless.toJson().toObject();
        QVERIFY(empty.value(QLatin1String("host")).isNull());
        QVERIFY(empty.value(QLatin1String("streamProtocol")).isNull());
        QJsonObject unknown = json;
        // The record read into still holds the values from above. An unknown protocol name leaves
        // its Qt43 in place, while a null host does clear the address.
        unknown.insert(QLatin1String("streamProtocol"), QStringLiteral("Bogus"));
        unknown.insert(QLatin1String("host"), QJsonValue::Null);
        QVERIFY(back.fromJson(unknown));
        QCOMPARE(back.streamProtocol(), int(Qt43));
        QVERIFY(back.host().isNull());
    }

    void clientStatusHash()
    {
        const ClientStatus first;
        const ClientStatus second;
        QCOMPARE(first.hash().size(), 40);
        QCOMPARE(first.hash(), first.hash().toLower());
        // Two records made one after the other must not share a hash, so a default ClientStatus is
        // not equal to another in this field.
        QVERIFY(first.hash() != second.hash());
        QCOMPARE(first.screenResolution(), QSize(-1, -1));
    }

    void travelInVariants()
    {
        Stream::QtSerializer serializer;
        const QVariant status = serializer.deserialize(serializer.serialize(QVariant::fromValue(sampleMessageStatus())));
        // The variant has to come back under the full type name with its namespace, because the
        // reader finds the type by that name.
        QCOMPARE(QByteArray(status.typeName()), QByteArrayLiteral("Data::ClientStatus"));
        QCOMPARE(status.value<ClientStatus>(), sampleMessageStatus());

        ServerMessage message;
        // 13 fits in the stream's single byte, so the message can come back equal; 300 would not.
        message.setType(13);
        const QVariant back = serializer.deserialize(serializer.serialize(QVariant::fromValue(message)));
        QCOMPARE(QByteArray(back.typeName()), QByteArrayLiteral("Data::ServerMessage"));
        QCOMPARE(back.value<ServerMessage>(), message);
    }
};

QTEST_GUILESS_MAIN(TestServerMessage)
#include "tst_servermessage.moc"
