// libFuzzer target: the fingerprint that tells a save sent again from another save, taken of a
// request's bytes as a peer sends them. Nothing may crash, overflow or hang on any bytes; and of
// a request that reads, the fingerprint must not change with its id and time stamp alone, and
// must change with anything else of it.
//
// ZUVELO_FUZZ_SEEDS=DIR writes the images of real requests into DIR to start a corpus from.

#include "data/core/registry.h"
#include "data/records/patient.h"
#include "data/stream/fingerprint.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/serializer.h"
#include "tests/fuzz/realrecords.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>

namespace {

QList<Data::Request> realRequests()
{
    Data::Request save(Data::PatientType, QVariant::fromValue(realPatient()));
    save.setAction(Data::AddAction);
    save.setParameter(QStringLiteral("nested"),
                      QVariantList{QVariantMap{{QStringLiteral("a"), QStringList{QStringLiteral("b")}}}, 2.5});
    save.setParameter(QStringLiteral("file"), QVariant(QByteArray(300, 'x')));
    return {realLogin(), save};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Data::registerTypes();
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    if (const char *seeds = std::getenv("ZUVELO_FUZZ_SEEDS")) {
        const QString folder = QString::fromLocal8Bit(seeds);
        QDir().mkpath(folder);
        Data::Stream::QtSerializer serializer;
        int n = 0;
        for (const Data::Request &request : realRequests()) {
            QFile out(QStringLiteral("%1/request-%2").arg(folder).arg(n++));
            if (out.open(QIODevice::WriteOnly))
                out.write(serializer.image(request.toVariant()));
        }
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    Data::Stream::requestFingerprint(image);
    // Limits as the link's for a small peer keep every input fast.
    Data::Stream::QtSerializer serializer;
    serializer.setImageLimit(1024 * 1024);
    serializer.setPeakLimit(4 * 1024 * 1024);
    const QVariant value = serializer.readImage(image);
    if (value.userType() != qMetaTypeId<Data::Request>())
        return 0;
    Data::Request request = value.value<Data::Request>();
    const QByteArray first = serializer.image(request.toVariant());
    const QByteArray fingerprint = Data::Stream::requestFingerprint(first);
    if (fingerprint.isEmpty() || fingerprint != Data::Stream::requestFingerprint(request))
        std::abort();
    request.setHash(Data::Request::generateHash());
    request.setTimestamp(request.timestamp().addSecs(3600));
    if (Data::Stream::requestFingerprint(serializer.image(request.toVariant())) != fingerprint)
        std::abort();
    request.setAction(request.action() + 1);
    if (Data::Stream::requestFingerprint(serializer.image(request.toVariant())) == fingerprint)
        std::abort();
    return 0;
}
