// The picture viewer: (a) one render of a 4000x3000 picture (a quarter turn, sharpening,
// negative, brightness and contrast) beside a bare scan-line loop doing the same arithmetic
// after the same QImage::transformed, its rows split over as many threads as the viewer's; (b) a
// stored 4000x3000 JPEG of the stand-in from the request to the first fitted paint beside a bare
// fetch of the same bytes, decode and scale to the view; (c) paging through 20 such pictures
// beside the same bare loop. Each the median of five runs in turns.

#include "bench/benchtiming.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/pictureeffect.h"
#include "client/src/pictures/picturescene.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesdialog_p.h"
#include "devserver/images.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QSignalSpy>

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

// The rows split in as many bands as the viewer splits them, each on a thread of its own.
void inBands(int height, const std::function<void(int from, int to)> &work)
{
    const int parts = std::max(1, std::min(4, QThread::idealThreadCount()));
    const int step = (height + parts - 1) / parts;
    std::vector<std::thread> threads;
    for (int from = 0; from < height; from += step)
        threads.emplace_back(work, from, std::min(height, from + step));
    for (std::thread &thread : threads)
        thread.join();
}

QImage bareRender(const QImage &input, int brightness, double contrast)
{
    QImage image = input.transformed(QTransform().rotate(90), Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // The border keeps the picture's pixels; every inner pixel is written below.
    QImage sharp(image.size(), image.format());
    std::copy_n(image.constScanLine(0), image.bytesPerLine(), sharp.scanLine(0));
    std::copy_n(image.constScanLine(h - 1), image.bytesPerLine(), sharp.scanLine(h - 1));
    // The pixels' addresses taken before the threads, so that none of them detaches the picture.
    uchar *sharpBits = sharp.bits();
    const qsizetype sharpStride = sharp.bytesPerLine();
    // Ten times the centre less the sum of the 3x3 block, the block summed from each column's
    // three rows.
    inBands(h - 2, [&](int from, int to) {
        std::vector<int> sums(size_t(3 * w));
        for (int y = from + 1; y < to + 1; ++y) {
            const QRgb *a = reinterpret_cast<const QRgb *>(image.constScanLine(y - 1));
            const QRgb *r = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const QRgb *b = reinterpret_cast<const QRgb *>(image.constScanLine(y + 1));
            QRgb *out = reinterpret_cast<QRgb *>(sharpBits + y * sharpStride);
            for (int x = 0; x < w; ++x) {
                sums[size_t(3 * x)] = qRed(a[x]) + qRed(r[x]) + qRed(b[x]);
                sums[size_t(3 * x + 1)] = qGreen(a[x]) + qGreen(r[x]) + qGreen(b[x]);
                sums[size_t(3 * x + 2)] = qBlue(a[x]) + qBlue(r[x]) + qBlue(b[x]);
            }
            out[0] = r[0];
            out[w - 1] = r[w - 1];
            for (int x = 1; x < w - 1; ++x) {
                const int *s = sums.data() + 3 * (x - 1);
                const int red = 10 * qRed(r[x]) - s[0] - s[3] - s[6];
                const int green = 10 * qGreen(r[x]) - s[1] - s[4] - s[7];
                const int blue = 10 * qBlue(r[x]) - s[2] - s[5] - s[8];
                out[x] = qRgb(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
            }
        }
    });
    const double factor = (contrast + 127) * 0.01;
    const int shift = int(std::floor(brightness * 0.01 * 127));
    uchar table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(qBound(0, int(std::floor((255 - v - 127 + shift) * factor)) + 127, 255));
    inBands(h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(sharpBits + y * sharpStride);
            for (int x = 0; x < w; ++x) {
                const QRgb p = line[x];
                line[x] = 0xFF000000u | (uint(table[qRed(p)]) << 16) | (uint(table[qGreen(p)]) << 8) | table[qBlue(p)];
            }
        }
    });
    return sharp;
}

