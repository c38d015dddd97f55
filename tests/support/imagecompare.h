#pragma once

// Pictures the program renders compared with pictures it rendered before. Qt's raster engine
// picks its blending code by the processor (SSE2, AVX2, AVX-512...), and the paths round an edge
// pixel's coverage apart by one step of a channel: a picture is the same when no channel of any
// pixel differs by more than that.

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace ImageCompare {

// Empty when alike; otherwise where and how they differ first.
inline QString difference(const QImage &actual, const QImage &expected, int tolerance = 1)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        const auto *left = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *right = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = left[x];
            const QRgb q = right[x];
            if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                || qAbs(qBlue(p) - qBlue(q)) > tolerance || qAbs(qAlpha(p) - qAlpha(q)) > tolerance)
                return QStringLiteral("pixel %1,%2 is #%3, expected #%4")
                    .arg(x).arg(y).arg(p, 8, 16, QLatin1Char('0')).arg(q, 8, 16, QLatin1Char('0'));
        }
    }
    return QString();
}

} // namespace ImageCompare
