// Code tables from the server: rows of numbered and of named columns, JSON and stream forms,
// the column count and the check of names that become SQL identifiers.

#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/records/tables.h"
#include "data/stream/serializer.h"
#include "tests/data/recordtest.h"
#include "tests/data/streambytes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace Data;

namespace {
using RecordTest::parseValue;
using StreamBytes::streamed;

// Builds a row from pairs of column number and text. Columns may be left out, so rows of one table
// can differ in length.
Tables::Row row(std::initializer_list<std::pair<qint32, QString>> cells)
{
    Tables::Row result;
    for (const auto &cell : cells)
        result.insert(cell.first, cell.second);
    return result;
}

// The numbered rows have three cells and one, and the third cell is a null text. The named rows
// mix a number, a text, a date and a null value, followed by a row with no cells at all.
Tables sampleTables()
{
    Tables tables;
    tables.setTable(QByteArrayLiteral("RhkList"));
    tables.setTimeStamp(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 250)));
    tables.setList(Tables::RowList{row({{0, QStringLiteral("K02")}, {1, QStringLiteral("Kaaries")}, {2, QString()}}),
                                   row({{0, QStringLiteral("K03")}})});
    tables.setList2({QVariantHash{{QStringLiteral("id"), 5},
                                  {QStringLiteral("name"), QStringLiteral("Põlva")},
                                  {QStringLiteral("since"), QDate(2024, 1, 1)},
                                  {QStringLiteral("note"), QVariant()}},
                     QVariantHash()});
    return tables;
}
} // namespace

