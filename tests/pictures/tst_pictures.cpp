// The pictures area without a server: the image model, the picture scene with its measuring
// tools and the effect worker.

#include "client/src/link/socket.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/pictureeffect.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturescene.h"
#include "data/core/registry.h"
#include "data/stream/requesttype.h"
#include "tests/support/fakehost.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QTimer>
#include <QtTest>

namespace {

// Leaves out whatever a test doesn't give: no teeth means no "toothList" parameter at all, and the
// default date is a null QDateTime, which makes the image undated for the sorting tests.
Data::Image image(quint32 id, int type, const QByteArray &teeth = QByteArray(), const QDateTime &created = QDateTime())
{
    Data::Image record;
    record.setId(id);
    record.setTypeId(type);
    if (!teeth.isEmpty())
        record.setParam("toothList", teeth);
    record.setCreateDate(created);
    return record;
}

// Wraps a list the way the model takes it from the server: a success status with the
// Data::ImageList inside a QVariant. Tests pass a braced list, which converts to the list type
// here.
Data::Response listAnswer(const Data::ImageList &list)
{
    Data::Response response;
    response.setStatus(Data::StatusSuccess);
    response.setData(QVariant::fromValue(list));
    return response;
}

// Reads the ids through the model's rows, so the result shows filtering and sorting. Stored
// images, shown or not, are read with images() instead.
QList<quint32> rowIds(const ImageModel &model)
{
    QList<quint32> ids;
    // Qt::UserRole hands out the whole Data::Image record, from which the id is taken.
    for (int row = 0; row < model.rowCount(); ++row)
        ids << quint32(model.index(row).data(Qt::UserRole).value<Data::Image>().id());
    return ids;
}

// Encodes a one-colour picture in memory, standing for the bytes a thumbnail answer carries. The
// buffer writes straight into the byte array and must be open for writing before save() is called.
QByteArray png(const QSize &size, const QColor &colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

// The white tile with a centred text, drawn here as a user sees it.
QImage textTile(const QString &text)
{
    // The size and the text flags have to match the model's tile exactly, because the tests
    // compare whole images and a single differing pixel fails them.
    QPixmap pixmap(100, 100);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.drawText(pixmap.rect(), Qt::AlignCenter | Qt::TextWordWrap, text);
    // Painting has to be finished before the pixmap is turned into an image.
    painter.end();
    return pixmap.toImage();
}

// Takes the tile as painted by the model. Without a pixmap in Qt::DecorationRole the result is a
// null image, which equals no expected tile.
QImage tileOf(const ImageModel &model, int row)
{
    return model.index(row).data(Qt::DecorationRole).value<QPixmap>().toImage();
}

// Delivers one mouse event straight to the scene, with no view needed. sendEvent() returns after
// the scene has handled it, so a test can check the outcome on its next line.
void mouse(QGraphicsScene &scene, QEvent::Type type, const QPointF &pos, const QPoint &screen = QPoint())
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(pos);
    event.setScreenPos(screen);
    // Follows Qt's convention: button() names the button that caused the event, so a move has
    // none, while buttons() names those held down, so a release has none left. A move sent from
    // here therefore looks like one with the left button held.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(&scene, &event);
}

// Press and release at the same point with no move between them, which is how the tests tell a
// click from a drag.
void click(QGraphicsScene &scene, const QPointF &pos)
{
    mouse(scene, QEvent::GraphicsSceneMousePress, pos);
    mouse(scene, QEvent::GraphicsSceneMouseRelease, pos);
}

// Uses a single move, straight to the end point; the tools must not depend on intermediate
// positions.
void drag(QGraphicsScene &scene, const QPointF &from, const QPointF &to)
{
    mouse(scene, QEvent::GraphicsSceneMousePress, from);
    mouse(scene, QEvent::GraphicsSceneMouseMove, to);
    mouse(scene, QEvent::GraphicsSceneMouseRelease, to);
}

// The integer overload of fill() writes a raw pixel value, so this suits the 32-bit formats, where
// that value is the colour. For 8-bit images it would be a grey level or a table index.
QImage filled(QImage::Format format, const QSize &size, QRgb colour)
{
    QImage picture(size, format);
    picture.fill(colour);
    return picture;
}

// Runs the whole worker once and returns what it emitted. The result is read right after
// process(), so this relies on process() not returning before the answer was delivered; with no
// answer a null image comes back.
QImage render(const QImage &input, int brightness, double contrast, bool sharpen = false, bool invert = false)
{
    PictureEffect effect(input);
    effect.setBrightnessContrast(brightness, contrast);
    effect.setSharpen(sharpen);
    effect.setInvert(invert);
    QImage result;
    // Connected before process(), since the signal comes during that call. The picture arrives by
    // reference, so it is copied into the local result.
    QObject::connect(&effect, &PictureEffect::processedImage, [&result](QImage &picture) { result = picture; });
    effect.process();
    return result;
}

// Where the thread body runs.
class WatchedEffect : public PictureEffect
{
public:
    using PictureEffect::PictureEffect;
    // Stays null until run() is entered, so a null value afterwards means that the thread body
    // never ran.
    QThread *ranOn = nullptr;
    // When set, the work waits for it: the caller's events must be able to run meanwhile.
    QSemaphore *gate = nullptr;
    // Stays false both without a gate and when the wait ran out of time.
    bool gateOpened = false;

protected:
    // Notes the thread first, then waits at the gate, and last does the real work in the base
    // class. The work is done even if the wait times out, so process() can still finish.
    void run() override
    {
        ranOn = QThread::currentThread();
        // The limit of 5000 ms turns a caller that never opens the gate into a failed check
        // instead of a test that hangs.
        if (gate)
            gateOpened = gate->tryAcquire(1, 5000);
        PictureEffect::run();
    }
};

} // namespace

