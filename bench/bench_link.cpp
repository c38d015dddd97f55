// The server link over loopback TLS against the stand-in server: small round trips per second
// and the throughput of a 20 MB answer, each beside the same bytes through the frame codec alone.

#include "bench/benchtiming.h"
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

    // Each figure the median of five runs in turns with the codec alone.
    const Data::Request ping(Data::PingType);
    Data::Response pingAnswer(ping);
    pingAnswer.setStatus(Data::StatusSuccess);
    const int rounds = 100;
    int failed = 0;
    const QPair<double, double> small = Bench::medianInTurns(
        5,
        [&] {
            for (int i = 0; i < rounds; ++i)
                failed += link.socket->wait(ping, 5000).status() != Data::StatusSuccess;
        },
        [&] { codecMs(ping.toVariant(), pingAnswer.toVariant(), rounds); });
    if (failed) {
        std::fprintf(stderr, "%d round trips failed\n", failed);
        return 1;
    }
    std::printf("%-34s %8.0f /s   %-30s %8.0f /s\n", "small round trips over TLS", rounds / (small.first / 1e3),
                "frame codec alone", rounds / (small.second / 1e3));
    // A round trip is the codec's work on both sides plus TLS records, two socket writes and reads
    // and a wake-up of each side's thread, which cost several times the codec of a small frame.
    std::printf("ratio %.1f (goal <= 15)\n", small.first / small.second);

    const Data::Request fetch(Data::ImageType);
    Data::Response bigAnswer(fetch);
    bigAnswer.setData(big);
    bool whole = true;
    const QPair<double, double> large = Bench::medianInTurns(
        5, [&] { whole = whole && link.socket->wait(fetch, 60000).data().toByteArray() == big; },
        [&] { codecMs(fetch.toVariant(), bigAnswer.toVariant(), 1); });
    if (!whole) {
        std::fprintf(stderr, "the 20 MB answer did not arrive whole\n");
        return 1;
    }
    std::printf("%-34s %8.1f MB/s %-30s %8.1f MB/s\n", "20 MB answer over TLS", big.size() / 1e6 / (large.first / 1e3),
                "frame codec alone", big.size() / 1e6 / (large.second / 1e3));
    // The codec compresses the answer on its way; TLS and the reads of a 20 MB answer in pieces add
    // a fraction of that.
    std::printf("ratio %.2f (goal <= 1.5)\n", large.first / large.second);
    return 0;
}
