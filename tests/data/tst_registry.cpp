// The type table: registration names, order and stream operators, every type's trip through the
// frame codec, and the registry that reads typed JSON back by name.

#include "data/core/blob.h"
#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/appoint.h"
#include "data/records/clinic.h"
#include "data/records/patient.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QtTest>

#include <ctime>

using namespace Data;

namespace {
using RecordTest::parseValue;

// Types that get their id outside registerTypes(): before main, or on first use without stream operators.
const QSet<QString> &registeredElsewhere()
{
    // Built on the first call and shared afterwards. entriesMatchTheirMetaTypes accepts an entry
    // without a registerType function only if its name is listed here, so a new entry of that sort
    // has to be added to this set.
    static const QSet<QString> names{
        QStringLiteral("Data::Request"),      QStringLiteral("Data::Response"),
        QStringLiteral("Data::Message"),      QStringLiteral("Data::MessageList"),
        QStringLiteral("Data::TreatmentPlan"), QStringLiteral("Data::TreatmentPlanList"),
        QStringLiteral("Data::BillRowList"),  QStringLiteral("Data::PriceVatMap"),
        QStringLiteral("Data::RawAddress"),   QStringLiteral("Data::RawAddressList"),
        QStringLiteral("Data::SMSAttachment"), QStringLiteral("Data::Bill::Payors"),
        QStringLiteral("Data::WorkScheduleItem::Types"), QStringLiteral("QList<QVariantHash>"),
    };
    return names;
}

// Tells whether a type has stream operators by trying to write a default value of it:
// QMetaType::save returns false when none are registered. The bytes themselves are thrown away.
bool canSave(int typeId)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // create() returns a default-constructed value on the heap that belongs to the caller, so it
    // has to be destroyed below with the same type id.
    void *value = QMetaType::create(typeId);
    const bool saved = QMetaType::save(stream, typeId, value);
    QMetaType::destroy(typeId, value);
    return saved;
}
} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    // Comparing the size of the set with that of the list shows that no name occurs twice. The
    // names pinned at the first, 171st and last places reveal a reordering that leaves the count
    // at 173. For the second list only the count is checked.
    void orderIsFixed()
    {
        const QStringList &order = Registry::registrationOrder();
        QCOMPARE(order.size(), 173);
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), 173);
        QCOMPARE(order.first(), QStringLiteral("Data::Animal"));
        QCOMPARE(order.at(170), QStringLiteral("QList<quint8>"));
        QCOMPARE(order.last(), QStringLiteral("Data::HKLimitList"));
        QCOMPARE(Registry::citoRegistrationOrder().size(), 29);
    }

    // Checks the table and the registration order against each other in both directions: the first
    // loop goes from entries to names, the second from names back to entries. A type added to one
    // side only fails in one of them.
    void entriesMatchTheirMetaTypes()
    {
        QSet<QString> seen;
        for (const Registry::Entry &entry : Registry::entries()) {
            const QString name = QString::fromLatin1(entry.name);
            QVERIFY2(!seen.contains(name), qPrintable(name));
            seen.insert(name);
            const int id = entry.typeId();
            QVERIFY2(id != QMetaType::UnknownType, qPrintable(name));
            // quint8 is a typedef of uchar, so Qt's own name for this type is spelled
            // "QList<uchar>". Comparing type names would fail; looking the alias up has to lead to
            // the same id instead.
            if (name == QLatin1String("QList<quint8>"))
                QCOMPARE(QMetaType::type("QList<quint8>"), id);
            else
                QCOMPARE(QString::fromLatin1(QMetaType::typeName(id)), name);
            // An entry that can register its type must be named in the registration order and must
            // be able to stream. One that cannot must be a known exception.
            if (entry.registerType) {
                QVERIFY2(Registry::registrationOrder().contains(name), qPrintable(name));
                QVERIFY2(canSave(id), qPrintable(name + QLatin1String(" has no stream operators")));
            } else {
                QVERIFY2(registeredElsewhere().contains(name), qPrintable(name));
            }
        }
        // By now seen holds the name of each table entry, so a registered name without an entry is
        // caught here.
        for (const QString &name : Registry::registrationOrder()) {
            QVERIFY2(seen.contains(name), qPrintable(name));
            const int id = QMetaType::type(name.toLatin1());
            QVERIFY2(id != QMetaType::UnknownType, qPrintable(name));
            if (name != QLatin1String("QList<quint8>"))
                QCOMPARE(QString::fromLatin1(QMetaType::typeName(id)), name);
        }
    }

    // Every name the registry reads gives back a value of its type from the typed JSON of a
    // default value.
    void everyReadableTypeRoundTripsTypedJson()
    {
        // Counts the types really tested, so that the test cannot pass merely because the loop
        // skipped nearly everything.
        int read = 0;
        for (const Registry::Entry &entry : Registry::entries()) {
            // Entries without a read function are not read back by name, so there is nothing to
            // test for them.
            if (!entry.read)
                continue;
            const int id = entry.typeId();
            // With a null pointer as its second argument, QVariant default-constructs a value of
            // the given type.
            const QVariant value(id, nullptr);
            QVariant back;
            // The result flag is not looked at; the type that comes back and the JSON written from
            // it decide.
            jsonToVariant(toJson(value, TypedJson), back);
            QVERIFY2(back.userType() == id, entry.name);
            // A default client status carries stream protocol 0, which has no name and reads
            // back as "Qt43"; every other record writes back exactly what it read.
            if (qstrcmp(entry.name, "Data::ClientStatus") != 0)
                QVERIFY2(toJson(back, TypedJson) == toJson(value, TypedJson), entry.name);
            ++read;
        }
        QVERIFY(read > 100);
    }

    // Every type with stream operators travels inside a variant through the frame codec and
    // arrives as the same type.
    void everyTypeTravels()
    {
        // One serializer handles the types in turn, so anything it kept from one value would have
        // to leave the next one unharmed.
        Stream::QtSerializer serializer;
        int travelled = 0;
        for (const Registry::Entry &entry : Registry::entries()) {
            const int id = entry.typeId();
            // Types without stream operators cannot be written inside a variant and are passed
            // over.
            if (!canSave(id))
                continue;
            const QVariant value(id, nullptr);
            const QVariant back = serializer.deserialize(serializer.serialize(value));
            // Only the type is compared here, not the contents of the value.
            QVERIFY2(back.userType() == id, entry.name);
            ++travelled;
        }
        QVERIFY(travelled > 0);
    }

    // The ok column is what registryRead returns, and expected is what it leaves in the output. A
    // failed read still yields a value of the named type. A name the registry does not read is no
    // failure: it returns true and a plain QVariantMap.
    void typedRead_data()
    {
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("appointments, empty array") << "AppointList" << QByteArray("[]") << true
                                                   << QVariant::fromValue(Data::AppointList());
        QTest::newRow("appointments, object") << "AppointList" << QByteArray("{}") << false
                                              << QVariant::fromValue(Data::AppointList());
        // Starts from a complete default patient and takes one key away, so the missing firstName
        // is the only reason for the read to fail.
        QJsonObject patient = Data::Patient().toJson().toObject();
        patient.remove(QStringLiteral("firstName"));
        QTest::newRow("patient missing a key")
            << "Patient" << QJsonDocument(patient).toJson(QJsonDocument::Compact) << false
            << QVariant::fromValue(Data::Patient());
        // Names must match exactly, in case and without the "Data::" prefix. Any other spelling
        // falls back to the plain map.
        QTest::newRow("patient in lower case") << "patient" << QByteArray("{}") << true << QVariant(QVariantMap());
        QTest::newRow("patient by full name") << "Data::Patient" << QByteArray("{}") << true << QVariant(QVariantMap());
        // An array cannot fill the map used for names that are not read, so the result is an empty
        // map and the read still counts as successful.
        QTest::newRow("clinic ids are not read by name") << "ClinicIdList" << QByteArray("[1,2]") << true
                                                         << QVariant(QVariantMap());
        QTest::newRow("patient filters") << "PatientFilters" << QByteArray(R"({"name":"Tamm","n":1})") << true
                                         << QVariant::fromValue(Data::PatientFilters());
        QTest::newRow("list, empty array") << "BlobList" << QByteArray("[]") << true << QVariant::fromValue(BlobList());
        QTest::newRow("list, object") << "BlobList" << QByteArray("{}") << false << QVariant::fromValue(BlobList());
        // In the fallback an object keeps its contents: the key "a" arrives in the plain map with
        // its value "b".
        QTest::newRow("full name is not a registry name") << "Data::StringMap" << QByteArray(R"({"a":"b"})") << true
                                                          << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}});
        QTest::newRow("lower case is not a registry name") << "stringMap" << QByteArray(R"({"a":"b"})") << true
                                                           << QVariant(QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}});
        QTest::newRow("not read by name") << "Blob" << QByteArray("[1]") << true << QVariant(QVariantMap());
        // The uint reader accepts each of these inputs: -1 wraps to 4294967295, which is 2^32 - 1,
        // while a fraction or a text gives 0.
        QTest::newRow("uint -1") << "uint" << QByteArray("-1") << true << QVariant(4294967295u);
        QTest::newRow("uint 2.5") << "uint" << QByteArray("2.5") << true << QVariant(0u);
        QTest::newRow("uint text") << "uint" << QByteArray("\"7\"") << true << QVariant(0u);
        // A string, on the other hand, refuses a number, though it takes null as an empty value.
        QTest::newRow("string number") << "string" << QByteArray("5") << false << QVariant(QString());
        QTest::newRow("string null") << "string" << QByteArray("null") << true << QVariant(QString());
        // Inside a list, an element that is not text becomes an empty string and does not fail the
        // read, so the three elements stay three and keep their places.
        QTest::newRow("string list") << "StringList" << QByteArray(R"(["a",1,null])") << true
                                     << QVariant(QStringList{QStringLiteral("a"), QString(), QString()});
        // A hash can be read from an array of key and value pairs as well as from an object; both
        // rows expect the same result.
        QTest::newRow("hash pairs") << "QVariantHash" << QByteArray(R"([["k",5]])") << true
                                    << QVariant(QVariantHash{{QStringLiteral("k"), 5}});
        QTest::newRow("hash object") << "QVariantHash" << QByteArray(R"({"k":5})") << true
                                     << QVariant(QVariantHash{{QStringLiteral("k"), 5}});
        QTest::newRow("bytes") << "QList<uchar>" << QByteArray(R"([1,"x",259])") << true
                               << QVariant::fromValue(QList<quint8>{1, 0, 3});
    }

    void typedRead()
    {
        QFETCH(QString, typeName);
        QFETCH(QByteArray, data);
        QFETCH(bool, ok);
        QFETCH(QVariant, expected);
        QVariant out;
        QCOMPARE(registryRead(typeName, parseValue(data), out), ok);
        QCOMPARE(QByteArray(out.typeName()), QByteArray(expected.typeName()));
        // Values are compared only for Qt's built-in types. Custom types, QList<quint8> among
        // them, are matched by type name alone.
        if (expected.userType() < QMetaType::User)
            QCOMPARE(out, expected);
    }

    // Here the type name comes from the JSON itself: ":meta" holds the short registry name and
    // "data" the contents.
    void stringMapEnvelope()
    {
        QVariant out;
        QVERIFY(jsonToVariant(parseValue(R"({":meta":{"typename":"StringMap"},"data":{"a":"1"}})"), out));
        QCOMPARE(out.value<StringMap>().value(QStringLiteral("a")), QStringLiteral("1"));
    }

    // Bytes travel as a JSON array of numbers, under the uchar spelling of the type name, which is
    // also the name they are read by. 255 is the largest value a byte can hold.
    void bytesWriteAsNumbers()
    {
        const QVariant bytes = QVariant::fromValue(QList<quint8>{7, 255});
        QCOMPARE(toJson(bytes, 1),
                 parseValue(R"({":meta":{"typename":"QList<uchar>"},"data":[7,255]})"));
        QVariant back;
        QVERIFY(jsonToVariant(toJson(bytes, 1), back));
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // between macro arguments.
        QCOMPARE(back.value<QList<quint8>>(), (QList<quint8>{7, 255}));
    }

    // The id is taken before the second call and looked up by name after it, so a repeated
    // registration that gave the type a new id would show.
    void registeringTwiceChangesNothing()
    {
        const int id = qMetaTypeId<Blob>();
        registerTypes();
        QCOMPARE(QMetaType::type("Data::Blob"), id);
    }

    // Setting up names the system's default zone only when no zone is named: an empty TZ is
    // UTC and a named one is the user's, both kept; local times read the same either way.
    void zoneNamedOnlyWhenUnset_data()
    {
        QTest::addColumn<QByteArray>("before"); // "-": unset
        QTest::addColumn<QByteArray>("after");
        // With glibc, the text after the colon names a zone file, here the system's own default.
        QTest::newRow("unset") << QByteArray("-") << QByteArray(":/etc/localtime");
        QTest::newRow("empty, UTC") << QByteArray("") << QByteArray("");
        QTest::newRow("named") << QByteArray("Europe/Tallinn") << QByteArray("Europe/Tallinn");
    }
    void zoneNamedOnlyWhenUnset()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // Whether TZ was set is kept apart from its value, because an unset and an empty TZ have
        // to be restored differently.
        const bool wasSet = qEnvironmentVariableIsSet("TZ");
        const QByteArray was = qgetenv("TZ");
        // Changing the environment is not enough: tzset() makes the C library read TZ again.
        const auto setZone = [](bool set, const QByteArray &zone) {
            if (set)
                qputenv("TZ", zone);
            else
                qunsetenv("TZ");
            ::tzset();
        };
        setZone(before != "-", before);
        // The reference instant is worked out under the starting zone, before registerTypes() can
        // touch TZ. The date lies in July, so in a zone with summer time its offset has to be
        // right as well.
        const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));
        const qint64 summerUtc = summer.toMSecsSinceEpoch();
        registerTypes();
        QVERIFY(qEnvironmentVariableIsSet("TZ"));
        const QByteArray now = qgetenv("TZ");
        // A new QDateTime is built from the same local date and time, so its offset is worked out
        // under the setting that registerTypes() left.
        const qint64 summerUtcAfter = QDateTime(QDate(2026, 7, 1), QTime(12, 0)).toMSecsSinceEpoch();
        // The environment is put back ahead of the two comparisons, since a QCOMPARE that fails
        // leaves the function at once.
        setZone(wasSet, was);
        QCOMPARE(now, after);
        QCOMPARE(summerUtcAfter, summerUtc);
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
