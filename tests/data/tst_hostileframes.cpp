// Images that no writer of ours makes, as a hostile peer sends them: counts far beyond the bytes,
// nesting thousands deep, every truncation of a real frame and compression bombs. The reader must
// refuse each one without crashing and without allocating more than the image could hold.

#include "tests/support/childprocess.h"
#include "tests/support/hostileimages.h"

#include "data/core/registry.h"
#include "data/records/patient.h"
#include "data/stream/boundedread.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"

#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <limits>

// The largest single allocation while a watch is on: the allocator of the whole process is
// wrapped here (not under a sanitizer, whose own allocator reports huge requests by itself).

namespace {

// This thread's processor time: a busy machine stretches the wall clock, not this.
qint64 threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
std::atomic<bool> s_watching{false};
std::atomic<size_t> s_largest{0};
// What the allocator holds for this thread beyond what it held when its watch began, and the
// most it held so: blocks counted at their usable size, as the heap gives them.
thread_local bool t_counting = false;
thread_local qint64 t_live = 0;
thread_local qint64 t_mostLive = 0;

void noteAllocation(size_t bytes)
{
    if (!s_watching.load(std::memory_order_relaxed))
        return;
    size_t largest = s_largest.load(std::memory_order_relaxed);
    while (bytes > largest && !s_largest.compare_exchange_weak(largest, bytes)) {
    }
}

void noteLive(qint64 change)
{
    if (!t_counting)
        return;
    t_live += change;
    t_mostLive = qMax(t_mostLive, t_live);
}
} // namespace

#ifndef ZUVELO_SANITIZED
#include <malloc.h>
extern "C" {
void *__libc_malloc(size_t);
void *__libc_realloc(void *, size_t);
void *__libc_calloc(size_t, size_t);
void __libc_free(void *);
void *malloc(size_t bytes)
{
    noteAllocation(bytes);
    void *block = __libc_malloc(bytes);
    if (block)
        noteLive(qint64(malloc_usable_size(block)));
    return block;
}
void *realloc(void *memory, size_t bytes)
{
    noteAllocation(bytes);
    const qint64 before = memory ? qint64(malloc_usable_size(memory)) : 0;
    void *block = __libc_realloc(memory, bytes);
    if (block)
        noteLive(qint64(malloc_usable_size(block)) - before);
    else if (bytes == 0)
        noteLive(-before);
    return block;
}
void *calloc(size_t count, size_t size)
{
    noteAllocation(count * size);
    void *block = __libc_calloc(count, size);
    if (block)
        noteLive(qint64(malloc_usable_size(block)));
    return block;
}
void free(void *memory)
{
    if (memory)
        noteLive(-qint64(malloc_usable_size(memory)));
    __libc_free(memory);
}
}
#endif

using namespace Data;
using namespace Data::Stream;
using namespace HostileImages;

namespace {

QByteArray realImage()
{
    Patient patient;
    patient.setCommonId(17);
    patient.setFirstName(QStringLiteral("Mari"));
    patient.setLastName(QStringLiteral("Maasikas"));
    patient.setPatientCode("48001010005");
    Response response(PatientType);
    response.setHash("0123456789abcdef");
    response.setStatus(StatusSuccess);
    response.setParameter(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QStringList{QStringLiteral("x")}});
    response.setData(QVariant::fromValue(patient));
    response.setAdditionalObjects({QVariant::fromValue(patient), QVariantMap{{QStringLiteral("a"), 1}}});
    return QtSerializer().image(response.toVariant());
}

struct Decoded
{
    QVariant value;
    bool refused = false;
    size_t largest = 0;
};

Decoded decode(const QByteArray &payload, quint32 imageLimit = MaxFrameSize)
{
    QtSerializer serializer;
    serializer.setImageLimit(imageLimit);
    resetRefusal();
    s_largest = 0;
    s_watching = true;
    Decoded decoded;
    decoded.value = serializer.deserialize(payload);
    s_watching = false;
    decoded.refused = refused();
    decoded.largest = s_largest;
    return decoded;
}

