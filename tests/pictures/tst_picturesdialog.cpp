// The picture viewer and editor over the stand-in's patient pictures: the strip's model filled
// by real round trips, a stored picture opened fitted, the form, the tools and the orto mode.

#include "client/src/kit/windowplacement.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/pictures/picturedecode.h"
#include "client/src/pictures/picturescene.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/picturesdialog_p.h"
#include "devserver/images.h"
#include "devserver/medicalrecords.h"
#include "tests/medicalrecord/dicomfixture.h"
#include "tests/patients/patientsfixture.h"

#include <QBuffer>
#include <QImageReader>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Delivers one synthetic left-button event straight to the scene, past the view. Only the scene
// position is filled in, so a handler that read the item, view or screen position would see
// defaults. Callers must therefore convert view positions with mapToScene first.
void sceneMouse(QGraphicsScene *scene, QEvent::Type type, const QPointF &pos)
{
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(pos);
    // The two setters follow Qt's convention. button() is what caused the event, so a move has
    // none; buttons() is what is held afterwards, so a move still has the left button and a
    // release has none. A tool that tests buttons() while dragging would ignore a move without
    // this.
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    QCoreApplication::sendEvent(scene, &event);
}

// One move jumps directly to the end point, so a tool driven this way must take its end from the
// latest move or the release and cannot rely on intermediate positions. The release repeats the
// end point.
void dragScene(QGraphicsScene *scene, const QPointF &from, const QPointF &to)
{
    sceneMouse(scene, QEvent::GraphicsSceneMousePress, from);
    sceneMouse(scene, QEvent::GraphicsSceneMouseMove, to);
    sceneMouse(scene, QEvent::GraphicsSceneMouseRelease, to);
}

// Press and release share one point with no move between, which separates placing a point, as the
// angle tool needs, from drawing a line.
void clickScene(QGraphicsScene *scene, const QPointF &pos)
{
    sceneMouse(scene, QEvent::GraphicsSceneMousePress, pos);
    sceneMouse(scene, QEvent::GraphicsSceneMouseRelease, pos);
}

// Writes a grey 90 picture with one bright row every 50 pixels, from row 25 on. Tests that read a
// single pixel depend on that pattern: at 80 x 60 only row 25 is bright, so the middle, row 30, is
// plain grey 90. The file name is fixed, so a second call with the same folder replaces the first
// file.
QString writePicture(const QString &folder, const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    for (int y = 25; y < size.height(); y += 50)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(230, 230, 230));
    const QString path = folder + QStringLiteral("/picture.png");
    picture.save(path);
    return path;
}

// Each pixel names its place: red and green the low bytes of x and y, blue their high bits.
QImage codedPicture(const QSize &size)
{
    // Twelve bits of each coordinate fit, so sizes up to 4096 x 4096 stay unambiguous. For (700,
    // 1100): 700 is 2 x 256 + 188 and 1100 is 4 x 256 + 76, giving red 188, green 76 and blue 2 |
    // (4 << 4) = 66. The code survives only lossless storage and unscaled copying.
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, ((x >> 8) & 15) | ((y >> 8) << 4)));
    return picture;
}

// The inverse of codedPicture: the low half of blue returns to x and the high half to y. The
// colour (64, 240, 1) gives x = 64 | 256 = 320 and y = 240. A cut picture thus tells from its
// first pixel where it was taken.
QPoint placeOf(QRgb pixel)
{
    return QPoint(qRed(pixel) | ((qBlue(pixel) & 15) << 8), qGreen(pixel) | ((qBlue(pixel) >> 4) << 8));
}

// Red, also where the antialiased line shares the pixel with the picture.
// An answer of Socket::sendTo may be delivered before the caller waits: count what came already.
bool arrived(QSignalSpy &spy, int timeoutMs)
{
    // The emptiness check has to come first: wait() reports only signals emitted after it starts,
    // so a signal already in the spy would otherwise end in a timeout. The spy itself must be
    // created before the action that leads to the signal.
    return !spy.isEmpty() || spy.wait(timeoutMs);
}

// Compares red with the other channels instead of asking for pure red. A pixel that is a quarter
// red over grey 90 is about (131, 67, 67) and still counts, while grey and white fail on the
// differences. Half red over a green mark, about (127, 127, 0), does not count.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 120 && qRed(pixel) - qGreen(pixel) > 60 && qRed(pixel) - qBlue(pixel) > 60;
}

// A grey picture with green squares: where they are shown tells where the picture lies on the
// screen, whatever its size there.
QImage markedPicture(const QSize &size, const QList<QPoint> &marks)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    QPainter painter(&picture);
    // Each square reaches 15 pixels to every side of its point, 31 in all, so the mean of its
    // pixels is the point itself. That is what lets markCentres recover the position at whatever
    // scale the picture is shown.
    for (const QPoint &mark : marks)
        painter.fillRect(QRect(mark - QPoint(15, 15), QSize(31, 31)), QColor(0, 255, 0));
    return picture;
}

// The limits admit edge pixels blended with the grey: half green over grey 90 is about (45, 172,
// 45). Smooth scaling therefore trims both sides of a mark alike and leaves its centre in place.
bool isGreen(QRgb pixel)
{
    return qGreen(pixel) > 150 && qRed(pixel) < 110 && qBlue(pixel) < 110;
}

// The centres of the two green marks in a shot, the left one first.
QList<QPointF> markCentres(const QImage &shot)
{
    // Collects the green pixels, splits them at their mean x and averages each side. It relies on
    // two marks of equal size, apart horizontally and both wholly in view: marks around x = 100
    // and x = 300 have their mean at 200, which falls in the gap between them.
    QList<QPoint> green;
    double meanX = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (isGreen(shot.pixel(x, y))) {
                green << QPoint(x, y);
                // Holds the sum of the x values during the scan and becomes the mean only after
                // the division below, which the empty check in between keeps from dividing by
                // zero.
                meanX += x;
            }
    if (green.isEmpty())
        return {};
    meanX /= green.size();
    QPointF sums[2];
    int counts[2] = {0, 0};
    for (const QPoint &point : qAsConst(green)) {
        const int side = point.x() < meanX ? 0 : 1;
        sums[side] += point;
        ++counts[side];
    }
    // One side stays empty when all green lies in a single column, because a point exactly on the
    // mean goes to the right. The empty list tells the caller that no pair was found, and it
    // avoids a division by zero below.
    if (counts[0] == 0 || counts[1] == 0)
        return {};
    return {sums[0] / counts[0], sums[1] / counts[1]};
}

// Where the red of the measurement lies against the marks it was drawn between: empty when every
// red pixel lies on the segment between the marks' centres and the red reaches from one to the
// other; else what is wrong.
QString redBetweenMarks(const QImage &shot)
{
    // Judges the drawing from screen pixels alone, without asking the scene where its line is. An
    // error in the view's transform or in the picture's placement therefore shows up here as well,
    // not just a wrong stored point.
    const QList<QPointF> marks = markCentres(shot);
    if (marks.size() != 2)
        return QStringLiteral("the two marks are not in view");
    const QLineF between(marks.at(0), marks.at(1));
    // The extremes start beyond any real value so that the first red pixel sets both. If there is
    // none they keep these numbers, which is why the red count is tested before they are used.
    double least = 1e9, most = -1e9, farthest = 0;
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (!isRed(shot.pixel(x, y)))
                continue;
            ++red;
            // Along the segment (0 at the left mark, 1 at the right one) and off it, in pixels.
            const QPointF v = QPointF(x, y) - between.p1();
            const QPointF d = between.p2() - between.p1();
            // The dot product gives the position along the segment as a fraction, the cross
            // product below the distance from it in pixels. With marks at (100, 50) and (300, 50),
            // a red pixel at (200, 52) has v = (100, 2) and d = (200, 0): along = 20000 / 40000 =
            // 0.5 and off = 400 / 200 = 2.
            const double along = (v.x() * d.x() + v.y() * d.y()) / (between.length() * between.length());
            const double off = std::abs(v.x() * d.y() - v.y() * d.x()) / between.length();
            least = qMin(least, along);
            most = qMax(most, along);
            farthest = qMax(farthest, off);
        }
    // Five screen pixels expressed as a fraction of the segment: 0.025 for marks 200 pixels apart.
    // The allowance at the ends is thus the same on screen at any zoom. It also absorbs the small
    // shift of a mark's centre where the red line covers some of its green.
    const double slack = 5.0 / between.length();
    if (red == 0)
        return QStringLiteral("no red in view");
    // The first three tests catch red outside the segment, sideways or past an end. The last two
    // catch a line that is too short to reach both marks. The sideways limit of 2.5 pixels leaves
    // room for pen width and antialiasing.
    if (farthest > 2.5 || least < -slack || most > 1 + slack || least > slack || most < 1 - slack)
        return QStringLiteral("marks at %1,%2 and %3,%4; red from %5 to %6 of the way, up to %7 px off it")
            .arg(marks.at(0).x()).arg(marks.at(0).y()).arg(marks.at(1).x()).arg(marks.at(1).y())
            .arg(least).arg(most).arg(farthest);
    return QString();
}

// The strip's model fed through real round trips, as the strip feeds it.
struct Strip
{
    ImageModel model;
    // Counts answers, not requests, so a test can wait until the last thumbnail is in and then
    // compare with the number of requests the server saw.
    int thumbnailAnswers = 0;

    // Connects the model's wish for a thumbnail to a request, and the answer back to setThumbnail.
    // The model itself does no networking here. Both lambdas hold this, so the object has to stay
    // where it was built for as long as answers may come.
    Strip()
    {
        QObject::connect(&model, &ImageModel::requestThumbnail, &model, [this](const Data::Image &image) {
            Data::Request request(Data::ImageType, QString());
            request.setParameter(QStringLiteral("id"), uint(image.id()));
            request.setParameter(QStringLiteral("uuid"), QVariant(image.param("uuid")));
            // The same request type serves the whole file and the thumbnail; this flag chooses
            // between them. The strip test sends it as false to get the full picture.
            request.setParameter(QStringLiteral("thumbnail"), true);
            Socket::instance()->send(request, 30000).then(&model, [this](const Data::Response &answer) {
                ++thumbnailAnswers;
                model.setThumbnail(answer);
            });
        });
    }