// Qt Test calls each private slot as a test of its own, and a slot named with "_data" supplies the
// rows for the one it is named after. The tests build their own models and scenes; what they share
// is the temporary folder.
class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots, and a failure here keeps them from running. The
    // folder is set by a static call, so it holds for every model made later.
    void initTestCase()
    {
        Data::registerTypes();
        // Checked before path() is used, as a folder that could not be created has no usable path.
        QVERIFY(m_temp.isValid());
        ImageModel::setTemporaryFolder(m_temp.path());
    }

    // ---- the image model ----

    void newModelIsEmptyWithTheOpenFilter()
    {
        ImageModel model;
        // The tester watches the model's signals and indexes from here on and reports any
        // inconsistency as a failure of the running test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(int(model.toothFilter()), 0);
        // The type filter works as a set of bits: 7 is 1 + 2 + 4, so images of types 1, 2 and 4
        // all pass.
        QCOMPARE(int(model.typeFilter()), 7);
    }

    // A tooth of 0 means no tooth restriction. Any other number is looked for inside the tooth
    // list's text: 1 is found in "14" and in "11,21" but not in "36", and image 3, which has no
    // teeth, drops out.
    void filter_data()
    {
        QTest::addColumn<int>("tooth");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<quint32>>("rows");
        QTest::newRow("every image") << 0 << 7 << QList<quint32>{1, 2, 3, 4};
        QTest::newRow("panoramic only") << 0 << 2 << QList<quint32>{1, 3};
        QTest::newRow("tooth 14") << 14 << 7 << QList<quint32>{1};
        QTest::newRow("tooth 1 inside 11, 21 and 14") << 1 << 7 << QList<quint32>{1, 2};
        // Both conditions must hold: tooth 1 leaves images 1 and 2, and type 1 then leaves image
        // 2.
        QTest::newRow("tooth and type") << 1 << 1 << QList<quint32>{2};
    }

    // Runs once for each row of filter_data() with a fresh model, so no filter carries over from
    // one row to the next.
    void filter()
    {
        QFETCH(int, tooth);
        QFETCH(int, type);
        QFETCH(QList<quint32>, rows);
        ImageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
        // The dates fall as the ids rise, so newest-first order equals id order and the expected
        // rows can be written as plain ascending ids.
        model.setList(listAnswer({image(1, 2, "14", day.addDays(4)), image(2, 1, "11,21", day.addDays(3)),
                                  image(3, 2, QByteArray(), day.addDays(2)), image(4, 4, "36", day.addDays(1))}));
        model.setFilter(uchar(tooth), uchar(type));
        QCOMPARE(rowIds(model), rows);
        // Counts are of the stored images, whatever is shown.
        QCOMPARE(model.count(0), 4);
        // For "tooth 14" one row is shown, yet the count for type 2 stays 2, for images 1 and 3.
        // The argument 0 in the line above counts all types.
        QCOMPARE(model.count(2), 2);
    }

    // Covers both the order and its ties: dated images come first, newest on top, and undated ones
    // follow in the order in which they arrived.
    void newestFirstWithUndatedLast()
    {
        ImageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy received(&model, &ImageModel::imagesReceived);
        const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
        // Image 3 is one second newer than image 1, so the comparison must use the time as well as
        // the day. Images 2 and 4 have no date.
        model.setList(listAnswer({image(1, 1, {}, day), image(2, 1), image(3, 1, {}, day.addSecs(1)),
                                  image(4, 1), image(5, 1, {}, day.addDays(-1))}));
        QCOMPARE(rowIds(model), (QList<quint32>{3, 1, 5, 2, 4}));
        // One list gives one signal, however many images it holds.
        QCOMPARE(received.count(), 1);
        // A filter set before a new list applies to it.
        model.setFilter(0, 4);
        // With filter 4 in force, image 8 of type 1 is left out although it is newer than image 7.
        model.setList(listAnswer({image(7, 4, {}, day), image(8, 1, {}, day.addDays(1)), image(9, 4, {}, day.addDays(2))}));
        QCOMPARE(rowIds(model), (QList<quint32>{9, 7}));
    }

    // Id 0 marks an image that has no id of its own yet, so it can't be used to detect duplicates;
    // a real id can.
    void addItem()
    {
        ImageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy asked(&model, &ImageModel::requestThumbnail);
        model.setList(listAnswer({image(5, 1)}));
        model.setFilter(0, 1);
        // Loading the list already asked for a thumbnail, so the spy is emptied to count just the
        // requests made by addItem().
        asked.clear();
        model.addItem(image(5, 1));
        QCOMPARE(model.rowCount(), 1); // a stored id is not added twice
        model.addItem(image(0, 2));
        model.addItem(image(0, 2));
        QCOMPARE(model.rowCount(), 3); // id 0 always is, as row 0, even outside the filter
        // Type 2 on row 0 shows that the new image went to the top, since the image from the list
        // has type 1.
        QCOMPARE(model.index(0).data(Qt::UserRole).value<Data::Image>().typeId(), 2);
        // Two images that share id 0 still cause one request each.
        QCOMPARE(asked.count(), 2);
        // A document asks for no thumbnail and leaves every other tile as it was.
        Data::Image document = image(9, 5);
        document.setParam("format", "pdf");
        model.addItem(document);
        QCOMPARE(asked.count(), 2);
        for (const Data::Image &stored : model.images())
            QVERIFY(stored.thumbnailPath().isNull());
    }

    // Follows edits and removals by identity. The first argument of changedItem() is an image id
    // and not a row: id 2 sits in row 1 here.
    void changedAndRemoved()
    {
        ImageModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Data::Image first = image(1, 1);
        first.setParam("uuid", "u-1");
        model.setList(listAnswer({first, image(2, 1), image(3, 1)}));
        // Attached after the list was loaded, so it counts the edit alone.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        Data::Image edit = image(2, 4);
        edit.setShortDesc(QStringLiteral("Kontroll"));
        model.changedItem(2, edit);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.images().at(1).shortDesc(), QStringLiteral("Kontroll"));
        QCOMPARE(model.images().at(1).typeId(), 4);
        // By uuid when it has one, else by id.
        Data::Image byUuid = image(99, 1);
        byUuid.setParam("uuid", "u-1");
        model.removeItem(byUuid);
        QCOMPARE(rowIds(model), (QList<quint32>{2, 3}));
        model.removeItem(image(3, 1));
        QCOMPARE(rowIds(model), (QList<quint32>{2}));
        // An unknown id leaves the list as it is.
        model.removeItem(image(42, 1));
        QCOMPARE(model.rowCount(), 1);
    }

    // Dragging passes on ids and not pictures: the chosen rows' ids are joined by commas under the
    // model's own MIME type.
    void mimeDataJoinsIds()
    {
        ImageModel model;
        const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
        model.setList(listAnswer({image(5, 1, {}, day), image(7, 1, {}, day.addDays(-1)), image(12, 1, {}, day.addDays(-2))}));
        // The caller owns the object that mimeData() returns, hence the unique_ptr. Rows 0 and 2
        // are ids 5 and 12; row 1, id 7, is skipped.
        std::unique_ptr<QMimeData> mime(model.mimeData({model.index(0), model.index(2)}));
        QVERIFY(mime);
        QCOMPARE(mime->data(QStringLiteral("application/x-data_image")), QByteArray("5,12"));
        QCOMPARE(model.mimeTypes(), QStringList{QStringLiteral("application/x-data_image")});
        // With no indexes there is nothing to drag, and the result is a null pointer rather than
        // an empty object.
        QVERIFY(!model.mimeData({}));
        QVERIFY(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);
    }

    // Two stored images share id 7 and a third has id 0 with a uuid. The undated images keep their
    // order, so images().at(n) matches the list as written.
    void thumbnailsMatchTheFirstImageOnly()
    {
        ImageModel model;
        Data::Image byUuid = image(0, 1);
        byUuid.setParam("uuid", "abc");
        model.setList(listAnswer({image(7, 1), image(7, 2), byUuid}));
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(png(QSize(60, 40), Qt::red));
        // The answer names the image it belongs to; the model uses this id to find the record that
        // receives the file.
        answer.setParameter(QStringLiteral("id"), 7u);
        model.setThumbnail(answer);
        QVERIFY(!model.images().at(0).thumbnailPath().isEmpty());
        QVERIFY(model.images().at(1).thumbnailPath().isEmpty());
        QVERIFY(model.images().at(0).thumbnailPath().startsWith(m_temp.path() + QStringLiteral("/thumb-")));
        // The tile shows the thumbnail centred at its own size on black.
        const QImage tile = tileOf(model, 0);
        // A 60 x 40 thumbnail centred on 100 x 100 covers x 20 to 79 and y 30 to 69. So (25, 50)
        // is inside it, while (50, 25) lies above it and shows the black ground.
        QCOMPARE(tile.size(), QSize(100, 100));
        QCOMPARE(QColor(tile.pixel(50, 50)), QColor(Qt::red));
        QCOMPARE(QColor(tile.pixel(25, 50)), QColor(Qt::red));
        QCOMPARE(QColor(tile.pixel(50, 25)), QColor(Qt::black));
        QCOMPARE(QColor(tile.pixel(5, 5)), QColor(Qt::black));

        Data::Response byId0;
        byId0.setStatus(Data::StatusSuccess);
        byId0.setData(png(QSize(10, 10), Qt::blue));
        // Id 0 does not identify an image by itself. The answer is ignored until it also carries
        // the uuid "abc" of the third image.
        byId0.setParameter(QStringLiteral("id"), QVariant(0u));
        byId0.setParameter(QStringLiteral("uuid"), QByteArray());
        model.setThumbnail(byId0);
        QVERIFY(model.images().at(2).thumbnailPath().isEmpty());
        byId0.setParameter(QStringLiteral("uuid"), QByteArray("abc"));
        model.setThumbnail(byId0);
        QVERIFY(!model.images().at(2).thumbnailPath().isEmpty());

        // The model's files go with it.
        const QString file = model.images().at(0).thumbnailPath();
        QVERIFY(QFile::exists(file));
        { ImageModel other; }
        // Destroying another model must leave this one's files alone, although both use the same
        // folder.
        QVERIFY(QFile::exists(file));
    }

    // A picture turned or mirrored in the viewer opens so: its tile shows it the same way. The
    // thumbnail is 60 x 40, grey with a red top-left corner; the mark is looked for on the tile.
    void tileShowsTheStoredTurn_data()
    {
        QTest::addColumn<QTransform>("view");  // as the viewer stores it, zoom included
        QTest::addColumn<QPoint>("mark");      // where the red corner lands on the 100 x 100 tile
        // The thumbnail starts at (20, 30) on the tile and its red corner is 10 pixels wide and
        // high, so it covers 20 to 29 by 30 to 39. The zoom of 0.4 must have no effect on that.
        QTest::newRow("as taken") << QTransform::fromScale(0.4, 0.4) << QPoint(24, 34);
        // Turned, the thumbnail is 40 x 60 and starts at (30, 20). Its top-left corner moves to
        // the top right, covering x 60 to 69 and y 20 to 29, again regardless of the zoom.
        QTest::newRow("turned right") << QTransform::fromScale(2.5, 2.5).rotate(90) << QPoint(65, 24);
        QTest::newRow("turned left") << QTransform().rotate(-90) << QPoint(34, 75);
        QTest::newRow("upside down") << QTransform().rotate(90).rotate(90) << QPoint(75, 65);
        QTest::newRow("mirrored") << QTransform().rotate(180, Qt::YAxis) << QPoint(75, 34);
    }
    // Gives the model the thumbnail first and the turn afterwards, so the tile has to be redrawn
    // from the file already received and not from a new answer.
    void tileShowsTheStoredTurn()
    {
        QFETCH(QTransform, view);
        QFETCH(QPoint, mark);
        QImage thumbnail(60, 40, QImage::Format_RGB32);
        thumbnail.fill(Qt::gray);
        // Marks a single corner, 10 x 10 pixels. As no other corner is marked, each turn or
        // mirroring in the rows puts the red in a different place.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                thumbnail.setPixelColor(x, y, Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        thumbnail.save(&buffer, "PNG");

        ImageModel model;
        Data::Image picture = image(21, 1);
        model.setList(listAnswer({picture}));
        Data::Response answer;
        answer.setStatus(Data::StatusSuccess);
        answer.setData(bytes);
        answer.setParameter(QStringLiteral("id"), 21u);
        model.setThumbnail(answer);
        // Unturned first: the red corner at the top left of the thumbnail, centred on black.
        QCOMPARE(tileOf(model, 0).pixelColor(24, 34), QColor(Qt::red));
        QCOMPARE(tileOf(model, 0).pixelColor(50, 50), QColor(Qt::gray));

        // The viewer's save reaches the strip as a changed item.
        picture.setParam("transform", PicturesDialog::transformBytes(view));
        model.changedItem(21, picture);
        const QImage tile = tileOf(model, 0);
        QCOMPARE(tile.pixelColor(mark), QColor(Qt::red));
        QCOMPARE(tile.pixelColor(50, 50), QColor(Qt::gray));
        int red = 0;
        for (int y = 0; y < tile.height(); ++y)
            for (int x = 0; x < tile.width(); ++x)
                red += tile.pixelColor(x, y) == QColor(Qt::red) ? 1 : 0;
        // The corner has 10 x 10 = 100 pixels, and all must survive in pure red. Applying the
        // stored zoom of 0.4 would leave about 16, and smoothing would blend the edges.
        QCOMPARE(red, 100);
        // The thumbnail's own size stays: a turned one stands 40 wide and 60 high.
        const bool upright = qRound(view.m12()) != 0;
        // An upright thumbnail covers x 30 to 69 and y 20 to 79, a lying one x 20 to 79 and y 30
        // to 69, so these two points swap colours between the cases.
        QCOMPARE(tile.pixelColor(25, 50), upright ? QColor(Qt::black) : QColor(Qt::gray));
        QCOMPARE(tile.pixelColor(50, 25), upright ? QColor(Qt::gray) : QColor(Qt::black));
    }

    void thumbnailFilesGoWithTheModel()
    {
        // Declared outside the inner block because the path is needed after the model is gone.
        QString file;
        {
            ImageModel model;
            model.setList(listAnswer({image(3, 1)}));
            Data::Response answer;
            answer.setStatus(Data::StatusSuccess);
            answer.setData(png(QSize(10, 10), Qt::green));
            answer.setParameter(QStringLiteral("id"), 3u);
            model.setThumbnail(answer);
            file = model.images().at(0).thumbnailPath();
            QVERIFY(QFile::exists(file));
            // Patient pictures lie in this folder, so neither the group nor others may have read
            // permission on it; the masked value must be empty.
            QCOMPARE(QFile::permissions(m_temp.path()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        }
        QVERIFY(!QFile::exists(file));
    }

    // Showing an image again must not ask for its thumbnail a second time while the first request
    // is unanswered. Going to type 1 and back to 7 hides and shows image 2 without a new request.
    void thumbnailRequestsAreNotRepeatedWhileOutstanding()
    {
        ImageModel model;
        QSignalSpy asked(&model, &ImageModel::requestThumbnail);
        model.setList(listAnswer({image(1, 1), image(2, 2)}));
        QCOMPARE(asked.count(), 2);
        model.setFilter(0, 1);
        model.setFilter(0, 7);
        QCOMPARE(asked.count(), 2);
        // Meanwhile the tile says the preview is on its way.
        QCOMPARE(tileOf(model, 0), textTile(QStringLiteral("Laen\neelvaadet")));
        // A failed answer ends the wait: the tile says there is none, and the next filter asks again.
        Data::Response failed;
        failed.setStatus(Data::StatusFailed);
        failed.setParameter(QStringLiteral("id"), 1u);
        model.setThumbnail(failed);
        QCOMPARE(tileOf(model, 0), textTile(QStringLiteral("Eelvaade\npuudub")));
        model.setFilter(0, 7);
        // Image 1 is asked for again after its failure, while image 2 is still waiting for its
        // first answer: 2 + 1 = 3.
        QCOMPARE(asked.count(), 3);
    }

    // Checks the tiles that have no thumbnail to show. The falling dates set below keep the rows
    // in the order of the list.
    void tiles()
    {
        ImageModel model;
        Data::Image emptyPath = image(1, 1);
        emptyPath.setThumbnailPath(QStringLiteral(""));
        Data::Image described = image(2, 5);
        described.setShortDesc(QStringLiteral("Saatekiri"));
        described.setParam("fName", "saatekiri.pdf");
        Data::Image formatOnly = image(3, 5);
        formatOnly.setParam("format", "pdf");
        const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
        emptyPath.setCreateDate(day);
        described.setCreateDate(day.addDays(-1));
        formatOnly.setCreateDate(day.addDays(-2));
        model.setList(listAnswer({emptyPath, described, formatOnly}));
        const QImage black = tileOf(model, 0);
        QCOMPARE(QColor(black.pixel(50, 50)), QColor(Qt::black));
        QCOMPARE(QColor(black.pixel(0, 0)), QColor(Qt::black));
        // A description takes the place of the preview notice, and the file name follows after a
        // blank line.
        QCOMPARE(tileOf(model, 1), textTile(QStringLiteral("Saatekiri\n\nFail: saatekiri.pdf")));
        // Without a description the notice is used, and without a file name the format stands in
        // for it.
        QCOMPARE(tileOf(model, 2), textTile(QStringLiteral("Eelvaade\npuudub\n\nFail: pdf")));
        // The cell is larger than the 100 x 100 tile, 10 pixels wider and 40 higher.
        QCOMPARE(model.index(0).data(Qt::SizeHintRole).toSize(), QSize(110, 140));
        QCOMPARE(model.index(0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    }

    // With teeth the date shrinks to month and year so that the list fits behind it: 7 March 2026
    // becomes "03.26". Without teeth the full date is shown.
    void displayText()
    {
        ImageModel model;
        const QDateTime day(QDate(2026, 3, 7), QTime(12, 0));
        model.setList(listAnswer({image(1, 1, "11,21", day), image(2, 1, {}, day.addDays(-1))}));
        QCOMPARE(model.index(0).data().toString(), QStringLiteral("03.26 11,21"));
        QCOMPARE(model.index(1).data().toString(), QStringLiteral("06.03.2026"));
    }

    // Checks the order of the lines as well as their text: the tooltip has its own fixed order,
    // which differs from the order in which the parameters are set here.
    void toolTipLines()
    {
        FakeHost host;
        // The model is given neither the host nor the socket, yet its tooltip depends on a value
        // kept by the host. Both are declared before the model and so outlive it.
        Socket socket(&host);
        Data::Image record = image(4, 5, "11,21", QDateTime(QDate(2026, 3, 7), QTime(9, 0)));
        record.setShortDesc(QStringLiteral("Eesmärk"));
        record.setLongDesc(QStringLiteral("Vastus"));
        record.setParam("format", "pdf");
        record.setParam("fName", "a.pdf");
        record.setParam("company", "Hambad OÜ");
        record.setParam("uuid", "u-4");
        record.setParam("romexis", "1");
        record.setParam("PP", "true");
        ImageModel model;
        model.setList(listAnswer({record}));
        const QStringList lines = {QStringLiteral("Lühikirjeldus: Eesmärk"), QStringLiteral("Tüüp: Muu"),
                                   QStringLiteral("Faili tüüp: pdf"),       QStringLiteral("Faili nimi: a.pdf"),
                                   QStringLiteral("Hambad: 11,21"),          QStringLiteral("Kuupäev: 07.03.2026"),
                                   QStringLiteral("Firma: Hambad OÜ"),       QStringLiteral("UUID: u-4"),
                                   QStringLiteral("Kommentaar: Vastus"),     QStringLiteral("Romexis")};
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), lines.join(QLatin1Char('\n')));
        {
            // The host's values are changed under its mutex, and the inner block releases the lock
            // before the tooltip is asked for again.
            QMutexLocker lock(&host.mutex);
            host.serverValues.insert("images/Pildipank", true);
        }
        // The tooltip is built anew on each request, so the changed host value adds its line at
        // the end without the list being reloaded.
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(),
                 (lines + QStringList{QStringLiteral("See pilt on edastatud riiklikku Pildipanka")}).join(QLatin1Char('\n')));
        // Only "Tüüp" is always there.
        model.setList(listAnswer({image(5, 2)}));
        QCOMPARE(model.index(0).data(Qt::ToolTipRole).toString(), QStringLiteral("Tüüp: Panoraam"));
    }

    // A static function builds the request, so all it needs, the id and the uuid, must come from
    // the index. The thumbnail parameter is false because the full picture is wanted.
    void imageRequest()
    {
        ImageModel model;
        Data::Image record = image(8, 1);
        record.setParam("uuid", "u-8");
        model.setList(listAnswer({record}));
        const Data::Request request = ImageModel::imageRequest(model.index(0));
        QCOMPARE(request.type(), int(Data::ImageType));
        QCOMPARE(request.parameter(QStringLiteral("id")).toUInt(), 8u);
        QCOMPARE(request.parameter(QStringLiteral("uuid")).toByteArray(), QByteArray("u-8"));
        QCOMPARE(request.parameter(QStringLiteral("format")).toByteArray(), QByteArray());
        QCOMPARE(request.parameter(QStringLiteral("thumbnail")).toBool(), false);
    }

    // ---- the scene ----

    void lengthLineAndCalibration()
    {
        PictureScene scene;
        scene.setImage(filled(QImage::Format_RGB32, QSize(800, 600), qRgb(50, 50, 50)));
        // -1 means that no tool is chosen.
        QCOMPARE(scene.mode(), -1);
        QCOMPARE(scene.calibration(), 0.025);
        scene.setMode(PictureScene::Length);
        drag(scene, QPointF(100, 100), QPointF(500, 100));
        QCOMPARE(scene.measures().size(), 1);
        // The cast is unchecked: it relies on Length mode having made a LineItem, and on the size
        // check above, which leaves the test if the list is empty.
        auto *line = static_cast<LineItem *>(scene.measures().at(0));
        // 400 pixels at 0.025 mm each give 10.0 mm.
        QCOMPARE(line->label(), QStringLiteral("10.0 mm"));
        // A click draws no line.
        click(scene, QPointF(30, 30));
        QCOMPARE(scene.measures().size(), 1);

        QSignalSpy calibrated(&scene, &PictureScene::calibrateValue);
        scene.setMode(PictureScene::Calibrate);
        drag(scene, QPointF(100, 300), QPointF(100, 500));
        QCOMPARE(calibrated.count(), 1);
        // The signal carries the length under the present calibration: 200 pixels x 0.025 = 5 mm.
        QCOMPARE(calibrated.at(0).at(0).toDouble(), 5.0);
        // With true, the number is the real length of the calibration line: 8 mm over 200 pixels
        // gives 0.04 mm per pixel, and the 400-pixel line becomes 16.0 mm.
        scene.setCalibration(8, true);
        QCOMPARE(scene.calibration(), 0.04);
        QCOMPARE(line->label(), QStringLiteral("16.0 mm"));
        // After a mode change there is no calibration line to measure by.
        scene.setMode(PictureScene::Length);
        scene.setCalibration(20, true);
        QCOMPARE(scene.calibration(), 0.04);
        // With false, the number is the millimetres per pixel itself and needs no line: 400 x 0.05
        // = 20.0 mm.
        scene.setCalibration(0.05, false);
        QCOMPARE(line->label(), QStringLiteral("20.0 mm"));
        scene.clearMeasures();
        QVERIFY(!scene.hasMeasures());
        // Clearing the measures also puts the calibration back to its starting value.
        QCOMPARE(scene.calibration(), 0.025);
    }

    // The vertex is the second point, and swapping the two arms must not change the angle.
    void angles_data()
    {
        QTest::addColumn<QPointF>("a");
        QTest::addColumn<QPointF>("vertex");
        QTest::addColumn<QPointF>("b");
        QTest::addColumn<int>("degrees");
        QTest::newRow("right angle") << QPointF(300, 100) << QPointF(100, 100) << QPointF(100, 300) << 90;
        QTest::newRow("right angle, other order") << QPointF(100, 300) << QPointF(100, 100) << QPointF(300, 100) << 90;
        QTest::newRow("45 degrees") << QPointF(300, 300) << QPointF(100, 100) << QPointF(300, 100) << 45;
        // The arms are about 2.86 degrees apart. Measured the long way round that is 357.14, cut
        // to 357, and 360 - 357 gives 3. Folding before cutting would give 2.
        QTest::newRow("reflex side folds after truncating") << QPointF(300, 100) << QPointF(100, 100) << QPointF(300, 110) << 3;
        QTest::newRow("straight") << QPointF(50, 100) << QPointF(100, 100) << QPointF(300, 100) << 180;
    }

    void angles()
    {
        QFETCH(QPointF, a);
        QFETCH(QPointF, vertex);
        QFETCH(QPointF, b);
        QFETCH(int, degrees);
        PictureScene scene;
        scene.setImage(filled(QImage::Format_RGB32, QSize(400, 400), qRgb(0, 0, 0)));
        scene.setMode(PictureScene::Angle);
        click(scene, a);
        click(scene, vertex);
        // Two clicks fix one arm and the vertex; the angle counts as a measure once the third
        // click is made.
        QVERIFY(!scene.hasMeasures());
        click(scene, b);
        QCOMPARE(scene.measures().size(), 1);
        auto *angle = static_cast<AngleItem *>(scene.measures().at(0));
        QCOMPARE(angle->angle(), degrees);
        QCOMPARE(angle->label(), QStringLiteral("%1°").arg(degrees));
        // A fourth click starts the next angle.
        click(scene, QPointF(10, 10));
        QCOMPARE(scene.measures().size(), 1);
        const QList<QGraphicsItem *> angles = scene.items();
        // The angle just begun is already an item in the scene but not yet in measures(), so
        // counting scene items by type finds two.
        QCOMPARE(int(std::count_if(angles.begin(), angles.end(), [](QGraphicsItem *item) { return item->type() == AngleItem::Type; })), 2);
    }

    // Pins the stored form of the measures byte for byte, as saved measures must stay readable.
    // Records follow the order of drawing: two lines and an angle.
    void measurementBytes()
    {
        PictureScene scene;
        scene.setImage(filled(QImage::Format_RGB32, QSize(400, 400), qRgb(0, 0, 0)));
        scene.setMode(PictureScene::Length);
        drag(scene, QPointF(10, 20), QPointF(100, 20));
        drag(scene, QPointF(2, 4), QPointF(2, 8));
        scene.setMode(PictureScene::Angle);
        click(scene, QPointF(200, 100));
        click(scene, QPointF(100, 100));
        click(scene, QPointF(100, 200));
        // Kind, 32-bit big-endian length, then the points as big-endian IEEE doubles.
        const QByteArray golden = QByteArray::fromHex(
            "02" "00000020"
            "4024000000000000" "4034000000000000" "4059000000000000" "4034000000000000"
            "02" "00000020"
            "4000000000000000" "4010000000000000" "4000000000000000" "4020000000000000"
            "01" "00000030"
            "4069000000000000" "4059000000000000" "4059000000000000" "4059000000000000"
            "4059000000000000" "4069000000000000");
        // Compared as hex so that a mismatch can be read in the test's message.
        QCOMPARE(scene.measuresData().toHex(), golden.toHex());

        PictureScene restored;
        // Calibration is not part of the stored bytes, so it is set separately. The restored
        // 90-pixel line then reads 90 x 0.05 = 4.5 mm.
        restored.setCalibration(0.05, false);
        restored.setMeasuresData(golden);
        QCOMPARE(restored.measures().size(), 3);
        QCOMPARE(restored.measures().at(0)->type(), int(LineItem::Type));
        QCOMPARE(restored.measures().at(2)->type(), int(AngleItem::Type));
        QCOMPARE(static_cast<LineItem *>(restored.measures().at(0))->line(), QLineF(10, 20, 100, 20));
        QCOMPARE(static_cast<LineItem *>(restored.measures().at(0))->label(), QStringLiteral("4.5 mm"));
        QCOMPARE(static_cast<AngleItem *>(restored.measures().at(2))->angle(), 90);
        QCOMPARE(restored.measuresData(), golden);
        // Other kinds are skipped; bytes that end inside a record stop the reading.
        PictureScene other;
        // The unknown record in front is passed over by its stated length. Cutting three bytes off
        // the end damages the angle, which comes last, so the two lines before it remain.
        other.setMeasuresData(QByteArray::fromHex("07" "00000002" "abcd") + golden.left(golden.size() - 3));
        QCOMPARE(other.measures().size(), 2);
    }

    // The arrows appear by the mouse position, near the left or the right edge, and a press there
    // asks for another picture. A real view is needed, as the scene is given one to work with.
    void navigationArrows()
    {
        PictureScene scene;
        scene.setImage(filled(QImage::Format_RGB32, QSize(800, 600), qRgb(0, 0, 0)));
        QGraphicsView view(&scene);
        view.resize(800, 600);
        view.show();
        // Waits until the window is really on screen, since the positions below are mapped to
        // global coordinates through it.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        scene.setView(&view);
        // Gives scene and screen position for the same spot. The view is as large as the 800 x 600
        // picture, so the same numbers serve for both.
        auto at = [&](int x) {
            mouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(x, 10), view.mapToGlobal(QPoint(x, 10)));
        };
        QSignalSpy last(&scene, &PictureScene::getLastPicture);
        QSignalSpy next(&scene, &PictureScene::getNextPicture);
        at(50);
        QVERIFY(scene.leftArrow()->isVisible());
        QVERIFY(!scene.rightArrow()->isVisible());
        mouse(scene, QEvent::GraphicsSceneMousePress, QPointF(50, 10));
        QCOMPARE(last.count(), 1);
        QCOMPARE(next.count(), 0);
        at(400);
        QVERIFY(!scene.leftArrow()->isVisible());
        QVERIFY(!scene.rightArrow()->isVisible());
        at(750);
        QVERIFY(scene.rightArrow()->isVisible());
        mouse(scene, QEvent::GraphicsSceneMousePress, QPointF(750, 10));
        QCOMPARE(next.count(), 1);
        // A measuring mode hides them.
        scene.setMode(PictureScene::Length);
        // The arrow shown at x = 750 vanishes with the mode change itself; no further mouse move
        // is sent.
        QVERIFY(!scene.rightArrow()->isVisible());
    }

    // Two clicks set the direction, and the line then runs across the whole picture: clicks at x
    // 100 and 300 give a span from 0 to 800.
    void referenceLines()
    {
        PictureScene scene;
        scene.setImage(filled(QImage::Format_RGB32, QSize(800, 600), qRgb(0, 0, 0)));
        scene.setMode(PictureScene::ReferenceLine);
        click(scene, QPointF(100, 200));
        click(scene, QPointF(300, 200));
        QCOMPARE(scene.measures().size(), 1);
        auto *horizontal = static_cast<OrtoLineItem *>(scene.measures().at(0));
        const QLineF span = horizontal->spanLine();
        // Minimum and maximum are compared because the order of the two ends doesn't matter.
        QCOMPARE(qMin(span.x1(), span.x2()), 0.0);
        QCOMPARE(qMax(span.x1(), span.x2()), 800.0);
        QCOMPARE(span.y1(), 200.0);
        QCOMPARE(span.y2(), 200.0);
        // The band around it is what a pick hits.
        QVERIFY(horizontal->shape().contains(QPointF(400, 205)));
        // 5 pixels from the line is a hit and 30 pixels is not.
        QVERIFY(!horizontal->shape().contains(QPointF(400, 230)));

        click(scene, QPointF(500, 50));
        click(scene, QPointF(500, 550));
        auto *vertical = static_cast<OrtoLineItem *>(scene.measures().at(1));
        QCOMPARE(qMin(vertical->spanLine().y1(), vertical->spanLine().y2()), 0.0);
        QCOMPARE(qMax(vertical->spanLine().y1(), vertical->spanLine().y2()), 600.0);

        // In this mode clicks pick existing reference lines instead of drawing new ones, two picks
        // making a pair.
        scene.setMode(PictureScene::LineAngle);
        // The same line twice shows no angle.
        click(scene, QPointF(200, 200));
        // One pixel below the line is still inside its band, so this picks the horizontal line
        // again.
        click(scene, QPointF(250, 201));
        QVERIFY(!horizontal->partner());
        // The failed pair left no pick behind: two fresh clicks are needed, and they join the
        // horizontal line with the vertical one at x = 500.
        click(scene, QPointF(200, 200));
        click(scene, QPointF(500, 100));
        QCOMPARE(horizontal->partner(), vertical);
        QCOMPARE(horizontal->angle(), 90);
        // Reference lines are not stored.
        QVERIFY(scene.measuresData().isEmpty());
        // Clearing takes a line begun but not finished, too.
        scene.setMode(PictureScene::ReferenceLine);
        // One click begins a line that never gets its second point, so it is in the scene but not
        // among the measures.
        click(scene, QPointF(10, 10));
        scene.clearMeasures();
        QCOMPARE(scene.items().size(), 2); // the two navigation arrows
    }

    void lensKeepsItsScreenSize_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::newRow("in") << 2.0;
        QTest::newRow("out") << 0.5;
        QTest::newRow("1:1") << 1.0;
    }

    // The lens is sized in scene units but must look 200 pixels wide on screen at any zoom: 100
    // units at zoom 2 and 400 at zoom 0.5.
    void lensKeepsItsScreenSize()
    {
        QFETCH(double, zoom);
        PictureScene scene;
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkGray);
        // The temporary painter ends with this statement, so the picture is complete before the
        // scene takes it. The square is centred on (400, 300), where the cursor goes.
        QPainter(&picture).fillRect(QRect(380, 280, 40, 40), Qt::yellow);
        scene.setImage(picture);
        QGraphicsView view(&scene);
        view.resize(900, 700);
        view.setTransform(QTransform::fromScale(zoom, zoom));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        scene.setMode(PictureScene::Lens);
        mouse(scene, QEvent::GraphicsSceneMousePress, QPointF(400, 300));
        QVERIFY(scene.lens());
        // Makes the view paint once with the lens open, before the move and the picture that is
        // examined.
        view.viewport()->grab();
        mouse(scene, QEvent::GraphicsSceneMouseMove, QPointF(400, 300));
        const QImage shot = view.viewport()->grab().toImage();
        QCOMPARE(scene.lens()->rect().width() * zoom, 200.0);
        // Centred on the cursor, it shows the yellow square twice as large as the view does.
        const QPoint centre = view.mapFromScene(QPointF(400, 300));
        // Half the square is 20 units, which the lens doubles to 40. At zoom 2 that is 80 pixels:
        // 64 from the centre is yellow and 96 is grey, still within the lens's 100. Without
        // magnification the yellow would end at 40.
        const int half = int(40 * zoom);
        QCOMPARE(QColor(shot.pixel(centre)), QColor(Qt::yellow));
        QCOMPARE(QColor(shot.pixel(centre + QPoint(int(half * 0.8), 0))), QColor(Qt::yellow));
        QCOMPARE(QColor(shot.pixel(centre + QPoint(int(half * 1.2), 0))), QColor(Qt::darkGray));
        // The lens lives as long as the button is held.
        mouse(scene, QEvent::GraphicsSceneMouseRelease, QPointF(400, 300));
        QVERIFY(!scene.lens());
    }

    // ---- the effect worker ----

    void brightnessAndContrast_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<int>("expected");
        QTest::newRow("brightness 10 lifts mid-grey") << 127 << 10 << 0.0 << 142;
        QTest::newRow("contrast -127 flattens dark") << 3 << 0 << -127.0 << 127;
        QTest::newRow("contrast -127 flattens light") << 250 << 0 << -127.0 << 127;
        QTest::newRow("brightness 255 shifts by 323") << 0 << 255 << -77.0 << 225;
        // The result stops at 0 instead of wrapping round to a light value.
        QTest::newRow("darker below 0") << 10 << -255 << 0.0 << 0;
        // 200 lies 73 above 127; 73 x 1.28 = 93.44, and 127 + 93.44 = 220.44 is cut to 220.
        QTest::newRow("contrast 1 is a factor of 1.28") << 200 << 0 << 1.0 << 220;
    }

    // Uses a grey pixel, so all three channels must give the same result.
    void brightnessAndContrast()
    {
        QFETCH(int, value);
        QFETCH(int, brightness);
        QFETCH(double, contrast);
        QFETCH(int, expected);
        const QImage result = render(filled(QImage::Format_RGB32, QSize(3, 3), qRgb(value, value, value)), brightness, contrast);
        QCOMPARE(qRed(result.pixel(1, 1)), expected);
        QCOMPARE(qGreen(result.pixel(1, 1)), expected);
        QCOMPARE(qBlue(result.pixel(1, 1)), expected);
    }

    // Even with nothing to change, the worker has to emit a picture; otherwise render() would
    // return a null image and the comparison would fail.
    void nothingToDoLeavesThePicture()
    {
        const QImage input = filled(QImage::Format_RGB32, QSize(5, 4), qRgb(12, 34, 56));
        QCOMPARE(render(input, 0, 0), input);
    }

    void otherFormatsAreConverted()
    {
        QImage grey(4, 4, QImage::Format_Grayscale8);
        // For this format the number is the grey level itself, the same 127 as in the first
        // brightness row, so 142 is expected again.
        grey.fill(127);
        QImage grown = render(grey, 10, 0);
        QVERIFY(grown.format() == QImage::Format_RGB32 || grown.format() == QImage::Format_ARGB32);
        QCOMPARE(qRed(grown.pixel(2, 2)), 142);
        QImage indexed(4, 4, QImage::Format_Indexed8);
        indexed.setColorTable({qRgb(127, 127, 127), qRgb(0, 0, 0)});
        // Here 0 is an index into the colour table and means grey 127; brightening the index
        // instead of the colour would not give 142.
        indexed.fill(0);
        QCOMPARE(qGreen(render(indexed, 10, 0).pixel(1, 1)), 142);
        // Transparent pixels come out opaque.
        const QImage alpha = render(filled(QImage::Format_ARGB32, QSize(3, 3), qRgba(127, 127, 127, 100)), 10, 0);
        QCOMPARE(qAlpha(alpha.pixel(1, 1)), 255);
        // The colour is worked on as stored, not darkened by its alpha of 100, so it matches the
        // opaque result.
        QCOMPARE(qBlue(alpha.pixel(1, 1)), 142);
    }

    // Each pixel becomes nine times itself less its eight neighbours. An even area keeps its
    // value: 9 x 128 - 8 x 128 = 128.
    void sharpening()
    {
        const QImage uniform = filled(QImage::Format_RGB32, QSize(6, 5), qRgb(128, 128, 128));
        QCOMPARE(PictureEffect::sharpen(uniform), uniform);
        QImage spot = uniform;
        spot.setPixel(2, 2, qRgb(255, 255, 255));
        const QImage sharp = PictureEffect::sharpen(spot);
        // 9 x 255 - 8 x 128 = 1271, held at 255.
        QCOMPARE(sharp.pixel(2, 2), qRgb(255, 255, 255));
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                if (dx || dy)
                    QCOMPARE(sharp.pixel(2 + dx, 2 + dy), qRgb(1, 1, 1));
            }
        }
        QCOMPARE(sharp.pixel(4, 4), qRgb(128, 128, 128));
        QImage small = filled(QImage::Format_RGB32, QSize(2, 2), qRgb(10, 20, 30));
        small.setPixel(0, 0, qRgb(200, 0, 0));
        // In a 2 x 2 picture no pixel has all eight neighbours, so nothing is changed.
        QCOMPARE(PictureEffect::sharpen(small), small);
        // Through the worker, with the inversion after it.
        const QImage inverted = render(spot, 0, 0, true, true);
        // The pixel above the spot is sharpened to 1 and then inverted: 255 - 1 = 254.
        QCOMPARE(inverted.pixel(2, 1), qRgb(254, 254, 254));
    }

    // process() must hand the work to another thread and still let the caller's events run until
    // the answer is in. The gate proves the second part, as the work can't go on until a caller's
    // event has opened it.
    void runsOnAnotherThreadAndAnswersOnTheCallers()
    {
        WatchedEffect effect(filled(QImage::Format_RGB32, QSize(64, 64), qRgb(127, 127, 127)));
        effect.setBrightnessContrast(10, 0);
        QThread *answeredOn = nullptr;
        // With this object as context the slot runs on the thread the test lives in, wherever the
        // signal was emitted from.
        connect(&effect, &PictureEffect::processedImage, this, [&answeredOn](QImage &) { answeredOn = QThread::currentThread(); });
        QSemaphore gate;
        effect.gate = &gate;
        bool eventsRan = false;
        // Fires as soon as the calling thread handles events, which here can happen inside
        // process() alone. If process() blocked without handling them, the gate would stay shut
        // and the wait would time out.
        QTimer::singleShot(0, this, [&eventsRan, &gate] {
            eventsRan = true;
            gate.release();
        });
        effect.setTransform(QTransform().rotate(90));
        effect.process();
        QVERIFY(effect.gateOpened);
        QVERIFY(effect.ranOn);
        QVERIFY(effect.ranOn != QThread::currentThread());
        QCOMPARE(answeredOn, QThread::currentThread());
        QVERIFY(eventsRan);
    }

    // Wires up the worker by hand because render() takes no transform. No other effect is set, so
    // the turn must be carried out on its own.
    void transformFirst()
    {
        QImage input = filled(QImage::Format_RGB32, QSize(4, 2), qRgb(0, 0, 0));
        input.setPixel(0, 0, qRgb(255, 0, 0));
        PictureEffect effect(input);
        effect.setTransform(QTransform().rotate(90));
        QImage result;
        connect(&effect, &PictureEffect::processedImage, this, [&result](QImage &picture) { result = picture; });
        effect.process();
        // A quarter turn swaps the sides, 4 x 2 to 2 x 4.
        QCOMPARE(result.size(), QSize(2, 4));
        // A quarter turn clockwise puts the top-left corner at the top right.
        QCOMPARE(qRed(result.pixel(1, 0)), 255);
    }

private:
    // Lives as long as the test object and deletes the folder with its contents at the end, so it
    // must outlast the models that write into it.
    QTemporaryDir m_temp;
};

// Creates the application object before the tests run; the pixmaps, the views and the event
// delivery used here depend on it.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