// The most the heap held for reading a payload beyond what it held before (the image expanded
// and every element made from it), what the reader charged for the elements, and the value.
struct Peak
{
    QVariant value;
    bool refused = false;
    qint64 heap = 0;
    qint64 charged = 0;
};

Peak readWithin(const QByteArray &payload, quint32 imageLimit)
{
    QtSerializer serializer;
    serializer.setImageLimit(imageLimit);
    serializer.setPeakLimit(2 * qint64(imageLimit));
    resetRefusal();
    Peak peak;
    t_live = 0;
    t_mostLive = 0;
    t_counting = true;
    peak.value = serializer.deserialize(payload);
    peak.refused = refused();
    peak.value = QVariant(); // its elements counted; let go while the count goes on
    t_counting = false;
    peak.heap = t_mostLive;
    peak.charged = serializer.charged();
    return peak;
}

// An image of `count` entries of a string map (the patient search's filters), each key two
// letters of its own and each value empty: twelve bytes of the image, five nodes of the heap.
QByteArray distinctKeysImage(const char *type, quint32 count)
{
    Image image;
    image.user(type).count(count);
    for (quint32 i = 0; i < count; ++i) {
        const QChar key[2] = {QChar(ushort(0x100 + i / 0xF000)), QChar(ushort(0x1000 + i % 0xF000))};
        image.text(QString(key, 2)).text(QLatin1String(""));
    }
    return image.bytes;
}

// How far the address space reserved grows (VmPeak over VmSize before) while the image is
// decoded, in kilobytes. Measured in a child process: a fork starts its peak at its size, so
// nothing this process reserved before hides the growth.
qint64 reservedWhileDecoding(const QByteArray &payload)
{
    const QByteArray growth = inForkedChild([&payload] {
        const qint64 before = statusKilobytes(QStringLiteral("self"), "VmSize");
        // A broken element is refused with Qt's warning; the child's expectation dies with it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Trying to construct an instance of an invalid type")));
        QtSerializer().deserialize(payload);
        return QByteArray::number(statusKilobytes(QStringLiteral("self"), "VmPeak") - before);
    });
    bool ok = false;
    const qint64 kilobytes = growth.toLongLong(&ok);
    return ok ? kilobytes : -1;
}

} // namespace

class TestHostileFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void hostileImages_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::newRow("variant list of 2^31") << Image().variant(QMetaType::QVariantList).count(Huge).bytes;
        QTest::newRow("string list of 2^31") << Image().variant(QMetaType::QStringList).count(Huge).bytes;
        QTest::newRow("byte array list of 2^31") << Image().variant(QMetaType::QByteArrayList).count(Huge).bytes;
        QTest::newRow("variant map of 2^31") << Image().variant(QMetaType::QVariantMap).count(Huge).bytes;
        QTest::newRow("variant hash of 2^31") << Image().variant(QMetaType::QVariantHash).count(Huge).bytes;
        QTest::newRow("derived record list of 2^31") << Image().user("Data::AppointList").count(Huge).bytes;
        QTest::newRow("plain record list of 2^31") << Image().user("Data::PatientList").count(Huge).bytes;
        QTest::newRow("list of bytes of 2^31") << Image().user("QList<quint8>").count(Huge).bytes;
        {
            Image request;
            request.user("Data::Request");
            request.out << quint8(5) << QByteArray("hash") << Huge;
            QTest::newRow("request parameters of 2^31") << request.bytes;
        }
        {
            Image inner;
            inner.variant(QMetaType::QVariantList).count(2).variant(QMetaType::Int).count(1);
            inner.variant(QMetaType::QStringList).count(Huge);
            QTest::newRow("string list of 2^31 inside a list") << inner.bytes;
        }
        // Counts the bytes left could hold only if an element took one byte; none takes fewer than four.
        QTest::newRow("lists nested 60 deep, counting a byte an element")
            << nestedFittingCounts(60, QMetaType::QVariantList, 100000, QByteArray(), 1);
        QTest::newRow("maps nested 60 deep, counting a byte an element")
            << nestedFittingCounts(60, QMetaType::QVariantMap, 100000, QByteArray(), 1);
        QTest::newRow("lists nested 30000 deep") << nested(30000, QMetaType::QVariantList);
        QTest::newRow("maps nested 30000 deep") << nested(30000, QMetaType::QVariantMap);
        QTest::newRow("hashes nested 30000 deep") << nested(30000, QMetaType::QVariantHash);
        {
            // A picture is decoded at the size its header states.
            Image picture;
            picture.variant(QMetaType::QImage);
            picture.out << qint32(1);
            picture.out.writeRawData("\x89PNG\r\n\x1a\n", 8);
            picture.out << quint32(13);
            picture.out.writeRawData("IHDR", 4);
            picture.out << quint32(60000) << quint32(60000) << quint8(8) << quint8(6) << quint8(0) << quint8(0)
                        << quint8(0) << quint32(0);
            QTest::newRow("picture stating 60000 x 60000") << picture.bytes;
        }
        {
            Image response;
            response.user("Data::Response");
            response.out << quint8(5) << QByteArray("hash");
            response.bytes += nested(30000, QMetaType::QVariantList);
            QTest::newRow("response data nested 30000 deep") << response.bytes;
        }
    }

    // Each is refused as a breach of the bounds, with no allocation beyond a few times its size.
    void hostileImages()
    {
        QFETCH(QByteArray, image);
        const Decoded decoded = decode(qCompress(image));
        QVERIFY(!decoded.value.isValid());
        QVERIFY(decoded.refused);
#ifndef ZUVELO_SANITIZED
        // The image itself, expanded, is the largest piece.
        QVERIFY2(decoded.largest <= size_t(qMax(256 * 1024, 2 * image.size())), qPrintable(QString::number(decoded.largest)));
#endif
    }

    void fittingCountsReserveLittle_data()
    {
        QTest::addColumn<QByteArray>("image");
        // The size a frame before login may expand to.
        constexpr int size = 1000 * 1000;
        const QList<QPair<quint32, const char *>> containers{
            {QMetaType::QVariantList, "lists"}, {QMetaType::QVariantMap, "maps"}, {QMetaType::QVariantHash, "hashes"}};
        for (const auto &container : containers) {
            QTest::addRow("%s nested 60 deep, a broken element", container.second)
                << nestedFittingCounts(60, container.first, size, unknownVariant());
            QTest::addRow("%s nested 60 deep, empty elements", container.second)
                << nestedFittingCounts(60, container.first, size, QByteArray());
            QTest::addRow("%s nested 60 deep, counting a byte an element", container.second)
                << nestedFittingCounts(60, container.first, size, QByteArray(), 1);
        }
        {
            Image strings;
            strings.variant(QMetaType::QVariantList).count(1).variant(QMetaType::QStringList).count(size / 4 - 20);
            strings.bytes += QByteArray(size - strings.bytes.size(), '\0');
            QTest::newRow("string list as long as the bytes left") << strings.bytes;
        }
    }

    // Counts the bytes left could hold, nested as deep as the reader allows, reserve memory in
    // proportion to the image, not to the counts: at most 8 times the image's size beyond what
    // the expanded image itself takes. Believing each count reserved 480 MB for one 1 MB image.
    void fittingCountsReserveLittle()
    {
        QFETCH(QByteArray, image);
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer reserves its own shadow memory");
#endif
        const qint64 growth = reservedWhileDecoding(qCompress(image));
        QVERIFY(growth >= 0);
        const qint64 imageKb = image.size() / 1024;
        qInfo("%lld kB reserved for an image of %lld kB", growth, imageKb);
        QVERIFY2(growth <= 9 * imageKb, qPrintable(QStringLiteral("%1 kB reserved for an image of %2 kB").arg(growth).arg(imageKb)));
    }

    // Images of small elements at the image limit, and real ones near it: what reading one
    // takes at its peak (the image and every element made from it, as the heap counts them) stays
    // within twice the image limit, whatever the elements are; the reader's charges cover what
    // the heap gave. Before, only variants were counted: 16 MiB of distinct two-letter keys made
    // nearly ten times that in map nodes and strings.
    void elementsStayWithinTwiceTheImageLimit_data()
    {
        QTest::addColumn<QByteArray>("image");
        QTest::addColumn<bool>("arrives");
        constexpr quint32 Limit = 16 * 1024 * 1024;
        QTest::newRow("filters of distinct two-letter keys")
            << distinctKeysImage("Data::PatientFilters", (Limit - 64) / 12) << false;
        {
            Image map;
            map.variant(QMetaType::QVariantMap).count((Limit - 64) / 17);
            for (quint32 i = 0; i < (Limit - 64) / 17; ++i) {
                const QChar key[2] = {QChar(ushort(0x100 + i / 0xF000)), QChar(ushort(0x1000 + i % 0xF000))};
                map.text(QString(key, 2)).variant(QMetaType::Int).count(i);
            }
            QTest::newRow("variant map of distinct keys") << map.bytes << false;
        }
        {
            // Lists of one list holding one empty list.
            Image lists;
            const quint32 count = (Limit - 64) / 18;
            lists.variant(QMetaType::QVariantList).count(count);
            for (quint32 i = 0; i < count; ++i)
                lists.variant(QMetaType::QVariantList).count(1).variant(QMetaType::QVariantList).count(0);
            QTest::newRow("nested lists") << lists.bytes << false;
        }
        {
            Image bytes;
            const quint32 count = (Limit - 64) / 5;
            bytes.variant(QMetaType::QByteArrayList).count(count);
            for (quint32 i = 0; i < count; ++i)
                bytes.out << QByteArray(1, char('a' + i % 26));
            QTest::newRow("one-byte arrays") << bytes.bytes << false;
        }
        {
            // Patients whose names are a letter each: a record's own strings count too.
            PatientList patients;
            Patient patient;
            patient.setFirstName(QStringLiteral("M"));
            patient.setLastName(QStringLiteral("T"));
            patient.setPatientCode("4");
            const int each = QtSerializer().image(QVariant::fromValue(PatientList{patient, patient})).size()
                - QtSerializer().image(QVariant::fromValue(PatientList{patient})).size();
            for (int i = 0; i < (int(Limit) - 1024) / each; ++i)
                patients.append(patient);
            QTest::newRow("patients of one-letter names") << QtSerializer().image(QVariant::fromValue(patients)) << false;
        }
        {
            // A few long texts, as a document or a picture's description is: about their image.
            Image texts;
            texts.variant(QMetaType::QStringList).count(8);
            for (int i = 0; i < 8; ++i)
                texts.text(QString(int(Limit / 18), QLatin1Char('a' + i)));
            QTest::newRow("long texts") << texts.bytes << true;
        }
        {
            // Short texts, a list of visits' comments say, in a quarter of the image limit.
            Image texts;
            const quint32 count = (Limit / 4) / 34;
            texts.variant(QMetaType::QStringList).count(count);
            for (quint32 i = 0; i < count; ++i)
                texts.text(QStringLiteral("kontroll %1").arg(i % 1000, 6));
            QTest::newRow("short texts") << texts.bytes << true;
        }
    }

    void elementsStayWithinTwiceTheImageLimit()
    {
#ifdef ZUVELO_SANITIZED
        QSKIP("a sanitizer's allocator is not counted here");
#endif
        QFETCH(QByteArray, image);
        QFETCH(bool, arrives);
        constexpr quint32 Limit = 16 * 1024 * 1024;
        QVERIFY(image.size() < int(Limit));
        const QByteArray payload = qCompress(image, 1);
        image = QByteArray(); // not counted, but not kept either
        const Peak peak = readWithin(payload, Limit);
        qInfo("heap peak %lld kB, charged %lld kB", peak.heap / 1024, peak.charged / 1024);
        QCOMPARE(peak.refused, !arrives);
        QVERIFY2(peak.heap <= 2 * qint64(Limit), qPrintable(QStringLiteral("%1 kB").arg(peak.heap / 1024)));
        // What the charges left out (the reader's own stack of blocks, the last element begun) is small.
        QVERIFY2(peak.heap <= Limit + peak.charged + 256 * 1024,
                 qPrintable(QStringLiteral("heap %1 kB, charged %2 kB").arg(peak.heap / 1024).arg(peak.charged / 1024)));
    }

    // Depth is bounded, not forbidden: records nest a few levels and still arrive.
    void moderateNestingArrives()
    {
        const Decoded decoded = decode(qCompress(nested(MaxVariantDepth - 2, QMetaType::QVariantList)));
        QVERIFY(decoded.value.isValid());
        QVERIFY(!decoded.refused);
        const Decoded deeper = decode(qCompress(nested(MaxVariantDepth + 1, QMetaType::QVariantList)));
        QVERIFY(!deeper.value.isValid());
        QVERIFY(deeper.refused);
    }

    // A real frame decodes whole; cut at any byte, of the image or of the compressed payload, it
    // never crashes and never gives a value.
    void truncatedAtEveryByte()
    {
        const QByteArray image = realImage();
        QVERIFY(decode(qCompress(image)).value.isValid());
        const Response back = qvariant_cast<Response>(decode(qCompress(image)).value);
        QCOMPARE(back.data().value<Patient>().lastName(), QStringLiteral("Maasikas"));
        QCOMPARE(back.additionalObjects().size(), 2);
        for (int cut = 0; cut < image.size(); ++cut) {
            const Decoded decoded = decode(qCompress(image.left(cut)));
            QVERIFY2(!decoded.value.isValid(), qPrintable(QStringLiteral("image cut at %1").arg(cut)));
#ifndef ZUVELO_SANITIZED
            QVERIFY(decoded.largest < 256 * 1024);
#endif
        }
        const QByteArray payload = qCompress(image);
        for (int cut = 0; cut < payload.size(); ++cut)
            QVERIFY2(!decode(payload.left(cut)).value.isValid(), qPrintable(QStringLiteral("payload cut at %1").arg(cut)));
    }

    // A bomb that states its size above the limit is refused before anything is inflated; one
    // that states less than it yields is refused at the stated size.
    void compressionBombs()
    {
        const QByteArray zeros(64 * 1024 * 1024, '\0');
        const QByteArray bomb = qCompress(zeros, 9);
        QVERIFY(bomb.size() < 128 * 1024);

        const qint64 started = threadCpuMs();
        const Decoded stated = decode(bomb, 1024 * 1024);
        QVERIFY(!stated.value.isValid());
        QVERIFY(threadCpuMs() - started < 50);
#ifndef ZUVELO_SANITIZED
        QVERIFY(stated.largest < 256 * 1024);
#endif

        QByteArray lying = bomb;
        lying[0] = 0;
        lying[1] = 0x10; // states 1 MiB
        lying[2] = 0;
        lying[3] = 0;
        const Decoded lied = decode(lying);
        QVERIFY(!lied.value.isValid());
        QVERIFY(lied.refused);
#ifndef ZUVELO_SANITIZED
        QVERIFY2(lied.largest <= 1024 * 1024 + 64, qPrintable(QString::number(lied.largest)));
#endif
        // A header above what Qt's own reader takes (a QByteArray of about 2 GB) is refused as
        // Qt refuses it, whatever limit the reader was given, before the stream is acted on.
        const QByteArray image = realImage();
        auto stating = [&image](quint32 size) {
            QByteArray payload = qCompress(image);
            qToBigEndian<quint32>(size, payload.data());
            return payload;
        };
        const quint32 largestQtTakes = quint32(std::numeric_limits<int>::max()) - quint32(sizeof(QByteArrayData)) - 1;
        for (const quint32 size : {0xFFFFFFF0u, largestQtTakes + 1}) {
            QVERIFY(qUncompress(stating(size)).isEmpty());
            QVERIFY(expand(stating(size), 0xFFFFFFFF).isEmpty());
            QVERIFY(!decode(stating(size), 0xFFFFFFFF).value.isValid());
        }
        QCOMPARE(expand(stating(largestQtTakes), 0xFFFFFFFF), image);
        // Inflated within the limit, a true statement expands as before.
        QCOMPARE(expand(qCompress(QByteArray(1000, 'x')), 1000), QByteArray(1000, 'x'));
        QCOMPARE(expand(qCompress(QByteArray(1000, 'x')), 999), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestHostileFrames)
#include "tst_hostileframes.moc"
