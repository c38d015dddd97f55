// The frame of the server link and the "Qt43" payload, pinned by bytes written by hand from the
// documented layout, and the incremental decoder with its size guard.

#include "data/core/registry.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "data/stream/streamconfig.h"

#include <QtEndian>
#include <QtTest>

using namespace Data;
using namespace Data::Stream;

namespace {
QByteArray fixedHash()
{
    return QByteArray::fromHex("00112233445566778899aabbccddeeff");
}

// The smallest request the tests use. Its only parameter, "function" with an empty string, is not
// set here but comes with a new Request, as the golden bytes show.
Request pingRequest()
{
    Request request;
    request.setHash(fixedHash());
    request.setType(Data::PingType);
    return request;
}

// Gives the bytes as they go over the link: serialize() makes the compressed payload and
// encodeFrame() puts the length field in front.
QByteArray frameOf(const QVariant &value)
{
    QtSerializer serializer;
    return encodeFrame(serializer.serialize(value));
}
} // namespace

// goldenRequestFrame fixes the layout byte by byte; the other tests build their input with the
// same encoder and check what the decoder and serializer make of it. The two layers are tested
// apart: FrameDecoder cuts the stream into payloads, QtSerializer turns a payload into a value.
class TestFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerTypes(); }

    void goldenRequestFrame()
    {
        const QByteArray frame = frameOf(pingRequest().toVariant());

        // The length field counts the payload only, little-endian.
        QCOMPARE(qFromLittleEndian<quint32>(frame.constData()), quint32(frame.size() - 4));
        const QByteArray payload = frame.mid(4);
        // The payload: the uncompressed size big-endian, then a zlib stream.
        QCOMPARE(payload.mid(4, 2).toHex(), QByteArrayLiteral("789c"));
        // qUncompress expects the four size bytes in front of the zlib stream, so the payload is
        // passed whole.
        const QByteArray image = qUncompress(payload);
        QCOMPARE(qFromBigEndian<quint32>(payload.constData()), quint32(image.size()));

        QByteArray expected;
        expected += QByteArray::fromHex("0000007f");          // user type in a Qt 4 stream
        expected += QByteArray::fromHex("00");                // not null
        // "Data::Request" has 13 characters; with the closing NUL that makes 14, or 0e.
        expected += QByteArray::fromHex("0000000e");          // name length with its NUL
        expected += QByteArray("Data::Request") + '\0';
        expected += QByteArray::fromHex("4d");                // type 77, one byte
        expected += QByteArray::fromHex("00000010") + fixedHash();
        expected += QByteArray::fromHex("00000001");          // one parameter
        // Strings state their length in bytes, not characters: 8 letters of two bytes each give
        // 16, or 10 in hex.
        expected += QByteArray::fromHex("00000010");          // "function" in UTF-16
        expected += QByteArray::fromHex("00660075006e006300740069006f006e");
        // 0a is the variant type of QString and 00 says it is not null. The length 0 means an
        // empty string; a null one would have ffffffff there.
        expected += QByteArray::fromHex("0000000a" "00" "00000000"); // an empty, non-null QString
        expected += QByteArray::fromHex("00000000" "ffffffff" "ff"); // null timestamp
        expected += QByteArray::fromHex("00");                // action 0
        QCOMPARE(image.toHex(), expected.toHex());

        FrameDecoder decoder;
        decoder.feed(frame);
        QByteArray decoded;
        // next() hands out the payload without its length field, ready for deserialize().
        QVERIFY(decoder.next(decoded));
        const QVariant back = QtSerializer().deserialize(decoded);
        QCOMPARE(back.userType(), RequestMetaTypeId);
        QCOMPARE(back.value<Request>(), pingRequest());
    }

    void responseRoundTrip()
    {
        // A response built from a request takes over its type, which is why 77 is expected below
        // although no type is set here.
        Response response(pingRequest());
        response.setStatus(StatusSuccess);
        response.setData(QStringLiteral("õnnestus"));
        // A registered type beside a plain integer: each element has to come back with its own
        // type, at its own position.
        response.setAdditionalObjects({QVariant::fromValue(StreamConfig(JsonGzip)), 5});
        // The 250 milliseconds make sure that the time is not cut to whole seconds.
        response.setTimestamp(QDateTime(QDate(2026, 12, 16), QTime(21, 0, 0, 250)));
        const QVariant back = QtSerializer().deserialize(QtSerializer().serialize(response.toVariant()));
        QCOMPARE(back.userType(), ResponseMetaTypeId);
        const Response decoded(back);
        QCOMPARE(decoded.type(), 77);
        QCOMPARE(decoded.status(), int(StatusSuccess));
        QCOMPARE(decoded.data().toString(), QStringLiteral("õnnestus"));
        QCOMPARE(decoded.additionalObjects().value(0).value<StreamConfig>().protocol(), int(JsonGzip));
        QCOMPARE(decoded.additionalObjects().value(1).toInt(), 5);
        QCOMPARE(decoded.timestamp(), response.timestamp());
    }

    // The compressor is kept between frames: each payload must still be the bytes qCompress
    // writes for it, whatever came before (a large frame, then a small one, then the large again).
    void payloadsAreQtCompressBytes()
    {
        // The numbers jump about between 0 and 10006, so the text does not shrink to almost
        // nothing and gives the compressor real work.
        QString big;
        for (int i = 0; i < 20000; ++i)
            big += QString::number(i * 7919 % 10007) + QLatin1Char(i % 3 ? ' ' : '\n');
        const QList<QVariant> values{QVariant(big), pingRequest().toVariant(), QVariant(QStringLiteral("õ")),
                                     QVariant(big), QVariant(QByteArray(300000, 'x'))};
        // One serializer serves the whole loop. A new one for each value would start with a fresh
        // compressor and could not show state left over from the frame before.
        QtSerializer serializer;
        for (const QVariant &value : values) {
            const QByteArray payload = serializer.serialize(value);
            // image() gives the bytes before compression, so the comparison covers the size prefix
            // and the zlib stream together.
            QCOMPARE(payload, qCompress(serializer.image(value)));
            const QVariant back = serializer.deserialize(payload);
            if (value.userType() == RequestMetaTypeId)
                QCOMPARE(back.value<Request>().type(), 77);
            else
                QCOMPARE(back, value);
        }
        // A damaged payload fails alone: the next one still expands.
        QByteArray damaged = serializer.serialize(QVariant(big));
        // XOR with a nonzero value always changes the byte, and the middle of the payload lies
        // well past the size prefix, inside the zlib stream.
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x5a);
        // Two outcomes are accepted, no value at all or a value other than the original; what must
        // not happen is that the damage goes unnoticed.
        QVERIFY(!serializer.deserialize(damaged).isValid() || serializer.deserialize(damaged) != QVariant(big));
        QCOMPARE(serializer.deserialize(serializer.serialize(QVariant(big))), QVariant(big));
    }

    // Type, action and status travel as one byte each.
    void narrowHeaderFields()
    {
        Response response;
        // The low byte of each number is what arrives: 300 - 256 = 44, 257 - 256 = 1, 260 - 256 =
        // 4.
        response.setType(300);
        response.setAction(257);
        response.setStatus(260);
        const Response back(QtSerializer().deserialize(QtSerializer().serialize(response.toVariant())));
        QCOMPARE(back.type(), 44);
        QCOMPARE(back.action(), 1);
        QCOMPARE(back.status(), 4);
    }

    void decoderSplitsAndMerges_data()
    {
        QTest::addColumn<QList<int>>("cuts");
        QTest::newRow("whole") << QList<int>{};
        QTest::newRow("inside the length field") << QList<int>{2};
        // Eight single bytes cover the length field and then the size prefix of the payload, the
        // two numbers a decoder might read too early.
        QTest::newRow("byte by byte over the header") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("inside the first payload") << QList<int>{20};
        // The first piece is exactly the first frame. The next holds 10 bytes of the second: its
        // four length bytes and six of its payload.
        QTest::newRow("between the frames and inside the second") << QList<int>{-1, 10};
    }

    void decoderSplitsAndMerges()
    {
        QFETCH(QList<int>, cuts);
        // The second request has another type, so the checks below see the order of arrival as
        // well as the number.
        Request second = pingRequest();
        second.setType(Data::PatientType);
        const QByteArray first = frameOf(pingRequest().toVariant());
        const QByteArray stream = first + frameOf(second.toVariant());

        // Each cut is a step from the previous one; -1 steps to the end of the first frame.
        QList<int> positions;
        // With a first frame of N bytes, the cuts {-1, 10} give the positions N and N + 10; {2}
        // gives 2.
        for (int cut : cuts)
            positions << (cut < 0 ? first.size() : (positions.isEmpty() ? 0 : positions.last()) + cut);
        // The end of the stream is always the last position, so all bytes are fed; without cuts it
        // is the only one.
        positions << stream.size();

        FrameDecoder decoder;
        QList<Request> received;
        int from = 0;
        for (int to : positions) {
            decoder.feed(stream.mid(from, to - from));
            from = to;
            QByteArray payload;
            // One piece can complete more than one frame, as in the "whole" row, so next() is
            // called until it has nothing more to give.
            while (decoder.next(payload))
                received << QtSerializer().deserialize(payload).value<Request>();
        }
        QCOMPARE(received.size(), 2);
        QCOMPARE(received.at(0).type(), 77);
        QCOMPARE(received.at(1).type(), 5);
        QCOMPARE(decoder.buffered(), qint64(0));
        QVERIFY(!decoder.failed());
    }

    void decoderWaitsForFourBytes()
    {
        FrameDecoder decoder;
        // The first half of a length field. Read too early it would look like a length of 5;
        // frameLength() has to stay 0 and both bytes have to wait in the buffer.
        decoder.feed(QByteArray::fromHex("0500"));
        QByteArray payload;
        QVERIFY(!decoder.next(payload));
        QCOMPARE(decoder.frameLength(), quint32(0));
        QCOMPARE(decoder.buffered(), qint64(2));
    }

    void zeroLengthFrameCarriesNothing()
    {
        FrameDecoder decoder;
        // Four zero bytes are a frame of length 0. The decoder steps over it, so the first payload
        // handed out is already that of the ping.
        decoder.feed(QByteArray(4, '\0') + frameOf(pingRequest().toVariant()));
        QByteArray payload;
        QVERIFY(decoder.next(payload));
        QCOMPARE(QtSerializer().deserialize(payload).value<Request>().type(), 77);
        QVERIFY(!decoder.next(payload));
    }

    void oversizedFramesFail_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray hugeLength(4, '\0');
        qToLittleEndian<quint32>(MaxFrameSize + 1, hugeLength.data());
        QTest::newRow("length field") << hugeLength;
        QByteArray hugeImage(8, '\0');
        // The length of 100 is acceptable here; what is refused is the size stated in the next
        // four bytes. Only 8 of the frame's 104 bytes are present, so the decoder must fail on the
        // header without waiting for the rest.
        qToLittleEndian<quint32>(100, hugeImage.data());
        qToBigEndian<quint32>(0xFFFFFFF0u, hugeImage.data() + 4);
        QTest::newRow("stated uncompressed size") << hugeImage;
    }

    void oversizedFramesFail()
    {
        QFETCH(QByteArray, bytes);
        FrameDecoder decoder;
        decoder.feed(bytes);
        QByteArray payload;
        QVERIFY(!decoder.next(payload));
        QVERIFY(decoder.failed());
        // The failure lasts until reset(), which clears it.
        decoder.reset();
        QVERIFY(!decoder.failed());
    }

    // A payload that does not decode is dropped; the frames after it stay aligned.
    void undecodablePayloadIsDropped_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("not zlib") << QByteArray::fromHex("0000000a0102030405060708090a");
        // Two bytes cannot even hold the four-byte size prefix.
        QTest::newRow("too short") << QByteArray::fromHex("0102");
        QTest::newRow("unknown type name") << qCompress(QByteArray::fromHex("0000007f000000000a") + "Data::Nope" + '\0');
        // This payload decodes well, but to a plain string, which is neither a request nor a
        // response.
        QTest::newRow("built-in type") << QtSerializer().serialize(QStringLiteral("x"));
    }

    void undecodablePayloadIsDropped()
    {
        QFETCH(QByteArray, payload);
        FrameDecoder decoder;
        decoder.feed(encodeFrame(payload) + frameOf(pingRequest().toVariant()));
        QByteArray first;
        // The decoder hands out the bad payload like any other, since it goes by the length field;
        // it is the deserializer that gives no usable value. That is what keeps the next frame
        // aligned.
        QVERIFY(decoder.next(first));
        QCOMPARE(QtSerializer().deserialize(first).type() == QVariant::UserType, false);
        QByteArray second;
        QVERIFY(decoder.next(second));
        QCOMPARE(QtSerializer().deserialize(second).value<Request>(), pingRequest());
    }

    void largeFrameInManyPieces()
    {
        Response response;
        QByteArray big(3 * 1024 * 1024, 'x');
        for (int i = 0; i < big.size(); i += 7)
            big[i] = char(i);
        response.setData(big);
        const QByteArray frame = frameOf(response.toVariant());
        FrameDecoder decoder;
        QByteArray payload;
        int frames = 0;
        // mid() stops at the end of the data, so the last piece may be shorter than 1400 bytes.
        for (int at = 0; at < frame.size(); at += 1400) {
            decoder.feed(frame.mid(at, 1400));
            while (decoder.next(payload))
                ++frames;
        }
        QCOMPARE(frames, 1);
        // The payload is used after later calls of next() have returned false, so such a call must
        // leave its argument as it was.
        QCOMPARE(Response(QtSerializer().deserialize(payload)).data().toByteArray(), big);
    }
};

QTEST_GUILESS_MAIN(TestFrame)
#include "tst_frame.moc"
