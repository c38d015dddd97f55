#pragma once

// DICOM files next to ordinary pictures: recognised by their content, and shown through a
// preview that the practice server renders (request 223).

#include "client/lib/future/future.h"

#include <QByteArray>
#include <QImage>

namespace Zuvelo {

// A 128-byte preamble followed by "DICM", exactly.
bool isDicomFile(const QByteArray &content);
// The server's rendering of the file; a null image when there is none (offline: at once).
Future<QImage> extractDicomImage(const QByteArray &content);

} // namespace Zuvelo
