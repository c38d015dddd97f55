// The action log as a manager's hands open it from the tool bar's "Otsing" menu: its area filter
// offers the teeth's area by its word, picked from the list with the pointer, and the window
// closes by Esc and by its title bar.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QtTest>

namespace {

const QString LogViewerTitle = QStringLiteral("Toimingute logi");

QJsonObject logViewerAreas()
{
    return Walk::in(LogViewerTitle, "name", QStringLiteral("docTypeSelect"));
}

class LogViewerWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    bool shown(const QJsonObject &what) { return m_walk.waitFor(what).value(QLatin1String("found")).toBool(); }

    // The arrow at the right of "Otsing" opens its menu; its "Logi" opens the viewer.
    bool openLogViewer()
    {
        const QRect more = Walk::rect(m_walk.waitFor({{QStringLiteral("text"), QStringLiteral("Otsing")}}));
        return !more.isEmpty() && m_walk.clickAt(QPoint(more.right() - 3, more.center().y()))
            && m_walk.click({{QStringLiteral("text"), QStringLiteral("Logi")}}) && shown(logViewerAreas());
    }

private slots:
    void initTestCase()
    {
        WALK_START_AS(m_walk, "jaan");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    void theTeethAreOfferedByTheirWord()
    {
        QVERIFY(openLogViewer());
        QVERIFY(m_walk.click(logViewerAreas()));
        const QJsonObject teeth{{QStringLiteral("text"), QStringLiteral("Hambad")}};
        WALK_VERIFY2(m_walk.reveal(teeth).value(QLatin1String("found")).toBool(), QStringLiteral("no \"Hambad\" in the list"));
        QVERIFY(!m_walk.find({{QStringLiteral("text"), QStringLiteral("Vuzuve")}}).value(QLatin1String("found")).toBool());
        m_walk.screenshot(QStringLiteral("log-viewer-areas"));
        QVERIFY(m_walk.click(teeth));
        WALK_VERIFY2(m_walk.waitUntil([&] { return m_walk.value(logViewerAreas()) == QLatin1String("Hambad"); }, 10000),
                     QStringLiteral("the filter shows \"%1\"").arg(m_walk.value(logViewerAreas())));
        m_walk.screenshot(QStringLiteral("log-viewer-teeth"));
    }

    void closesByEscape()
    {
        QVERIFY(shown(logViewerAreas()));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(logViewerAreas()));
    }

    void closesByTitleBar()
    {
        QVERIFY(openLogViewer());
        QVERIFY(m_walk.closeByTitleBar(LogViewerTitle));
        QVERIFY(m_walk.waitGone(logViewerAreas()));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(LogViewerWalk)
#include "tst_logviewer.moc"