QImage effectRender(const QImage &input, int brightness, double contrast)
{
    PictureEffect effect(input);
    effect.setTransform(QTransform().rotate(90));
    effect.setSharpen(true);
    effect.setInvert(true);
    effect.setBrightnessContrast(brightness, contrast);
    QImage result;
    QObject::connect(&effect, &PictureEffect::processedImage, [&result](QImage &image) { result = image; });
    effect.process();
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Data::registerTypes();
    QLoggingCategory::setFilterRules(QStringLiteral("*.info=false\n*.debug=false"));

    // (a) one render
    const QImage picture = QImage::fromData(ImageBank::demoFile("pano")).convertToFormat(QImage::Format_RGB32);
    if (effectRender(picture, 40, 20) != bareRender(picture, 40, 20)) {
        std::fprintf(stderr, "the two renders differ\n");
        return 1;
    }
    const QPair<double, double> renders =
        Bench::medianInTurns(5, [&] { effectRender(picture, 40, 20); }, [&] { bareRender(picture, 40, 20); });
    const double render = renders.first, bare = renders.second;

    // The stand-in with twenty stored 4000x3000 JPEGs of one patient.
    LinkFixture link;
    link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
    const QByteArray jpeg = ImageBank::demoFile("pano");
    link.server->run([&jpeg](DevServer &server, Store &) {
        installImages(server);
        for (quint32 i = 0; i < 20; ++i) {
            Data::Image image;
            image.setId(900000 + i);
            image.setTypeId(2);
            image.setCreateDate(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addDays(int(i)));
            ImageBank::of(server)->add(0, image, jpeg);
        }
    });
    if (!link.connect())
        return 1;
    link.socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }))
        return 1;

    ImageModel model;
    Data::ImageList images;
    for (quint32 i = 0; i < 20; ++i) {
        Data::Image image;
        image.setId(900000 + i);
        image.setTypeId(2);
        image.setThumbnailPath(QStringLiteral(""));
        image.setCreateDate(QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addDays(int(i)));
        images.append(image);
    }
    Data::Response list;
    list.setStatus(Data::StatusSuccess);
    list.setData(QVariant::fromValue(images));
    model.setList(list);

    auto *dialog = new PicturesDialog(model.index(0), &model, {});
    dialog->resize(1032, 778);
    dialog->show();
    QGraphicsView *view = dialog->d()->ui.pictureView;
    QSignalSpy shown(dialog, &PicturesDialog::imageShown);
    shown.wait(30000);

    auto showRow = [&](int row) {
        shown.clear();
        const QModelIndex index = model.index(row);
        dialog->d()->ui.images->setCurrentIndex(index);
        dialog->setImage(index);
        if (shown.isEmpty())
            shown.wait(30000);
        view->viewport()->repaint();
    };
    QLabel bareView;
    bareView.resize(view->viewport()->size());
    bareView.show();
    auto bareShow = [&](int row) {
        Data::Request request(Data::ImageType, QString());
        request.setParameter(QStringLiteral("id"), uint(900000 + row));
        request.setParameter(QStringLiteral("thumbnail"), false);
        const Data::Response answer = link.socket->call(&bareView, request, 30000);
        QImage image;
        image.loadFromData(answer.data().toByteArray());
        bareView.setPixmap(QPixmap::fromImage(
            image.scaled(view->maximumViewportSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        bareView.repaint();
    };

    // (b) one stored picture, request to the first fitted paint
    // The viewer is moved to another picture untimed before each run, so that each run shows a
    // picture anew.
    const QPair<double, double> firsts = Bench::medianInTurns(5, [&] { showRow(0); }, [&] { showRow(1); }, [&] { bareShow(1); });
    const double first = firsts.first, bareFirst = firsts.second;
    // (c) paging through twenty
    const QPair<double, double> pages = Bench::medianInTurns(
        5, [&] { for (int row = 0; row < 20; ++row) showRow(row); }, [&] { for (int row = 0; row < 20; ++row) bareShow(row); });
    const double paging = pages.first, barePaging = pages.second;
    delete dialog;

    std::printf("%-62s %9.1f ms\n", "render 4000x3000: quarter turn, sharpen, negative, b/c", render);
    std::printf("%-62s %9.1f ms\n", "bare scan-line loop in the viewer's threads after QImage::transformed", bare);
    std::printf("ratio %.2f (goal <= 1.2)\n", render / bare);
    std::printf("%-62s %9.1f ms\n", "stored 4000x3000 JPEG, request to the first fitted paint", first);
    std::printf("%-62s %9.1f ms\n", "bare fetch, loadFromData and scaled to the view", bareFirst);
    std::printf("ratio %.2f (goal <= 1.5)\n", first / bareFirst);
    std::printf("%-62s %9.1f ms\n", "paging through 20 stored 4000x3000 JPEGs", paging);
    std::printf("%-62s %9.1f ms\n", "bare fetch, decode and scale of the same 20", barePaging);
    std::printf("ratio %.2f (goal <= 1.5)\n", paging / barePaging);
    return 0;
}
