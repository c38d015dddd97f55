#pragma once

// What tells a save sent again from another save: the request's bytes as they travel, without
// its id and its time stamp. Taken from the bytes, never from the records read out of them: a
// record's hash map (a doctor's parameters, a bill's diagnoses) is written in the order of the
// process that writes it, so the same bytes read and written again by another process come out
// in another order and would pass for another save.

#include <QByteArray>
#include <QDataStream>

namespace Data {
class Request;
}

namespace Data::Stream {

// The fingerprint of an uncompressed image of a variant holding a `Data::Request` (as
// `QtSerializer::image` writes it and a frame carries it): a digest of every byte but those of
// the request's id and time stamp. Empty when the image holds no request.
QByteArray requestFingerprint(const QByteArray &image, int version = QDataStream::Qt_4_3);

// The fingerprint of a request as this process sends it.
QByteArray requestFingerprint(const Data::Request &request, int version = QDataStream::Qt_4_3);

} // namespace Data::Stream
