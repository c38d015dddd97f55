// Windows on the smallest screen the clinics use, 1366 x 768: the treatment card's 3D upload
// window, opened from the card's picture strip, lies with its frame within the screen and closes
// by its "Loobu", which a user finds above the screen's bottom edge.

#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QRect>
#include <QSize>
#include <QtTest>

namespace {

const QSize SmallScreen(1366, 768);
const QString Upload3dWindow = QStringLiteral("Kompuutertomograafia uuringu saatmine Pildipanka");

class SmallScreenWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;

private slots:
    void initTestCase()
    {
        WalkOptions options;
        options.screen = SmallScreen;
        WALK_START_WITH(m_walk, "jaan", options);
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1).value(0);
        QVERIFY(!m_patient.isEmpty());
    }

    void cleanup() { m_walk.recordFailure(); }

    void the3dUploadWindowClosesByItsCancel()
    {
        const QString card = openCardFromVisitMenu(m_walk, m_patient);
        QVERIFY(!card.isEmpty());
        const QJsonObject archive{{QStringLiteral("window"), card}, {QStringLiteral("name"), QStringLiteral("open3DSubmission")}};
        QVERIFY(m_walk.reveal(archive).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(archive));
        const QJsonObject cancel{{QStringLiteral("window"), Upload3dWindow}, {QStringLiteral("class"), QStringLiteral("QPushButton")},
                                 {QStringLiteral("text"), QStringLiteral("Loobu")}};
        QVERIFY(m_walk.waitFor(cancel).value(QLatin1String("found")).toBool());
        const QRect screen(QPoint(), SmallScreen);
        const QRect frame = Walk::rect(m_walk.settledWindow(Upload3dWindow), "frame");
        WALK_VERIFY2(!frame.isEmpty() && screen.contains(frame), QStringLiteral("the window's frame %1").arg(Walk::placeText(frame)));
        const QRect button = Walk::rect(m_walk.find(cancel), "rect");
        WALK_VERIFY2(screen.contains(button), QStringLiteral("\"Loobu\" at %1").arg(Walk::placeText(button)));
        m_walk.screenshot(QStringLiteral("upload3d-small-screen"));
        QVERIFY(m_walk.click(cancel));
        QVERIFY(m_walk.waitGone(cancel));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(SmallScreenWalk)
#include "tst_smallscreen.moc"