    bool load(quint32 patientId)
    {
        // The spy is set up before the request goes out, because the answer can be delivered
        // before the wait begins. False means that no list arrived within 20 seconds.
        QSignalSpy received(&model, &ImageModel::imagesReceived);
        Data::Request request(Data::ImageListType, QString());
        request.setParameter(QStringLiteral("patientId"), patientId);
        Socket::instance()->sendTo(request, &model, &ImageModel::setList);
        return arrived(received, 20000);
    }

    // Looks a picture up by its id, since row numbers depend on the order by date and shift when a
    // picture is added. It returns -1 if the id is not listed; the model's index for that row is
    // invalid, so tests that add a picture check the row first.
    int rowOf(quint32 id) const
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (quint32(model.index(row).data(Qt::UserRole).value<Data::Image>().id()) == id)
                return row;
        }
        return -1;
    }
};

// Adds the handling of pictures to the patients' server. It is installed in the constructor, so it
// is in place before a test creates a Strip or sends its first picture request.
struct PicturesFixture : PatientsFixture
{
    PicturesFixture()
        : PatientsFixture(true)
    {
        link->server->run([](DevServer &server, Store &) { installImages(server); });
    }
};

// Writes the shot only if the environment variable names a folder, so an ordinary run leaves no
// files behind. The folder has to exist already, as QImage::save does not create one. The result
// has no influence on the test.
void saveShot(const QImage &shot, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
    if (!folder.isEmpty())
        shot.save(folder + QLatin1Char('/') + name);
}

} // namespace

