// The price-list tables and the calendar rooms.

#include "client/src/cache/createtables.h"
#include "data/core/registry.h"
#include "data/records/cashdesk.h"
#include "data/records/exportoption.h"
#include "data/records/healthfund.h"
#include "data/records/price.h"
#include "tests/cache/cachetesthost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

namespace {

// Each entry is price list, clinic, price and VAT, so (1, 3, 11.0, 22.0) is 11.0 with VAT 22.0 for
// clinic 3 in list 1. Both ids are narrowed to eight bits and must stay within 0 to 255.
Data::Price price(const QByteArray &code, const QList<std::tuple<int, int, double, double>> &entries,
                  const QList<quint8> &groups = {})
{
    Data::Price p;
    p.setId(3);
    p.setType(1);
    p.setCode(code);
    p.setName(QStringLiteral("Plomb"));
    for (const auto &[master, clinic, value, vat] : entries) {
        p.setPrice(quint8(master), quint8(clinic), value);
        // A zero VAT is left unset and not written as 0. The rows still expect 0.0 there, which
        // covers a price whose VAT was not given.
        if (vat != 0)
            p.setVat(quint8(master), quint8(clinic), vat);
    }
    // Groups come back as the visitTypeID rows of PriceListVisitTypes: the test passes 7 and
    // expects one row with the code and 7.
    for (quint8 group : groups)
        p.addGroup(group);
    return p;
}

} // namespace

