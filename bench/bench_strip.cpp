// The patient's image strip: (a) 200 stored 4000x3000 pictures, from the list request to every
// tile painted with its thumbnail, beside 200 bare thumbnail fetches decoded with
// QImage::loadFromData; (b) scrolling the strip end to end beside a bare QListView in icon mode
// over the same decoded icons.

#include "bench/benchtiming.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/pictureswidget.h"
#include "devserver/images.h"
#include "tests/support/linkfixture.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The number stored, the answers each wait counts up to and the width that fits every tile all
// follow this value, while the printed labels spell out 200 themselves and have to be changed with
// it.
const int Pictures = 200;
const quint32 Patient = 500;

// Moves through the scroll range in steps of 110 pixels, the width given to a bare tile, and
// paints at each stop. A range of 0 to 20800, for example, gives stops at 0, 110 and so on up to
// 20790, which is 190 paints. Both views go through this same function, so their times compare
// only while their ranges agree.
void scrollEndToEnd(QListView *view)
{
    QScrollBar *bar = view->horizontalScrollBar();
    for (int value = bar->minimum(); value <= bar->maximum(); value += 110) {
        bar->setValue(value);
        // Paints at once. An update() would only queue a paint, and since no events run inside
        // this loop the steps would merge into one.
        view->viewport()->repaint();
    }
    // Every turn has to begin at the same end, or the next one would jump back as part of its own
    // first step.
    bar->setValue(bar->minimum());
}

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the QApplication, which picks its platform plugin while it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Data::registerTypes();
    QTemporaryDir temporary;
    ImageModel::setTemporaryFolder(temporary.path());

    LinkFixture link;
    link.addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"));
    QList<Data::Image> stored;
    link.server->run([&](DevServer &server, Store &) {
        installImages(server);
        ImageBank *bank = ImageBank::of(server);
        // The file and its thumbnail are made once and shared by all pictures, so each tile costs
        // the same to fetch and decode.
        const QByteArray file = ImageBank::demoFile("pano");
        const QByteArray thumbnail = ImageBank::scaledThumbnail(file);
        for (int i = 0; i < Pictures; ++i) {
            Data::Image image;
            image.setId(quint32(70000 + i));
            image.setTypeId(2);
            // Gives each picture its own day: number 0 is from today, number 199 from 199 days
            // ago.
            image.setCreateDate(QDateTime::currentDateTime().addDays(-i));
            image.setSaveDate(image.createDate());
            image.setParam("uuid", QByteArray("bench-") + QByteArray::number(i));
            bank->add(Patient, image, file, thumbnail);
            // Kept for the bare fetches, which need each picture's id and uuid for their requests.
            stored << image;
        }
    });
    if (!link.connect())
        return 1;
    link.socket->loginWithPassword(QStringLiteral("mari"), "zuvelo");
    if (!LinkFixture::waitFor([&] { return link.socket->isAuthorized(); }))
        return 1;

    const int width = 1200;
    // (a) the strip from the request to every tile painted.
    QList<QPixmap> icons;
    // One turn builds a new widget, so its model starts empty and the list and thumbnails are
    // requested again within the measured time.
    auto strip = [&] {
        PicturesWidget widget;
        widget.resize(width, 185);
        int thumbnails = 0;
        // Connected before the request goes out so that no change is missed. Each signal counts as
        // one thumbnail, whatever rows it covers.
        QObject::connect(widget.model(), &QAbstractItemModel::dataChanged, [&] { ++thumbnails; });
        widget.setParameter(QStringLiteral("patientId"), Patient);
        widget.sendRequest();
        LinkFixture::waitFor([&] { return thumbnails >= Pictures; }, 120000);
        // Every tile: the view wide enough for all of them.
        widget.content()->resize(Pictures * 112, 150);
        // The widget is never shown in this turn, so grab() is what makes the viewport render. At
        // 112 pixels a tile, 200 tiles need the 22400 pixels set above.
        widget.content()->viewport()->grab();
        // Only the first turn copies the pixmaps. The scrolling part builds its bare view from
        // them, so it has to come after this measurement.
        if (icons.isEmpty()) {
            for (int row = 0; row < widget.model()->rowCount(); ++row)
                icons << widget.model()->index(row).data(Qt::DecorationRole).value<QPixmap>();
        }
    };
    // Sends all requests before waiting for any answer, so the fetches overlap instead of running
    // one after another.
    auto bareFetches = [&] {
        int answered = 0;
        QList<QImage> decoded;
        for (const Data::Image &image : stored) {
            Data::Request request(Data::ImageType, QString());
            request.setParameter(QStringLiteral("id"), uint(image.id()));
            request.setParameter(QStringLiteral("uuid"), QVariant(image.param("uuid")));
            request.setParameter(QStringLiteral("thumbnail"), true);
            link.socket->send(request, 60000).then(&app, [&](const Data::Response &answer) {
                QImage thumbnail;
                thumbnail.loadFromData(answer.data().toByteArray());
                decoded << thumbnail;
                ++answered;
            });
        }
        LinkFixture::waitFor([&] { return answered >= Pictures; }, 120000);
    };
    const QPair<double, double> load = Bench::medianInTurns(5, strip, bareFetches);

    // (b) scrolling end to end.
    PicturesWidget widget;
    // This strip is loaded outside the clock, so the scrolling figures hold no fetching or
    // decoding of the first load.
    widget.resize(width, 185);
    int thumbnails = 0;
    QObject::connect(widget.model(), &QAbstractItemModel::dataChanged, [&] { ++thumbnails; });
    widget.setParameter(QStringLiteral("patientId"), Patient);
    widget.sendRequest();
    LinkFixture::waitFor([&] { return thumbnails >= Pictures; }, 120000);
    // Needed for the scrolling, as repaint() does nothing on a hidden widget.
    widget.show();
    QStandardItemModel bareModel;
    for (const QPixmap &icon : icons) {
        auto *item = new QStandardItem(QIcon(icon), QStringLiteral("01.26"));
        item->setSizeHint(QSize(110, 140));
        bareModel.appendRow(item);
    }
    QListView bare;
    bare.setViewMode(QListView::IconMode);
    bare.setFlow(QListView::LeftToRight);
    bare.setWrapping(false);
    bare.setIconSize(QSize(100, 100));
    bare.setUniformItemSizes(true);
    bare.setModel(&bareModel);
    bare.resize(width, 160);
    bare.show();
    // Gives the strip's view the same 1200 by 160 pixels as the bare one, so each step paints an
    // equal area.
    widget.content()->resize(width, 160);
    QCoreApplication::processEvents();
    // Lays the items out now. The scroll bars get their ranges from the layout, and both the check
    // below and the scrolling read them.
    bare.doItemsLayout();
    widget.content()->doItemsLayout();
    QCoreApplication::processEvents();
    // A difference is only reported and the run goes on; the two sides would then paint a
    // different number of steps.
    if (bare.horizontalScrollBar()->maximum() != widget.content()->horizontalScrollBar()->maximum())
        std::fprintf(stderr, "scroll ranges differ: %d and %d\n", widget.content()->horizontalScrollBar()->maximum(),
                     bare.horizontalScrollBar()->maximum());
    const QPair<double, double> scroll = Bench::medianInTurns(7, [&] { scrollEndToEnd(widget.content()); },
                                                              [&] { scrollEndToEnd(&bare); });

    std::printf("%-64s %9.1f ms\n", "strip: 200 stored 4000x3000 pictures, list to every tile painted", load.first);
    std::printf("%-64s %9.1f ms\n", "bare: 200 thumbnail fetches with QImage::loadFromData", load.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", load.first / load.second);
    std::printf("%-64s %9.1f ms\n", "strip: scrolling 200 tiles end to end", scroll.first);
    std::printf("%-64s %9.1f ms\n", "bare QListView over the same decoded icons", scroll.second);
    std::printf("ratio %.2f (goal <= 1.5)\n", scroll.first / scroll.second);
    return 0;
}
