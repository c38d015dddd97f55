// The server link over loopback TLS against the stand-in server: small round trips per second
// and the throughput of a 20 MB answer, each beside the same bytes through the frame codec alone.

#include "tests/support/linkfixture.h"

#include "data/stream/frame.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <cstdio>

namespace {
double codecMs(const QVariant &request, const QVariant &answer, int times)
{
    Data::Stream::QtSerializer serializer;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < times; ++i) {
        for (const QVariant &value : {request, answer}) {
            Data::Stream::FrameDecoder decoder;
            decoder.feed(Data::Stream::encodeFrame(serializer.serialize(value)));
            QByteArray payload;
            decoder.next(payload);
            serializer.deserialize(payload);
        }
    }
    return timer.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Data::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    LinkFixture link;
    QByteArray big(20 * 1024 * 1024, Qt::Uninitialized);
    quint32 x = 12345;
    for (char &c : big) { // not compressible, like scanned images
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    link.server->run([big](DevServer &server, Store &) { server.setCannedAnswer(Data::ImageType, big); });
    // The stand-in answers nothing but the login traffic to an anonymous session, and reads only
    // small frames from it: the measured requests travel as a signed-in user's do.
    link.addUser(7, QStringLiteral("mari"), QStringLiteral("salajane"));
    if (!link.connect()) {
        std::fprintf(stderr, "no connection to the stand-in server\n");
        return 1;
    }
    link.socket->loginWithPassword(QStringLiteral("mari"), "salajane");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); })) {
        std::fprintf(stderr, "the stand-in refused the login\n");
        return 1;
    }

    const Data::Request ping(Data::PingType);
    const int rounds = 500;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i) {
        const Data::Response answer = link.socket->wait(ping, 5000);
        if (answer.status() != Data::StatusSuccess) {
            std::fprintf(stderr, "round trip %d failed\n", i);
            return 1;
        }
    }
    const double linkMs = timer.nsecsElapsed() / 1e6;
    Data::Response pingAnswer(ping);
    pingAnswer.setStatus(Data::StatusSuccess);
    const double smallCodecMs = codecMs(ping.toVariant(), pingAnswer.toVariant(), rounds);
    std::printf("%-34s %8.0f /s   %-30s %8.0f /s\n", "small round trips over TLS", rounds / (linkMs / 1e3),
                "frame codec alone", rounds / (smallCodecMs / 1e3));
    std::printf("ratio %.1f (no goal set: measured)\n", linkMs / smallCodecMs);

    const Data::Request fetch(Data::ImageType);
    timer.restart();
    const Data::Response answer = link.socket->wait(fetch, 60000);
    const double bigMs = timer.nsecsElapsed() / 1e6;
    if (answer.data().toByteArray() != big) {
        std::fprintf(stderr, "the 20 MB answer did not arrive whole (status %d, %d bytes)\n", answer.status(),
                     int(answer.data().toByteArray().size()));
        return 1;
    }
    Data::Response bigAnswer(fetch);
    bigAnswer.setData(big);
    const double bigCodecMs = codecMs(fetch.toVariant(), bigAnswer.toVariant(), 1);
    std::printf("%-34s %8.1f MB/s %-30s %8.1f MB/s\n", "20 MB answer over TLS", big.size() / 1e6 / (bigMs / 1e3),
                "frame codec alone", big.size() / 1e6 / (bigCodecMs / 1e3));
    std::printf("ratio %.1f (no goal set: the answer arrives whole)\n", bigMs / bigCodecMs);
    return 0;
}
