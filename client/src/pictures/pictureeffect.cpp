#include "client/src/pictures/pictureeffect.h"

#include "client/lib/threadstack/signalstack.h"

#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Splits the rows of a picture over a few threads; small pictures stay on the calling thread.
void forRows(int height, const std::function<void(int from, int to)> &work)
{
    const int cores = std::max(1, std::min(4, QThread::idealThreadCount()));
    const int parts = height < 256 ? 1 : cores;
    if (parts == 1) {
        work(0, height);
        return;
    }
    std::vector<std::thread> threads;
    const int step = (height + parts - 1) / parts;
    for (int from = step; from < height; from += step) {
        const int to = std::min(height, from + step);
        threads.emplace_back([&work, from, to] {
            giveThreadSignalStack();
            work(from, to);
        });
    }
    work(0, std::min(height, step));
    for (std::thread &thread : threads)
        thread.join();
}

inline int clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

PictureEffect::PictureEffect(const QImage &image, QObject *parent)
    : QThread(parent)
    , m_image(image)
{
}

PictureEffect::~PictureEffect()
{
    wait();
}

void PictureEffect::process()
{
    QEventLoop loop;
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    start(QThread::InheritPriority);
    if (!isFinished())
        loop.exec();
    wait();
    emit processedImage(m_image);
}

void PictureEffect::run()
{
    giveThreadSignalStack();
    if (!m_transform.isIdentity())
        m_image = m_image.transformed(m_transform, Qt::SmoothTransformation);
    if (m_sharpen)
        m_image = sharpen(m_image);
    if (m_invert) {
        m_image = toWorkingFormat(m_image);
        m_image.invertPixels(QImage::InvertRgb);
    }
    if (m_brightness != 0 || m_contrast != 0.0) {
        m_image = toWorkingFormat(m_image);
        brightnessContrast(m_image, m_brightness, m_contrast);
    }
}

QImage PictureEffect::toWorkingFormat(const QImage &image)
{
    if (image.isNull())
        return image;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
        return image;
    default:
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    }
}

QImage PictureEffect::sharpen(const QImage &input)
{
    const QImage source = toWorkingFormat(input);
    QImage result = source.copy();
    const int width = source.width();
    const int height = source.height();
    if (width <= 2 || height <= 2)
        return result;
    forRows(height - 2, [&](int from, int to) {
        for (int y = from + 1; y < to + 1; ++y) {
            const QRgb *above = reinterpret_cast<const QRgb *>(source.constScanLine(y - 1));
            const QRgb *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            const QRgb *below = reinterpret_cast<const QRgb *>(source.constScanLine(y + 1));
            QRgb *out = reinterpret_cast<QRgb *>(result.scanLine(y));
            for (int x = 1; x < width - 1; ++x) {
                int r = 0, g = 0, b = 0;
                for (const QRgb *line : {above, row, below}) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QRgb p = line[x + dx];
                        r -= qRed(p);
                        g -= qGreen(p);
                        b -= qBlue(p);
                    }
                }
                const QRgb centre = row[x];
                r += 10 * qRed(centre);
                g += 10 * qGreen(centre);
                b += 10 * qBlue(centre);
                out[x] = qRgb(clamp255(r), clamp255(g), clamp255(b));
            }
        }
    });
    return result;
}

void PictureEffect::brightnessContrast(QImage &image, int brightness, double contrast)
{
    if (image.isNull())
        return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = toWorkingFormat(image);
    const double factor = (contrast + 127) * 0.01;
    const int shift = int(std::floor(brightness * 0.01 * 127));
    // Every channel value maps the same way: one table of the 256 answers.
    uchar table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(int(std::floor((v - 127 + shift) * factor)) + 127));
    const int width = image.width();
    // Rows are fetched before the threads start: scanLine detaches, which must happen once.
    std::vector<QRgb *> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = reinterpret_cast<QRgb *>(image.scanLine(y));
    forRows(image.height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            QRgb *line = rows[size_t(y)];
            if (!line)
                return;
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                line[x] = 0xFF000000u | (uint(table[qRed(p)]) << 16) | (uint(table[qGreen(p)]) << 8) | table[qBlue(p)];
            }
        }
    });
}
