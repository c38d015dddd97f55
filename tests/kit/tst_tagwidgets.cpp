// The patient tag box and the downloaded picture (served by a small HTTP server on loopback).

#include "client/src/kit/icoletterwidget.h"
#include "client/src/kit/imagewidget.h"
#include "client/src/link/socket.h"
#include "data/core/registry.h"
#include "tests/support/fakehost.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Stands in for the settings store. The tests fill firm and the tag widgets read their letters,
// names, colours and icons back through value().
class TagSettingsHost : public FakeHost
{
public:
    // Only requests at Data::FirmLevel look into the map. A request at any other level gets the
    // caller's default, so a tag setting read at the wrong level would look unset.
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override
    {
        return level == Data::FirmLevel ? firm.value(key, defaultValue) : defaultValue;
    }
    // Keys carry the whole path with the tag number at the end, such as "Tags/letter12". Tests
    // assign a new hash rather than insert, so no setting of an earlier test stays behind.
    QHash<QByteArray, QVariant> firm;
};

// Answers every GET with the one body it holds (404 when empty).
class HttpServer : public QTcpServer
{
public:
    // Read when a request arrives, not when the server starts, so a test may set it after
    // construction but before the view asks.
    QByteArray body;
    QByteArray contentType = "image/png";
    // The requested paths in order of arrival, so that a test can check both what was fetched and
    // how often.
    QList<QByteArray> paths;

    HttpServer()
    {
        // With no port given the system picks a free one, which url() then reads from
        // serverPort(). Test runs side by side therefore do not clash.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Takes every connection waiting at this moment, as more than one may be pending when
            // the signal is handled.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The socket is also the context object, so the handler goes away together with
                // it.
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    const QByteArray request = socket->readAll();
                    // "GET /pilt.png HTTP/1.1" split at spaces has the path at index 1. value(1)
                    // gives an empty array instead of failing when there is no such part.
                    paths.append(request.split(' ').value(1));
                    QByteArray reply;
                    if (body.isEmpty())
                        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
                    else
                        reply = "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                    socket->write(reply);
                    // Closes only after the bytes written above have gone out, so the reply is not
                    // cut short.
                    socket->disconnectFromHost();
                });
                // Frees each socket once its connection ends instead of keeping it until the
                // server is destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path)); }
};

// A picture in three bands: red on top, green in the middle, blue at the bottom.
QByteArray bandsPng(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::green);
    // Each outer band is a quarter of the height, rounded down. At 400 rows, 0 to 99 are red, 300
    // to 399 blue and the 200 between stay green.
    for (int y = 0; y < height / 4; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, Qt::red);
            image.setPixelColor(x, height - 1 - y, Qt::blue);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name extension to tell it from.
    image.save(&buffer, "PNG");
    return bytes;
}

// Receives the addresses that would otherwise go to the desktop's browser. QDesktopServices calls
// the handler by its method name, so open has to be a slot of a QObject.
class TagUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

// Each test fills host.firm or starts its own HttpServer, builds the widget and checks its
// properties or the pixels of a grab. The host and the socket are shared by all tests, while
// servers and views live only within one.
class TestTagWidgets : public QObject
{
    Q_OBJECT

