// Frames as they arrive over the network: merged, split, cut off, broken and too large.

#include "tests/support/linkfixture.h"
#include "tests/support/signallog.h"

#include "data/stream/frame.h"
#include "data/stream/requesttype.h"

#include <QtEndian>

#include <atomic>

namespace {
// The type number is what a test later looks for with countOf, so each pushed response gets one of
// its own, from 201 to 207.
Data::Response marked(int type)
{
    Data::Response response(type);
    response.setStatus(Data::StatusSuccess);
    return response;
}
} // namespace

class TestFrames : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the types are registered before any
    // Response is packed into a QVariant.
    void initTestCase() { Data::registerTypes(); }

    void twoFramesInOneWrite()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        SignalLog received(link.socket.get(), &Socket::received);
        link.server->run([](DevServer &server, Store &) {
            // The merge has to be asked for before the two pushes it applies to.
            server.mergeNextFrames(2);
            server.push(marked(201).toVariant());
            server.push(marked(202).toVariant());
        });
        // The sum only says that two marked responses came: 201 twice would also pass here, and
        // the comparison of the order below catches that.
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(201) + received.countOf<Data::Response>(202) == 2; }));
        QList<int> order;
        for (const QVariantList &arguments : received) {
            const int type = arguments.at(0).value<Data::Response>().type();
            // Responses of other types may be in the log too, so only the two marked ones count
            // for the order.
            if (type == 201 || type == 202)
                order.append(type);
        }
        QCOMPARE(order, (QList<int>{201, 202}));
    }

    void splitFrameIsDecodedOnce()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        SignalLog received(link.socket.get(), &Socket::received);
        SignalLog progress(link.socket.get(), &Socket::downloadProgress);
        Data::Response big = marked(203);
        QByteArray bytes(200000, '\0');
        // The values repeat every 251 bytes: i = 1 gives 138, i = 2 gives 25. The product stays
        // within int for 200000 bytes, but would overflow from i = 271182 on.
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919) % 251); // incompressible enough to need many packets
        big.setData(bytes);
        link.server->run([big](DevServer &server, Store &) {
            server.splitNextFrames(3);
            server.push(big.toVariant());
        });
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(203) == 1; }));
        for (const QVariantList &arguments : received) {
            const Data::Response response = arguments.at(0).value<Data::Response>();
            if (response.type() == Data::AnimalAppTreatmentListType)
                QCOMPARE(response.data().toByteArray(), bytes);
        }
        // Each read of the big frame reports the bytes so far against the same length.
        uint length = 0;
        // Progress is logged for other frames as well. The largest announced length belongs to the
        // big frame, and the loop below keeps only the reports with that length.
        for (const QVariantList &arguments : progress)
            length = qMax(length, arguments.at(1).toUInt());
        QList<qulonglong> sizes;
        for (const QVariantList &arguments : progress) {
            if (arguments.at(1).toUInt() == length)
                sizes.append(arguments.at(0).toULongLong());
        }
        // At least two reports show that the frame came in over several reads. The sort check then
        // allows equal neighbours but no step backwards.
        QVERIFY(sizes.size() >= 2);
        QVERIFY(std::is_sorted(sizes.begin(), sizes.end()));
    }

    void cutMidFrameDoesNotShiftTheNextConnection()
    {
        LinkFixture link;
        QVERIFY(link.connect(1));
        SignalLog received(link.socket.get(), &Socket::received);
        SignalLog state(link.socket.get(), &Socket::customState);
        SignalLog progress(link.socket.get(), &Socket::downloadProgress);
        const QByteArray frame = Data::Stream::encodeFrame(Data::Stream::QtSerializer().serialize(marked(204).toVariant()));
        link.server->run([frame](DevServer &server, Store &) {
            server.pushRaw(frame.left(frame.size() / 2));
        });
        // The half frame is in the client's buffer before the cut.
        QVERIFY(LinkFixture::waitFor([&] {
            // Argument 0 is the bytes so far and argument 1 the announced length, so a smaller
            // first value means a frame has begun and is not complete.
            for (const QVariantList &arguments : progress) {
                if (arguments.at(0).toULongLong() < arguments.at(1).toUInt())
                    return true;
            }
            return false;
        }));
        link.server->run([](DevServer &server, Store &) { server.cutConnections(); });
        // The loss has to be seen first; otherwise the next wait could pass at once on the old
        // connection.
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() != Socket::Connected; }));
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Connected; }));
        QVERIFY(LinkFixture::waitFor([&] { return link.server->requests(Data::LogMessageType).size() >= 2; }));
        link.server->run([](DevServer &server, Store &) { server.push(marked(205).toVariant()); });
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(205) == 1; }));
        // 205 was pushed last and has arrived, so a 204 completed from leftover bytes would
        // already be in the log.
        QCOMPARE(received.countOf<Data::Response>(204), 0);
    }

    void brokenPayloadIsDropped()
    {
        LinkFixture link;
        QVERIFY(link.connect());
        SignalLog received(link.socket.get(), &Socket::received);
        link.server->run([](DevServer &server, Store &) {
            // encodeFrame gives the bytes a valid frame, so only the payload is unreadable. The
            // good frame pushed next shows that the reader still finds the following frame's
            // start.
            server.pushRaw(Data::Stream::encodeFrame(QByteArray::fromHex("00000010deadbeefdeadbeef")));
            server.push(marked(206).toVariant());
        });
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(206) == 1; }));
        QCOMPARE(link.socket->linkState(), int(Socket::Connected));
    }

    void tooLargeFrameClosesAndTheLinkRecovers()
    {
        LinkFixture link;
        QVERIFY(link.connect(1));
        SignalLog received(link.socket.get(), &Socket::received);
        QByteArray huge(4, '\0');
        // One above the limit is the smallest length to be refused. No payload follows, so the
        // client has to decide on these four bytes alone.
        qToLittleEndian<quint32>(Data::Stream::MaxFrameSize + 1, huge.data());
        link.server->run([huge](DevServer &server, Store &) { server.pushRaw(huge); });
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() != Socket::Connected; }));
        QVERIFY(LinkFixture::waitFor([&] { return link.socket->linkState() == Socket::Connected; }));
        QVERIFY(LinkFixture::waitFor([&] {
            int sessions = 0;
            // The count is read inside run() and used right after it, which relies on run()
            // returning only when the lambda is done. Exactly one session means the old one is
            // gone and the push has a single receiver.
            link.server->run([&sessions](DevServer &server, Store &) { sessions = server.sessionCount(); });
            return sessions == 1;
        }));
        link.server->run([](DevServer &server, Store &) { server.push(marked(207).toVariant()); });
        QVERIFY(LinkFixture::waitFor([&] { return received.countOf<Data::Response>(207) == 1; }));
    }

    void wrongCertificateIsRefused()
    {
        LinkFixture link(QStringLiteral("rogue"));
        // The fixture's socket is replaced and connect() is not called, so the error handler can
        // be attached before start() makes the first attempt.
        link.socket = std::make_unique<Socket>(&link.host);
        std::atomic<int> refused{0};
        QObject::connect(link.socket.get(), &Socket::errorOccurred, link.socket.get(),
                         [&refused](QAbstractSocket::SocketError error) {
                             // The comparison adds 1 for a failed handshake and 0 for any other
                             // error. The direct connection runs this in the emitting thread,
                             // hence the atomic counter.
                             refused += error == QAbstractSocket::SslHandshakeFailedError;
                         }, Qt::DirectConnection);
        link.socket->start();
        link.socket->loginWithPassword(QStringLiteral("mari"), "x");
        // The login can go only over a handshake the client accepted: the first one has failed.
        QVERIFY(LinkFixture::waitFor([&] { return refused > 0; }));
        // Checked only after a failed handshake, when a login sent regardless would show up among
        // the server's requests.
        QVERIFY(link.server->received().isEmpty());
        QVERIFY(!link.socket->isAuthorized());
    }
};

QTEST_GUILESS_MAIN(TestFrames)
#include "tst_frames.moc"