class TestPrices : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    // clinicRows serves twice: the test builds its input from these rows and then expects the same
    // rows back. Their columns are masterId, code, clinicId, price and vat.
    void priceTables_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QString>("listCode");
        QTest::addColumn<QList<QVariantList>>("clinicRows");
        QTest::addColumn<QList<QVariantList>>("visitRows");
        // With an empty code PriceList holds the text 0, while the clinic and visit type tables
        // keep the code empty. The separate listCode column exists for this difference.
        QTest::newRow("empty code")
            << QByteArray() << QStringLiteral("0") << QList<QVariantList>{{1, QString(), 2, 10.5, 0.0}}
            << QList<QVariantList>{{QString(), 7}};
        // Two lists by two clinics give four rows, two of them with VAT. They are written in the
        // order the query sorts by, list first and clinic second, since the comparison goes row by
        // row.
        QTest::newRow("two price lists by two clinics")
            << QByteArray("H101") << QStringLiteral("H101")
            << QList<QVariantList>{{1, "H101", 2, 10.5, 0.0}, {1, "H101", 3, 11.0, 22.0},
                                   {2, "H101", 2, 12.0, 24.0}, {2, "H101", 3, 13.0, 0.0}}
            << QList<QVariantList>{{"H101", 7}};
    }

    void priceTables()
    {
        QFETCH(QByteArray, code);
        QFETCH(QString, listCode);
        QFETCH(QList<QVariantList>, clinicRows);
        QFETCH(QList<QVariantList>, visitRows);
        // Declared first, so it is destroyed last and the cache is still there while tables and
        // host go. The later tests keep the same order.
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        QList<std::tuple<int, int, double, double>> entries;
        // Column 1, the code, is skipped because it belongs to the whole price. The row {2,
        // "H101", 2, 12.0, 24.0} becomes the entry (2, 2, 12.0, 24.0).
        for (const QVariantList &row : clinicRows)
            entries << std::make_tuple(row.at(0).toInt(), row.at(2).toInt(), row.at(3).toDouble(), row.at(4).toDouble());
        QVERIFY(tables.createPriceList(answer(31, QVariant::fromValue(Data::PriceList{price(code, entries, {7})}))));

        // typeof is read as well, so the code has to be stored as text even when it is only the
        // digit 0.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT code, typeof(code), name FROM PriceList")),
                 (QList<QVariantList>{{listCode, "text", "Plomb"}}));
        QCOMPARE(CacheDatabase::rows(QStringLiteral(
                     "SELECT masterId, code, clinicId, price, vat FROM PriceListClinic ORDER BY masterId, clinicId")),
                 clinicRows);
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT code, visitTypeID FROM PriceListVisitTypes")), visitRows);

        // "Unchanged" keeps all three tables.
        QVERIFY(tables.createPriceList(answer(31, QVariant(0))));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM PriceListClinic")).toInt(), clinicRows.size());
    }

    void priceListHeadersAsJulianDays()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        Data::PriceListMaster master;
        master.fromJson(QJsonDocument::fromJson(R"({"id": 2, "validFrom": "01.01.2024", "sign": "A", "coef": "1", "comment": "", "url": "",
                                                                "imported": "", "list": []})").object());
        // Confirms that the day.month.year text was parsed, so a mismatch in the row below points
        // at the writer.
        QCOMPARE(master.validFrom(), QDate(2024, 1, 1));
        QVERIFY(tables.createPriceListMasterList(answer(32, QVariant::fromValue(Data::PriceListMasterList{master}))));
        // 1 January 2024 lies 8766 days after 1 January 2000, and 2451545 + 8766 = 2460311. The
        // empty imported text gives a null date, stored as the smallest qint64.
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, validFrom, imported FROM PriceListMaster")),
                 (QList<QVariantList>{{2, qint64(2460311), std::numeric_limits<qint64>::min()}}));
    }

    void exportOptions()
    {
        CacheDatabase cache;
        Data::ExportOption option;
        option.m_type = "visitType";
        option.m_zuvelo = QStringLiteral("1");
        option.m_other = QStringLiteral("VT-01");
        // The same option is sent twice and both rows are expected: unlike the calendar rooms,
        // this table does not merge equal records.
        CreateTables::createExportOptionsTable(answer(99, QVariant::fromValue(Data::ExportOptionList{option, option})));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT dataType, typeof(dataType), zuveloValue, otherValue FROM ExportOptions")),
                 (QList<QVariantList>{{QStringLiteral("visitType"), QStringLiteral("text"), QStringLiteral("1"), QStringLiteral("VT-01")},
                                      {QStringLiteral("visitType"), QStringLiteral("text"), QStringLiteral("1"), QStringLiteral("VT-01")}}));
        // No "unchanged" marker here: the number 0 and an empty list both leave the table empty.
        CreateTables::createExportOptionsTable(answer(99, QVariant(0)));
        // A null result would also convert to 0, so the table's existence is checked on its own
        // before the count is trusted.
        QVERIFY(CacheDatabase::hasTable(QStringLiteral("ExportOptions")));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM ExportOptions")).toInt(), 0);
    }

    void cashDesksAndFundLimits()
    {
        CacheDatabase cache;
        FakeCacheHost host;
        CreateTables tables(&host);
        tables.refresh();
        Data::CashDesk desk;
        desk.fromJson(QJsonObject{{QStringLiteral("id"), 3}, {QStringLiteral("name"), QStringLiteral("Kassa 1")},
                                  {QStringLiteral("clinic"), 2}});
        // Unlike the calls on CreateTables itself elsewhere in this class, the answers here go
        // through response(), so the test also covers the routing of types 103 and 98 to their
        // tables.
        tables.response(answer(103, QVariant::fromValue(Data::CashDeskList{desk})));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT id, name, clinic FROM CashDesk")),
                 (QList<QVariantList>{{3, QStringLiteral("Kassa 1"), 2}}));
        tables.response(answer(103, QVariant::fromValue(Data::CashDeskList())));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CashDesk")).toInt(), 0);

        Data::HKLimit limit;
        limit.setId(1);
        limit.setDate(20251);
        limit.setCount(40);
        limit.setAmount(1234.5);
        tables.response(answer(98, QVariant::fromValue(Data::HKLimitList{limit})));
        QCOMPARE(CacheDatabase::rows(QStringLiteral("SELECT limitID, limitDate, limitCount, limitAmount FROM HKLimits")),
                 (QList<QVariantList>{{1, 20251, 40, 1234.5}}));
        // No answer in this test carried a package, yet both package tables have to exist by now,
        // so that queries on them do not fail.
        for (const char *table : {"HKPackages", "HKPackageItems"})
            QVERIFY(CacheDatabase::hasTable(QString::fromLatin1(table)));
    }

    void calendarRoomsUpsertByKey()
    {
        CacheDatabase cache;
        const QDate day(2025, 3, 5);
        // Clinic and day are fixed, so these rooms differ in key only by user. Two rooms with the
        // same user are the same row.
        auto room = [&](quint32 user, const QString &text, const Data::StringMap &params = {}) {
            Data::CalendarRoom r;
            r.setUserId(user);
            r.setClinicId(2);
            r.setDate(day);
            r.setText(text);
            r.setParameters(params);
            return r;
        };
        // User 5 comes twice in one answer and the later text, B, wins. The next answer names only
        // user 5, and user 6 keeps C: an answer is merged into the table and does not replace it.
        QVERIFY(CreateTables::createCalendarRoomsTable(
            answer(193, QVariant::fromValue(Data::CalendarRoomList{room(5, "A"), room(5, "B"), room(6, "C")}))));
        QCOMPARE(CreateTables::calendarRoom(5, 2, day).text(), QStringLiteral("B"));
        QVERIFY(CreateTables::createCalendarRoomsTable(answer(193, QVariant::fromValue(Data::CalendarRoomList{room(5, "D")}))));
        QCOMPARE(CreateTables::calendarRoom(6, 2, day).text(), QStringLiteral("C"));

        // The value holds a space and a letter outside ASCII. It must come back unchanged although
        // the stored form contains no space, so the reader has to undo whatever encoding the
        // writer applied.
        const Data::StringMap params(QMap<QString, QString>{{QStringLiteral("desc"), QStringLiteral("kaks sõna")}});
        CreateTables::saveCalendarRoom(room(6, "E", params));
        const Data::CalendarRoom read = CreateTables::calendarRoom(6, 2, day);
        QCOMPARE(read.text(), QStringLiteral("E"));
        QCOMPARE(read.parameters(), params);
        QVERIFY(!CacheDatabase::scalar(QStringLiteral("SELECT _params FROM CalendarRooms WHERE _userId = 6"))
                     .toByteArray().contains(' '));
        // A key without a row gives a room with empty text, so a caller cannot tell a missing room
        // from an empty one by the text alone.
        QVERIFY(CreateTables::calendarRoom(9, 2, day).text().isEmpty());
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CalendarRooms")).toInt(), 2);
    }

    // Rooms pushed on another thread are written on the cache's thread, in the order pushed.
    void roomsFromAWorkerThreadInOrder()
    {
        CacheDatabase cache;
        // An answer without data still creates the table, which has to exist before the first room
        // is read or saved.
        QVERIFY(CreateTables::createCalendarRoomsTable(answer(193, QVariant())));
        // All fifty rooms share one key, so each write replaces the one before. The final text is
        // 50 only if the last room pushed is also the last one written.
        QThread *worker = QThread::create([] {
            for (int i = 1; i <= 50; ++i) {
                Data::CalendarRoom r;
                r.setUserId(5);
                r.setClinicId(2);
                r.setDate(QDate(2025, 3, 5));
                r.setText(QString::number(i));
                CreateTables::saveCalendarRoom(r);
            }
        });
        worker->start();
        // wait() blocks this thread without running its event loop, so the queued rooms stay
        // unwritten until the check below. The thread object belongs to the caller and may be
        // deleted only once it has finished.
        QVERIFY(worker->wait(5000));
        delete worker;
        // Nothing was written on the worker: the connection belongs to this thread, and the rooms
        // wait in its event queue until it runs again.
        QVERIFY(CreateTables::calendarRoom(5, 2, QDate(2025, 3, 5)).text().isEmpty());
        // QTRY_COMPARE runs the event loop between attempts, which lets the queued writes happen.
        // A plain QCOMPARE would still see the empty room.
        QTRY_COMPARE(CreateTables::calendarRoom(5, 2, QDate(2025, 3, 5)).text(), QStringLiteral("50"));
        QCOMPARE(CacheDatabase::scalar(QStringLiteral("SELECT count(*) FROM CalendarRooms")).toInt(), 1);
    }
};

// The guiless main creates a QCoreApplication, which is enough for the event queue that the worker
// test depends on. The moc include has to follow the class, since Q_OBJECT stands in a source
// file.
QTEST_GUILESS_MAIN(TestPrices)
#include "tst_prices.moc"