// A table holds two separate lists: rows whose cells are found by column number, and rows whose
// cells are found by name. The tests take single rows first, then the whole table in JSON and in
// the stream, and last tables wrapped in variants.
class TestTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void rowJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("numbered") << QByteArray(R"({"0": "K02", "1": "Kaaries"})") << true << 1 << "Kaaries";
        QTest::newRow("null cell") << QByteArray(R"({"3": null})") << true << 3 << QString();
        // A key that is not a number fails the reading, but its cell is still stored, under column
        // 0.
        QTest::newRow("key not a number") << QByteArray(R"({"x": "a"})") << false << 0 << "a";
        // A cell that is not a text also fails the reading and leaves a null text in its column,
        // so the column exists all the same.
        QTest::newRow("number cell") << QByteArray(R"({"2": 5})") << false << 2 << QString();
    }

    void rowJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(int, column);
        QFETCH(QString, text);
        Tables::Row read;
        QCOMPARE(read.fromJson(parseValue(json)), ok);
        // value() gives a null text for a missing column too, so the rows that expect null need
        // this check to prove that the cell is there.
        QVERIFY(read.contains(column));
        QCOMPARE(read.value(column), text);
        QCOMPARE(read.value(column).isNull(), text.isNull());
        // Only accepted input comes back unchanged. The row with key x, for example, would be
        // written with key 0.
        if (ok)
            QCOMPARE(read.toJson(), parseValue(json));
    }

    // Every element gives a row, also one that is not an object.
    void rowListJson()
    {
        Tables::RowList rows;
        // The text b makes the call return false and becomes an empty row, which keeps the rows
        // after it at their own index.
        QVERIFY(!rows.fromJson(parseValue(R"([{"0": "a"}, "b", {"1": "c"}])")));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows.at(1).isEmpty());
        QCOMPARE(rows.at(2).value(1), QStringLiteral("c"));
        // An empty array is valid and adds nothing. The three rows stay, because reading appends
        // and does not replace.
        QVERIFY(rows.fromJson(QJsonValue(QJsonArray())));
        QCOMPARE(rows.size(), 3);
    }

    void columnCount_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("count");
        QTest::newRow("no rows") << 0 << 0 << 0;
        QTest::newRow("3 cells") << 2 << 3 << 3;
        // The count is kept in one byte, so 300 cells give 300 - 256 = 44. Tables of 256 columns
        // or more cannot rely on it.
        QTest::newRow("300 cells") << 1 << 300 << 44;
    }

    void columnCount()
    {
        QFETCH(int, rows);
        QFETCH(int, cells);
        QFETCH(int, count);
        Tables::RowList list;
        for (int r = 0; r != rows; ++r) {
            Tables::Row row;
            // Each further row is one cell shorter. With two rows of 3 and 2 cells the expected
            // count is 3, so the last row does not decide it.
            for (int c = 0; c != cells - r; ++c)
                row.insert(c, QStringLiteral("x"));
            list.append(row);
        }
        Tables tables;
        tables.setList(list);
        // The cast turns the byte into an int, to match the type of count and to print as a number
        // if the check fails.
        QCOMPARE(int(tables.columnCount()), count);
    }

    void isValidIdentifier_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("table") << "RhkList" << true;
        QTest::newRow("underscore and digits") << "_desc2" << true;
        QTest::newRow("single letter") << "a" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading digit") << "2desc" << false;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("dash") << "a-b" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("statement") << "x;DROP TABLE y" << false;
        QTest::newRow("letter beyond ASCII") << QStringLiteral("õ") << false;
        // In a regular expression a closing dollar sign also matches just before a final newline,
        // so a check built on it would accept this name.
        QTest::newRow("trailing newline") << "a\n" << false;
    }

    void isValidIdentifier()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QCOMPARE(Tables::isValidIdentifier(name), valid);
        // The same names go through the byte array overload as UTF-8. There the letter õ is the
        // two bytes c3 b5, neither of them ASCII, so both overloads have to agree.
        QCOMPARE(Tables::isValidIdentifier(name.toUtf8()), valid);
    }

    void jsonForm()
    {
        const QJsonObject json = sampleTables().toJson().toObject();
        QCOMPARE(json.value(QLatin1String("m_table")), QJsonValue(QStringLiteral("RhkList")));
        // The time stamp keeps its milliseconds in the text form.
        QCOMPARE(json.value(QLatin1String("m_timeStamp")), QJsonValue(QStringLiteral("05.03.2024 14:07:09.250")));
        QCOMPARE(json.value(QLatin1String("m_list")),
                 parseValue(R"([{"0": "K02", "1": "Kaaries", "2": null}, {"0": "K03"}])"));
        QVERIFY(json.value(QLatin1String("m_list2")).isArray());

        // An unset table name is written as null, an unset time stamp as an empty text.
        const QJsonObject empty = Tables().toJson().toObject();
        QVERIFY(empty.value(QLatin1String("m_table")).isNull());
        QCOMPARE(empty.value(QLatin1String("m_timeStamp")), QJsonValue(QString()));
        QCOMPARE(Tables().title(), QStringLiteral("class Data::Tables"));
    }

    // What is written is read back, whatever the flags; the plain form leaves out null cells.
    void jsonRoundTrip_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("keepsNullCells");
        QTest::newRow("plain") << 0 << false;
        QTest::newRow("typed") << 1 << true;
        QTest::newRow("full typed") << 2 << true;
    }

    // Writes the sample with the flags of the row and reads it back without naming them, so
    // fromJson has to recognise each form by itself.
    void jsonRoundTrip()
    {
        QFETCH(int, flags);
        QFETCH(bool, keepsNullCells);
        const Tables tables = sampleTables();
        Tables back;
        QVERIFY(back.fromJson(tables.toJson(flags)));
        Tables expected = tables;
        // The plain form loses the note cell, whose value is null, so it is taken out of the
        // expected table too. Numbered rows need no such step, since their null cells are written.
        if (!keepsNullCells) {
            QList<QVariantHash> rows = tables.list2();
            rows.first().remove(QStringLiteral("note"));
            expected.setList2(rows);
        }
        QCOMPARE(back, expected);
        // The date returns as a QDate also from the plain form, not as text.
        QCOMPARE(back.list2().first().value(QStringLiteral("since")), QVariant(QDate(2024, 1, 1)));
    }

    // The input comes from an empty table with m_table removed. The name is kept because its key
    // is missing, while the time stamp is cleared because its key is present with an empty text.
    // The empty list adds no rows to the two already held.
    void missingKeyKeepsMember()
    {
        Tables tables = sampleTables();
        QJsonObject json = Tables().toJson().toObject();
        json.remove(QStringLiteral("m_table"));
        QVERIFY(!tables.fromJson(json));
        QCOMPARE(tables.table(), QByteArrayLiteral("RhkList"));
        QVERIFY(!tables.timeStamp().isValid());
        // Rows are added to those already held.
        QCOMPARE(tables.list().size(), 2);
        QVERIFY(!tables.fromJson(QJsonValue(QJsonArray())));
    }

    // Cells from the greatest column down; a null name stays null.
    void goldenBytes()
    {
        Tables tables;
        tables.setList(Tables::RowList{row({{0, QStringLiteral("A")}, {1, QStringLiteral("B")}})});
        // Each cell is a column number and then the text, so cell 1 with B comes before cell 0
        // with A. The numbered rows travel before the named ones.
        const QByteArray expected = QByteArray::fromHex(
            "ffffffff"                     // table, null
            "00000000" "ffffffff" "ff"     // time stamp, null
            "00000001"                     // one numbered row
            "00000002"                     //   two cells
            "00000001" "00000002" "0042"   //   column 1
            "00000000" "00000002" "0041"   //   column 0
            "00000000");                   // no named rows
        QCOMPARE(streamed(tables).toHex(), expected.toHex());
    }

    void streamRoundTrip()
    {
        const Tables tables = sampleTables();
        const Tables back = StreamBytes::streamRoundTrip(tables);
        QCOMPARE(back, tables);
        QVERIFY(back.list2().first().value(QStringLiteral("note")).isNull());
        // value() gives an invalid variant for a missing key as well, so this line is what proves
        // that the stream keeps the null cell.
        QVERIFY(back.list2().first().contains(QStringLiteral("note")));
    }

    // A short stream leaves the list being read empty.
    void truncatedStream()
    {
        const QByteArray bytes = streamed(sampleTables());
        // The named rows travel last, so the cut falls among them, after the name and both
        // numbered rows have been read.
        QDataStream in(bytes.left(bytes.size() - 10));
        in.setVersion(QDataStream::Qt_4_3);
        Tables back;
        in >> back;
        // QDataStream reports a short read through its status and does not throw, so a caller has
        // to look at it to notice the loss.
        QVERIFY(in.status() != QDataStream::Ok);
        QCOMPARE(back.table(), QByteArrayLiteral("RhkList"));
        QCOMPARE(back.list().size(), 2);
        QVERIFY(back.list2().isEmpty());
    }

    void travelsAsVariant()
    {
        Stream::QtSerializer serializer;
        const QVariant single = serializer.deserialize(serializer.serialize(QVariant::fromValue(sampleTables())));
        QCOMPARE(single.value<Tables>(), sampleTables());

        const TablesList list{sampleTables(), Tables()};
        const QVariant streamedList = serializer.deserialize(serializer.serialize(QVariant::fromValue(list)));
        // The type name shows that the variant came back holding a TablesList and not a general
        // list of variants.
        QCOMPARE(QByteArray(streamedList.typeName()), QByteArrayLiteral("Data::TablesList"));
        QCOMPARE(streamedList.value<TablesList>(), list);

        QVariant read;
        // Flag 1 writes the typed form, from which jsonToVariant restores the list with its own
        // type.
        QVERIFY(jsonToVariant(toJson(QVariant::fromValue(list), 1), read));
        QCOMPARE(read.value<TablesList>(), list);
    }
};

// This main creates a QCoreApplication and no GUI, so the test runs without a display.
QTEST_GUILESS_MAIN(TestTables)
#include "tst_tables.moc"
