// The stand-in's DICOM preview: the first frame of a file, windowed as the file says (else by
// its minimum and maximum), as an 8-bit picture.

#include "devserver/medicalrecords.h"

#include "client/src/dicom/dicomnesting.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcistrmb.h>
#include <dcmtk/dcmimage/diregist.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmjpeg/djdecode.h>

#include <cstring>
#include <memory>
#include <mutex>

QImage renderDicom(const QByteArray &file)
{
    // dcmtk recurses once per level of nesting: a file nested past the limit is no picture.
    if (file.size() < 132 || file.mid(128, 4) != "DICM" || !Dicom::nestsWithinLimit(file))
        return QImage();
    static std::once_flag codecs;
    std::call_once(codecs, [] { DJDecoderRegistration::registerCodecs(); });

    DcmInputBufferStream stream;
    stream.setBuffer(file.constData(), offile_off_t(file.size()));
    stream.setEos();
    DcmFileFormat format;
    format.transferInit();
    const OFCondition read = format.read(stream);
    format.transferEnd();
    if (read.bad())
        return QImage();

    DicomImage image(&format, format.getDataset()->getOriginalXfer(), 0UL, 0UL, 1UL);
    if (image.getStatus() != EIS_Normal || image.getFrameCount() < 1)
        return QImage();
    if (image.isMonochrome()) {
        if (image.getWindowCount() > 0)
            image.setWindow(0);
        else
            image.setMinMaxWindow();
    }
    const int width = int(image.getWidth());
    const int height = int(image.getHeight());
    const auto *pixels = static_cast<const uchar *>(image.getOutputData(8, 0, 0));
    if (!pixels || width <= 0 || height <= 0)
        return QImage();
    const bool mono = image.isMonochrome();
    const int lineBytes = mono ? width : width * 3;
    QImage result(width, height, mono ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(result.scanLine(y), pixels + qsizetype(y) * lineBytes, size_t(lineBytes));
    return result;
}
