/*
 * Renders picture adjustments on a worker thread and spreads the per-pixel steps over further
 * threads. process() starts run(), which replaces m_image step by step, and emits the result once
 * the worker has ended, so the two threads do not use the image at the same time. The static pixel
 * functions need no object; they share forRows() for splitting rows and toWorkingFormat() for
 * pixels that can be read as QRgb.
 */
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
    // Rounded up so that the parts cover every row: 257 rows in 4 parts give a step of 65, with
    // ranges 0-65, 65-130, 130-195 and 195-257, the end excluded.
    const int step = (height + parts - 1) / parts;
    for (int from = step; from < height; from += step) {
        const int to = std::min(height, from + step);
        // The bounds are copied because the loop changes them; `work` may be a reference because
        // the threads are joined before this function returns.
        threads.emplace_back([&work, from, to] {
            giveThreadSignalStack();
            work(from, to);
        });
    }
    // The calling thread takes the first part itself, so one thread fewer is started than there
    // are parts.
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
    // Destroying a QThread that still runs is fatal; on a thread that was not started this returns
    // at once.
    wait();
}

void PictureEffect::process()
{
    QEventLoop loop;
    // Connected before the start so that a quick rendering cannot finish unnoticed. The signal
    // comes from the worker and is queued to this thread, so a quit sent just before exec() still
    // ends the loop.
    connect(this, &QThread::finished, &loop, &QEventLoop::quit);
    start(QThread::InheritPriority);
    if (!isFinished())
        loop.exec();
    // finished() is emitted while the thread is still winding down; this waits for its real end
    // before m_image is handed out.
    wait();
    emit processedImage(m_image);
}

// The result overwrites the input in m_image, so a second run would apply the adjustments on top
// of the first.
void PictureEffect::run()
{
    giveThreadSignalStack();
    if (!m_transform.isIdentity())
        m_image = m_image.transformed(m_transform, Qt::SmoothTransformation);
    if (m_sharpen)
        m_image = sharpen(m_image);
    const bool adjust = m_brightness != 0 || m_contrast != 0.0;
    if (!m_invert && !adjust)
        return;
    // Inversion and brightness with contrast map every channel value alone: one table of the 256
    // answers, applied in one pass.
    uchar table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(m_invert ? 255 - v : v);
    if (adjust) {
        uchar adjusted[256];
        brightnessContrastTable(m_brightness, m_contrast, adjusted);
        // Inversion comes first and its answer is looked up in the second table: value 0 becomes
        // 255 and then adjusted[255].
        for (uchar &value : table)
            value = adjusted[value];
    }
    m_image = toWorkingFormat(m_image);
    // Brightness or contrast makes the picture opaque; inversion alone keeps its alpha.
    applyTable(m_image, table, adjust);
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
    const int width = source.width();
    const int height = source.height();
    if (width <= 2 || height <= 2)
        return source.copy();
    // Border pixels keep the input's values; every inner pixel is written below.
    QImage result(source.size(), source.format());
    std::copy_n(source.constScanLine(0), source.bytesPerLine(), result.scanLine(0));
    std::copy_n(source.constScanLine(height - 1), source.bytesPerLine(), result.scanLine(height - 1));
    std::vector<QRgb *> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = reinterpret_cast<QRgb *>(result.scanLine(y));
    // Only the inner rows are shared out, counted from 0, hence the +1 below: of 1000 rows the 998
    // inner ones are split, and the range 0-250 stands for rows 1 to 250.
    forRows(height - 2, [&](int from, int to) {
        // The kernel is 10 x the centre less the sum of the 3x3 block. Sums of three rows per column
        // are kept for red and blue in one word (lanes of 16 bits: 9 x 255 fits) and for green.
        std::vector<quint32> columnRB(static_cast<size_t>(width)), columnG(static_cast<size_t>(width));
        for (int y = from + 1; y < to + 1; ++y) {
            const QRgb *above = reinterpret_cast<const QRgb *>(source.constScanLine(y - 1));
            const QRgb *row = reinterpret_cast<const QRgb *>(source.constScanLine(y));
            const QRgb *below = reinterpret_cast<const QRgb *>(source.constScanLine(y + 1));
            for (int x = 0; x < width; ++x) {
                columnRB[size_t(x)] = (above[x] & 0xFF00FFu) + (row[x] & 0xFF00FFu) + (below[x] & 0xFF00FFu);
                columnG[size_t(x)] = ((above[x] >> 8) & 0xFFu) + ((row[x] >> 8) & 0xFFu) + ((below[x] >> 8) & 0xFFu);
            }
            QRgb *out = rows[size_t(y)];
            out[0] = row[0];
            out[width - 1] = row[width - 1];
            for (int x = 1; x < width - 1; ++x) {
                const quint32 rb = columnRB[size_t(x - 1)] + columnRB[size_t(x)] + columnRB[size_t(x + 1)];
                const int g = int(columnG[size_t(x - 1)] + columnG[size_t(x)] + columnG[size_t(x + 1)]);
                const QRgb centre = row[x];
                // The weights add up to 1, so flat areas keep their value: 10 x 100 - 900 = 100. A
                // centre of 105 among 100s gives 1050 - 905 = 145. Strong edges leave 0..255 and
                // are clamped.
                const int red = 10 * qRed(centre) - int(rb >> 16);
                const int green = 10 * qGreen(centre) - g;
                const int blue = 10 * qBlue(centre) - int(rb & 0xFFFFu);
                out[x] = 0xFF000000u | (uint(clamp255(red)) << 16) | (uint(clamp255(green)) << 8) | uint(clamp255(blue));
            }
        }
    });
    return result;
}

// Values are shifted, then scaled around 127. Brightness 50 and contrast 0 give shift 63 and
// factor 1.27, so 100 becomes floor(36 x 1.27) + 127 = 172. The factor is 1 at contrast -27.
void PictureEffect::brightnessContrastTable(int brightness, double contrast, uchar *table)
{
    const double factor = (contrast + 127) * 0.01;
    const int shift = int(std::floor(brightness * 0.01 * 127));
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(clamp255(int(std::floor((v - 127 + shift) * factor)) + 127));
}

void PictureEffect::applyTable(QImage &image, const uchar *table, bool opaque)
{
    if (image.isNull())
        return;
    const int width = image.width();
    // Rows are fetched before the threads start: scanLine detaches, which must happen once.
    std::vector<QRgb *> rows(size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        rows[size_t(y)] = reinterpret_cast<QRgb *>(image.scanLine(y));
    const QRgb alphaMask = opaque ? 0xFF000000u : 0u;
    forRows(image.height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            QRgb *line = rows[size_t(y)];
            if (!line)
                return;
            for (int x = 0; x < width; ++x) {
                const QRgb p = line[x];
                // Each pixel depends on itself alone, so working in place is fine here, while
                // sharpen() needs a separate result.
                line[x] = (p & 0xFF000000u) | alphaMask | (uint(table[qRed(p)]) << 16)
                    | (uint(table[qGreen(p)]) << 8) | table[qBlue(p)];
            }
        }
    });
}

void PictureEffect::brightnessContrast(QImage &image, int brightness, double contrast)
{
    if (image.isNull())
        return;
    // applyTable() reads the pixels as QRgb, so the conversion has to come first.
    image = toWorkingFormat(image);
    uchar table[256];
    brightnessContrastTable(brightness, contrast, table);
    applyTable(image, table, true);
}
