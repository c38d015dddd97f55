/*
 * Checks CsvReader in two ways: parseLine splits one semicolon-separated line as a pure function,
 * while atEnd and readRow pull whole rows from a QIODevice decoded with a named codec. The table
 * of lines fixes the quoting rules. The row tests put bytes into a QBuffer, which must be open
 * before the reader can use it, and loop on atEnd.
 */
#include "client/src/kit/csvreader.h"

#include <QBuffer>
#include <QTextCodec>
#include <QtTest>

class CsvReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("three fields") << "a;b;c" << QStringList{"a", "b", "c"};
        // A separator at the end closes the last field and opens no new one, so "a;b;" has two
        // fields and ";;" below has two empty ones, not three.
        QTest::newRow("trailing separator") << "a;b;" << QStringList{"a", "b"};
        QTest::newRow("quoted separator") << "\"x;y\";z" << QStringList{"x;y", "z"};
        QTest::newRow("empty middle") << "a;;b" << QStringList{"a", "", "b"};
        QTest::newRow("leading separator") << ";a" << QStringList{"", "a"};
        QTest::newRow("empty quotes") << "\"\";x" << QStringList{"", "x"};
        // An empty line is one empty field, not an empty list.
        QTest::newRow("empty line") << "" << QStringList{""};
        QTest::newRow("doubled quote") << "\"AS \"\"Hammas\"\"\";5" << QStringList{"AS \"Hammas\"", "5"};
        QTest::newRow("doubled quote at end") << "\"a\"\"\"" << QStringList{"a\""};
        QTest::newRow("no trimming") << " a ; b" << QStringList{" a ", " b"};
        QTest::newRow("quote inside unquoted field") << "a\"b;c" << QStringList{"a\"b", "c"};
        // A quote that never closes is kept as plain text, and the separator after it splits as
        // usual.
        QTest::newRow("unclosed quote") << "\"ab;c" << QStringList{"\"ab", "c"};
        QTest::newRow("text after closing quote") << "\"ab\"c;d" << QStringList{"abc", "d"};
        QTest::newRow("only separators") << ";;" << QStringList{"", ""};
    }

    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(CsvReader::parseLine(line), fields);
    }

    void readsRowsOfLatin9File()
    {
        const QString text = QStringLiteral("Nimi;Summa\r\n\"Õun; äöü\";12,50 €\n\nšž;ŠŽ\n");
        QByteArray bytes = QTextCodec::codecForName("ISO 8859-15")->fromUnicode(text);
        // The euro sign is one byte in this code page.
        QVERIFY(bytes.contains('\xA4'));
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        CsvReader reader(&buffer, "ISO 8859-15");
        QList<QStringList> rows;
        while (!reader.atEnd())
            rows.append(reader.readRow());
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(0), (QStringList{"Nimi", "Summa"}));
        QCOMPARE(rows.at(1), (QStringList{QStringLiteral("Õun; äöü"), QStringLiteral("12,50 €")}));
        // The blank line in the file is a row of its own, which is why four rows are expected.
        QCOMPARE(rows.at(2), QStringList{QString()});
        QCOMPARE(rows.at(3), (QStringList{QStringLiteral("šž"), QStringLiteral("ŠŽ")}));
        // Reading past the end looks just like a blank line, so callers have to ask atEnd() first.
        QCOMPARE(reader.readRow(), QStringList{QString()});
    }

    // A quoted field may hold LF, CR and CR LF; the row goes on until its quote closes.
    void quotedLineBreaksStayInTheField()
    {
        QByteArray bytes("a;\"one\ntwo\";b;\r\n\"x\r\ny\";\"\"\"q\"\"\r\";\nlast;\n");
        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        CsvReader reader(&buffer, "UTF-8");
        QCOMPARE(reader.readRow(), (QStringList{"a", "one\ntwo", "b"}));
        // In the second field the doubled quotes turn into single ones, and the CR before the
        // closing quote is content.
        QCOMPARE(reader.readRow(), (QStringList{"x\r\ny", "\"q\"\r"}));
        QCOMPARE(reader.readRow(), QStringList{"last"});
        QVERIFY(reader.atEnd());
    }

    void noRowsFromUnreadableOrUnknown()
    {
        QByteArray bytes("a;b\n");
        // This buffer is never opened, so the reader reports the end at once.
        QBuffer closed(&bytes);
        CsvReader unreadable(&closed, "ISO 8859-15");
        QVERIFY(unreadable.atEnd());

        QBuffer buffer(&bytes);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        CsvReader unknown(&buffer, "no-such-codec");
        QVERIFY(unknown.atEnd());
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(CsvReaderTest)
#include "tst_csvreader.moc"
