// libFuzzer target: bytes from a peer, read as frames of the server link (the frame decoder, the
// payload expansion and the bounded stream reader) or as a typed-JSON document (the reader of
// typed records). Nothing may crash, overflow, hang or allocate beyond what the input can hold.
//
// ZUVELO_FUZZ_SEEDS=DIR writes real frames and documents into DIR to start a corpus from.

#include "data/core/registry.h"
#include "data/core/tojson.h"
#include "data/core/variantjson.h"
#include "data/records/patient.h"
#include "data/records/tables.h"
#include "data/records/user.h"
#include "data/stream/frame.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/stream/serializer.h"
#include "tests/fuzz/realrecords.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QVariantList realValues()
{
    const Data::Request login = realLogin();
    const Data::Patient patient = realPatient();
    Data::Response saved(Data::PatientType);
    saved.setAction(Data::AddAction);
    saved.setStatus(Data::StatusSuccess);
    saved.setData(QVariant::fromValue(patient));
    saved.setParameter(QStringLiteral("nested"),
                       QVariantList{QVariantMap{{QStringLiteral("a"), QStringList{QStringLiteral("b")}}}, 2.5});
    saved.setAdditionalObjects({QVariant::fromValue(Data::PatientList{patient, patient})});

    Data::User user;
    user.setId(7);
    user.setUserName(QStringLiteral("mari"));
    Data::Response signedIn(Data::UserLoginType);
    signedIn.setData(QVariant::fromValue(user));
    return {login.toVariant(), saved.toVariant(), signedIn.toVariant()};
}

void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    Data::Stream::QtSerializer serializer;
    int n = 0;
    for (const QVariant &value : realValues()) {
        QFile frame(QStringLiteral("%1/frame-%2").arg(folder).arg(n));
        if (frame.open(QIODevice::WriteOnly))
            frame.write(QByteArray(1, 'F') + Data::Stream::encodeFrame(serializer.serialize(value)));
        QFile json(QStringLiteral("%1/json-%2").arg(folder).arg(n));
        const QJsonValue typed = Data::toJson(value, Data::FullTypedJson);
        if (json.open(QIODevice::WriteOnly))
            json.write(QByteArray(1, 'J') + QJsonDocument(typed.toObject()).toJson(QJsonDocument::Compact));
        ++n;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Data::registerTypes();
    Data::registerCitoTypes();
    // Qt's warnings about unknown types and broken streams would fill the terminal.
    qputenv("QT_LOGGING_RULES", "*.warning=false");
    if (const char *seeds = std::getenv("ZUVELO_FUZZ_SEEDS")) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (data[0] & 1) {
        // 'J' and every odd first byte: a typed-JSON document.
        const QJsonDocument document = QJsonDocument::fromJson(input);
        QVariant value;
        Data::jsonToVariant(document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object()), value);
        return 0;
    }
    // Smaller limits than the link's keep every input fast; the bounds are the same code.
    Data::Stream::FrameDecoder decoder;
    decoder.setLimits(1024 * 1024, 4 * 1024 * 1024);
    Data::Stream::QtSerializer serializer;
    serializer.setImageLimit(decoder.imageLimit());
    decoder.feed(input);
    QByteArray payload;
    while (decoder.next(payload)) {
        const QVariant value = serializer.deserialize(payload);
        // What was read is written again, as the stand-in does when it answers.
        if (value.isValid())
            serializer.serialize(value);
    }
    return 0;
}
