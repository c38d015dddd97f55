// Frame codec and typed JSON on a realistic payload, each beside a baseline of plain Qt doing
// the same amount of work in the same run.

#include "bench/benchtiming.h"
#include "data/core/blob.h"
#include "data/core/registry.h"
#include "data/core/variantjson.h"
#include "data/stream/frame.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "tests/support/samplenotes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>
#include <functional>

using namespace Data;

namespace {

void report(const char *what, double ms, const char *baseline, double baselineMs, qint64 bytes, const char *goal)
{
    std::printf("%-34s %9.1f ms  (%7.1f MB/s)   %-34s %9.1f ms   ratio %.2f (%s)\n", what, ms,
                bytes / 1e6 / (ms / 1e3), baseline, baselineMs, ms / baselineMs, goal);
}

BlobList samplePayload(int count)
{
    BlobList blobs;
    blobs.reserve(count);
    for (int i = 0; i < count; ++i)
        blobs.append(SampleNotes::note(i, 960));
    return blobs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    registerTypes();

    const int count = 10000;
    Response response(42, QVariant::fromValue(samplePayload(count)));
    const QVariant value = response.toVariant();
    Stream::QtSerializer serializer;
    const QByteArray image = serializer.image(value);
    std::printf("payload: %d records, %.1f MB uncompressed stream\n\n", count, image.size() / 1e6);

    // Frame: serialise + compress + frame, then decode from 64 KiB reads + expand + deserialise.
    QVariant decoded;
    const auto frame = [&] {
        const QByteArray frame = Stream::encodeFrame(serializer.serialize(value));
        Stream::FrameDecoder decoder;
        QByteArray payload;
        for (int at = 0; at < frame.size(); at += 65536) {
            decoder.feed(frame.mid(at, 65536));
            if (decoder.next(payload))
                decoded = serializer.deserialize(payload);
        }
    };
    // Baseline: the same bytes through QDataStream and qCompress/qUncompress, nothing else.
    const auto raw = [&] {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out.setVersion(QDataStream::Qt_4_3);
            out << image;
        }
        const QByteArray back = qUncompress(qCompress(bytes));
        QDataStream in(back);
        in.setVersion(QDataStream::Qt_4_3);
        QByteArray again;
        in >> again;
    };
    // Each run's answer is let go untimed before the next, and counted as it comes.
    int frameRecords = 0;
    const QPair<double, double> frames = Bench::medianInTurns(5, [&] { decoded = QVariant(); },
                                                              [&] {
                                                                  frame();
                                                                  frameRecords = Response(decoded).data().value<BlobList>().size();
                                                              },
                                                              raw);
    if (frameRecords != count) {
        std::fprintf(stderr, "frame round trip lost records\n");
        return 1;
    }
    const double frameMs = frames.first, rawMs = frames.second;
    report("frame encode+decode", frameMs, "raw QDataStream+qCompress", rawMs, image.size(), "goal <= 1.2");

    // Typed JSON: write with flags 1, to text, parse, read back through the registry.
    // The answer of a run is kept for the check below; it is let go before the next run starts, so
    // that freeing the last run's records (and text) is not timed as this run's writing and reading.
    QByteArray jsonText;
    const auto forgetAnswer = [&] {
        decoded = QVariant();
        jsonText = QByteArray();
    };
    const auto typed = [&] {
        jsonText = QJsonDocument(QJsonArray{toJson(value, TypedJson)}).toJson(QJsonDocument::Compact);
        QVariant back;
        jsonToVariant(QJsonDocument::fromJson(jsonText).array().at(0), back);
        decoded = back;
    };
    // Baseline: the same JSON tree through QJsonDocument only, as far as the typed arm uses it: the
    // tree written to text, the text parsed, and the parsed document let go once read, as the typed
    // arm lets go of the one it reads its records from. Its text is let go between runs alike.
    const QJsonArray tree{toJson(value, TypedJson)};
    QByteArray docText;
    int docItems = 0;
    const auto document = [&] {
        docText = QJsonDocument(tree).toJson(QJsonDocument::Compact);
        docItems = QJsonDocument::fromJson(docText).array().size();
    };
    qint64 jsonBytes = 0;
    int jsonRecords = 0;
    const QPair<double, double> json = Bench::medianInTurns(
        5,
        [&] {
            forgetAnswer();
            docText = QByteArray();
        },
        [&] {
            typed();
            jsonBytes = jsonText.size();
            jsonRecords = Response(decoded).data().value<BlobList>().size();
        },
        document);
    if (jsonRecords != count) {
        std::fprintf(stderr, "typed JSON round trip lost records\n");
        return 1;
    }
    const double jsonMs = json.first, docMs = json.second;
    if (docItems != 1) {
        std::fprintf(stderr, "QJsonDocument round trip lost the tree\n");
        return 1;
    }
    report("typed JSON write+read", jsonMs, "QJsonDocument of the same tree", docMs, jsonBytes, "goal <= 2");
    return 0;
}