// Each private slot is a test, and a slot with a matching _data slot runs once per row. The tests
// share just two things: the temporary folder, where files of the same name are overwritten, and
// the installed PicturesSession, which cleanup resets. Servers, strips and dialogs are made anew
// in each test that needs them.
class TestPicturesDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The folder is checked before it is handed to ImageModel,
    // whose setting is static and so holds for the tests that follow.
    void initTestCase()
    {
        Data::registerTypes();
        QVERIFY(m_temp.isValid());
        ImageModel::setTemporaryFolder(m_temp.path());
    }

    // Runs after each test and each data row, also when one failed midway. Some tests install an
    // ask function that refers to their local variables; replacing the session here keeps a later
    // dialog from calling into variables that no longer exist.
    void cleanup()
    {
        PicturesSession::install(PicturesSession());
    }

    void stripOverTheStandIn()
    {
        PicturesFixture f;
        // The thumbnails stay on their way while the filters below change: on a busy machine
        // an answer at once would let a refiltered picture be asked again, as it should be.
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::ImageType, 400); });
        Strip strip;
        // Watches the model from before the list is loaded and checks its signals, indexes and row
        // counts at each change, so loading, filtering and the arriving thumbnails are covered
        // without separate checks.
        QAbstractItemModelTester tester(&strip.model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(strip.load(3));
        // Newest first: the document of two days ago, the photo, the intra-oral, the panoramic,
        // the cephalometric of two months ago.
        QList<quint32> ids;
        for (int row = 0; row < strip.model.rowCount(); ++row)
            ids << quint32(strip.model.index(row).data(Qt::UserRole).value<Data::Image>().id());
        QCOMPARE(ids, (QList<quint32>{305, 303, 302, 301, 304}));
        // Filters while the thumbnails are on their way ask nothing again.
        strip.model.setFilter(0, 2);
        strip.model.setFilter(0, 7);
        // Five answers must lead to five requests exactly, although the filter changed twice while
        // they were under way. A model that asked again for pictures it has already requested
        // would show more on the server's list.
        QVERIFY(LinkFixture::waitFor([&] { return strip.thumbnailAnswers == 5; }));
        QCOMPARE(f.link->server->requests(Data::ImageType).size(), 5);
        f.link->server->run([](DevServer &server, Store &) { server.delay(Data::ImageType, 0); });
        // The panoramic's tile shows its scaled 100x75 thumbnail on black.
        const QImage tile = strip.model.index(3).data(Qt::DecorationRole).value<QPixmap>().toImage();
        // The thumbnail is wider than high, so a pixel near the top edge falls in the black margin
        // and the one at (50, 50) in the picture. Testing that the middle is neither black nor
        // white shows that real picture content was drawn there.
        QCOMPARE(QColor(tile.pixel(50, 5)), QColor(Qt::black));
        const QColor middle(tile.pixel(50, 50));
        QVERIFY(middle != QColor(Qt::black) && middle != QColor(Qt::white));
        // The stored document has no thumbnail: its tile names it.
        const QImage document = strip.model.index(0).data(Qt::DecorationRole).value<QPixmap>().toImage();
        QCOMPARE(QColor(document.pixel(2, 2)), QColor(Qt::white));
        // By uuid alone the stand-in finds the same picture and echoes both keys.
        Data::Request byUuid(Data::ImageType, QString());
        // An id of 0 leaves the uuid as the only usable key for finding the picture.
        byUuid.setParameter(QStringLiteral("id"), QVariant(0u));
        byUuid.setParameter(QStringLiteral("uuid"), QVariant(strip.model.index(1).data(Qt::UserRole).value<Data::Image>().param("uuid")));
        byUuid.setParameter(QStringLiteral("thumbnail"), false);
        const Data::Response file = f.link->socket->call(this, byUuid, 20000);
        QCOMPARE(file.status(), int(Data::StatusSuccess));
        QCOMPARE(file.parameter(QStringLiteral("uuid")).toByteArray(), byUuid.parameter(QStringLiteral("uuid")).toByteArray());
        // Row 1 is picture 303, and with the thumbnail flag off its full 1600 x 1200 file comes
        // back. The navigation test recognises the same picture by this size.
        QCOMPARE(decodePicture(file.data().toByteArray()).size(), QSize(1600, 1200));
    }

    void viewerOpensAStoredPictureFitted()
    {
        PicturesFixture f;
        Strip strip;
        QVERIFY(strip.load(3));
        const int row = strip.rowOf(301);
        auto *dialog = new PicturesDialog(strip.model.index(row), &strip.model, {});
        // The dialog is created on the heap and deletes itself after it is closed. The guarded
        // pointer turns null at that moment, which the end of the test waits for, so the strip and
        // the server outlive the window that uses them.
        QPointer<PicturesDialog> guard(dialog);
        PicturesDialogPrivate *d = dialog->d();
        QSignalSpy shown(dialog, &PicturesDialog::imageShown);
        dialog->resize(1032, 778);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(arrived(shown, 30000));
        QCOMPARE(d->m_image.size(), QSize(4000, 3000));
        // maximumViewportSize is the view's area as it would be without scroll bars. The current
        // viewport size could already be reduced by a bar, and a fit computed from it would come
        // out smaller than the dialog's.
        const double fit = PicturesDialog::fitScale(QSize(4000, 3000), d->ui.pictureView->maximumViewportSize());
        QVERIFY(fit < 0.25);
        QCOMPARE(PicturesDialog::transformOf(d->m_record).m11(), fit);
        // The rendered picture has whole pixels while 4000 x fit is a fraction, hence the
        // tolerance of one pixel. The transform itself, compared above, has to match the computed
        // fit.
        QVERIFY(qAbs(dialog->scene()->sceneRect().width() - 4000 * fit) <= 1);
        QVERIFY(dialog->windowTitle().startsWith(QStringLiteral("Pilt - ")));
        QVERIFY(dialog->windowTitle().contains(QStringLiteral("Sepp")));
        // A stored picture is looked at, not edited.
        QCOMPARE(d->ui.activeTypeTextLabel->text(), QStringLiteral("Panoraam"));
        QVERIFY(!d->ui.crop->isVisible());
        QVERIFY(!d->ui.buttonSave->isVisible());
        QVERIFY(!d->ui.ppDocInput->isVisible());
        QVERIFY(!d->ui.inputShortDesc->isEnabled());
        QVERIFY(!d->ui.teethGroupBox->isEnabled());

        // A measured line and an angle on it.
        PictureScene *scene = dialog->scene();
        d->ui.measureLine->click();
        QCOMPARE(scene->mode(), 2);
        const QRectF area = scene->sceneRect();
        const double length = area.width() * 0.6;
        // Both ends are given as parts of the shown area, from 0.2 to 0.8 of the width at half
        // height, so the line lies on the picture whatever scale the fit produced.
        dragScene(scene, QPointF(area.width() * 0.2, area.height() * 0.5), QPointF(area.width() * 0.2 + length, area.height() * 0.5));
        d->ui.measureAngle->click();
        // Choosing the angle tool must release the line tool. If both stayed active, the clicks
        // below could start a line as well.
        QVERIFY(!d->ui.measureLine->isChecked());
        const QPointF vertex(area.width() * 0.3, area.height() * 0.2);
        // The three clicks are the end of one arm, the vertex and the end of the other arm, in
        // that order. One arm runs to the right and the other straight down, which makes the angle
        // 90° at any scale.
        clickScene(scene, vertex + QPointF(area.width() * 0.15, 0));
        clickScene(scene, vertex);
        clickScene(scene, vertex + QPointF(0, area.height() * 0.2));
        QCOMPARE(scene->measures().size(), 2);
        QCOMPARE(static_cast<AngleItem *>(scene->measures().at(1))->label(), QStringLiteral("90°"));
        // Measured in pixels of the picture, not of the screen it is fitted to.
        QCOMPARE(static_cast<LineItem *>(scene->measures().at(0))->label(),
                 QStringLiteral("%1 mm").arg(length / fit * 0.025, 0, 'f', 1));
        // The scene's queued changes are taken in before the grab, which paints the rest itself.
        QCoreApplication::sendPostedEvents();
        const QImage shot = dialog->grab().toImage();
        saveShot(shot, QStringLiteral("pictures-viewer.png"));
        QGraphicsView *view = d->ui.pictureView;
        // The viewport is grabbed, not the dialog, because mapFromScene returns viewport
        // coordinates; in a shot of the whole dialog they would be off by the position of the
        // view.
        const QImage viewShot = view->viewport()->grab().toImage();
        const QPoint onLine = view->mapFromScene(QPointF(area.width() * 0.3, area.height() * 0.5));
        bool red = false;
        // mapFromScene rounds to whole pixels, so the thin line may lie one row above or below the
        // computed point. Three rows are therefore examined and one red pixel among them is
        // enough.
        for (int dy = -1; dy <= 1; ++dy)
            red = red || isRed(viewShot.pixel(onLine + QPoint(0, dy)));
        QVERIFY2(red, "the length line is drawn in red");
        const QPoint picture = view->mapFromScene(QPointF(scene->sceneRect().width() * 0.1, scene->sceneRect().height() * 0.5));
        QVERIFY(QColor(viewShot.pixel(picture)).value() > 0);
        const QPoint outside = view->mapFromScene(QPointF(-5, -5));
        // A fitted picture may fill the view up to its edges, and then there is no margin to look
        // at. The colour is checked only if the point just outside the picture is in view, which
        // also keeps pixel() within the shot.
        if (view->viewport()->rect().contains(outside))
            QCOMPARE(QColor(viewShot.pixel(outside)), QColor(Qt::black));
        dialog->close();
        QVERIFY(LinkFixture::waitFor([&] { return guard.isNull(); }));
    }

    // A line drawn between two marks of the picture, saved to the strip and reopened in a window
    // of another size, still runs from one mark to the other, with the same length.
    void aMeasurementKeepsToThePicture()
    {
        PicturesFixture f;
        const QString path = m_temp.path() + QStringLiteral("/marked.png");
        // The marks are 600 picture pixels apart, and 600 x 0.025 mm gives the 15.0 mm expected
        // below, both when the line is drawn and after it is reopened.
        QVERIFY(markedPicture(QSize(1600, 1200), {QPoint(500, 600), QPoint(1100, 600)}).save(path));
        Data::Image record;
        record.setPatientId(3);
        record.setTypeId(1);
        record.setCreateDate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        Data::Image stored;
        double drawnScale = 0;
        {
            // Closed by its save, the window deletes itself.
            auto *saving = new PicturesDialog({});
            QPointer<PicturesDialog> savingGuard(saving);
            PicturesDialog &dialog = *saving;
            PicturesDialogPrivate *d = dialog.d();
            dialog.resize(1032, 778);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.setImageRecord(record);
            QSignalSpy shown(&dialog, &PicturesDialog::imageShown);
            dialog.setImage(path);
            QVERIFY(arrived(shown, 10000));
            // Drawn on the picture enlarged; it is reopened fitted.
            const double fitted = PicturesDialog::transformOf(d->m_record).m11();
            d->ui.zoomIn->click();
            drawnScale = PicturesDialog::transformOf(d->m_record).m11();
            // One zoom step enlarges by a quarter, so the scale has to exceed the fitted one by
            // more than a fifth. Staying below 1 means the picture is still shown reduced, so
            // screen pixels and picture pixels differ and cannot be confused unnoticed.
            QVERIFY(drawnScale > fitted * 1.2 && drawnScale < 1);
            QCoreApplication::sendPostedEvents();
            QGraphicsView *view = d->ui.pictureView;
            // The marks are looked up in a shot of the enlarged picture instead of being computed,
            // so the line is drawn where a user would see them, including any scrolling of the
            // view.
            const QList<QPointF> marks = markCentres(view->viewport()->grab().toImage());
            QVERIFY2(marks.size() == 2, qPrintable(QStringLiteral("%1x%2 view").arg(view->viewport()->width()).arg(view->viewport()->height())));
            d->ui.measureLine->click();
            dragScene(dialog.scene(), view->mapToScene(marks.at(0).toPoint()), view->mapToScene(marks.at(1).toPoint()));
            QCOMPARE(dialog.scene()->measures().size(), 1);
            QCOMPARE(static_cast<LineItem *>(dialog.scene()->measures().first())->label(), QStringLiteral("15.0 mm"));
            // Releasing the tool ends line drawing before the shot is compared and the picture is
            // saved.
            d->ui.measureLine->click();
            QCoreApplication::sendPostedEvents();
            const QString drawn = redBetweenMarks(view->viewport()->grab().toImage());
            QVERIFY2(drawn.isEmpty(), qPrintable(drawn));

            QSignalSpy saved(&dialog, &PicturesDialog::newItem);
            QCOMPARE(d->ui.buttonSave->text(), QStringLiteral("Salvesta pildiribale"));
            d->ui.buttonSave->click();
            QVERIFY(arrived(saved, 20000));
            // The first argument of the signal is the record as stored. It is copied out because
            // its id is needed to find the picture in the strip once the window is gone.
            stored = saved.first().first().value<Data::Image>();
            // After this wait the reference to the dialog and the pointer to its private part are
            // dangling and must not be used. They go out of scope with the block.
            QVERIFY(LinkFixture::waitFor([&] { return savingGuard.isNull(); }));
        }

        // The strip is loaded only after the save, so the new picture comes from the server's list
        // and not from anything the closed window kept.
        Strip strip;
        QVERIFY(strip.load(3));
        const int row = strip.rowOf(quint32(stored.id()));
        QVERIFY(row >= 0);
        auto *dialog = new PicturesDialog(strip.model.index(row), &strip.model, {});
        QPointer<PicturesDialog> guard(dialog);
        PicturesDialogPrivate *d = dialog->d();
        QSignalSpy shown(dialog, &PicturesDialog::imageShown);
        dialog->resize(1032, 778);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(arrived(shown, 30000));
        // Makes sure that the picture is now shown at a clearly different scale. At the same scale
        // a measurement stored in screen pixels would also land on the marks, and the check below
        // would prove nothing.
        QVERIFY2(qAbs(PicturesDialog::transformOf(d->m_record).m11() - drawnScale) > 0.03,
                 qPrintable(QStringLiteral("%1 then, %2 now; %3x%4").arg(drawnScale).arg(PicturesDialog::transformOf(d->m_record).m11()).arg(dialog->width()).arg(dialog->height())));
        QCOMPARE(dialog->scene()->measures().size(), 1);
        QCOMPARE(static_cast<LineItem *>(dialog->scene()->measures().first())->label(), QStringLiteral("15.0 mm"));
        QCoreApplication::sendPostedEvents();
        const QImage shot = d->ui.pictureView->viewport()->grab().toImage();
        saveShot(shot, QStringLiteral("pictures-measure-reopened.png"));
        const QString reopened = redBetweenMarks(shot);
        QVERIFY2(reopened.isEmpty(), qPrintable(reopened));
        // Zoomed in, it stays over the marks.
        d->ui.zoomIn->click();
        QCoreApplication::sendPostedEvents();
        const QString zoomed = redBetweenMarks(d->ui.pictureView->viewport()->grab().toImage());
        QVERIFY2(zoomed.isEmpty(), qPrintable(zoomed));
        dialog->close();
        QVERIFY(LinkFixture::waitFor([&] { return guard.isNull(); }));
    }

    // A record stored before measurements kept to the picture's pixels holds the points of the
    // picture as it was shown through its stored transform, and millimetres per pixel shown: read
    // so, its line comes back over what was measured, labelled as it was.
    void anEarlierRecordsMeasurementIsReadAsShown_data()
    {
        QTest::addColumn<QByteArray>("calibrate");
        QTest::addColumn<QString>("label");
        // 800 picture pixels shown at 0.3: 240 pixels on screen.
        QTest::newRow("no calibration") << QByteArray() << QStringLiteral("6.0 mm");
        // The label is the shown length times the stored scale: 240 x 0.025 = 6.0 mm without
        // calibration and 240 x 0.05 = 12.0 mm with it. Taking the points for the picture's own
        // pixels would keep the number but miss the marks; changing the points without the scale
        // would give 800 x 0.025 = 20.0 mm.
        QTest::newRow("calibrated") << QByteArray("0.05") << QStringLiteral("12.0 mm");
    }

    void anEarlierRecordsMeasurementIsReadAsShown()
    {
        QFETCH(QByteArray, calibrate);
        QFETCH(QString, label);
        const QString path = m_temp.path() + QStringLiteral("/marked.png");
        QVERIFY(markedPicture(QSize(1600, 1200), {QPoint(400, 700), QPoint(1200, 700)}).save(path));
        QTransform then;
        then.scale(0.3, 0.3);
        QByteArray measure;
        {
            // Builds the stored form by hand: the kind of measurement as one byte, 2 for a line,
            // then a byte array with its coordinates as doubles. The inner stream has to be filled
            // before the outer one takes the array.
            QDataStream out(&measure, QIODevice::WriteOnly);
            QByteArray points;
            QDataStream line(&points, QIODevice::WriteOnly);
            // The two ends are the marks seen through the scale of 0.3: (400, 700) becomes (120,
            // 210) and (1200, 700) becomes (360, 210).
            line << 120.0 << 210.0 << 360.0 << 210.0;
            out << quint8(2) << points;
        }
        Data::Image record;
        record.setId(77);
        record.setTypeId(1);
        record.setParam("transform", PicturesDialog::transformBytes(then));
        record.setParam("measure", measure);
        // The parameter is left out, not set to empty, in the row without calibration, since the
        // default applies to a record that does not carry it.
        if (!calibrate.isEmpty())
            record.setParam("calibrate", calibrate);
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setImageRecord(record);
        QSignalSpy shown(&dialog, &PicturesDialog::imageShown);
        dialog.setImage(path);
        QVERIFY(arrived(shown, 10000));
        // The dialog fits the picture to its view instead of keeping the scale of 0.3. The
        // difference is required, because otherwise points used unconverted would still fall on
        // the marks.
        QVERIFY(qAbs(PicturesDialog::transformOf(d->m_record).m11() - 0.3) > 0.05);
        QCOMPARE(dialog.scene()->measures().size(), 1);
        QCOMPARE(static_cast<LineItem *>(dialog.scene()->measures().first())->label(), label);
        QCoreApplication::sendPostedEvents();
        const QString where = redBetweenMarks(d->ui.pictureView->viewport()->grab().toImage());
        QVERIFY2(where.isEmpty(), qPrintable(where));
        // Stored again, it says its points are the picture's own.
        QCOMPARE(d->m_record.param("measureSpace"), QByteArray("picture"));
        // The points written back must be the earlier ones led through the inverse of the old
        // transform: 120 / 0.3 = 400 and 360 / 0.3 = 1200. Combined with the marker checked above,
        // a later reading leaves them as they are.
        QCOMPARE(dialog.scene()->measuresData(), PictureScene::mappedMeasuresData(measure, then.inverted()));
    }

    void navigationWraps()
    {
        PicturesFixture f;
        Strip strip;
        QVERIFY(strip.load(3));
        auto *dialog = new PicturesDialog(strip.model.index(0), &strip.model, {});
        dialog->show();
        QVERIFY(LinkFixture::waitFor([&] { return dialog->record().id() == 305; }));
        QSignalSpy shown(dialog, &PicturesDialog::imageShown);
        PictureScene *scene = dialog->scene();
        QListView *list = dialog->d()->ui.images;
        QCOMPARE(list->currentIndex().row(), 0);
        // The scene's signals are emitted directly, as if the user had asked for another picture.
        // Going back from row 0 leads to the last row, 4, and going forward from there leads to
        // row 0 again.
        emit scene->getLastPicture();
        QCOMPARE(list->currentIndex().row(), 4);
        // The record changes at once with the selection, while the picture's file is still on its
        // way. The size checked further down shows that a file belonging to an earlier selection
        // is dropped on arrival.
        QCOMPARE(dialog->record().id(), 304);
        emit scene->getNextPicture();
        QCOMPARE(list->currentIndex().row(), 0);
        emit scene->getNextPicture();
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(dialog->record().id(), 303);
        // Answers of pictures paged past do not replace the one shown.
        QVERIFY(LinkFixture::waitFor([&] { return !shown.isEmpty(); }, 30000));
        QCOMPARE(dialog->image().size(), QSize(1600, 1200));
        // The result of the wait is ignored on purpose, as both a timeout and a further signal are
        // acceptable. What counts is that the size and the record are still those of 303
        // afterwards.
        shown.wait(500); // a late answer for 304 would come now; a refit after the layout may, too
        QCOMPARE(dialog->image().size(), QSize(1600, 1200));
        QCOMPARE(dialog->record().id(), 303);
        dialog->close();
    }

    void ortoQuadrants()
    {
        PicturesFixture f;
        Strip strip;
        QVERIFY(strip.load(3));
        auto *dialog = new PicturesDialog(strip.model.index(1), &strip.model, {});
        PicturesDialogPrivate *d = dialog->d();
        dialog->resize(1032, 778);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // While a quadrant loads it shows a 200 x 30 pixmap with the loading text. A pixmap of any
        // other size means that the loading is over.
        auto filled = [](QLabel *label) {
            const QPixmap shown = label->pixmap(Qt::ReturnByValue);
            return !shown.isNull() && shown.size() != QSize(200, 30);
        };
        // A picture dropped on "Pilt 4" fills the bottom-left quadrant.
        QMimeData mime;
        // The drag carries the picture's id as plain text under a type of its own; 303 is also the
        // row the dialog was opened with.
        mime.setData(QStringLiteral("application/x-data_image"), "303");
        QLabel *four = d->ui.ortoPicture_4;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // The event starts out as not accepted, so acceptance afterwards can only come from the
        // dialog's filter. The filter is called directly, which allows its return value to be
        // checked too.
        drop.setAccepted(false);
        QVERIFY(dialog->eventFilter(four, &drop));
        QVERIFY(drop.isAccepted());
        QCOMPARE(d->ui.stackedWidget->currentIndex(), 1);
        QVERIFY(d->ui.modeSingle->isVisible());
        QVERIFY(LinkFixture::waitFor([&] { return filled(four); }, 30000));
        const QRect area = four->parentWidget()->geometry();
        // The quadrant is placed by comparing it with its neighbours: left of number 3 and below
        // number 1. No fixed coordinates are needed, so other sizes or margins do not break the
        // test.
        QVERIFY(area.left() < d->ui.ortoPicture_3->parentWidget()->geometry().left());
        QVERIFY(area.top() > d->ui.ortoPicture_1->parentWidget()->geometry().top());
        // The others fill in order; with all four filled the first is replaced.
        for (QLabel *label : {d->ui.ortoPicture_1, d->ui.ortoPicture_2, d->ui.ortoPicture_3}) {
            // Without a target the picture goes to the next free quadrant. Number 4 is taken by
            // the drop, so the three calls fill 1, 2 and 3. Each is awaited before the next, which
            // keeps the order certain.
            dialog->setImage(d->ui.images->currentIndex());
            QVERIFY(LinkFixture::waitFor([&] { return filled(label); }, 30000));
        }
        // The same picture is loaded again, so its look cannot reveal the replacement. The cache
        // key identifies the pixmap's contents and changes when a newly made pixmap is set.
        const qint64 first = d->ui.ortoPicture_1->pixmap(Qt::ReturnByValue).cacheKey();
        dialog->setImage(d->ui.images->currentIndex());
        QVERIFY(LinkFixture::waitFor([&] {
            return d->m_ortoSector == 0 && filled(d->ui.ortoPicture_1)
                && d->ui.ortoPicture_1->pixmap(Qt::ReturnByValue).cacheKey() != first;
        }, 30000));
        saveShot(dialog->grab().toImage(), QStringLiteral("pictures-orto.png"));
        // "Ava" goes back to the single picture.
        dialog->setImage(uchar(0));
        QCOMPARE(d->ui.stackedWidget->currentIndex(), 0);
        QVERIFY(d->ui.modeOrto->isVisible());
        dialog->close();
    }

    void recordFillsTheForm()
    {
        Data::Tooth deciduous(55);
        deciduous.setObjectId(7);
        Data::Tooth offChart(58);
        offChart.setObjectId(1);
        // The map goes from button number to tooth. A tooth with a place on the chart relabels its
        // button, one without a place hides it, and a null pointer leaves the usual label, as with
        // 14 on button 9.
        PicturesDialog dialog({{7, &deciduous}, {1, &offChart}, {9, nullptr}});
        PicturesDialogPrivate *d = dialog.d();
        QCOMPARE(d->ui.toothButton_7->text(), QStringLiteral("55"));
        QVERIFY(d->ui.toothButton_1->isHidden());
        QCOMPARE(d->ui.toothButton_9->text(), QStringLiteral("14"));
        QCOMPARE(d->ui.toothButton_2->text(), QStringLiteral("48"));
        QCOMPARE(d->ui.toothButton_32->text(), QStringLiteral("38"));

        Data::Image record;
        record.setTypeId(4);
        record.setShortDesc(QStringLiteral("vana eesmärk"));
        record.setLongDesc(QStringLiteral("Vastus"));
        // This original text is what the form has to show. The different text in the short
        // description is set to prove which of the two wins.
        record.setParam("originalShortDesc", QStringLiteral("Kontroll üle").toUtf8());
        // Tooth numbers are matched against the labels as changed by the map: 55 checks button 7,
        // relabelled above, and 21 checks button 17. Button 9, tooth 14, is not in the list and
        // stays unchecked.
        record.setParam("toothList", "55,21");
        record.setParam("brightness", "30");
        record.setParam("contrast", "-20");
        record.setCreateDate(QDateTime(QDate(2026, 2, 3), QTime(10, 0)));
        dialog.setImageRecord(record);
        QVERIFY(d->ui.type4->isChecked());
        QCOMPARE(d->ui.activeTypeTextLabel->text(), QStringLiteral("Foto"));
        QVERIFY(d->ui.toothButton_7->isChecked());
        QVERIFY(d->ui.toothButton_17->isChecked()); // 21
        QVERIFY(!d->ui.toothButton_9->isChecked());
        QCOMPARE(d->ui.inputShortDesc->toPlainText(), QStringLiteral("Kontroll üle"));
        QCOMPARE(d->ui.inputLongDesc->toPlainText(), QStringLiteral("Vastus"));
        QCOMPARE(d->ui.brightnessSlider->value(), 30);
        QCOMPARE(d->ui.contrastSlider->value(), -20);
        QCOMPARE(d->ui.inputCreateDate->date(), QDate(2026, 2, 3));
        QVERIFY(d->ui.inputSaveDate->text().isEmpty());
        QVERIFY(!d->ui.ppDocInput->isHidden());

        // None of the five buttons stands for type 10. Filling the same form again must therefore
        // release the button checked before and clear the type's text instead of leaving the last
        // choice standing.
        record.setTypeId(10);
        // Text that is not a number has to give 0. The slider stood at 30 from the first record,
        // so the check also shows that the old value does not linger.
        record.setParam("brightness", "x");
        record.setParam("PP", "true");
        record.setParam("orderingDoctorFirstName", "Mari");
        record.setParam("orderingDoctorLastName", "Maasikas");
        record.setParam("orderingDoctorLicenceNumber", "D12345");
        record.setId(12);
        dialog.setImageRecord(record);
        // The casts give the list one element type, which a braced list in a range-based for needs
        // in order to be deduced.
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(d->ui.type1), static_cast<QAbstractButton *>(d->ui.type2),
                                        static_cast<QAbstractButton *>(d->ui.type3), static_cast<QAbstractButton *>(d->ui.type4),
                                        static_cast<QAbstractButton *>(d->ui.type5)})
            QVERIFY(!button->isChecked());
        QVERIFY(d->ui.activeTypeTextLabel->text().isEmpty());
        QCOMPARE(d->ui.brightnessSlider->value(), 0);
        QVERIFY(!d->ui.ppDocInput->isHidden());
        QVERIFY(d->ui.inputSavePP->isChecked());
        const auto orderer = d->ui.ppDocInput->orderer();
        QVERIFY(orderer.has_value());
        QCOMPARE(orderer->code, QStringLiteral("D12345"));
        // The record has data for the ordering doctor only. The missing reporter must come back as
        // no value, not as a doctor with empty fields, since validate would complain about the
        // latter.
        QVERIFY(!d->ui.ppDocInput->reporter().has_value());
        QVERIFY(d->ui.ppDocInput->validate().isEmpty());
    }

    void imageBankStudyInput()
    {
        PildipankDocInput input;
        // With neither doctor given there is nothing to complain about. Messages begin only once a
        // doctor is set and is incomplete.
        QVERIFY(input.validate().isEmpty());
        input.setOrderer(PildipankDoctor{QString(), QStringLiteral("Kask"), QStringLiteral("d12345")});
        input.setReporter(PildipankDoctor{QStringLiteral("Jaan"), QString(), QString()});
        // The orderer's messages come before the reporter's, and within each the names before the
        // code. A missing code and a malformed one have different texts: d12345 is refused for its
        // small letter, while the test above accepts D12345.
        QCOMPARE(input.validate(), (QStringList{QStringLiteral("Puudub uuringu tellija eesnimi"),
                                              QStringLiteral("Vigane uuringu tellija arstikood"),
                                              QStringLiteral("Puudub uuringu vastaja perekonnanimi"),
                                              QStringLiteral("Puudub uuringu vastaja arstikood")}));
        // Passing no value removes the reporter altogether, so two of the four messages go and the
        // two about the orderer remain.
        input.setReporter(std::nullopt);
        QVERIFY(!input.reporter().has_value());
        QCOMPARE(input.validate().size(), 2);
    }

    void transformParam()
    {
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        QVERIFY(PicturesDialog::transformOf(d->m_record).isIdentity());
        dialog.setAction(5);
        // A quarter turn: m11 0, m12 1, m13 0, m21 -1, m22 0, m23 0, m31 0, m32 0, m33 1.
        const QByteArray golden = QByteArray::fromHex("0000000000000000" "3ff0000000000000" "0000000000000000"
                                                      "bff0000000000000" "0000000000000000" "0000000000000000"
                                                      "0000000000000000" "0000000000000000" "3ff0000000000000");
        // The parameter's bytes are compared with a fixed string, 72 bytes for nine doubles,
        // because stored records have to stay readable: a change of order, width or byte order
        // would pass a round trip but fail here. Comparing in hex keeps a failure message legible.
        QCOMPARE(d->m_record.param("transform").toHex(), golden.toHex());
        // Two bytes are too few for a transform. Data that cannot be read must give the identity,
        // as a missing parameter does, and not a partly filled matrix.
        d->m_record.setParam("transform", "\x01\x02");
        QVERIFY(PicturesDialog::transformOf(d->m_record).isIdentity());
    }

    // As designed the window is taller than a 1366 x 768 screen leaves above its panel: shown, it
    // lies within the screen's free area, title bar included, and the picture opened in it is
    // fitted to its lower view.
    void theViewerKeepsWithinTheScreen()
    {
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        QSignalSpy shown(&dialog, &PicturesDialog::imageShown);
        // The picture is set without a call to show(); opening it brings up the window, and the
        // placement on the screen is part of what is tested here.
        dialog.setImage(writePicture(m_temp.path(), QSize(4000, 3000)));
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QRect room = dialog.screen()->availableGeometry();
        // pos() includes the window frame but size() does not, so the frame's allowance is added
        // before the comparison. Without it a window whose border reaches past the free area would
        // still pass.
        const QRect framed(dialog.pos(), dialog.size() + WindowPlacement::frameAllowance(&dialog));
        QVERIFY2(room.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                       .arg(framed.x()).arg(framed.y()).arg(framed.width())
                                                       .arg(framed.height()).arg(room.width()).arg(room.height())));
        QVERIFY(!shown.isEmpty());
        QGraphicsView *view = d->ui.pictureView;
        const double fit = PicturesDialog::fitScale(QSize(4000, 3000), view->maximumViewportSize());
        // The window may get its final size only after the first rendering, and the refit follows
        // later from the event loop. The comparison is therefore repeated until it holds or times
        // out.
        QTRY_COMPARE(PicturesDialog::transformOf(d->m_record).m11(), fit);
        const QSizeF picture = dialog.scene()->sceneRect().size();
        // Seen whole: no scroll bar is left once the view has laid itself out.
        QTRY_VERIFY2(picture.width() <= view->viewport()->width() + 1 && picture.height() <= view->viewport()->height() + 1,
                     qPrintable(QStringLiteral("%1 x %2 in %3 x %4").arg(picture.width()).arg(picture.height())
                                    .arg(view->viewport()->width()).arg(view->viewport()->height())));
        QVERIFY(qAbs(picture.width() - 4000 * fit) <= 1);
    }

    void tools()
    {
        // The smaller ratio decides: 1000 / 4000 is 0.25 and 600 / 3000 is 0.2, so 0.2 shows the
        // whole picture. An empty size gives 1.0 in the next line instead of a division by zero.
        QCOMPARE(PicturesDialog::fitScale(QSize(4000, 3000), QSize(1000, 600)), 0.2);
        QCOMPARE(PicturesDialog::fitScale(QSize(0, 3000), QSize(1000, 600)), 1.0);
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QSignalSpy shown(&dialog, &PicturesDialog::imageShown);
        dialog.setImage(writePicture(m_temp.path(), QSize(80, 60)));
        // A local file is rendered within the call itself, so the signal is already there without
        // any waiting. Later checks in this test read the scene directly after a click for the
        // same reason.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(dialog.scene()->sceneRect().size(), QSizeF(80, 60)); // smaller than the view: 1:1
        QCOMPARE(dialog.scene()->calibration(), 0.025);

        d->ui.rotateRight->click();
        QVERIFY(d->m_userZoom);
        QCOMPARE(dialog.scene()->sceneRect().size(), QSizeF(60, 80));
        // One step is a factor of 1.25: 60 x 80 becomes 75 x 100. The two steps out that follow
        // lead back to 60 x 80 and on to 48 x 64.
        d->ui.zoomIn->click();
        QCOMPARE(dialog.scene()->sceneRect().size(), QSizeF(75, 100));
        d->ui.zoomOut->click();
        d->ui.zoomOut->click();
        QCOMPARE(dialog.scene()->sceneRect().size(), QSizeF(48, 64));
        // The flag is cleared by hand to show that zooming out sets it by itself. It marks the
        // scale as the user's choice, which a later resize has to respect.
        d->m_userZoom = false;
        d->ui.zoomOut->click();
        QVERIFY(d->m_userZoom);
        d->ui.zoom11->click();
        // Back to one to one in scale, but the quarter turn stays: the sides are 60 x 80, not 80 x
        // 60. The elements checked next are the rotation alone, with no scale left in it.
        QCOMPARE(dialog.scene()->sceneRect().size(), QSizeF(60, 80));
        const QTransform kept = PicturesDialog::transformOf(d->m_record);
        QVERIFY(qFuzzyIsNull(kept.m11()) && qFuzzyCompare(kept.m12(), 1.0) && qFuzzyCompare(kept.m21(), -1.0));
        d->ui.zoomFitToView->click();
        QVERIFY(!d->m_userZoom);
        const QSize viewport = d->ui.pictureView->maximumViewportSize();
        const double fit = qMin(double(viewport.width()) / 80, double(viewport.height()) / 60);
        QVERIFY(qAbs(dialog.scene()->sceneRect().height() - 80 * fit) < 1.0);

        // Only the save button's menu arrow is wide; the application's style stays its own.
        QCOMPARE(d->ui.buttonSave->style()->pixelMetric(QStyle::PM_MenuButtonIndicator), 35);
        QStyle *shared = QApplication::style();
        // Altering the application's style would widen the arrow of other buttons too. The next
        // lines check that the shared style has not been wrapped, as a QProxyStyle built on it
        // would take it over and change its proxy and its parent.
        QVERIFY(shared->pixelMetric(QStyle::PM_MenuButtonIndicator) != 35);
        QCOMPARE(shared->proxy(), shared);
        QVERIFY(!shared->parent() || shared->parent() == qApp);
        // setStyle does not take ownership, so the button's own style needs a parent. As a child
        // of the button it lives as long as the button and is deleted with it.
        QCOMPARE(d->ui.buttonSave->style()->parent(), d->ui.buttonSave);

        // A stored transform whose rendering would be beyond the picture limit is fitted.
        Data::Image huge = d->m_record;
        // At this scale 80 x 60 would become 80 million by 60 million pixels. The dialog has to
        // fall back to the fit before it renders. The stored transform has no turn, so the height
        // below is 60 x fit and no longer 80 x fit.
        huge.setParam("transform", PicturesDialog::transformBytes(QTransform::fromScale(1e6, 1e6)));
        // A calibration that is not a number has to give the default of 0.025, since a scale of 0
        // would make each measured length 0.
        huge.setParam("calibrate", "garbage");
        dialog.setImageRecord(huge);
        dialog.showImage();
        QVERIFY(qAbs(dialog.scene()->sceneRect().height() - 60 * fit) < 1.0);
        QCOMPARE(dialog.scene()->calibration(), 0.025);

        d->ui.imageFilter->click();
        QCOMPARE(d->m_record.param("filter"), QByteArray("1"));
        d->ui.imageFilter->click();
        QCOMPARE(d->m_record.param("filter"), QByteArray("0"));
        d->ui.imageInvertColors->click();
        QCOMPARE(d->m_record.param("invert"), QByteArray("1"));
        // The negative shows: the grey 90 of the picture becomes 165.
        const QImage negative = dialog.scene()->image();
        QCOMPARE(qRed(negative.pixel(negative.width() / 2, negative.height() / 2)), 165);
        // The negative is switched off again because the next expected value is worked out from
        // the picture's own grey of 90.
        d->ui.imageInvertColors->click();

        // Sliders render at once with their values.
        d->ui.brightnessSlider->setValue(10);
        d->ui.contrastSlider->setValue(-77);
        // The picture is read without waiting, so the sliders must have rendered within setValue.
        // Traced: (90 - 127 + 12) x 0.5 is -12.5, rounded down to -13, and -13 + 127 is 114;
        // cutting off the fraction instead would give 115.
        const QImage adjusted = dialog.scene()->image();
        // floor((90 - 127 + 12) x 0.5) + 127
        QCOMPARE(qRed(adjusted.pixel(adjusted.width() / 2, adjusted.height() / 2)), 114);
    }

    void refitsAfterAResizeAndGoesFullScreen()
    {
        auto *dialog = new PicturesDialog({});
        PicturesDialogPrivate *d = dialog->d();
        dialog->resize(1032, 778);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        dialog->setImage(writePicture(m_temp.path(), QSize(3000, 2000)));
        const double before = dialog->scene()->sceneRect().width();
        QSignalSpy shown(dialog, &PicturesDialog::imageShown);
        dialog->resize(1300, 900);
        // The spy was created after the picture was opened, so the only signal it can receive
        // comes from the refit. The refit is delayed, which is why the width cannot be compared
        // directly after resize().
        QVERIFY(shown.wait(5000)); // one refit, 100 ms after the resize
        const QSize viewport = d->ui.pictureView->maximumViewportSize();
        const double fit = qMin(double(viewport.width()) / 3000, double(viewport.height()) / 2000);
        QVERIFY(dialog->scene()->sceneRect().width() > before);
        QVERIFY(qAbs(dialog->scene()->sceneRect().width() - 3000 * fit) < 1.5);
        // A zoom of the user's own stays when the window changes size.
        d->ui.zoomIn->click();
        const QSizeF zoomed = dialog->scene()->sceneRect().size();
        shown.clear();
        dialog->resize(1100, 800);
        // Waiting 400 ms, well beyond the refit's 100 ms delay, and receiving nothing shows that
        // the user's scale was left alone. The spy is cleared before the resize so that the
        // earlier signal plays no part.
        QVERIFY(!shown.wait(400));
        QCOMPARE(dialog->scene()->sceneRect().size(), zoomed);

        dialog->fullScreen();
        QVERIFY(dialog->isMaximized());
        QVERIFY(d->ui.headerFrame->isHidden() && d->ui.footerFrame->isHidden() && d->ui.commentFrame->isHidden());
        QCOMPARE(d->ui.fullScreenButton->text(), QStringLiteral("Aknavaade"));
        // The same call switches back: the window leaves the maximized state, the hidden frames
        // return and the button shows its first text again.
        dialog->fullScreen();
        QVERIFY(!dialog->isMaximized());
        QVERIFY(!d->ui.headerFrame->isHidden() && !d->ui.footerFrame->isHidden());
        QCOMPARE(d->ui.fullScreenButton->text(), QStringLiteral("Täisekraan"));
        dialog->close();
    }

    // In a 1032 x 778 window the picture takes most of the height: the describing fields of a new
    // picture, and those a stored one shows, get what they need and no more.
    void pictureTakesMostOfTheHeight_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("a new picture") << false;
        QTest::newRow("a stored picture") << true;
    }
    void pictureTakesMostOfTheHeight()
    {
        QFETCH(bool, stored);
        // The server and the strip are needed in the stored case only, yet they must outlive the
        // dialog. Declared here, they last to the end of the test, and the strip, declared second,
        // is destroyed before the server.
        std::unique_ptr<PicturesFixture> f;
        std::unique_ptr<Strip> strip;
        PicturesDialog *dialog = nullptr;
        if (stored) {
            f = std::make_unique<PicturesFixture>();
            strip = std::make_unique<Strip>();
            QVERIFY(strip->load(3));
            dialog = new PicturesDialog(strip->model.index(strip->rowOf(301)), &strip->model, {});
        } else {
            Data::Image record;
            record.setTypeId(2);
            record.setImagePath(writePicture(m_temp.path(), QSize(3000, 2000)));
            dialog = new PicturesDialog(record, {});
        }
        QPointer<PicturesDialog> guard(dialog);
        QSignalSpy shown(dialog, &PicturesDialog::imageShown);
        dialog->resize(1032, 778);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // A new picture can already be on show when the constructor returns, before the spy
        // exists. The scene's image is the second way to see that it is there.
        QVERIFY(arrived(shown, 30000) || !dialog->scene()->image().isNull());
        // Heights are final only once the layout has been carried out, so it is activated and
        // pending events are handled before the view is measured.
        dialog->layout()->activate();
        QCoreApplication::processEvents();
        const int picture = dialog->d()->ui.pictureView->height();
        QVERIFY2(picture * 2 > dialog->height(),
                 qPrintable(QStringLiteral("%1 of %2").arg(picture).arg(dialog->height())));
        dialog->close();
        QVERIFY(LinkFixture::waitFor([&] { return guard.isNull(); }));
    }

    void imagingProgramPictureFromItsFile()
    {
        Data::Image record;
        record.setTypeId(2);
        record.setImagePath(writePicture(m_temp.path(), QSize(300, 200)));
        record.setParam("romexis", "1");
        auto *dialog = new PicturesDialog(record, {});
        // No call to show() is needed for a record that brings a file of its own: the constructor
        // opens the picture and the window.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->image().size(), QSize(300, 200));
        QVERIFY(dialog->d()->ui.type2->isChecked());
        QVERIFY(!dialog->scene()->image().isNull());
        QVERIFY(dialog->d()->ui.crop->isVisibleTo(dialog));
        dialog->close();

        // The file-list form takes the last name and leaves the rest to the caller.
        QStringList files = {QStringLiteral("/nonexistent/a.png"), record.imagePath()};
        auto *fromFiles = new PicturesDialog(&files, {});
        // The constructor removes the name it takes from the caller's list, which is why it is
        // given a pointer. The remaining name belongs to a file that does not exist, and it is
        // left untouched.
        QCOMPARE(files, QStringList{QStringLiteral("/nonexistent/a.png")});
        QSignalSpy shown(fromFiles, &PicturesDialog::imageShown);
        QVERIFY(arrived(shown, 5000));
        QCOMPARE(fromFiles->image().size(), QSize(300, 200));
        QCOMPARE(fromFiles->d()->ui.tabWidget->count(), 1); // no strip for a new picture
        fromFiles->close();
    }

    void calibration_data()
    {
        QTest::addColumn<double>("millimetres");
        QTest::addColumn<double>("pixels");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("10 mm over 200") << 10.0 << 200.0 << QByteArray("0.05");
        // The scale is the length divided by the pixels, kept as text with six significant digits:
        // 10 / 200 is 0.05 and 7 / 300 is 0.0233333. Comparing the text pins down that rounding.
        QTest::newRow("7 mm over 300") << 7.0 << 300.0 << QByteArray("0.0233333");
    }

    void calibration()
    {
        QFETCH(double, millimetres);
        QFETCH(double, pixels);
        QFETCH(QByteArray, stored);
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        dialog.setImage(writePicture(m_temp.path(), QSize(400, 350)));
        QVERIFY(!d->ui.calibrationEdit->isEnabled());
        d->ui.measureCalibrate->click();
        // Calibration is mode 0 and no tool at all is -1, so code that tests the mode for truth
        // would mix them up.
        QCOMPARE(dialog.scene()->mode(), 0);
        QVERIFY(d->ui.calibrationEdit->isEnabled());
        // Drawn over pixels of the picture, however large it is shown.
        const QTransform toShown = dialog.scene()->pictureTransform();
        // The line is drawn downwards from (10, 10) in picture pixels, so 300 pixels end at row
        // 310, within the 350 rows of the picture. The map to shown coordinates makes the result
        // independent of the window's size.
        dragScene(dialog.scene(), toShown.map(QPointF(10, 10)), toShown.map(QPointF(10, 10 + pixels)));
        // Before a length is entered the field offers what the default scale gives: 200 pixels
        // read 5.0 and 300 read 7.5. Entering the true length then defines the new scale.
        QCOMPARE(d->ui.calibrationEdit->value(), pixels * 0.025);
        d->ui.calibrationEdit->setValue(millimetres);
        d->ui.measureCalibrate->click(); // leaving calibration applies the length
        QCOMPARE(dialog.scene()->mode(), -1);
        QCOMPARE(d->m_record.param("calibrate"), stored);
        dialog.showImage();
        QCOMPARE(dialog.scene()->calibration(), stored.toDouble());

        // Stored measurements are placed once per record, however often the picture renders.
        d->ui.measureLine->click();
        dragScene(dialog.scene(), toShown.map(QPointF(20, 20)), toShown.map(QPointF(120, 20)));
        Data::Image record = d->m_record;
        record.setParam("measure", dialog.scene()->measuresData());
        // The line is already in the scene when the record holding the same line is set, and two
        // renderings follow. One measurement at the end means that setting the record replaced the
        // old one and rendering did not add it again.
        dialog.setImageRecord(record);
        dialog.showImage();
        d->ui.brightnessSlider->setValue(20);
        QCOMPARE(dialog.scene()->measures().size(), 1);
        QCOMPARE(static_cast<LineItem *>(dialog.scene()->measures().at(0))->label(),
                 QStringLiteral("%1 mm").arg(100 * stored.toDouble(), 0, 'f', 1));
    }

    void cropCutsTheSelection()
    {
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setImage(writePicture(m_temp.path(), QSize(1600, 1200)));
        PictureScene *scene = dialog.scene();
        d->ui.measureLine->click();
        dragScene(scene, QPointF(10, 10), QPointF(100, 10));
        d->ui.measureLine->click();
        // Declining the question keeps the measurements and leaves cropping.
        QStringList asked;
        PicturesSession declining;
        // Stands in for the message box, so the test never blocks on a modal question. It records
        // the text and answers no; the list it refers to is local, and cleanup removes the
        // session.
        declining.ask = [&asked](QWidget *, const QString &, const QString &text) { asked << text; return false; };
        PicturesSession::install(declining);
        d->ui.crop->click();
        QCOMPARE(asked.size(), 1);
        QVERIFY(!d->ui.crop->isChecked());
        QVERIFY(scene->hasMeasures());
        PicturesSession agreeing;
        agreeing.ask = [](QWidget *, const QString &, const QString &) { return true; };
        PicturesSession::install(agreeing);
        d->ui.crop->click();
        QVERIFY(d->ui.crop->isChecked());
        QVERIFY(!scene->hasMeasures());
        QVERIFY(!d->ui.rotateLeft->isEnabled());
        QVERIFY(d->ui.cropClear->isEnabled());
        const QSize viewport = d->ui.pictureView->viewport()->size();
        // Cropping shows the picture fitted to the viewport, so the selection is made on the whole
        // picture. The scene then has the picture's proportions at this scale.
        const double s = qMin(double(viewport.width()) / 1600, double(viewport.height()) / 1200);
        QVERIFY(qAbs(scene->sceneRect().width() - 1600 * s) < 1.0);

        // Dragging a selection from scene (40, 30) to (240, 180), as the user does on the view.
        QWidget *port = d->ui.pictureView->viewport();
        const QRectF area = scene->sceneRect();
        const QPoint from = d->ui.pictureView->mapFromScene(QPointF(area.width() * 0.2, area.height() * 0.2));
        const QPoint to = d->ui.pictureView->mapFromScene(QPointF(area.width() * 0.7, area.height() * 0.7));
        // These events go to the viewport instead of the scene, because the selection lies over
        // the view and works in its pixels.
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        // The move is built by hand so that it reports the left button as held. A move without it
        // would look like hovering and not like the dragging of a selection.
        QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
        QVERIFY(d->m_rubberBand->isVisible());
        QVERIFY(d->m_dimmer->isVisible());
        // Outside the selection the picture is darkened, inside it stays as it is.
        const QImage dimmed = dialog.grab().toImage();
        saveShot(dimmed, QStringLiteral("pictures-crop.png"));
        const QPoint inside = d->ui.pictureView->mapTo(&dialog, (from + to) / 2);
        const QPoint outside = d->ui.pictureView->mapTo(&dialog, d->ui.pictureView->mapFromScene(QPointF(area.width() * 0.9, area.height() * 0.9)));
        // One point is the middle of the selection, the other lies at 0.9 of both sides, beyond
        // the selection's end at 0.7. A difference of more than 30 shows the dimming clearly, as
        // the picture is mostly an even grey.
        QVERIFY(qGray(dimmed.pixel(inside)) > qGray(dimmed.pixel(outside)) + 30);
        // A press near a corner takes that corner; the opposite one stays.
        const QRect band = d->m_rubberBand->geometry();
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, band.topLeft() + QPoint(10, 10));
        QMouseEvent grow(QEvent::MouseMove, band.topLeft() - QPoint(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &grow);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, band.topLeft() - QPoint(5, 5));
        QCOMPARE(d->m_rubberBand->geometry().bottomRight(), band.bottomRight());
        // The press was 10 pixels inside the corner, yet the corner ends exactly at the pointer, 5
        // pixels outside its old place. The distance between press and corner is thus not carried
        // along.
        QCOMPARE(d->m_rubberBand->geometry().topLeft(), band.topLeft() - QPoint(5, 5));
        // The original selection is put back, so the cut below can be compared with half of the
        // picture's width and height.
        d->m_rubberBand->setGeometry(band);
        // The same button that began the cropping carries it out when clicked again with a
        // selection in place.
        d->ui.crop->click();
        QVERIFY(d->m_cropped);
        // From 0.2 to 0.7 is half of each side, 800 x 600 in the picture's own pixels. The
        // selection was made in whole screen pixels, each of which covers more than one picture
        // pixel, hence the tolerance.
        QVERIFY2(qAbs(d->m_image.width() - 800) <= 12, qPrintable(QString::number(d->m_image.width())));
        QVERIFY2(qAbs(d->m_image.height() - 600) <= 12, qPrintable(QString::number(d->m_image.height())));
        QVERIFY(!d->ui.crop->isChecked());
        QVERIFY(!d->m_rubberBand->isVisible());
        QVERIFY(d->ui.rotateLeft->isEnabled());
        QVERIFY(!d->ui.cropClear->isEnabled());
    }

    // A red corner on grey: where it lands after the mirror buttons.
    void mirrorMovesTheCorner_data()
    {
        QTest::addColumn<bool>("horizontally");
        QTest::addColumn<bool>("vertically");
        QTest::addColumn<QPoint>("corner"); // the red block's corner: 0 left/top, 1 right/bottom
        QTest::newRow("left to right") << true << false << QPoint(1, 0);
        QTest::newRow("top to bottom") << false << true << QPoint(0, 1);
        QTest::newRow("both") << true << true << QPoint(1, 1);
        // With neither flag set the test flips horizontally twice, so the block must be back in
        // its first corner.
        QTest::newRow("twice back") << false << false << QPoint(0, 0);
    }
    void mirrorMovesTheCorner()
    {
        QFETCH(bool, horizontally);
        QFETCH(bool, vertically);
        QFETCH(QPoint, corner);
        QImage picture(80, 60, QImage::Format_RGB32);
        picture.fill(qRgb(90, 90, 90));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x)
                picture.setPixel(x, y, qRgb(220, 20, 20));
        const QString path = m_temp.path() + QStringLiteral("/corner.png");
        QVERIFY(picture.save(path));
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.setImage(path);
        if (horizontally)
            d->ui.flipHorizontally->click();
        if (vertically)
            d->ui.flipVertically->click();
        if (!horizontally && !vertically) {
            d->ui.flipHorizontally->click();
            d->ui.flipHorizontally->click();
        }
        const QImage shown = dialog.scene()->image();
        // The picture is smaller than the view and shown one to one, which allows the fixed pixel
        // positions below.
        QCOMPARE(shown.size(), QSize(80, 60));
        for (const QPoint &at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
            // The samples lie four pixels in from the edges: 4 and 79 - 4 = 75 across, 4 and 59 -
            // 4 = 55 down. That is well inside a block of 16 x 12, so exactly one of the four must
            // be red.
            const int x = at.x() == 0 ? 4 : 75;
            const int y = at.y() == 0 ? 4 : 55;
            const bool red = isRed(shown.pixel(x, y));
            QVERIFY2(red == (at == corner), qPrintable(QStringLiteral("corner %1,%2").arg(at.x()).arg(at.y())));
        }
        // The block keeps its shape: 16 wide and 12 high, against the edges it was moved to.
        const int x = corner.x() == 0 ? 15 : 80 - 16;
        // This is the innermost row of the block, 11 at the top or 48 at the bottom, as x is its
        // innermost column, 15 or 64. That pixel must be red and its neighbours further in must
        // not, which fixes the block's size and place exactly.
        const int y = corner.y() == 0 ? 11 : 60 - 12;
        QVERIFY(isRed(shown.pixel(x, y)));
        QVERIFY(!isRed(shown.pixel(corner.x() == 0 ? 16 : 80 - 17, y)));
        QVERIFY(!isRed(shown.pixel(x, corner.y() == 0 ? 12 : 60 - 13)));
    }

    // The cut keeps exactly the pixels under the selection, and saving uploads that cut, not the file.
    void croppedPictureIsSavedAsCut()
    {
        PicturesFixture f;
        const QImage original = codedPicture(QSize(1600, 1200));
        const QString path = m_temp.path() + QStringLiteral("/coded.png");
        QVERIFY(original.save(path));
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Data::Image record;
        record.setPatientId(1);
        record.setTypeId(4);
        record.setCreateDate(QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        dialog.setImageRecord(record);
        dialog.setImage(path);
        d->ui.crop->click();
        QWidget *port = d->ui.pictureView->viewport();
        const QRectF area = dialog.scene()->sceneRect();
        const QPoint from = d->ui.pictureView->mapFromScene(QPointF(area.width() * 0.2, area.height() * 0.2));
        const QPoint to = d->ui.pictureView->mapFromScene(QPointF(area.width() * 0.7, area.height() * 0.7));
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(QEvent::MouseMove, to, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &move);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, to);
        d->ui.crop->click();
        QVERIFY(d->m_cropped);
        const QImage cut = d->m_image.convertToFormat(QImage::Format_RGB32);
        // The cut's first pixel names its place in the original, so the expected piece can be
        // taken from there. The place may be off by the rounding of the selection, but the
        // contents are compared without any tolerance.
        const QPoint origin = placeOf(cut.pixel(0, 0));
        QVERIFY2((origin - QPoint(320, 240)).manhattanLength() <= 24,
                 qPrintable(QStringLiteral("%1,%2").arg(origin.x()).arg(origin.y())));
        QVERIFY2(qAbs(cut.width() - 800) <= 12 && qAbs(cut.height() - 600) <= 12,
                 qPrintable(QStringLiteral("%1x%2").arg(cut.width()).arg(cut.height())));
        // The same rectangle copied from the original. Equality rules out scaling, smoothing or a
        // shift during the cut, since the colour of each pixel depends on its position.
        const QImage expected = original.copy(QRect(origin, cut.size()));
        QCOMPARE(cut, expected);

        QSignalSpy stored(&dialog, &PicturesDialog::newItem);
        d->ui.buttonSave->click();
        QVERIFY(arrived(stored, 20000));
        const Data::Image image = stored.first().first().value<Data::Image>();
        QByteArray file;
        // Reads the uploaded file out of the server's own store, with id and uuid as keys. If
        // nothing is found the bytes stay empty and the size comparison below fails.
        f.link->server->run([&](DevServer &server, Store &) {
            if (ImageBank::Entry *entry = ImageBank::of(server)->find(quint32(image.id()), image.param("uuid")))
                file = entry->file;
        });
        const QImage uploaded = QImage::fromData(file).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(uploaded.size(), expected.size());
        // Equal pixels after the upload also mean that the cut was encoded without loss. The
        // colours carry positions, so even slight compression errors would show.
        QCOMPARE(uploaded, expected);
    }

    // "Tühista" on a new picture that was changed asks before the changes go; unchanged it closes.
    void cancelAsksAboutEdits_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("none") << QString();
        QTest::newRow("rotation") << QStringLiteral("rotation");
        QTest::newRow("measurement") << QStringLiteral("measurement");
        QTest::newRow("tooth") << QStringLiteral("tooth");
        QTest::newRow("purpose") << QStringLiteral("purpose");
    }
    void cancelAsksAboutEdits()
    {
        QFETCH(QString, edit);
        QStringList asked;
        bool answer = false;
        PicturesSession session;
        // The answer is captured by reference, so the test can change it between the two clicks on
        // cancel without installing a new session.
        session.ask = [&](QWidget *, const QString &, const QString &text) { asked << text; return answer; };
        PicturesSession::install(session);
        PicturesDialog dialog({});
        PicturesDialogPrivate *d = dialog.d();
        dialog.resize(1032, 778);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Data::Image record;
        record.setPatientId(1);
        record.setTypeId(4);
        // Filling the form from a record and opening the picture must not count as edits; the row
        // without an edit depends on that.
        dialog.setImageRecord(record);
        dialog.setImage(writePicture(m_temp.path(), QSize(400, 300)));
        QList<int> next; // the hand-overs to the next file
        connect(&dialog, &PicturesDialog::nextFile, this, [&next] { next << 1; });
        if (edit == QLatin1String("rotation")) {
            d->ui.rotateLeft->click();
        } else if (edit == QLatin1String("measurement")) {
            d->ui.measureLine->click();
            dragScene(dialog.scene(), QPointF(10, 10), QPointF(100, 10));
            d->ui.measureLine->click();
        } else if (edit == QLatin1String("tooth")) {
            d->ui.visitToothGroup->buttons().first()->click();
        } else if (edit == QLatin1String("purpose")) {
            QTest::keyClicks(d->ui.inputShortDesc, QStringLiteral("Kontroll"));
        }
        d->ui.buttonCancel->click();
        // Without an edit the window closes without a question and hands over to the next file
        // once.
        if (edit.isEmpty()) {
            QVERIFY(asked.isEmpty());
            QVERIFY(!dialog.isVisible());
            QCOMPARE(next.size(), 1);
            return;
        }
        QCOMPARE(asked, QStringList{QStringLiteral("Pildil on salvestamata muudatusi. Kas soovite need tühistada?")});
        // A declined question must leave everything as it was: the window stays open and no
        // hand-over takes place. Only the agreed one below closes it as rejected, with a single
        // hand-over in all.
        QVERIFY(dialog.isVisible());
        QCOMPARE(next.size(), 0);
        answer = true;
        d->ui.buttonCancel->click();
        QCOMPARE(asked.size(), 2);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(next.size(), 1);
    }

    void tiffFilesOpen()
    {
        if (!QImageReader::supportedImageFormats().contains("tiff")) {
            // On the build server a missing plug-in fails the test so that the gap is noticed;
            // elsewhere the test is skipped.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("Qt's TIFF plug-in (qt5-image-formats-plugins, scripts/install-deps) is missing");
            QSKIP("Qt's TIFF plug-in is not installed");
        }
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(qRgb(200, 30, 30));
        const QString path = m_temp.path() + QStringLiteral("/scan.tif");
        QVERIFY(picture.save(path, "TIFF"));
        PicturesDialog dialog({});
        dialog.setImage(path);
        QCOMPARE(dialog.image().size(), QSize(64, 48));
        QCOMPARE(QColor(dialog.scene()->image().pixel(10, 10)), QColor(200, 30, 30));
    }

    // A picture whose answer holds no picture the viewer can read says why, in the single view and
    // in a quadrant, instead of waiting for ever; a DICOM file (the folder poller's, stored as
    // "Muu") is shown as the practice server renders it.
    void answersWithoutAPictureSayWhy_data()
    {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("gone");
        // An empty reason means that a picture is expected. Otherwise the text must match what the
        // dialog reports.
        QTest::addColumn<QString>("reason");
        QTest::newRow("bytes that are no picture")
            << QByteArray("png") << "text" << false << QStringLiteral("Pilti ei saa näidata: fail ei ole loetav pilt.");
        QTest::newRow("a file the server no longer has")
            << QByteArray("png") << "picture" << true << QStringLiteral("Pilti ei õnnestunud serverist laadida.");
        QTest::newRow("a DICOM file") << QByteArray("dcm") << "dicom" << false << QString();
        // Without the format parameter the file must still be treated as DICOM, so the choice
        // cannot rest on the suffix alone.
        QTest::newRow("a DICOM file without a suffix") << QByteArray() << "dicom" << false << QString();
        QTest::newRow("a DICOM file the server cannot render")
            << QByteArray("dcm") << "broken dicom" << false
            << QStringLiteral("DICOM-pilti ei õnnestunud näidata: server ei saatnud selle eelvaadet.");
    }

    void answersWithoutAPictureSayWhy()
    {
        QFETCH(QByteArray, format);
        QFETCH(QString, file);
        QFETCH(bool, gone);
        QFETCH(QString, reason);
        // Three grey bands, 50, 100 and 200: the rendering spreads them over the whole grey scale.
        QImage bands(60, 20, QImage::Format_Indexed8);
        QVector<QRgb> greys;
        for (int i = 0; i < 256; ++i)
            greys << qRgb(i, i, i);
        bands.setColorTable(greys);
        for (int y = 0; y < bands.height(); ++y)
            for (int x = 0; x < bands.width(); ++x)
                bands.setPixel(x, y, x < 20 ? 50 : x < 40 ? 100 : 200);
        QByteArray bytes;
        if (file == QLatin1String("text")) {
            bytes = "not a picture at all";
        } else if (file == QLatin1String("picture")) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(bands.save(&buffer, "PNG"));
        } else {
            // Only the DICOM rows need the converter. The check sits in this branch so that the
            // other rows run without it.
            if (QStandardPaths::findExecutable(QStringLiteral("img2dcm")).isEmpty()) {
                if (qEnvironmentVariable("CI") == QLatin1String("true"))
                    QFAIL("dcmtk's img2dcm is missing (scripts/install-deps installs it)");
                QSKIP("dcmtk's img2dcm is missing");
            }
            bytes = makeDicom(bands);
            QVERIFY(bytes.size() > 1000);
            // The header whole, the pixel data cut short.
            if (file == QLatin1String("broken dicom"))
                bytes = bytes.left(bytes.size() - 600);
        }
        PicturesFixture f;
        Data::Image record;
        record.setId(390);
        record.setPatientId(3);
        record.setTypeId(5);
        record.setShortDesc(QStringLiteral("Kaustast"));
        record.setCreateDate(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        if (!format.isEmpty())
            record.setParam("format", format);
        f.link->server->run([&](DevServer &server, Store &) {
            installMedicalRecords(server);
            ImageBank::of(server)->add(3, record, bytes);
        });
        Strip strip;
        QVERIFY(strip.load(3));
        const int row = strip.rowOf(390);
        QVERIFY(row >= 0);
        // The file is removed after the list was loaded, so the strip still offers a picture that
        // the server can no longer deliver.
        if (gone)
            f.link->server->run([](DevServer &server, Store &) { QVERIFY(ImageBank::of(server)->remove(390, QByteArray())); });

        auto *dialog = new PicturesDialog(strip.model.index(row), &strip.model, {});
        QPointer<PicturesDialog> guard(dialog);
        PicturesDialogPrivate *d = dialog->d();
        dialog->resize(1032, 778);
        dialog->show();
        // Waits for either outcome, a picture or a reason, so that a wrong outcome ends in a clear
        // comparison below instead of a long timeout.
        QVERIFY(LinkFixture::waitFor([&] { return !d->m_unavailable.isEmpty() || !d->m_image.isNull(); }, 30000));
        QCOMPARE(d->m_unavailable, reason);
        const QImage shown = dialog->scene()->image();
        if (reason.isEmpty()) {
            QCOMPARE(d->m_image.size(), QSize(60, 20));
            // 100 lies a third of the way from 50 to 200.
            QVERIFY2(qAbs(qGray(d->m_image.pixel(30, 10)) - 85) <= 3, qPrintable(QString::number(qGray(d->m_image.pixel(30, 10)))));
            // The darkest band, 50, has to become nearly black and the brightest, 200, nearly
            // white. The middle band follows from (100 - 50) / 150 x 255 = 85.
            QVERIFY(qGray(d->m_image.pixel(5, 10)) < 10 && qGray(d->m_image.pixel(55, 10)) > 245);
        } else {
            QVERIFY(d->m_image.isNull());
            // The reason, black on white, is wider than the loading text's 200 pixels.
            QVERIFY2(shown.width() > 200, qPrintable(QString::number(shown.width())));
            // Counts dark pixels as proof that text was really painted. A blank white image would
            // satisfy the checks of width and corner colour.
            int dark = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    dark += qGray(shown.pixel(x, y)) < 80;
            QVERIFY(dark > 50);
            QCOMPARE(QColor(shown.pixel(1, 1)), QColor(Qt::white));
        }

        // The same picture in the first quadrant.
        QLabel *quadrant = d->ui.ortoPicture_1;
        // The uchar overload picks the layout: 1 to 4 name a quadrant, and 0 returns to the single
        // picture, as the quadrant test does.
        dialog->setImage(uchar(1));
        QVERIFY(LinkFixture::waitFor([&] {
            const QPixmap now = quadrant->pixmap(Qt::ReturnByValue);
            return !now.isNull() && now.size() != QSize(200, 30);
        }, 30000));
        const QImage inQuadrant = quadrant->pixmap(Qt::ReturnByValue).toImage();
        // The 60 x 20 picture must keep its proportions of 3 to 1 when it is scaled to the
        // quadrant. A failed one shows its reason there, again wider than the loading text.
        if (reason.isEmpty())
            QCOMPARE(double(inQuadrant.width()) / inQuadrant.height(), 3.0);
        else
            QVERIFY(inQuadrant.width() > 200 && QColor(inQuadrant.pixel(1, 1)) == QColor(Qt::white));
        dialog->close();
        QVERIFY(LinkFixture::waitFor([&] { return guard.isNull(); }));
    }

    void hugePicturesAreRefused()
    {
        // 8500 x 8000 pixels at four bytes each is beyond the link's picture limit, however
        // small the file.
        QImage huge(8500, 8000, QImage::Format_Mono);
        // One even colour at one bit per pixel compresses to less than a megabyte, while 8500 x
        // 8000 x 4 bytes is 272 million once decoded. The refusal must therefore rest on the
        // dimensions, not on the size of the file.
        huge.fill(0);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(huge.save(&buffer, "PNG"));
        // Frees the large bitmap, which is no longer needed once it is encoded.
        huge = QImage();
        QVERIFY(bytes.size() < 1024 * 1024);
        QVERIFY(decodePicture(bytes).isNull());
        QImage small(80, 60, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QByteArray fine;
        QBuffer fineBuffer(&fine);
        fineBuffer.open(QIODevice::WriteOnly);
        small.save(&fineBuffer, "JPG");
        // The counterpart to the refusal: an ordinary small picture still decodes. Bytes that are
        // no picture give a null image in the next line, so callers have a single failure to check
        // for.
        QCOMPARE(decodePicture(fine).size(), QSize(80, 60));
        QVERIFY(decodePicture("not a picture").isNull());
    }

private:
    // The folder and the files in it are removed when the test object is destroyed.
    QTemporaryDir m_temp;
};

// Supplies main() with a QApplication, which widgets require. The generated file included after it
// is needed because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestPicturesDialog)
#include "tst_picturesdialog.moc"
