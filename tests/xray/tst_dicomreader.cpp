// The one DICOM reader over files made at test time: the 132-byte rule, elements of both
// transfer syntaxes read by dcmtk (never out of another value), the person-name rendering and
// the DICOM files of a removable-media folder; the image-bank participants' checks and the
// program's e-mail check.

#include "client/src/dicom/dicomfile.h"
#include "client/src/dicom/dicomnesting.h"
#include "client/src/kit/emailaddress.h"
#include "client/src/pictures/pildipankdocinput.h"
#include "tests/support/deepdicom.h"
#include "tests/support/dicomdir.h"
#include "tests/support/dicompadding.h"
#include "tests/xray/dicomfixture.h"

#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrobow.h>

#include <QBuffer>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Builds sample files, reads them back through the Dicom functions and compares each result with a
// fixed value. The free helpers write or patch a file and report failure by their return value, so
// the calling slot fails at once. The initTestCase slot first fills one temporary folder, shared
// by the whole class, with files that later slots open by bare name; other slots add their own
// files there or use a medium folder of their own. Most slots come in pairs, a _data slot that
// lists the rows and a slot of the same name that runs once for each row. The last slots leave
// DICOM aside and check a form widget and an address function.
const char *const BaseDump = "(0008,0016) UI =CTImageStorage\n"
                             "(0008,0018) UI [1.2.3.4.%1]\n"
                             "(0008,0060) CS [CT]\n"
                             "(0010,0010) PN [Tamm^Mari]\n"
                             "(0020,000d) UI [1.2.9]\n"
                             "(0020,000e) UI [1.2.3]\n";

// An unreadable file and an empty one both give an empty array, so a caller that must tell them
// apart has to check for itself; nestingDepth() does so before it trusts its row.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads one element through the device overload of readDicomTag. A file that does not open gives a
// marker text instead of an empty array, because empty already means that the element was not
// found or the file was refused.
QByteArray tagOf(const QString &path, quint16 group, quint16 element, const char *vr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return Dicom::readDicomTag(group, element, vr, file);
}

// A file whose Patient's Name holds the given bytes, under a Specific Character Set (none when null).
bool writeNamed(const QString &path, const QByteArray &characterSet, const QByteArray &name)
{
    // The name goes in as raw bytes, already encoded by the caller; nothing here checks that they
    // fit the character set named beside them. That lets a row store bytes which its set cannot
    // decode.
    DcmFileFormat file;
    DcmDataset *set = file.getDataset();
    set->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    set->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.99.7");
    // Tests for null and not for empty: QByteArray() leaves the element out, while QByteArray("")
    // writes it with no value. The rows "absent is Latin-1" and "empty is Latin-1" differ in just
    // this.
    if (!characterSet.isNull())
        set->putAndInsertString(DCM_SpecificCharacterSet, characterSet.constData());
    // The value is passed as a C string and ends at its first NUL, so a name handed to this helper
    // must not contain one.
    set->putAndInsertString(DCM_PatientName, name.constData());
    set->putAndInsertString(DCM_PatientID, "49403136526");
    set->putAndInsertString(DCM_Modality, "IO");
    return file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).good();
}

