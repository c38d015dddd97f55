// The waiting list's new entry as a receptionist's hands make it: after a click on a group of the
// doctors' tree ("Kõik arstid") the entry proposes no doctor; after a click on a doctor it
// proposes that doctor. Each entry's window is closed unsaved, by Esc and by its title bar.

#include "tests/support/machineservice.h"
#include "tests/walk/walk.h"

#include <QtTest>

namespace {

const QString WaitingSearchTitle = QStringLiteral("Visiidi lisamine");
// The entry's window is titled by its patient; the probe finds it by its object name too.
const QString WaitingEntryWindow = QStringLiteral("waitingAppointDialog");
const QJsonObject WaitingDoctorTree{{QStringLiteral("name"), QStringLiteral("groupDoctorsTreeView")}};

QJsonObject waitingEntryDoctor()
{
    return Walk::in(WaitingEntryWindow, "name", QStringLiteral("inputAppDoc"));
}

class WaitingListWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;

    // "Lisa visiit" of the waiting list, Kadri Sepp found by her last name and added: the new
    // entry's window at rest, its doctor field found; not found when it did not open.
    QJsonObject startEntry()
    {
        if (!m_walk.click({{QStringLiteral("name"), QStringLiteral("addAppoint")}}))
            return {};
        const QJsonObject line = Walk::in(WaitingSearchTitle, "class", QStringLiteral("QLineEdit"));
        if (!m_walk.waitFor(line).value(QLatin1String("found")).toBool() || !m_walk.type(QStringLiteral("Sepp")))
            return {};
        const QJsonObject first{{QStringLiteral("window"), WaitingSearchTitle}, {QStringLiteral("class"), QStringLiteral("QTableView")},
                                {QStringLiteral("row"), 0}, {QStringLiteral("column"), 0}};
        if (!m_walk.waitUntil([&] { return m_walk.find(first).value(QLatin1String("text")).toString().contains(QLatin1String("Sepp")); })
            || !m_walk.click(first) || !m_walk.click(Walk::in(WaitingSearchTitle, "text", QStringLiteral("Lisa visiit"))))
            return {};
        return m_walk.waitFor(waitingEntryDoctor());
    }

private slots:
    void initTestCase()
    {
        // The demo's firm has the waiting list on (Modules/waitinglist).
        WALK_START_AS(m_walk, "kati");
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // A click on the group that holds every doctor: the new entry names no doctor.
    void aGroupClickProposesNoDoctor()
    {
        const QJsonObject all{{QStringLiteral("text"), QStringLiteral("Kõik arstid")}};
        QVERIFY(m_walk.click(all));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.chosenRows(WaitingDoctorTree) == QList<int>{0}; }));
        const QJsonObject doctor = startEntry();
        WALK_VERIFY2(doctor.value(QLatin1String("found")).toBool(), QStringLiteral("no new entry of the waiting list opened"));
        WALK_VERIFY2(m_walk.value(waitingEntryDoctor()).isEmpty(),
                     QStringLiteral("after a click on the group the entry proposes \"%1\"").arg(m_walk.value(waitingEntryDoctor())));
        m_walk.screenshot(QStringLiteral("waiting-entry-after-group"));
        QVERIFY(m_walk.key(QStringLiteral("Escape")));
        QVERIFY(m_walk.waitGone(waitingEntryDoctor()));
    }

    // A click on Mari Maasikas, the third of the group's doctors: the new entry names her.
    void aDoctorClickProposesTheDoctor()
    {
        const QRect all = Walk::rect(m_walk.waitFor({{QStringLiteral("text"), QStringLiteral("Kõik arstid")}}));
        QVERIFY(!all.isEmpty());
        // The probe lists the tree's top rows; the doctors hang below by last name, indented.
        QVERIFY(m_walk.clickAt(QPoint(all.left() + 60, all.center().y() + 3 * all.height())));
        // A doctor chosen leaves no top row chosen.
        QVERIFY(m_walk.waitUntil([&] { return m_walk.chosenRows(WaitingDoctorTree).isEmpty(); }));
        const QJsonObject doctor = startEntry();
        WALK_VERIFY2(doctor.value(QLatin1String("found")).toBool(), QStringLiteral("no new entry of the waiting list opened"));
        WALK_VERIFY2(m_walk.value(waitingEntryDoctor()) == QLatin1String("Mari Maasikas"),
                     QStringLiteral("after a click on Mari Maasikas the entry proposes \"%1\"").arg(m_walk.value(waitingEntryDoctor())));
        m_walk.screenshot(QStringLiteral("waiting-entry-after-doctor"));
        const QString title = doctor.value(QLatin1String("window")).toObject().value(QLatin1String("title")).toString();
        QVERIFY(m_walk.closeByTitleBar(title));
        QVERIFY(m_walk.waitGone(waitingEntryDoctor()));
        QVERIFY(m_walk.clientRunning());
    }
};

} // namespace

QTEST_GUILESS_MAIN(WaitingListWalk)
#include "tst_waitinglist.moc"
