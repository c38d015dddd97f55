// A card payment at the terminal as a receptionist takes it: a bill made and paid by card, the
// terminal window's "Peata makse" found on the screen and pressed, by real clicks and keys under a
// window manager. The stand-in terminal never answers an amount ending in ,31.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QJsonArray>
#include <QtTest>

namespace {

QJsonObject byName(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

QJsonObject byText(const QString &text)
{
    return {{QStringLiteral("text"), text}};
}

QJsonObject inside(const QString &title, const QString &key, const QString &value)
{
    return {{QStringLiteral("window"), title}, {key, value}};
}

bool found(const QJsonObject &answer)
{
    return answer.value(QLatin1String("found")).toBool();
}

class TerminalWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    int unpaidBills()
    {
        return m_walk.find(inside(QStringLiteral("Arve tasumine"), QStringLiteral("name"), QStringLiteral("unpaidView")))
            .value(QLatin1String("items"))
            .toInt();
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "kati");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // A sales bill of one service for a demo patient, saved with "Salvesta ja maksa": the pay
    // window opens with it chosen.
    void aBillIsMadeToPay()
    {
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QToolButton")}, {QStringLiteral("text"), QStringLiteral("Müügiarve")}}));
        QVERIFY(found(m_walk.waitFor(inside(QStringLiteral("Kliendi otsing"), QStringLiteral("class"), QStringLiteral("QLineEdit")))));
        QVERIFY(m_walk.type(QStringLiteral("Mägi")));
        QVERIFY(m_walk.click(inside(QStringLiteral("Kliendi otsing"), QStringLiteral("text"), QStringLiteral("Andres"))));
        QVERIFY(m_walk.click(inside(QStringLiteral("Kliendi otsing"), QStringLiteral("text"), QStringLiteral("Vali"))));
        QVERIFY(m_walk.click(byName(QStringLiteral("addRow2"))));
        // The new row's code cell opens for typing, with a code of its own to replace.
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.ask({{QStringLiteral("focus"), true}}).value(QLatin1String("class")).toString().endsWith(QLatin1String("LineEdit"));
        }));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(QStringLiteral("7001")));
        QVERIFY(m_walk.click(byText(QStringLiteral("Läbivaatus"))));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(byName(QStringLiteral("billApprovePay"))).value(QLatin1String("enabled")).toBool(); }));
        QVERIFY(m_walk.click(byName(QStringLiteral("billApprovePay"))));
        QVERIFY(m_walk.waitUntil([&] { return unpaidBills() == 1; }));
    }

    void theCardPaymentOpensTheTerminalWindow()
    {
        QVERIFY(m_walk.click(inside(QStringLiteral("Arve tasumine"), QStringLiteral("name"), QStringLiteral("methodCard"))));
        QVERIFY(m_walk.click(inside(QStringLiteral("Arve tasumine"), QStringLiteral("name"), QStringLiteral("patientAmount"))));
        QVERIFY(m_walk.key(QStringLiteral("ctrl+a")));
        QVERIFY(m_walk.type(QStringLiteral("1.31")));
        QVERIFY(m_walk.click(inside(QStringLiteral("Arve tasumine"), QStringLiteral("name"), QStringLiteral("btnSave"))));
        // Whether to print the bill: not now.
        QVERIFY(m_walk.click({{QStringLiteral("class"), QStringLiteral("QPushButton")}, {QStringLiteral("text"), QStringLiteral("Ei")}}));
        QVERIFY(found(m_walk.waitFor(inside(QStringLiteral("Kaardimakse"), QStringLiteral("text"), QStringLiteral("Sisesta kaart")))));
    }

    // "Peata makse" lies whole inside the window at the size it asks for, and is drawn as a
    // button: its frame round it, not its text alone on the window's ground.
    void theStopButtonShowsAsAButton()
    {
        const QJsonObject stop = m_walk.waitFor(inside(QStringLiteral("Kaardimakse"), QStringLiteral("text"), QStringLiteral("Peata makse")));
        QVERIFY(found(stop));
        const QRect button = Walk::rect(stop, "rect");
        const QRect window = Walk::rect(stop.value(QLatin1String("window")).toObject(), "geometry");
        const QJsonArray hint = stop.value(QLatin1String("hint")).toArray();
        QCOMPARE(Walk::rect(stop), button);
        QVERIFY2(window.contains(button.adjusted(-2, -2, 2, 2)),
                 qPrintable(QStringLiteral("button %1,%2 %3x%4 in window %5,%6 %7x%8")
                                .arg(button.x()).arg(button.y()).arg(button.width()).arg(button.height())
                                .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())));
        QVERIFY(button.width() >= hint.at(0).toInt() && button.height() >= hint.at(1).toInt());
        // The pointer is away from it: a button that draws its frame only under the pointer shows
        // as bare text.
        QVERIFY(m_walk.moveTo(QPoint(window.left() - 40, window.bottom() + 40)));
        // As the program paints the window (Xvfb can leave a window black on its screen).
        const QImage painted = m_walk.picture(stop.value(QLatin1String("window")).toObject());
        QVERIFY(!painted.isNull());
        const QRect drawn = button.translated(-window.topLeft());
        const QColor ground = painted.pixelColor(2, drawn.center().y());
        int border = 0;
        int framed = 0;
        for (int x = drawn.left(); x <= drawn.right(); ++x) {
            for (int y = drawn.top(); y <= drawn.bottom(); ++y) {
                if (x > drawn.left() + 1 && x < drawn.right() - 1 && y > drawn.top() + 1 && y < drawn.bottom() - 1)
                    continue;
                const QColor pixel = painted.pixelColor(x, y);
                ++border;
                framed += qAbs(pixel.red() - ground.red()) + qAbs(pixel.green() - ground.green())
                              + qAbs(pixel.blue() - ground.blue())
                          > 40;
            }
        }
        QVERIFY2(framed * 3 >= border, qPrintable(QStringLiteral("frame on %1 of %2 border pixels").arg(framed).arg(border)));
    }

    // Pressed, it stops the payment: the pay window says so, and the bill is still to be paid.
    void pressingItStopsThePayment()
    {
        QVERIFY(m_walk.click(inside(QStringLiteral("Kaardimakse"), QStringLiteral("text"), QStringLiteral("Peata makse"))));
        QVERIFY(m_walk.waitGone(inside(QStringLiteral("Kaardimakse"), QStringLiteral("text"), QStringLiteral("Peata makse"))));
        QVERIFY(found(m_walk.waitFor(inside(QStringLiteral("Kaardimakse ebaõnnestus"), QStringLiteral("text"), QStringLiteral("OK")))));
        QVERIFY(m_walk.click(inside(QStringLiteral("Kaardimakse ebaõnnestus"), QStringLiteral("text"), QStringLiteral("OK"))));
        QVERIFY(m_walk.waitGone(inside(QStringLiteral("Kaardimakse ebaõnnestus"), QStringLiteral("text"), QStringLiteral("OK"))));
        QCOMPARE(unpaidBills(), 1);
        QCOMPARE(m_walk.value(inside(QStringLiteral("Arve tasumine"), QStringLiteral("name"), QStringLiteral("methodCardText"))), QString());
    }
};

} // namespace

QTEST_GUILESS_MAIN(TerminalWalk)
#include "tst_terminal.moc"