// Patient's Name and Patient ID stored as UN, as some writers convert an implicit-VR data set,
// under the explicit-VR RLE Lossless syntax.
bool writeUnknownVr(const QString &path)
{
    // Saves under explicit VR little endian first, then changes the transfer syntax UID in the
    // written bytes, so that dcmtk is not asked to write RLE itself.
    DcmFileFormat file;
    DcmDataset *set = file.getDataset();
    set->putAndInsertString(DCM_SOPClassUID, UID_SecondaryCaptureImageStorage);
    set->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.99.8");
    set->putAndInsertString(DCM_Modality, "OT");
    // Both values have an even length, as DICOM asks: the name has 18 bytes, and the 11 digits get
    // a trailing blank to make 12. The readers are later expected to drop that blank.
    const QList<QPair<DcmTagKey, QByteArray>> unknown = {{DCM_PatientName, "Lastname^Firstname"},
                                                         {DCM_PatientID, "38001010008 "}};
    for (const auto &element : unknown) {
        // An element built by hand keeps the VR it is given, here UN; putAndInsertString would
        // take the VR from the dictionary instead.
        auto *value = new DcmOtherByteOtherWord(DcmTag(element.first, EVR_UN));
        value->putUint8Array(reinterpret_cast<const Uint8 *>(element.second.constData()), Uint32(element.second.size()));
        // The data set owns the element once it is inserted, so it is not deleted here.
        set->insert(value);
    }
    if (file.saveFile(QFile::encodeName(path).constData(), EXS_LittleEndianExplicit).bad())
        return false;
    QFile written(path);
    if (!written.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = written.readAll();
    // The UID has 19 characters and one NUL pad, 20 bytes in all. The size has to be given, since
    // a QByteArray made from the bare literal would stop at the NUL and the pad would not be
    // matched.
    const QByteArray explicitLe("1.2.840.10008.1.2.1\0", 20);
    // The first match is the one in the meta group, which stands before the data set.
    const int at = bytes.indexOf(explicitLe);
    if (at < 0)
        return false;
    // Old and new UID are both 20 bytes long, so the element's length, the group length and the
    // place of everything behind them stay right.
    bytes.replace(at, explicitLe.size(), QByteArray("1.2.840.10008.1.2.5\0", 20));
    // readAll() left the position at the end, hence the seek. The bytes written are as many as
    // those read, so nothing of the old file remains behind them.
    return written.seek(0) && written.write(bytes) == bytes.size();
}

// A file as dcmtk writes it: `depth` Content Sequences one in the other, each item with a text,
// in the syntax given (lengths defined or not), with native pixel data or, under a JPEG syntax,
// encapsulated fragments (written as they are: no codec is asked).
QByteArray writtenByDcmtk(const QString &folder, E_TransferSyntax syntax, int depth, E_EncodingType lengths)
{
    // Any failure gives an empty array, which becomes the row's file and fails the emptiness check
    // in nestingDepth(). A depth of 0 skips the loop and gives a file without a sequence.
    DcmFileFormat file;
    DcmDataset *set = file.getDataset();
    set->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
    set->putAndInsertString(DCM_SOPInstanceUID, "1.2.826.0.1.3680043.10.99.77");
    set->putAndInsertString(DCM_Modality, "CT");
    set->putAndInsertString(DCM_PatientID, "49403136526");
    // Moves one level down with each turn of the loop: the item just made becomes the holder of
    // the next sequence. With depth 4, the fourth item lies in the third, and so on up to the data
    // set.
    DcmItem *holder = set;
    for (int level = 0; level < depth; ++level) {
        DcmItem *item = nullptr;
        // Each holder is new and has no Content Sequence yet, so the call creates the sequence and
        // its first item. The holder owns both; item is just a pointer into the tree.
        if (holder->findOrCreateSequenceItem(DCM_ContentSequence, item).bad() || !item)
            return QByteArray();
        item->putAndInsertString(DCM_TextValue, "sisu");
        holder = item;
    }
    set->putAndInsertUint16(DCM_Rows, 2);
    set->putAndInsertUint16(DCM_Columns, 2);
    // Asked of dcmtk's own table of syntaxes, so that a syntax added to the rows takes the right
    // branch without a change here.
    const bool encapsulated = DcmXfer(syntax).isEncapsulated();
    if (encapsulated) {
        auto *pixels = new DcmPixelData(DCM_PixelData);
        auto *fragments = new DcmPixelSequence(DcmTag(DCM_PixelData, EVR_OB));
        // The first item of encapsulated pixel data is the offset table. It may be empty but must
        // be there, or the fragment after it would be taken for the table.
        fragments->insert(new DcmPixelItem(DcmTag(DCM_Item, EVR_OB)));
        auto *fragment = new DcmPixelItem(DcmTag(DCM_Item, EVR_OB));
        // The fragment begins with the four bytes of a little-endian item tag. A scan that looked
        // inside fragments would count a level here that does not exist.
        const Uint8 jpeg[] = {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xD8, 0xFF, 0xD9};
        fragment->putUint8Array(jpeg, sizeof jpeg);
        fragments->insert(fragment);
        // The pixel element takes over the fragments, and the data set in turn takes over the
        // element, so neither is deleted here.
        pixels->putOriginalRepresentation(syntax, nullptr, fragments);
        set->insert(pixels);
    } else {
        // Begins with the same item tag bytes as the fragment above, here in native pixel data: a
        // scan must step over the value by its length and not look into it.
        const Uint8 native[] = {0xFE, 0xFF, 0x00, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF};
        set->putAndInsertUint8Array(DCM_PixelData, native, sizeof native);
    }
    // One fixed name, overwritten by each call. That is why the bytes are returned and not the
    // path: rows are built one after the other, and a path would lead them all to the last file.
    const QString path = QDir(folder).filePath(QStringLiteral("written.dcm"));
    // The lengths argument decides whether sequences and items carry their size or end with a
    // delimiter. The nesting scan has to follow both forms.
    if (file.saveFile(QFile::encodeName(path).constData(), syntax, lengths, EGL_recalcGL, EPD_noChange, 0, 0,
                      EWM_fileformat)
            .bad())
        return QByteArray();
    return readFile(path);
}

// QtTest runs initTestCase before the other slots, and before each test slot the one named like it
// with _data. A slot without such a partner runs once. The files made in initTestCase are shared,
// so a slot must not change them: it works on a copy or under a name of its own.
class TestDicomReader : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object and is removed with its contents when that is destroyed.
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Writes the files long200, long300, implicit, planted, tiny and lower. The order matters at
    // one place: lower is made from the bytes of implicit. A failed check here makes QtTest skip
    // the test slots.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The %1 in the dump stands in the SOP Instance UID. Each file gets another number, so no
        // two files of this slot claim to be the same object. It has to be filled in before
        // further text is appended.
        const QString base = QString::fromLatin1(BaseDump);
        QString a(300, QLatin1Char('A'));
        // 200 and 300 bytes: lengths C8 00 and 2C 01.
        QCOMPARE(dumpToDicom(m_dir.path(), "long200",
                             base.arg(1) + QStringLiteral("(0010,0020) LO [%1]\n").arg(QString(200, QLatin1Char('7')))),
                 QString());
        // 300 is 0x012C. A reader that took just the low byte of the length would return 0x2C,
        // that is 44 characters; for the file above, one that took 0xC8 as a signed byte would get
        // -56.
        QCOMPARE(dumpToDicom(m_dir.path(), "long300", base.arg(2) + QStringLiteral("(0010,0020) LO [%1]\n").arg(a)),
                 QString());
        QCOMPARE(dumpToDicom(m_dir.path(), "implicit", base.arg(3) + QStringLiteral("(0010,0020) LO [48001010005]\n"),
                             QStringLiteral("+ti")),
                 QString());
        // No patient identifier, but its explicit-VR header planted in the pixel data.
        QCOMPARE(dumpToDicom(m_dir.path(), "planted",
                             base.arg(4) + QStringLiteral("(7fe0,0010) OB 10\\00\\20\\00\\4c\\4f\\06\\00\\46\\41\\4b\\45\\31\\32\n")),
                 QString());
        QFile tiny(path("tiny"));
        QVERIFY(tiny.open(QIODevice::WriteOnly));
        // 128 + 3 = 131 bytes, one short of preamble and marker together, so a reader that fetched
        // the marker without checking the size would run past the end.
        tiny.write(QByteArray(128, '\0') + "DIC");
        tiny.close();
        QFile lower(path("lower"));
        QVERIFY(lower.open(QIODevice::WriteOnly));
        // The marker stands at offset 128, after the preamble. Four bytes replace four, so the
        // data set behind them stays whole and the case of the marker is the sole difference from
        // implicit.
        lower.write(readFile(path("implicit")).replace(128, 4, "dicm"));
        lower.close();
    }

    void recognition_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dicom");
        QTest::newRow("under 132 bytes") << "tiny" << false;
        QTest::newRow("lower-case marker") << "lower" << false;
        QTest::newRow("missing") << "absent" << false;
        QTest::newRow("explicit VR") << "long200" << true;
        QTest::newRow("implicit VR") << "implicit" << true;
    }
    // For the rows that are not DICOM the element is asked for too. The file lower still holds a
    // modality behind its marker, so an empty result shows that the reader stops at the marker and
    // does not go on to find the value.
    void recognition()
    {
        QFETCH(QString, name);
        QFETCH(bool, dicom);
        QCOMPARE(Dicom::isDicomFile(path(name)), dicom);
        if (!dicom)
            QCOMPARE(tagOf(path(name), 0x0008, 0x0060, "CS"), name == "absent" ? QByteArray("<unreadable>") : QByteArray());
    }

    void elements_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("element");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("200 bytes whole") << "long200" << 0x0010 << 0x0020 << QByteArray(200, '7');
        QTest::newRow("300 bytes whole") << "long300" << 0x0010 << 0x0020 << QByteArray(300, 'A');
        // The 11 digits are padded to 12 bytes on the disk; the expected value has 11, so the pad
        // blank must not come back.
        QTest::newRow("implicit VR") << "implicit" << 0x0010 << 0x0020 << QByteArray("48001010005");
        // elements() asks for every row with "LO", though modality is a CS element. The value is
        // expected all the same: the VR handed in need not match the element's own.
        QTest::newRow("implicit modality") << "implicit" << 0x0008 << 0x0060 << QByteArray("CT");
        // An empty result is right here: the file has no patient identifier as an element, just
        // bytes inside the pixel data that look like one. A plain search for the tag pattern would
        // return them.
        QTest::newRow("not out of pixel data") << "planted" << 0x0010 << 0x0020 << QByteArray();
        QTest::newRow("absent") << "long200" << 0x0008 << 0x0020 << QByteArray();
    }
    void elements()
    {
        QFETCH(QString, name);
        QFETCH(int, group);
        QFETCH(int, element);
        QFETCH(QByteArray, value);
        QCOMPARE(tagOf(path(name), quint16(group), quint16(element), "LO"), value);
        // The byte-array form and a device that is no file read the same.
        const QByteArray bytes = readFile(path(name));
        QCOMPARE(Dicom::readDicomTag(quint16(group), quint16(element), "LO", bytes), value);
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(Dicom::readDicomTag(quint16(group), quint16(element), "LO", buffer), value);
        // The reader works on the caller's device, so this makes sure that the bytes behind it are
        // unchanged afterwards.
        QCOMPARE(copy, bytes);
    }

    void paddedUid()
    {
        // dcmtk pads an odd UID with one NUL byte on the disk.
        const QByteArray bytes = readFile(path("long200"));
        // Five characters and one NUL make 6 bytes. The SOP Instance UID begins with the same five
        // characters but goes on with a dot, so it cannot satisfy this check by accident.
        QVERIFY(bytes.contains(QByteArray("1.2.3\0", 6)));
        QCOMPARE(Dicom::readDicomTag(0x0020, 0x000E, "UI", bytes), QByteArray("1.2.3"));
        // 120 bytes end inside the 128-byte preamble. There is no marker to find, and the result
        // is empty instead of a read past the end.
        QCOMPARE(Dicom::readDicomTag(0x0020, 0x000E, "UI", bytes.left(120)), QByteArray());
    }

    // Devices that pad a text of odd length with NUL where the standard pads with a space: every
    // text comes without it, in either transfer syntax, while the raw value keeps its bytes.
    void nulPaddedTexts_data()
    {
        QTest::addColumn<QString>("options");
        QTest::newRow("explicit VR") << "+te";
        QTest::newRow("implicit VR") << "+ti";
    }
    void nulPaddedTexts()
    {
        QFETCH(QString, options);
        // "+te" and "+ti" give the names nulpaddedte and nulpaddedti, so the second row does not
        // overwrite the file of the first.
        const QString name = QStringLiteral("nulpadded") + options.mid(1);
        const QString dump = QString::fromLatin1(BaseDump).arg(options == QLatin1String("+ti") ? 11 : 10)
                             + QStringLiteral("(0008,0070) LO [COMUNIX]\n(0008,0080) LO [ASSURANCETOURIX]\n"
                                              "(0010,0020) LO [48001010005]\n");
        QCOMPARE(dumpToDicom(m_dir.path(), name, dump, options), QString());
        // All four texts have an odd length (7, 15, 11 and 9 characters), so each has one pad byte
        // in the file. A text of even length would have none to replace.
        QVERIFY(padWithNul(path(name), {"COMUNIX", "ASSURANCETOURIX", "48001010005", "Tamm^Mari"}));
        const Dicom::File file(path(name));
        QVERIFY(file.isOpen());
        QCOMPARE(file.element(0x0008, 0x0070), QStringLiteral("COMUNIX"));
        QCOMPARE(file.element(0x0008, 0x0080), QStringLiteral("ASSURANCETOURIX"));
        QCOMPARE(file.element(0x0010, 0x0020), QStringLiteral("48001010005"));
        QCOMPARE(file.patientName(), QStringLiteral("Mari Tamm"));
        QFile device(path(name));
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(Dicom::dicomPatientName(device), QStringLiteral("Mari Tamm"));
        const QByteArray raw = tagOf(path(name), 0x0010, 0x0020, "LO");
        // 11 digits and the NUL, 12 bytes. The tag functions hand out the stored value and leave
        // the clean-up to valueText(), which is what the next line checks.
        QCOMPARE(raw, QByteArray("48001010005\0", 12));
        QCOMPARE(Dicom::valueText(raw), QStringLiteral("48001010005"));
    }

    void valueText_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("CT") << "CT";
        QTest::newRow("NUL pad") << QByteArray("1.2.3\0", 6) << "1.2.3";
        // 11 digits, a blank and a NUL. The value has to be cut at the NUL before it is trimmed;
        // trimming first would stop at the NUL, which is not white space, and leave the blank in
        // the text.
        QTest::newRow("space, then NUL") << QByteArray("48001010005 \0", 13) << "48001010005";
        // The size 5 is given because a QByteArray made from the literal alone would end at the
        // NUL, and the row would no longer test anything behind it.
        QTest::newRow("up to the first NUL") << QByteArray("AB\0CD", 5) << "AB";
        QTest::newRow("white space") << QByteArray(" COMUNIX \t") << "COMUNIX";
        // The escape \xe4 ends at the g because that is no hexadecimal digit. With a letter from a
        // to f after it, the compiler would read one longer escape.
        QTest::newRow("Latin-1") << QByteArray("M\xe4gi") << QStringLiteral("Mägi");
        QTest::newRow("NUL only") << QByteArray("\0", 1) << "";
    }
    void valueText()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QCOMPARE(Dicom::valueText(value), text);
    }

    void pattern()
    {
        // Group and element are each written low byte first, so 0x0010 becomes 10 00 and 0x7FE0
        // becomes E0 7F; the two letters of the VR follow. The size 6 is given because of the zero
        // bytes inside.
        QCOMPARE(Dicom::dicomTagPattern(0x0010, 0x0020, "LO"), QByteArray("\x10\x00\x20\x00LO", 6));
        QCOMPARE(Dicom::dicomTagPattern(0x7FE0, 0x0010, "OB"), QByteArray("\xE0\x7F\x10\x00OB", 6));
    }

    void personName_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("family and given") << "Tamm^Mari" << "Mari Tamm";
        // The stored order is family, given, middle, prefix, suffix. The shown order is prefix,
        // given, middle, family, and then the suffix after a comma.
        QTest::newRow("five components") << "Tamm^Mari^Liis^Dr^Jr" << "Dr Mari Liis Tamm, Jr";
        // The suffix is expected to show when there are exactly five components. With a sixth,
        // both the fifth and the sixth are left out, while the prefix stays.
        QTest::newRow("six components drop the suffix") << "Tamm^Mari^Liis^Dr^Jr^X" << "Dr Mari Liis Tamm";
        QTest::newRow("family alone") << "Tamm" << "Tamm";
        // Two components are joined as given name, blank, family name even when the given name is
        // empty, which leaves a blank in front. Code that compares or sorts shown names has to
        // reckon with it.
        QTest::newRow("empty given name keeps its blank") << "Tamm^" << " Tamm";
        // Unlike an empty given name, an empty middle name, prefix or suffix adds neither a blank
        // nor a comma.
        QTest::newRow("empty middle, prefix and suffix dropped") << "Tamm^Mari^^^" << "Mari Tamm";
    }
    void personName()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(Dicom::displayName(value), shown);
    }

    void patientNameOfDevice()
    {
        QFile file(path("implicit"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(Dicom::dicomPatientName(file), QStringLiteral("Mari Tamm"));
        QFile none(path("tiny"));
        QVERIFY(none.open(QIODevice::ReadOnly));
        // The file opens but is too short to be DICOM, so the name is empty. QCOMPARE takes a null
        // and an empty QString as equal, so this does not tell the two apart.
        QCOMPARE(Dicom::dicomPatientName(none), QString());
    }

    // Names as devices write them: each in its own character set, encoded here by Qt's codecs;
    // bytes the set cannot decode are shown as U+FFFD, never as another letter.
    void characterSets_data()
    {
        QTest::addColumn<QByteArray>("characterSet");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QString>("shown");
        // The given name has a blank in it, which must stay: the caret alone divides the
        // components. The letters include some that Latin-1 lacks, which is why the Latin-1 rows
        // use other names.
        const QString estonian = QStringLiteral("Šõžäöü^Žanna Õie");
        const QString estonianShown = QStringLiteral("Žanna Õie Šõžäöü");
        QTest::newRow("Latin-1") << QByteArray("ISO_IR 100") << QByteArray("ISO-8859-1")
                                 << QStringLiteral("Mägi^Jüri Õnne") << QByteArray() << QStringLiteral("Jüri Õnne Mägi");
        QTest::newRow("absent is Latin-1") << QByteArray() << QByteArray("ISO-8859-1") << QStringLiteral("Mägi^Jüri")
                                           << QByteArray() << QStringLiteral("Jüri Mägi");
        QTest::newRow("empty is Latin-1") << QByteArray("") << QByteArray("ISO-8859-1") << QStringLiteral("Mägi^Jüri")
                                          << QByteArray() << QStringLiteral("Jüri Mägi");
        QTest::newRow("Latin-4") << QByteArray("ISO_IR 110") << QByteArray("ISO-8859-4") << estonian << QByteArray()
                                 << estonianShown;
        QTest::newRow("Latin-9") << QByteArray("ISO_IR 203") << QByteArray("ISO-8859-15") << estonian << QByteArray()
                                 << estonianShown;
        QTest::newRow("Latin-2") << QByteArray("ISO_IR 101") << QByteArray("ISO-8859-2")
                                 << QStringLiteral("Šťastný^Žofie") << QByteArray() << QStringLiteral("Žofie Šťastný");
        QTest::newRow("UTF-8") << QByteArray("ISO_IR 192") << QByteArray("UTF-8") << estonian << QByteArray()
                               << estonianShown;
        QTest::newRow("Cyrillic") << QByteArray("ISO_IR 144") << QByteArray("ISO-8859-5")
                                  << QStringLiteral("Иванова^Алёна") << QByteArray() << QStringLiteral("Алёна Иванова");
        QTest::newRow("Greek") << QByteArray("ISO_IR 126") << QByteArray("ISO-8859-7")
                               << QStringLiteral("Διονυσίου^Ελένη") << QByteArray() << QStringLiteral("Ελένη Διονυσίου");
        QTest::newRow("GB18030") << QByteArray("GB18030") << QByteArray("GB18030") << QStringLiteral("王^小东")
                                 << QByteArray() << QStringLiteral("小东 王");
        // The extra byte is appended after encoding, since no encoder would produce it. It ends up
        // behind the given name, and the given name is shown first, so its U+FFFD stands in the
        // middle of the shown text.
        QTest::newRow("UTF-8, a broken byte") << QByteArray("ISO_IR 192") << QByteArray("UTF-8")
                                              << QStringLiteral("Tamm^Žanna") << QByteArray("\xff")
                                              << QStringLiteral("Žanna\uFFFD Tamm");
        // 0xC5 opens a two-byte character in UTF-8, and no second byte follows. One U+FFFD is
        // expected for it, and the letters before it stay as they were.
        QTest::newRow("UTF-8, a cut character") << QByteArray("ISO_IR 192") << QByteArray("UTF-8")
                                                << QStringLiteral("Tamm^Õie") << QByteArray("\xc5")
                                                << QStringLiteral("Õie\uFFFD Tamm");
        // 0xAE has no letter in ISO 8859-7.
        QTest::newRow("Greek, an undefined byte") << QByteArray("ISO_IR 126") << QByteArray("ISO-8859-7")
                                                  << QStringLiteral("Παππά^Ελένη") << QByteArray("\xae")
                                                  << QStringLiteral("Ελένη\uFFFD Παππά");
        // With a set that is not known, the ASCII letters are kept and each byte above 0x7F
        // becomes U+FFFD. This differs from an absent or empty set, which is read as Latin-1.
        QTest::newRow("a set nobody knows") << QByteArray("ISO_IR 999") << QByteArray("ISO-8859-1")
                                            << QStringLiteral("Mägi^Jüri") << QByteArray()
                                            << QStringLiteral("J\uFFFDri M\uFFFDgi");
    }
    void characterSets()
    {
        QFETCH(QByteArray, characterSet);
        QFETCH(QByteArray, codec);
        QFETCH(QString, name);
        QFETCH(QByteArray, extra);
        QFETCH(QString, shown);
        // Qt owns the codec, so it is not deleted. The pointer is null when this build of Qt lacks
        // the codec, and the row then fails on the next line instead of crashing.
        QTextCodec *encoder = QTextCodec::codecForName(codec);
        QVERIFY(encoder);
        const QByteArray bytes = encoder->fromUnicode(name) + extra;
        // The row's tag is part of the file name, so each row writes a file of its own.
        const QString file = path(QStringLiteral("named-%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        QVERIFY(writeNamed(file, characterSet, bytes));
        // The name is read twice, once by path and once from an open device, since these are two
        // overloads and both have to heed the character set.
        QCOMPARE(Dicom::dicomPatientName(file), shown);
        QFile device(file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        QCOMPARE(Dicom::dicomPatientName(device), shown);
        // Values the set does not govern read as they are.
        QCOMPARE(Dicom::readDicomElement(0x0010, 0x0020, file), QStringLiteral("49403136526"));
        QCOMPARE(Dicom::readDicomElement(0x0008, 0x0060, file), QStringLiteral("IO"));
    }

    void unknownVrIsReadByTheDictionary()
    {
        const QString file = path(QStringLiteral("unknown-vr"));
        QVERIFY(writeUnknownVr(file));
        // Confirms first that the UID was exchanged in the file. Without this check, a file still
        // marked as explicit VR little endian would pass the rest of the test unnoticed.
        QCOMPARE(Dicom::readDicomElement(0x0002, 0x0010, file), QStringLiteral("1.2.840.10008.1.2.5"));
        QCOMPARE(Dicom::dicomPatientName(file), QStringLiteral("Firstname Lastname"));
        QCOMPARE(Dicom::readDicomElement(0x0010, 0x0020, file), QStringLiteral("38001010008"));
        QFile device(file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // Here the raw value comes without its trailing blank: the element is handled as the text
        // its tag stands for. Taken as plain UN bytes, it would still be 12 bytes long.
        QCOMPARE(Dicom::readDicomTag(0x0010, 0x0020, "LO", device), QByteArray("38001010008"));
        // A copy for another patient keeps the syntax and the name.
        const QString copy = path(QStringLiteral("unknown-vr-copy"));
        QVERIFY(Dicom::copyWithPatientId(file, copy, "49403136526"));
        QCOMPARE(Dicom::readDicomElement(0x0002, 0x0010, copy), QStringLiteral("1.2.840.10008.1.2.5"));
        QCOMPARE(Dicom::readDicomElement(0x0010, 0x0020, copy), QStringLiteral("49403136526"));
        QCOMPARE(Dicom::dicomPatientName(copy), QStringLiteral("Firstname Lastname"));
    }

    void dicomDir()
    {
        QTemporaryDir media;
        // The folders have to exist before the files are made, since these are written straight
        // into the deepest one.
        QVERIFY(QDir(media.path()).mkpath(QStringLiteral("DICOM/PAT0/STU0/SER0")));
        const QString base = QString::fromLatin1(BaseDump);
        for (int i : {1, 2})
            QCOMPARE(dumpToDicom(media.path(), QStringLiteral("DICOM/PAT0/STU0/SER0/IMG%1").arg(i), base.arg(10 + i)),
                     QString());
        QCOMPARE(dumpToDicom(media.path(), "BESIDE", base.arg(13)), QString());
        // The .dump texts lie beside the files made from them. They are removed so that the medium
        // holds nothing but DICOM files when it is read.
        for (const QString &name : QDir(media.path() + "/DICOM/PAT0/STU0/SER0").entryList({"*.dump"}))
            QFile::remove(media.path() + "/DICOM/PAT0/STU0/SER0/" + name);
        QFile::remove(media.filePath("BESIDE.dump"));
        // Without a DICOMDIR the list is empty; the folders are not walked in its place. A
        // DICOMDIR that is there but does not read is another case, shown at the end of
        // deepNestingIsRefused().
        QCOMPARE(Dicom::dicomDirFiles(media.path()), QStringList());
        // Runs in the medium's root with relative paths, so the DICOMDIR names its files relative
        // to itself. An empty result means that the tool succeeded.
        QCOMPARE(runDcmtk(QStringLiteral("dcmmkdir"),
                          {"+I", "+id", ".", "DICOM/PAT0/STU0/SER0/IMG1", "DICOM/PAT0/STU0/SER0/IMG2"}, media.path()),
                 QString());
        QVERIFY(Dicom::isDicomFile(media.filePath("DICOMDIR")));
        const QStringList expected = {media.filePath("DICOM/PAT0/STU0/SER0/IMG1"),
                                      media.filePath("DICOM/PAT0/STU0/SER0/IMG2")};
        // Compared without sorting: the files are expected in the order in which the DICOMDIR
        // lists them, as full paths.
        QCOMPARE(Dicom::dicomDirFiles(media.path()), expected);
        // The walk finds the same two, never the file beside the DICOMDIR.
        QStringList walked = Dicom::collectDicomFiles(media.path());
        // Sorted first, so the test does not depend on the order in which the folder walk meets
        // the files.
        walked.sort();
        QCOMPARE(walked, expected);
    }

    // The scan before dcmtk reads a file: each encoding's nest counted to one past the limit
    // whatever its length, files of real shape counted as they nest, broken ones told.
    void nestingDepth_data()
    {
        using DeepDicom::Syntax;
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("depth");
        // Gives a shape with pixel data and, unless told otherwise, 20000 levels, which is far
        // beyond the limit. The rows below change single fields of the result before they build a
        // file from it.
        auto shaped = [](Syntax syntax, bool undefined, int depth = 20000) {
            DeepDicom::Shape shape;
            shape.syntax = syntax;
            shape.undefinedLengths = undefined;
            shape.depth = depth;
            shape.pixelData = true;
            return shape;
        };
        // The scan stops counting one level past the limit, so this is the expected result for
        // 20000 levels just as for MaxNesting + 1. A test that expected the true depth would fail.
        const int past = Dicom::MaxNesting + 1;
        const QList<QPair<const char *, Syntax>> syntaxes = {{"explicit VR little endian", Syntax::ExplicitLittle},
                                                             {"implicit VR", Syntax::ImplicitLittle},
                                                             {"explicit VR big endian", Syntax::ExplicitBig},
                                                             {"deflated", Syntax::Deflated}};
        // Four syntaxes, two kinds of lengths and three depths make 24 rows. The depth exactly at
        // the limit and the next one stand side by side, so a limit moved by one shows up.
        for (const auto &syntax : syntaxes) {
            for (bool undefined : {true, false}) {
                const QByteArray name = QByteArray(syntax.first) + (undefined ? ", undefined" : ", defined");
                QTest::newRow((name + " lengths, 20000 deep").constData()) << DeepDicom::file(shaped(syntax.second, undefined)) << past;
                QTest::newRow((name + " lengths, at the limit").constData())
                    << DeepDicom::file(shaped(syntax.second, undefined, Dicom::MaxNesting)) << Dicom::MaxNesting;
                QTest::newRow((name + " lengths, one past the limit").constData())
                    << DeepDicom::file(shaped(syntax.second, undefined, past)) << past;
            }
        }
        for (const auto &syntax : syntaxes) {
            // Here a sequence is stored under the VR UN with undefined length. Its levels have to
            // count like those of an ordinary sequence, or a nest could pass the scan under
            // another VR.
            DeepDicom::Shape unknown = shaped(syntax.second, true);
            unknown.unknownVr = true;
            QTest::newRow((QByteArray("UN of undefined length in ") + syntax.first).constData()) << DeepDicom::file(unknown) << past;
        }
        // The meta group's own sequence counts as the data set's do, inside the group length
        // or after it, under either syntax of the data set.
        const QList<QPair<const char *, DeepDicom::Place>> places = {
            {"meta group", DeepDicom::Place::MetaGroup}, {"meta group past its length", DeepDicom::Place::MetaAfterGroupLength}};
        for (const auto &place : places) {
            for (bool undefined : {true, false}) {
                // The largest depth used is one past the limit, where the scan stops, so in all
                // three cases the depth built is also the depth expected.
                for (int depth : {3, Dicom::MaxNesting, past}) {
                    // The flag chooses the syntax of the data set together with the lengths:
                    // undefined goes with implicit VR, defined with deflated. Two syntaxes are
                    // covered this way without doubling the rows.
                    DeepDicom::Shape meta = shaped(undefined ? Syntax::ImplicitLittle : Syntax::Deflated, undefined, depth);
                    meta.place = place.second;
                    QTest::newRow(QByteArray(place.first).append(undefined ? ", undefined" : ", defined")
                                      .append(" lengths, ").append(QByteArray::number(depth)).append(" deep").constData())
                        << DeepDicom::file(meta) << depth;
                }
            }
        }
        // A meta element longer than the file ends the scan there: the bytes after its head are
        // its value, never elements of the data set.
        DeepDicom::Writer longMeta(true, false);
        longMeta.text(0x0002, 0x0000, "UL", QByteArray("\x20\x00\x00\x00", 4));
        // The length stated is close to 2 GiB, while the file ends soon after the nest. The nest
        // is deeper than the limit, so a scan that went on behind this header would report it; the
        // expected 0 shows that it did not.
        longMeta.header(0x0002, 0x0001, "OB", 0x7FFFFFF0);
        longMeta.nest(Dicom::MaxNesting + 5, true);
        QTest::newRow("meta element longer than the file") << (QByteArray(128, '\0') + "DICM" + longMeta.bytes) << 0;
        DeepDicom::Shape bare = shaped(Syntax::ImplicitLittle, true);
        // Without preamble and marker nothing announces the syntax, and the scan has to take the
        // bytes as a data set from the first one on.
        bare.bare = true;
        QTest::newRow("bare data set, no preamble") << DeepDicom::file(bare) << past;
        bare.depth = 5;
        QTest::newRow("bare data set, 5 deep") << DeepDicom::file(bare) << 5;
        DeepDicom::Shape after = shaped(Syntax::ExplicitLittle, true);
        after.nestAfterPixels = true;
        QTest::newRow("nest after the pixel data") << DeepDicom::file(after) << past;
        // The limit is passed before the cut is reached, so the result is the same as for the
        // whole file and not the -1 of a broken one.
        QTest::newRow("cut short inside the nest") << DeepDicom::file(shaped(Syntax::ExplicitLittle, true)).left(200000)
                                                   << past;

        // Real shapes: encapsulated fragments (one level, their bytes never data), a sequence
        // after the pixel data, pixel data whose bytes start like an item.
        DeepDicom::Shape real = shaped(Syntax::ExplicitLittle, true, 2);
        real.encapsulated = true;
        real.sequenceAfterPixels = true;
        QTest::newRow("encapsulated, 2 deep, a sequence after") << DeepDicom::file(real) << 2;
        // Without a sequence the fragments themselves make one level, hence 1. With depth 2 above,
        // the deeper of the two counts, hence 2 and not 3.
        real.depth = 0;
        QTest::newRow("encapsulated, no sequence") << DeepDicom::file(real) << 1;
        for (const auto &syntax : syntaxes) {
            DeepDicom::Shape plain = shaped(syntax.second, false, 3);
            plain.sequenceAfterPixels = true;
            QTest::newRow((QByteArray("3 deep, a sequence after the pixels, ") + syntax.first).constData())
                << DeepDicom::file(plain) << 3;
        }
        // The rows below write files into the shared folder while the table is being built, so the
        // folder is checked before they do.
        QVERIFY(m_dir.isValid());
        const QList<QPair<const char *, E_TransferSyntax>> written = {
            {"explicit VR little endian", EXS_LittleEndianExplicit},
            {"implicit VR", EXS_LittleEndianImplicit},
            {"explicit VR big endian", EXS_BigEndianExplicit},
            {"deflated", EXS_DeflatedLittleEndianExplicit},
            {"JPEG lossless", EXS_JPEGProcess14SV1}};
        for (const auto &syntax : written) {
            for (const E_EncodingType lengths : {EET_ExplicitLength, EET_UndefinedLength}) {
                const QByteArray name = QByteArray("dcmtk's ") + syntax.first
                                        + (lengths == EET_ExplicitLength ? ", defined lengths" : ", undefined lengths");
                // Encapsulated pixel data counts as one level by itself. It is covered by the 4
                // levels of the first row and shows up alone in the row without a sequence: 1 for
                // JPEG, 0 for the other syntaxes.
                const int fragments = DcmXfer(syntax.second).isEncapsulated() ? 1 : 0;
                QTest::newRow(name.constData()) << writtenByDcmtk(m_dir.path(), syntax.second, 4, lengths) << qMax(4, fragments);
                QTest::newRow((name + ", no sequence").constData())
                    << writtenByDcmtk(m_dir.path(), syntax.second, 0, lengths) << fragments;
            }
        }
        QVERIFY(makeCtFile(m_dir.filePath(QStringLiteral("ct.dcm")), 4000, "49403136526", "1.2.3"));
        QTest::newRow("a CT slice") << readFile(m_dir.filePath(QStringLiteral("ct.dcm"))) << 0;
        // Exactly 132 bytes: a marker with no element behind it. An empty data set nests 0 deep
        // and is not reported as broken.
        QTest::newRow("nothing after the marker") << QByteArray(QByteArray(128, '\0') + "DICM") << 0;

        // A value of implicit VR that only starts like an item is a plain value.
        DeepDicom::Writer implicitSet(false, false);
        implicitSet.text(0x0010, 0x0020, "LO", "49403136526");
        implicitSet.header(0x0011, 0x1010, "OB", 12);
        // 12 bytes, as the header says: an item tag, the length 0x10 and four letters. An item
        // would need 16 bytes after its header, but just 4 are left, so it cannot be one. Implicit
        // VR stores no VR that would settle the matter, and the tag is private.
        implicitSet.bytes.append(QByteArray::fromHex("feff00e0" "10000000" "41424344"));
        // An ordinary element behind the value: the scan has to step over exactly 12 bytes to find
        // it.
        implicitSet.text(0x0020, 0x000E, "UI", "1.2.3");
        QTest::newRow("implicit value starting like an item") << implicitSet.bytes << 0;

        // Broken: a delimiter out of place, an item overrunning its sequence.
        DeepDicom::Writer broken(true, false);
        broken.text(0x0010, 0x0020, "LO", "49403136526");
        // Stands directly in the data set, where no item is open that it could close. The result
        // -1 marks such broken files and is kept apart from 0.
        broken.item(0xE00D, 0);
        QTest::newRow("item delimiter in the data set") << (QByteArray(128, '\0') + "DICM" + broken.bytes) << -1;
        DeepDicom::Writer overrun(true, false);
        overrun.header(0x0040, 0xA730, "SQ", 8);
        // The sequence has 8 bytes, which the item's header alone uses up. The 100 bytes that the
        // item claims would reach past the end of its sequence.
        overrun.item(0xE000, 100);
        overrun.text(0x0040, 0xA160, "UT", "sisu");
        QTest::newRow("item longer than its sequence") << (QByteArray(128, '\0') + "DICM" + overrun.bytes) << -1;
        DeepDicom::Writer stray(true, false);
        // A sequence of undefined length has to go on with an item or its own delimiter. The text
        // element that follows is neither, so the structure is broken.
        stray.header(0x0040, 0xA730, "SQ", 0xFFFFFFFF);
        stray.text(0x0040, 0xA160, "UT", "sisu");
        QTest::newRow("element where an item belongs") << (QByteArray(128, '\0') + "DICM" + stray.bytes) << -1;
    }
    void nestingDepth()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, depth);
        // A builder that failed hands over an empty array. This stops the row here, so a failure
        // to make the file is not mistaken for a result of the scan.
        QVERIFY(!file.isEmpty());
        QCOMPARE(Dicom::nestingDepth(file), depth);
        // This local name hides the member function path() for the rest of the slot.
        const QString path = m_dir.filePath(QStringLiteral("scanned"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(file), qint64(file.size()));
        // Closed before it is opened again, so that everything written is on the disk when the
        // scan reads it.
        out.close();
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QCOMPARE(Dicom::nestingDepth(in), depth);
        // Both a broken file (-1) and one past the limit are out; 0 and the limit itself are in.
        // The array form and the path form have to agree on this.
        const bool within = depth >= 0 && depth <= Dicom::MaxNesting;
        QCOMPARE(Dicom::nestsWithinLimit(file), within);
        QCOMPARE(Dicom::nestsWithinLimit(path), within);
    }

    // A file nested far deeper than any device writes, as a hostile or broken writer makes it:
    // every reader refuses it as it refuses a file it cannot read, and the well-formed file
    // beside it, or listed after it, is read as ever.
    void deepNestingIsRefused_data()
    {
        DeepDicom::addNestRows();
    }
    void deepNestingIsRefused()
    {
        QTemporaryDir media;
        QVERIFY(QDir(media.path()).mkpath(QStringLiteral("DICOM")));
        // Takes the shape for the current row, so it has to be called inside a running test with
        // the rows of addNestRows().
        DeepDicom::Shape deep = DeepDicom::rowShape();
        // The copy keeps the row's syntax and lengths and differs in place, depth and identifier.
        // The identifier differs so that a value read from the wrong file is noticed.
        DeepDicom::Shape plain = deep;
        plain.place = DeepDicom::Place::DataSet;
        plain.depth = 3;
        plain.patientId = "38001010008";
        const QString deepPath = media.filePath(QStringLiteral("DICOM/DEEP"));
        const QString plainPath = media.filePath(QStringLiteral("DICOM/PLAIN"));
        QVERIFY(DeepDicom::write(plainPath, plain));
        QVERIFY(DeepDicom::write(deepPath, deep));
        // A DICOMDIR divides the parts of a file name with backslashes, whatever the platform. The
        // deep file is listed first, to show that its refusal does not stop the one after it.
        QVERIFY(writeDicomDir(media.path(), {"DICOM\\DEEP", "DICOM\\PLAIN"}));
        const QByteArray deepBytes = readFile(deepPath);
        // Recognition goes by the marker and does not look at the nesting. A file can therefore be
        // DICOM here and still be refused by every reader below.
        QVERIFY(Dicom::isDicomFile(deepPath));

        QVERIFY(!Dicom::File(deepPath).isOpen());
        QCOMPARE(Dicom::readDicomElement(0x0010, 0x0020, deepPath), QString());
        QCOMPARE(tagOf(deepPath, 0x0010, 0x0020, "LO"), QByteArray());
        QCOMPARE(Dicom::readDicomTag(0x0010, 0x0020, "LO", deepBytes), QByteArray());
        QByteArray copy = deepBytes;
        QBuffer buffer(&copy);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QCOMPARE(Dicom::readDicomTag(0x0010, 0x0020, "LO", buffer), QByteArray());
        // The read before may have moved the position. Back at the start, an empty name comes from
        // the refusal and not from a device with nothing left to read.
        QVERIFY(buffer.seek(0));
        QCOMPARE(Dicom::dicomPatientName(buffer), QString());
        QCOMPARE(Dicom::dicomPatientName(deepPath), QString());
        QVERIFY(!Dicom::copyWithPatientId(deepPath, media.filePath(QStringLiteral("copy")), "49403136526"));
        // The result is a null array, which says that no copy was made; isEmpty() would be true
        // for an empty result as well.
        QVERIFY(Dicom::copyBytes(deepPath, {{0x0010, 0x0020, "49403136526"}}).isNull());

        // The DICOMDIR still lists both; the plain one reads whole.
        QCOMPARE(Dicom::dicomDirFiles(media.path()), QStringList({deepPath, plainPath}));
        const Dicom::File read(plainPath);
        QVERIFY(read.isOpen());
        QCOMPARE(read.element(0x0010, 0x0020), QStringLiteral("38001010008"));
        QCOMPARE(read.patientName(), QStringLiteral("Mari Tamm"));
        QCOMPARE(tagOf(plainPath, 0x0008, 0x0060, "CS"), QByteArray("CT"));
        QCOMPARE(Dicom::readDicomTag(0x0010, 0x0020, "LO", readFile(plainPath)), QByteArray("38001010008"));
        QVERIFY(Dicom::copyWithPatientId(plainPath, media.filePath(QStringLiteral("copy")), "49403136526"));
        QCOMPARE(Dicom::readDicomElement(0x0010, 0x0020, media.filePath(QStringLiteral("copy"))),
                 QStringLiteral("49403136526"));

        // A DICOMDIR nested so deep is refused as one that does not read: the medium's folders
        // are walked instead.
        QFile::remove(media.filePath(QStringLiteral("DICOMDIR")));
        QVERIFY(DeepDicom::write(media.filePath(QStringLiteral("DICOMDIR")), deep));
        QStringList walked = Dicom::dicomDirFiles(media.path());
        walked.sort();
        // The deep file is found by the walk as well, since it carries the marker. Neither the
        // DICOMDIR nor the copy made above in the medium's root belongs to the expected list.
        QCOMPARE(walked, QStringList({deepPath, plainPath}));
    }

    // A deflated file that inflates to a gigabyte from a megabyte: every reader refuses it as a
    // file that does not read, without inflating it into memory, and the file beside it reads.
    void floodedDeflateIsRefused()
    {
        QTemporaryDir media;
        QVERIFY(QDir(media.path()).mkpath(QStringLiteral("DICOM")));
        const QByteArray flood = DeepDicom::floodedDeflated("49403136526");
        // The file itself stays under 2 MiB, so a check of the size on the disk could not refuse
        // it; what has to be noticed is the growth while inflating.
        QVERIFY2(flood.size() < 2 * 1024 * 1024, QByteArray::number(flood.size()).constData());
        const QString floodPath = media.filePath(QStringLiteral("DICOM/FLOOD"));
        QFile out(floodPath);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(flood) == flood.size());
        out.close();
        // The same file with a small private element reads whole: the bound is on the inflation.
        const QByteArray small = DeepDicom::floodedDeflated("38001010008", 1u << 20);
        // 1u << 20 is 1 MiB of private data. The same builder with this size gives a readable
        // file, so the refusals below are not due to the way the file is built.
        QCOMPARE(Dicom::readDicomTag(0x0010, 0x0020, "LO", small), QByteArray("38001010008"));
        QCOMPARE(Dicom::nestingDepth(small), 0);
        DeepDicom::Shape plain;
        plain.syntax = DeepDicom::Syntax::Deflated;
        plain.depth = 3;
        plain.pixelData = true;
        plain.patientId = "38001010008";
        const QString plainPath = media.filePath(QStringLiteral("DICOM/PLAIN"));
        QVERIFY(DeepDicom::write(plainPath, plain));
        QVERIFY(writeDicomDir(media.path(), {"DICOM\\FLOOD", "DICOM\\PLAIN"}));

        // Each entry joins a name for the failure message with a call that returns true when the
        // file was refused. The calls hold references to the locals of this slot, so the list must
        // not outlive it.
        const QList<QPair<const char *, std::function<bool()>>> readers = {
            {"scan", [&] { return Dicom::nestingDepth(flood) == -1 && !Dicom::nestsWithinLimit(floodPath); }},
            {"File", [&] { return !Dicom::File(floodPath).isOpen(); }},
            {"readDicomElement", [&] { return Dicom::readDicomElement(0x0010, 0x0020, floodPath).isEmpty(); }},
            {"readDicomTag on a file", [&] { return tagOf(floodPath, 0x0010, 0x0020, "LO").isEmpty(); }},
            {"readDicomTag on bytes", [&] { return Dicom::readDicomTag(0x0010, 0x0020, "LO", flood).isEmpty(); }},
            {"dicomPatientName", [&] { return Dicom::dicomPatientName(floodPath).isEmpty(); }},
            {"copyWithPatientId",
             [&] { return !Dicom::copyWithPatientId(floodPath, media.filePath(QStringLiteral("copy")), "49403136526"); }},
            {"copyBytes", [&] { return Dicom::copyBytes(floodPath, {{0x0010, 0x0020, "49403136526"}}).isNull(); }},
        };
        for (const auto &reader : readers) {
            bool refused = false;
            // The call runs inside the measurement and its answer comes out through refused,
            // because the return value is the growth of memory. The variable starts as false, so a
            // call that did not run counts as a failure.
            const qint64 grown = DeepDicom::peakGrowthMiB([&] { refused = reader.second(); });
            QVERIFY2(refused, reader.first);
            // A negative growth is no measurement and fails too. The bound of 64 MiB leaves room
            // for ordinary work but lies far below the gigabyte that full inflation would take.
            QVERIFY2(grown >= 0 && grown < 64, qPrintable(QStringLiteral("%1: %2 MiB").arg(reader.first).arg(grown)));
        }
        // As with the deep file, the directory still names both; one unreadable entry does not
        // shorten the list.
        QCOMPARE(Dicom::dicomDirFiles(media.path()), QStringList({floodPath, plainPath}));
        const Dicom::File read(plainPath);
        QVERIFY(read.isOpen());
        QCOMPARE(read.element(0x0010, 0x0020), QStringLiteral("38001010008"));
    }

    void participants_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("errors");
        // The messages are compared as a list, so their order counts: first name, last name, code.
        // Each missing field gets its own message instead of the check stopping at the first.
        QTest::newRow("all empty") << "" << "" << "" << QStringList{"Puudub uuringu vastaja eesnimi",
                                                                   "Puudub uuringu vastaja perekonnanimi",
                                                                   "Puudub uuringu vastaja arstikood"};
        // A field of blanks counts as missing. For the code this means one message, that it is
        // missing, and not a second one that it is invalid.
        QTest::newRow("blanks are empty") << "  " << "Kask" << " " << QStringList{"Puudub uuringu vastaja eesnimi",
                                                                                 "Puudub uuringu vastaja arstikood"};
        QTest::newRow("lower-case letter") << "Jaan" << "Kask" << "d12345" << QStringList{"Vigane uuringu vastaja arstikood"};
        // The code has to be a capital D and exactly five digits. This row and the next are one
        // digit short and one too long, so a pattern not anchored at its end would be caught.
        QTest::newRow("four digits") << "Jaan" << "Kask" << "D1234" << QStringList{"Vigane uuringu vastaja arstikood"};
        QTest::newRow("six digits") << "Jaan" << "Kask" << "D123456" << QStringList{"Vigane uuringu vastaja arstikood"};
        QTest::newRow("blanks around a good code") << "Jaan" << "Kask" << " D12345 " << QStringList();
    }
    void participants()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, code);
        QFETCH(QStringList, errors);
        QStringList found;
        // Messages are appended to the list handed in, so one list can gather those of several
        // participants. The role is put into the text of each message.
        validatePildipankDoctor(found, PildipankDoctor{first, last, code}, QStringLiteral("vastaja"));
        QCOMPARE(found, errors);
        PildipankDocInput input;
        input.setReporter(PildipankDoctor{first, last, code});
        // The form has to report the same as the free function does for the same values, so the
        // two cannot drift apart unnoticed.
        QCOMPARE(input.validate(), errors);
        // Setting a reporter checks the group even when all its fields are empty. That is why the
        // row "all empty" still yields three messages through the form.
        QVERIFY(input.findChild<QGroupBox *>("groupBox_reporter")->isChecked());
        // The field shows the code as it was given, blanks included. The blanks are ignored by the
        // check and not removed from what the user sees.
        QCOMPARE(input.findChild<QLineEdit *>("lineEdit_reporterCode")->text(), code);
    }

    void participantsInput()
    {
        PildipankDocInput input;
        // Children are found by object name, and findChild() returns null for an unknown one, so
        // renaming a field in the form makes this test crash instead of fail.
        input.findChild<QLineEdit *>("lineEdit_ordererFirstName")->setText("Mari");
        // The orderer's group is not checked yet, so its half-filled fields are neither validated
        // nor handed out. The check mark decides whether a participant counts, not the text in the
        // fields.
        QVERIFY(input.validate().isEmpty());
        QVERIFY(!input.orderer() && !input.reporter());
        input.findChild<QGroupBox *>("groupBox_orderer")->setChecked(true);
        // The name typed before the group was checked now counts, so just the other two fields are
        // missing. The extra parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(input.validate(), (QStringList{"Puudub uuringu tellija perekonnanimi", "Puudub uuringu tellija arstikood"}));
        QCOMPARE(input.orderer()->firstName, QStringLiteral("Mari"));
        input.setReporter(PildipankDoctor{"Jaan", "Kask", "D12345"});
        // Setting no reporter after a full one has to uncheck the group and also empty its fields;
        // otherwise the old values would be back as soon as the group is checked again.
        input.setReporter(std::nullopt);
        QVERIFY(!input.findChild<QGroupBox *>("groupBox_reporter")->isChecked());
        QVERIFY(input.findChild<QLineEdit *>("lineEdit_reporterFirstName")->text().isEmpty());
    }

    void email_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "mari.tamm@kliinik.ee" << true;
        QTest::newRow("subdomain and plus") << "mari+rtg@post.kliinik.ee" << true;
        // The part after the at sign needs a dot, and the next row shows that what follows the
        // last dot needs more than one letter.
        QTest::newRow("no dot after the at sign") << "mari@kliinik" << false;
        QTest::newRow("one-letter last part") << "mari@kliinik.e" << false;
        QTest::newRow("blank") << "mari tamm@kliinik.ee" << false;
        QTest::newRow("nothing before the at sign") << "@kliinik.ee" << false;
        QTest::newRow("empty") << "" << false;
    }
    void email()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(isValidEmail(address), valid);
    }
};

} // namespace

// Makes a main() with a QApplication, since QtWidgets is in use here; the form in the participants
// slots could not be built without one. The .moc file is included below because the class with
// Q_OBJECT stands in a .cpp file.
QTEST_MAIN(TestDicomReader)
#include "tst_dicomreader.moc"
