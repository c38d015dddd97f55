/*
 * Recognises DICOM content and asks the server for a preview; a missing socket, a failed status or
 * a reply without an image gives a null image.
 */
#include "client/src/kit/dicomimage.h"

#include "client/src/link/socket.h"
#include "data/stream/requesttype.h"

namespace Zuvelo {

bool isDicomFile(const QByteArray &content)
{
    // 132 is the preamble of 128 bytes plus the four marker bytes, so 131 bytes are refused.
    return content.size() >= 132 && content.mid(128, 4) == "DICM";
}

Future<QImage> extractDicomImage(const QByteArray &content)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return Future<QImage>::ready(QImage());
    Data::Request request(Data::DicomImageExtraction, QString());
    request.setParameter(QStringLiteral("file"), QVariant(content));
    return socket->send(request, 0).then([](const Data::Response &response) {
        if (response.status() != Data::StatusSuccess)
            return QImage();
        const QVariant image = response.parameter(QStringLiteral("img"));
        return image.userType() == QMetaType::QImage ? image.value<QImage>() : QImage();
    });
}

} // namespace Zuvelo
