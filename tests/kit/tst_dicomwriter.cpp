/*
 * Checks setDicomValue, which overwrites the value of one element inside a DICM byte array and
 * must leave it unchanged when the element cannot be written. Small helpers assemble files byte by
 * byte, so each table row can state the exact bytes before and after. A second group has the dcmtk
 * tools write a file, edits it and lets the tools read the result back. Several inputs hide the
 * bytes of the sought element inside other values, so a plain byte search would fail.
 */
#include "client/src/kit/dicomwriter.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

namespace {

// The byte order is fixed to little-endian, whatever machine the test runs on.
QByteArray le16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, reinterpret_cast<uchar *>(bytes.data()));
    return bytes;
}

// The group comes before the element, each little-endian: (0010,0020) becomes 10 00 20 00.
QByteArray tag(quint16 group, quint16 element) { return le16(group) + le16(element); }

// An element with a 16-bit length; the length given is written as it is.
QByteArray shortElement(quint16 group, quint16 element, const char *vr, const QByteArray &value, int length = -1)
{
    // The header is 8 bytes: tag, two letters of value representation and the length. A negative
    // length means the true size; any other number may disagree with the value, to build damaged
    // elements.
    return tag(group, element) + QByteArray(vr, 2) + le16(quint16(length < 0 ? value.size() : length)) + value;
}

// The form for OB, UN and the like: two zero bytes follow the value representation and the length
// has 32 bits, so the header is 12 bytes long.
QByteArray longElement(quint16 group, quint16 element, const char *vr, const QByteArray &value)
{
    return tag(group, element) + QByteArray(vr, 2) + QByteArray(2, '\0') + le32(quint32(value.size())) + value;
}

// The elements start at byte 132, after the 128-byte preamble and the four letters.
QByteArray file(const QByteArray &elements) { return QByteArray(128, '\0') + "DICM" + elements; }

const QByteArray studyDate = shortElement(0x0008, 0x0020, "DA", "20240102");
// Values have even length in DICOM: the name has 9 characters, so a space makes it 10.
const QByteArray patientName = shortElement(0x0010, 0x0010, "PN", "Tamm^Mari ");
const QByteArray birthDate = shortElement(0x0010, 0x0030, "DA", "19800101");
// Pixel data whose bytes happen to spell the Patient ID element.
const QByteArray pixels = longElement(0x7FE0, 0x0010, "OB", tag(0x0010, 0x0020) + "LO" + le16(4) + "AAAA");

// Gives an empty string when the program is not on the PATH.
QString tool(const char *name) { return QStandardPaths::findExecutable(QString::fromLatin1(name)); }

} // namespace

class DicomWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void writesElement_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray head = studyDate + patientName;
        // Five characters are padded with a space to six, the length field follows from 4 to 6,
        // and the birth date behind moves along intact.
        QTest::newRow("four to five pads to six")
            << file(head + shortElement(0x0010, 0x0020, "LO", "ABCD") + birthDate) << QByteArray("ABCDE")
            << file(head + shortElement(0x0010, 0x0020, "LO", "ABCDE ") + birthDate);
        QTest::newRow("shrink")
            << file(head + shortElement(0x0010, 0x0020, "LO", "ABCDEFGH") + birthDate) << QByteArray("XY")
            << file(head + shortElement(0x0010, 0x0020, "LO", "XY") + birthDate);
        // The name of this row matters: writesElement picks the Study Date for names that begin
        // with "date".
        QTest::newRow("date, no pad")
            << file(studyDate + patientName) << QByteArray("20241231")
            << file(shortElement(0x0008, 0x0020, "DA", "20241231") + patientName);
        QTest::newRow("empty value")
            << file(shortElement(0x0010, 0x0020, "LO", "ABCD") + birthDate) << QByteArray()
            << file(shortElement(0x0010, 0x0020, "LO", "") + birthDate);
        QTest::newRow("long old value removed whole")
            << file(shortElement(0x0010, 0x0020, "LO", QByteArray(200, 'Z')) + birthDate) << QByteArray("N1")
            << file(shortElement(0x0010, 0x0020, "LO", "N1") + birthDate);
        // An element that is there but has length 0 is not filled in.
        QTest::newRow("empty element untouched")
            << file(shortElement(0x0010, 0x0020, "LO", "") + birthDate) << QByteArray("ABCD")
            << file(shortElement(0x0010, 0x0020, "LO", "") + birthDate);
        // Writing stops after the first match; the second element keeps its value.
        QTest::newRow("first of two")
            << file(shortElement(0x0010, 0x0020, "LO", "AA") + shortElement(0x0010, 0x0020, "LO", "BB"))
            << QByteArray("CCCC")
            << file(shortElement(0x0010, 0x0020, "LO", "CCCC") + shortElement(0x0010, 0x0020, "LO", "BB"));
        // The tag alone is not enough: the value representation has to match too, and SH is not
        // LO.
        QTest::newRow("other value representation")
            << file(shortElement(0x0010, 0x0020, "SH", "ABCD")) << QByteArray("X")
            << file(shortElement(0x0010, 0x0020, "SH", "ABCD"));
        QTest::newRow("32-bit length untouched")
            << file(longElement(0x0010, 0x0020, "UN", "ABCD")) << QByteArray("X")
            << file(longElement(0x0010, 0x0020, "UN", "ABCD"));
        // The match lies inside a value, so the search has to step from element to element by
        // their lengths.
        QTest::newRow("key inside pixel data")
            << file(studyDate + pixels) << QByteArray("X") << file(studyDate + pixels);
        // The decoy is 10 bytes long and comes first. It has to be skipped by its 32-bit length to
        // reach the real element behind it.
        QTest::newRow("element behind other values")
            << file(longElement(0x0009, 0x1001, "OB", tag(0x0010, 0x0020) + "LO" + le16(2) + "QQ")
                    + shortElement(0x0010, 0x0020, "LO", "ABCD"))
            << QByteArray("NEW1")
            << file(longElement(0x0009, 0x1001, "OB", tag(0x0010, 0x0020) + "LO" + le16(2) + "QQ")
                    + shortElement(0x0010, 0x0020, "LO", "NEW1"));
        // 100 zeros, the 12-byte element and 16 zeros make up the 128 bytes of the preamble, so
        // the key is in a place where no elements are looked for.
        QTest::newRow("key only before byte 132")
            << (QByteArray(100, '\0') + shortElement(0x0010, 0x0020, "LO", "ABCD") + QByteArray(16, '\0') + "DICM"
                + studyDate)
            << QByteArray("X")
            << (QByteArray(100, '\0') + shortElement(0x0010, 0x0020, "LO", "ABCD") + QByteArray(16, '\0') + "DICM"
                + studyDate);
        // The data ends after the value representation, before any length could be read.
        QTest::newRow("short buffer")
            << file(tag(0x0010, 0x0020) + "LO") << QByteArray("X") << file(tag(0x0010, 0x0020) + "LO");
        // The length claims 40 bytes but two are left. The old value is taken to reach the end of
        // the data, and the new one is padded from 3 to 4.
        QTest::newRow("old value past the end")
            << file(shortElement(0x0010, 0x0020, "LO", "AB", 40)) << QByteArray("XYZ")
            << file(shortElement(0x0010, 0x0020, "LO", "XYZ "));
        // An odd 65535 would be padded to 65536, which does not fit the 16-bit length field, so
        // nothing is written.
        QTest::newRow("too long for 16 bits")
            << file(shortElement(0x0010, 0x0020, "LO", "AB")) << QByteArray(65535, 'x')
            << file(shortElement(0x0010, 0x0020, "LO", "AB"));
    }

    void writesElement()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, value);
        QFETCH(QByteArray, after);
        // Every row writes the Patient ID, except the one that writes the Study Date.
        const bool date = QByteArray(QTest::currentDataTag()).startsWith("date");
        // The value is written in place, so the edit is made on a copy of the row's data.
        QByteArray data = before;
        setDicomValue(date ? 0x0008 : 0x0010, 0x0020, date ? "DA" : "LO", data, value);
        QCOMPARE(data, after);
    }

    // Clearing a value cannot be undone by writing again: the second call finds length 0 and
    // leaves the element as it is.
    void emptiedElementStaysEmpty()
    {
        QByteArray data = file(shortElement(0x0010, 0x0020, "LO", "ABCD") + birthDate);
        setDicomValue(0x0010, 0x0020, "LO", data, QByteArray());
        setDicomValue(0x0010, 0x0020, "LO", data, QByteArray("NEW"));
        QCOMPARE(data, file(shortElement(0x0010, 0x0020, "LO", "") + birthDate));
    }

    // Files written by an independent DICOM toolkit: sequences of both length forms, a private
    // binary value and pixel data that hold the Patient ID's bytes.
    void filesFromToolkit_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("changes");
        QTest::newRow("undefined lengths") << QStringList{"+te", "-e"} << true;
        QTest::newRow("explicit lengths") << QStringList{"+te", "+e"} << true;
        // In implicit VR the elements carry no value representation to compare, so all three
        // writes must leave the file byte for byte the same.
        QTest::newRow("implicit VR data set") << QStringList{"+ti"} << false;
    }

    void filesFromToolkit()
    {
        QFETCH(QStringList, options);
        QFETCH(bool, changes);
        const QString dump2dcm = tool("dump2dcm");
        const QString dcmdump = tool("dcmdump");
        QVERIFY2(!dump2dcm.isEmpty() && !dcmdump.isEmpty(), "dcmtk is missing: run scripts/install-deps");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile dump(dir.filePath(QStringLiteral("study.dump")));
        QVERIFY(dump.open(QIODevice::WriteOnly));
        // The nested INNER1 has the same tag as the outer Patient ID and comes first, so a search
        // that went into sequences would change the wrong one. The private value and the pixel
        // words spell the key as well; as little-endian words 0010 0020 4f4c are the bytes 10 00
        // 20 00 4c 4f.
        dump.write("(0008,0020) DA [20240102]\n"
                   "(0008,0060) CS [CR]\n"
                   "(0008,1115) SQ (Sequence with undefined length #=1)\n"
                   "  (fffe,e000) na (Item with undefined length #=1)\n"
                   "    (0010,0020) LO [INNER1]\n"
                   "  (fffe,e00d) na (ItemDelimitationItem)\n"
                   "(fffe,e0dd) na (SequenceDelimitationItem)\n"
                   "(0009,0010) LO [ZUVELO]\n"
                   "(0009,1001) OB 10\\00\\20\\00\\4c\\4f\\04\\00\\41\\41\\41\\41\n"
                   "(0010,0010) PN [Tamm^Mari]\n"
                   "(0010,0020) LO [ABCD]\n"
                   "(0010,0030) DA [19800101]\n"
                   "(7fe0,0010) OW 0010\\0020\\4f4c\\0004\\4141\\4141\n");
        // Closing writes out the buffered text before the tool reads the file.
        dump.close();
        const QString original = dir.filePath(QStringLiteral("study.dcm"));
        QProcess make;
        make.start(dump2dcm, options + QStringList{dump.fileName(), original});
        // This also fails when the program could not be started, not just after the 60 seconds.
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        QFile in(original);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray before = in.readAll();
        QByteArray data = before;
        setDicomValue(0x0010, 0x0020, "LO", data, "38001010001");
        setDicomValue(0x0008, 0x0020, "DA", data, "20241231");
        setDicomValue(0x0008, 0x0060, "CS", data, "IO");
        if (!changes) {
            QCOMPARE(data, before);
            return;
        }
        // The id grows from 4 to 12 bytes, its 11 digits padded by one. The date keeps its 8 bytes
        // and the modality its 2, so the file grows by 8.
        QCOMPARE(data.size(), before.size() + 8);

        const QString edited = dir.filePath(QStringLiteral("edited.dcm"));
        QFile out(edited);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(data);
        out.close();
        QProcess read;
        read.start(dcmdump, {QStringLiteral("-q"), edited});
        QVERIFY(read.waitForFinished(60000));
        QCOMPARE(read.exitCode(), 0);
        const QString text = QString::fromLatin1(read.readAllStandardOutput());
        // In multiline mode ^ matches at every line start, so the indentation tells the outer
        // Patient ID from the one nested four spaces deep.
        const auto has = [&](const char *pattern) {
            return QRegularExpression(QString::fromLatin1(pattern), QRegularExpression::MultilineOption)
                .match(text)
                .hasMatch();
        };
        // The optional space is the padding, which may show up in the dump.
        QVERIFY2(has("^\\(0010,0020\\) LO \\[38001010001 ?\\]"), qPrintable(text));
        QVERIFY2(has("^    \\(0010,0020\\) LO \\[INNER1\\]"), qPrintable(text));
        QVERIFY2(has("^\\(0008,0020\\) DA \\[20241231\\]"), qPrintable(text));
        QVERIFY2(has("^\\(0008,0060\\) CS \\[IO\\]"), qPrintable(text));
        // Four backslashes in the source are two in the pattern and match the single one that
        // separates values in the dump.
        QVERIFY2(has("^\\(0009,1001\\) OB 10\\\\00\\\\20\\\\00\\\\4c\\\\4f\\\\04\\\\00\\\\41\\\\41\\\\41\\\\41"),
                 qPrintable(text));
        QVERIFY2(has("^\\(7fe0,0010\\) OW 0010\\\\0020\\\\4f4c\\\\0004\\\\4141\\\\4141"), qPrintable(text));
        QVERIFY2(has("^\\(0010,0030\\) DA \\[19800101\\]"), qPrintable(text));
    }
};

QTEST_MAIN(DicomWriterTest)
#include "tst_dicomwriter.moc"