    TagSettingsHost host;
    // Holds a pointer to host. Being declared after it, it is also destroyed before it.
    std::unique_ptr<Socket> socket;

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        // The static calls on IcoLetterWidget take neither host nor socket, so this has to be in
        // place before the first test runs.
        socket = std::make_unique<Socket>(&host);
    }
    void cleanupTestCase() { socket.reset(); }

    // The number follows the prefix directly: "Tags/letter" and 12 give "Tags/letter12". The entry
    // for tag 1 is there to show that 12 is not cut down to 1, which would return "x".
    void tagKeysHaveNoSeparator()
    {
        host.firm = {{"Tags/letter12", QStringLiteral("Õ")}, {"Tags/name12", QStringLiteral("Õe kontroll")},
                     {"Tags/letter1", QStringLiteral("x")}};
        QCOMPARE(IcoLetterWidget::tagValue(QStringLiteral("Tags/letter"), 12), QStringLiteral("Õ"));
        QCOMPARE(IcoLetterWidget::tagValue(QStringLiteral("Tags/name"), 12), QStringLiteral("Õe kontroll"));
        // A setting that is not there reads as an empty string, and the icon below as a null one.
        QCOMPARE(IcoLetterWidget::tagValue(QStringLiteral("Tags/color"), 12), QString());
        QVERIFY(IcoLetterWidget::tagIcon(12).isNull());
    }

    void letterOnlyTagOnTheButtonColour()
    {
        host.firm = {{"Tags/letter3", QStringLiteral("K")}, {"Tags/name3", QStringLiteral("Kardioloogiline risk")}};
        // create() is given no parent, so the caller owns the widget, and the parentWidget() check
        // below confirms it.
        std::unique_ptr<IcoLetterWidget> widget(IcoLetterWidget::create(3));
        QVERIFY(widget);
        QVERIFY(!widget->parentWidget());
        auto *box = widget->findChild<QCheckBox *>(QStringLiteral("checkBox"));
        QCOMPARE(box->text(), QStringLiteral("K"));
        QCOMPARE(box->toolTip(), QStringLiteral("Kardioloogiline risk"));
        QVERIFY(box->icon().isNull());
        // Tag 3 has no "Tags/color3", so the frame and the check box both fall back to
        // palette(button). The texts are compared exactly, tabs and line breaks included.
        QCOMPARE(widget->styleSheet(), QStringLiteral("QFrame {\n\tbackground-color: palette(button);\n\tborder: 1px solid "
                                                      "palette(mid);\n\tborder-radius: 3px;\n}"));
        QCOMPARE(box->styleSheet(), QStringLiteral("QCheckBox { background-color: palette(button); }"));
        QCOMPARE(widget->size(), QSize(94, 23));

        // Setting the state from code has to report the change too, exactly once and with the new
        // Qt::CheckState as its argument.
        QSignalSpy changed(widget.get(), &IcoLetterWidget::stateChanged);
        widget->setChecked(true);
        QVERIFY(widget->isChecked());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), int(Qt::Checked));
        widget->setCheckDisabled(true);
        QVERIFY(!box->isEnabled());
    }

    // A name and a colour alone leave nothing to show, so create() returns null. An icon is enough
    // without a letter; the second assignment drops the name and colour, so the icon stands alone.
    void noWidgetWithoutIconOrLetter()
    {
        host.firm = {{"Tags/name4", QStringLiteral("Nimi ainult")}, {"Tags/color4", QStringLiteral("#ffcc00")}};
        QVERIFY(!IcoLetterWidget::create(4));
        host.firm = {{"Tags/icon4", QStringLiteral("telephone_16x16.png")}};
        std::unique_ptr<IcoLetterWidget> withIcon(IcoLetterWidget::create(4));
        QVERIFY(withIcon);
        QVERIFY(!withIcon->icon().isNull());
        QVERIFY(withIcon->letter().isEmpty());
    }

    void tagsLookRight()
    {
        host.firm = {{"Tags/letter1", QStringLiteral("Ä")}, {"Tags/color1", QStringLiteral("#f4b183")},
                     {"Tags/letter2", QStringLiteral("V")}, {"Tags/icon2", QStringLiteral("telephone_16x16.png")},
                     {"Tags/color2", QStringLiteral("#a9d18e")}, {"Tags/letter3", QStringLiteral("Õ")}};
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QList<IcoLetterWidget *> widgets;
        // Only tag 2 is checked, so tags 1 and 3 serve as the unmarked cases. Adding the widgets
        // to the layout makes them children of the window, which then frees them.
        for (uint tag : {1u, 2u, 3u}) {
            IcoLetterWidget *widget = IcoLetterWidget::create(tag);
            widget->setChecked(tag == 2);
            layout->addWidget(widget);
            widgets << widget;
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        // The picture is kept only when the variable names a folder; the checks below work on the
        // grab in memory either way.
        const QString folder = qEnvironmentVariable("ZUVELO_SCREENSHOTS");
        if (!folder.isEmpty())
            shot.save(QDir(folder).filePath(QStringLiteral("kit-tags.png")));

        // Lightness runs from 0 to 255. The two set fills lie well above 100 (about 187 for
        // #f4b183 and 175 for #a9d18e), so they do not count as dark.
        const auto isDark = [&shot](int x, int y) { return shot.pixelColor(x, y).lightness() < 100; };
        // The columns holding dark pixels (the check mark, the icon, the letter) in a part of a row band.
        const auto darkColumns = [&](int left, int right, int top, int bottom) {
            // One dark pixel is enough for a column and the inner loop then stops, so each column
            // is listed once, from left to right. This lets first() and last() give the extent.
            QList<int> columns;
            for (int x = left; x <= right; ++x)
                for (int y = top; y <= bottom; ++y)
                    if (isDark(x, y)) {
                        columns << x;
                        break;
                    }
            return columns;
        };
        // Each tag a box of its own colour, in the order of the tags; no colour is the button's.
        const QList<QColor> fills{QColor(QStringLiteral("#f4b183")), QColor(QStringLiteral("#a9d18e")),
                                  widgets.at(2)->palette().color(QPalette::Button)};
        QList<int> marks;
        QList<int> spans;
        for (int i = 0; i < 3; ++i) {
            const QRect box = widgets.at(i)->geometry();
            // Both points lie a few pixels inside the box, clear of its edge: one near the right
            // end at middle height, the other by the top left corner.
            QCOMPARE(shot.pixelColor(box.right() - 4, box.center().y()), fills.at(i));
            QCOMPARE(shot.pixelColor(box.left() + 3, box.top() + 3), fills.at(i));
            auto *check = widgets.at(i)->findChild<QCheckBox *>();
            // The check box sits inside the tag widget, so its place has to be mapped to the
            // window before it can index the grab.
            const QRect area(check->mapTo(&window, QPoint(0, 0)), check->size());
            const int indicator = check->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, check);
            // Inside the indicator only the checked tag has a mark.
            marks << darkColumns(area.left() + 3, area.left() + indicator - 4, area.center().y() - 3,
                                 area.center().y() + 3)
                         .size();
            // Right of it the letter, after the icon where the tag has one.
            const QList<int> shown = darkColumns(area.left() + indicator + 1, area.right(), area.top(), area.bottom());
            // Also guards the next line: on failure the test returns here, before first() and
            // last() are called on an empty list.
            QVERIFY2(shown.size() >= 3, qPrintable(QStringLiteral("no letter on tag %1").arg(i + 1)));
            spans << shown.last() - shown.first();
        }
        QCOMPARE(marks.at(0), 0);
        QVERIFY(marks.at(1) >= 3);
        QCOMPARE(marks.at(2), 0);
        // The telephone before the "V" makes the second tag's picture a whole icon wider.
        QVERIFY2(spans.at(1) >= spans.at(0) + 12, qPrintable(QStringLiteral("%1 %2").arg(spans.at(1)).arg(spans.at(0))));
    }

    // A 200 x 400 picture in a view 100 wide scales to 100 x 200. Centred, the view shows rows 50
    // to 149, exactly the green band, as red ends at 49 and blue starts at 150.
    void pictureShowsItsMiddleBand()
    {
        HttpServer http;
        http.body = bandsPng(200, 400);
        ImageWidget view(http.url(QStringLiteral("/pilt.png")));
        QSignalSpy finished(&view, &ImageWidget::finished);
        view.resize(100, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The server runs in this same thread, so it can answer only while an event loop turns, as
        // it does in this wait.
        QVERIFY(finished.wait(5000));
        QCOMPARE(http.paths, QList<QByteArray>{"/pilt.png"});
        QCOMPARE(view.scaledPixmap().size(), QSize(100, 200));
        // The middle band: green only, no red top nor blue bottom.
        const QImage shot = view.grab().toImage();
        // The middle and five pixels from either end: a view aligned to the top or bottom would
        // show red or blue at one of them.
        QCOMPARE(shot.pixelColor(50, 50), QColor(Qt::green));
        QCOMPARE(shot.pixelColor(50, 5), QColor(Qt::green));
        QCOMPARE(shot.pixelColor(50, 94), QColor(Qt::green));
        QVERIFY(shot.save(QDir::temp().filePath(QStringLiteral("zuvelo-kit-image.png"))));

        // Under the mouse: the blurred overlay and the whole picture in a window of its own.
        QVERIFY(!view.overlayItem()->isVisible());
        QEvent enter(QEvent::Enter);
        // sendEvent delivers at once, so the checks can follow without waiting and the real mouse
        // pointer is not needed.
        QApplication::sendEvent(&view, &enter);
        QVERIFY(view.overlayItem()->isVisible());
        QVERIFY(!view.pictureItem()->isVisible());
        QVERIFY(view.popup() && view.popup()->isVisible());
        // The popup shows the picture at its own size, not the 100 x 200 copy scaled for the view.
        QCOMPARE(view.popup()->pixmap()->size(), QSize(200, 400));
        QVERIFY(view.grab().save(QDir::temp().filePath(QStringLiteral("zuvelo-kit-image-hover.png"))));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&view, &leave);
        QVERIFY(!view.popup()->isVisible());
        QVERIFY(view.pictureItem()->isVisible());

        // A click opens the picture's address on the desktop.
        TagUrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        // Mouse events of a scrolling view arrive at its viewport, so the click goes there.
        QTest::mouseClick(view.viewport(), Qt::LeftButton);
        // Taken off before the comparison, which returns from the test on failure and would leave
        // the handler pointing at a destroyed catcher.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(catcher.opened, QList<QUrl>{http.url(QStringLiteral("/pilt.png"))});
    }

    // The scaled picture depends on the view's width only. A change of height keeps the same
    // graphics item, while a new width replaces it.
    void onlyANewWidthRebuilds()
    {
        HttpServer http;
        http.body = bandsPng(200, 100);
        ImageWidget view(http.url(QStringLiteral("/lai.png")));
        QSignalSpy finished(&view, &ImageWidget::finished);
        view.resize(100, 120);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(finished.wait(5000));
        QGraphicsItem *picture = view.pictureItem();
        QCOMPARE(view.scaledPixmap().size(), QSize(100, 50));
        // A shorter picture is centred.
        QCOMPARE(view.grab().toImage().pixelColor(50, 5), QColor(Qt::black));
        // The 100 x 50 picture in a view 120 high starts at row 35. Row 60 is thus its row 25, in
        // the green middle, while row 5 above is background.
        QCOMPARE(view.grab().toImage().pixelColor(50, 60), QColor(Qt::green));

        view.resize(100, 200);
        QCOMPARE(view.pictureItem(), picture);
        view.resize(160, 200);
        QVERIFY(view.pictureItem() != picture);
        // The height follows the width in the picture's proportion: 160 / 200 x 100 = 80.
        QCOMPARE(view.scaledPixmap().size(), QSize(160, 80));
    }

    void failedDownloadLeavesTheViewEmpty()
    {
        HttpServer http; // no body: 404
        ImageWidget view(http.url(QStringLiteral("/puudub.png")));
        QSignalSpy finished(&view, &ImageWidget::finished);
        view.resize(80, 80);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Has to be set before the download fails. It also makes the test fail if no such message
        // comes.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(".*puudub.png.*")));
        // finished is emitted after a failed download as well, so whoever waits for it must look
        // at image() to learn the outcome.
        QVERIFY(finished.wait(5000));
        QVERIFY(view.image().isNull());
        QVERIFY(!view.pictureItem());
        QCOMPARE(view.grab().toImage().pixelColor(40, 40), QColor(Qt::black));
    }
};

QTEST_MAIN(TestTagWidgets)
#include "tst_tagwidgets.moc"
