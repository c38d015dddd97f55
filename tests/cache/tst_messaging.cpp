// The message, template and reminder tables.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/favorites.h"
#include "data/records/region.h"
#include "data/records/sms.h"
#include "tests/cache/cachetesthost.h"

#include <QDateTime>
#include <QSqlQuery>

class TestMessaging : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void smsCount_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        // One character outside the GSM alphabet is enough to lower the limit for the whole text
        // from 160 to 70 characters.
        const QString nonGsm = QStringLiteral("ж");
        QTest::newRow("empty SMS") << 0 << QString() << 0;
        QTest::newRow("160 GSM characters") << 0 << QString(160, QLatin1Char('a')) << 1;
        QTest::newRow("161 GSM characters") << 0 << QString(161, QLatin1Char('a')) << 2;
        // 69 + 1 = 70 characters still fit into one message; the next row has 70 + 1 = 71 and
        // needs two.
        QTest::newRow("70 with one outside GSM") << 0 << QString(69, QLatin1Char('a')) + nonGsm << 1;
        QTest::newRow("71 with one outside GSM") << 0 << QString(70, QLatin1Char('a')) + nonGsm << 2;
        // Type 1 is not split: 500 characters count as one, where an SMS of that length would need
        // several.
        QTest::newRow("long e-mail") << 1 << QString(500, QLatin1Char('a')) << 1;
    }

    void smsCount()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(int, count);
        CacheDatabase cache;
        Data::SMS sms;
        sms.setId(4);
        sms.setType(type);
        sms.setText(text);
        CreateTables::createSMSList({sms});
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT smsCount FROM smsList")).toInt(), count);
    }

    void momentsAsTheDriverWritesThem_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::newRow("local, with milliseconds") << QDateTime(QDate(2026, 3, 28), QTime(13, 30, 5, 7));
        // In a zone that moves its clocks from 3:00 to 4:00 on this day, 3:30 does not exist. The
        // list has to write it just as the driver does, whatever that is.
        QTest::newRow("local, in the spring's skipped hour") << QDateTime(QDate(2026, 3, 29), QTime(3, 30));
        QTest::newRow("local midnight, first year") << QDateTime(QDate(1, 1, 1), QTime(0, 0));
        QTest::newRow("UTC") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
        QTest::newRow("an offset") << QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 7200);
        QTest::newRow("a year past 9999") << QDateTime(QDate(12026, 1, 1), QTime(8, 0));
        // An invalid moment has to end up with the same value and storage type as the driver gives
        // it.
        QTest::newRow("none") << QDateTime();
    }

    // The list writes its moments itself; a reader of the table finds what the driver wrote.
    void momentsAsTheDriverWritesThem()
    {
        QFETCH(QDateTime, moment);
        CacheDatabase cache;
        Data::SMS sms;
        sms.setId(4);
        sms.setCTime(moment);
        sms.setSTime(moment);
        sms.setUTime(moment);
        CreateTables::createSMSList({sms});
        // The expected value is not spelled out: the driver writes the same moment into a table of
        // its own, and that row is the measure.
        QVERIFY(CacheDatabase::exec(QStringLiteral("CREATE TEMPORARY TABLE driverMoment (m datetime)")));
        QSqlQuery insert;
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO driverMoment VALUES (?)")));
        insert.addBindValue(moment);
        QVERIFY(insert.exec());
        const QList<QVariantList> driver = CacheDatabase::rows(QStringLiteral("SELECT m, typeof(m) FROM driverMoment"));
        // Both the value and its storage type must match, since values that look alike may be
        // stored differently and then compare or sort differently in SQL. The single arg call
        // fills both places marked %1.
        for (const char *column : {"cTime", "sTime", "uTime"})
            QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT %1, typeof(%1) FROM smsList").arg(QLatin1String(column))), driver);
    }

    void attachmentsEvenWhenTheMessageFails()
    {
        CacheDatabase cache;
        Data::SMSAttachment file;
        file.setId(9);
        file.setName(QStringLiteral("arve.pdf"));
        file.setMimeType(QStringLiteral("application/pdf"));
        Data::SMS mail;
        mail.setId(4);
        mail.setType(1);
        mail.setFrom("kliinik@example.ee");
        mail.setAttachments({file});
        CreateTables::createSMSList({mail});
        // The sender is set from bytes and must stay a blob. The column name needs its quotes
        // because FROM is an SQL keyword.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT smsId, typeof(`from`) FROM smsList")),
                 (QList<QVariantList>{{4, "blob"}}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, smsId, name, mimeType FROM smsAttachment")),
                 (QList<QVariantList>{{9, 4, "arve.pdf", "application/pdf"}}));

        // A message whose row cannot go in still keeps its attachments.
        QVERIFY(CacheDatabase::exec(QStringLiteral(
            "CREATE TEMPORARY TRIGGER refuse BEFORE INSERT ON smsList BEGIN SELECT RAISE(ABORT, 'no'); END")));
        mail.setId(5);
        // The "no" in the pattern is the text raised by the trigger, which ties the logged failure
        // to the refused insert and not to some other error.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("createSMSList.* no Unable to fetch row$")));
        CreateTables::createSMSList({mail});
        // Message 4 is gone as well, so the old rows are cleared even when the new message cannot
        // go in.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM smsList")).toInt(), 0);
        // The same attachment, id 9, now belongs to message 5; its row for message 4 did not stay
        // in the way.
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT smsId FROM smsAttachment")).toInt(), 5);

        // An empty list also clears the attachments, so none outlive their messages.
        CreateTables::createSMSList({});
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM smsAttachment")).toInt(), 0);
    }

    void templatesByLanguage()
    {
        CacheDatabase cache;
        Data::MessageTemplate item;
        item.setId(3);
        item.setName(QStringLiteral("Meeldetuletus"));
        // A language without an entry must be NULL in its column, not an empty text: here the
        // English subject and the Finnish text. Subject and text are filled separately, so Swedish
        // can have a text and no subject.
        item.setSubject({{"EST", QStringLiteral("Visiit")}});
        item.setText({{"EST", QStringLiteral("Tere")}, {"SWE", QStringLiteral("Hej")}});
        CreateTables::createMessageTemplatesTable(answer(81, QVariant::fromValue(Data::MessageTemplateList{item})));
        const QList<QVariantList> rows = CacheDatabase::rows(
            QStringLiteral("SELECT id, subjectEst, subjectEng IS NULL, textEst, textSwe, textFin IS NULL FROM messageTemplates"));
        QCOMPARE(rows, (QList<QVariantList>{{3, "Visiit", 1, "Tere", "Hej", 1}}));
    }

    void reminders()
    {
        CacheDatabase cache;
        Data::Reminder stamped;
        stamped.setReminderId(1);
        stamped.setReminderText(QStringLiteral("Helista"));
        stamped.setCTime(QDateTime(QDate(2025, 1, 2), QTime(3, 4)));
        // Has neither a text nor a time, and still has to be stored beside the complete one.
        Data::Reminder unstamped;
        unstamped.setReminderId(2);
        CreateTables::createReminderTable(answer(65, QVariant::fromValue(Data::ReminderList{stamped, unstamped})));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT reminderId FROM reminderList ORDER BY reminderId")),
                 (QList<QVariantList>{{1}, {2}}));
        // The answer 0 means "unchanged", so both reminders must stay.
        CreateTables::createReminderTable(answer(65, QVariant(0)));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM reminderList")).toInt(), 2);
    }
};

QTEST_GUILESS_MAIN(TestMessaging)
#include "tst_messaging.moc"
