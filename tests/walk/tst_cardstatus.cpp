// A visit's status from the treatment card while the front desk changes the visit: the doctor
// opens the visit's card active from her calendar; the front desk, at a workstation of its own,
// moves the visit a quarter of an hour later with a comment; the doctor saves an entry and its sales bill, left
// open. The visit is being billed where the front desk put it, with its comment.

#include "data/core/registry.h"
#include "data/records/appoint.h"
#include "tests/support/machineservice.h"
#include "tests/support/rawpeer.h"
#include "tests/walk/daysvisits.h"
#include "tests/walk/walk.h"

#include <QtTest>

#include <memory>

namespace {

const QString DeskComment = QStringLiteral("Klient tuleb veerand tundi hiljem");
const QString StatusCode = QStringLiteral("5102");

QJsonObject statusNamed(const QString &name)
{
    return {{QStringLiteral("name"), name}};
}

class CardStatusWalk : public QObject
{
    Q_OBJECT

    Walk m_walk;
    QString m_patient;
    std::unique_ptr<RawPeer> m_desk;
    Data::Appoint m_visit;
    // Where the front desk moves the visit: a quarter of an hour later, in the calendar's sight.
    QTime m_deskTime;


    // The visit as the stand-in holds it now, read by the front desk.
    Data::Appoint stored()
    {
        Data::Request request(Data::ClientAppointListType, QString());
        request.setParameter(QStringLiteral("appointId"), m_visit.appId());
        m_desk->send(request);
        return m_desk->answerTo(request, int(Walk::patience(Walk::Patience))).data().value<Data::AppointList>().value(0);
    }

    // What the calendar's cell of the patient's visit tells.
    QString calendarTip()
    {
        return m_walk.find({{QStringLiteral("tip"), QStringLiteral("Klient: ") + m_patient}}).value(QLatin1String("text")).toString();
    }

private slots:
    void initTestCase()
    {
        Data::registerTypes();
        WALK_START_AS(m_walk, "mari");
        m_patient = patientsOfBookedVisitsOwingNothing(m_walk, 1).value(0);
        QVERIFY(!m_patient.isEmpty());
        m_desk = std::make_unique<RawPeer>(m_walk.serverPort());
        QVERIFY(m_desk->ready());
        QVERIFY(m_desk->signIn(QStringLiteral("kati"), QStringLiteral("zuvelo")));
    }

    void cleanup()
    {
        m_walk.recordFailure();
    }

    // "Ava ravikaart aktiivsena" of the visit's menu in the doctor's calendar.
    void theCardOpensFromTheCalendar()
    {
        QVERIFY(openVisitCard(m_walk, m_patient, QStringLiteral("Ava ravikaart aktiivsena")));
    }

    // The front desk moves the visit a quarter of an hour later with a comment; the doctor's
    // calendar shows it.
    void theFrontDeskMovesTheVisit()
    {
        // The visit the calendar shows: its day and time as its cell tells them.
        QString shownDay, shownTime;
        for (const QString &line : calendarTip().split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("Kuupäev: ")))
                shownDay = line.mid(9);
            if (line.startsWith(QStringLiteral("Kellaaeg: ")))
                shownTime = line.mid(10);
        }
        Data::Request days(Data::AppointListType, QString());
        days.setParameter(QStringLiteral("fromDate"), QDate::currentDate().addDays(-40));
        days.setParameter(QStringLiteral("toDate"), QDate::currentDate().addDays(40));
        m_desk->send(days);
        QStringList theirs;
        const Data::AppointList listed = m_desk->answerTo(days, int(Walk::patience(Walk::Patience))).data().value<Data::AppointList>();
        for (const Data::Appoint &visit : listed) {
            if (visit.appPat().fullName(false) == m_patient)
                theirs << visit.appDate().toString(Qt::ISODate) + QLatin1Char(' ') + visit.appStart().toString();
            if (visit.appPat().fullName(false) == m_patient && visit.appDate().toString(QStringLiteral("dd.MM")) == shownDay
                && visit.appStart().toString(QStringLiteral("HH:mm")) == shownTime)
                m_visit = visit;
        }
        QVERIFY2(m_visit.appId() != 0, qPrintable(QStringLiteral("%1 | %2 of %3 | %4").arg(shownDay, theirs.join(QLatin1Char(';'))).arg(listed.size()).arg(listed.value(0).appDate().toString(Qt::ISODate))));
        Data::Appoint moved = m_visit;
        m_deskTime = m_visit.appStart().addSecs(15 * 60);
        moved.setAppStart(m_deskTime);
        moved.setAppComment(DeskComment);
        moved.setAction(2);
        m_desk->sendValue(Data::Response(Data::AppointType, QVariant::fromValue(moved), QString()).toVariant());
        WALK_VERIFY2(m_walk.waitUntil([&] {
                         return calendarTip().contains(DeskComment) && calendarTip().contains(QStringLiteral("Kellaaeg: ") + m_deskTime.toString(QStringLiteral("HH:mm")));
                     }),
                     QStringLiteral("the calendar tells: %1").arg(calendarTip()));
    }

    // An entry of a treatment of the price list, saved; its sales bill saved and left open.
    void anEntryAndItsBillAreSaved()
    {
        QVERIFY(m_walk.click(statusNamed(QStringLiteral("visitAddButton"))));
        QVERIFY(m_walk.reveal(statusNamed(QStringLiteral("btnCash"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(statusNamed(QStringLiteral("btnCash"))));
        QVERIFY(m_walk.reveal(statusNamed(QStringLiteral("visitHKFilter"))).value(QLatin1String("found")).toBool());
        QVERIFY(m_walk.click(statusNamed(QStringLiteral("visitHKFilter"))));
        QVERIFY(m_walk.type(StatusCode.mid(1)));
        const QJsonObject code{{QStringLiteral("name"), QStringLiteral("visitHKView")}, {QStringLiteral("row"), 0}, {QStringLiteral("column"), 0}};
        QVERIFY(m_walk.waitUntil([&] { return m_walk.find(code).value(QLatin1String("text")).toString() == StatusCode; }));
        const QRect cell = Walk::rect(m_walk.find(code));
        QVERIFY(m_walk.clickAt(QPoint(cell.left() + 8, cell.center().y())));
        QVERIFY(m_walk.waitUntil([&] { return m_walk.value(statusNamed(QStringLiteral("visitHKSum"))) != QLatin1String("0.00"); }, 10000));
        QVERIFY(m_walk.click(statusNamed(QStringLiteral("visitSave"))));

        // The bill's kind when the card asks it, then the sales bill.
        const QJsonObject sales{{QStringLiteral("window"), QStringLiteral("Arve koostamine")}, {QStringLiteral("text"), QStringLiteral("Müügiarve")}};
        const QJsonObject make{{QStringLiteral("window"), QStringLiteral("Arve salvestamine")}, {QStringLiteral("text"), QStringLiteral("Yes")}};
        const QJsonObject makeEt{{QStringLiteral("window"), QStringLiteral("Arve salvestamine")}, {QStringLiteral("text"), QStringLiteral("Jah")}};
        const QJsonObject save = Walk::in(QStringLiteral("billDialog"), "name", QStringLiteral("billSave"));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.find(sales).value(QLatin1String("found")).toBool() || m_walk.find(make).value(QLatin1String("found")).toBool()
                   || m_walk.find(makeEt).value(QLatin1String("found")).toBool() || m_walk.find(save).value(QLatin1String("found")).toBool();
        }));
        if (m_walk.find(sales).value(QLatin1String("found")).toBool())
            QVERIFY(m_walk.click(sales));
        QVERIFY(m_walk.waitUntil([&] {
            return m_walk.find(make).value(QLatin1String("found")).toBool() || m_walk.find(makeEt).value(QLatin1String("found")).toBool()
                   || m_walk.find(save).value(QLatin1String("found")).toBool();
        }));
        if (m_walk.find(make).value(QLatin1String("found")).toBool())
            QVERIFY(m_walk.click(make));
        else if (m_walk.find(makeEt).value(QLatin1String("found")).toBool())
            QVERIFY(m_walk.click(makeEt));
        QVERIFY(m_walk.click(save));
        QVERIFY(m_walk.waitGone(save));
    }

    // The visit is being billed (3) where the front desk put it, with its comment.
    void theVisitIsBilledAsTheFrontDeskLeftIt()
    {
        Data::Appoint now;
        WALK_VERIFY2(m_walk.waitUntil([&] {
                         now = stored();
                         return now.appStatusId() == 3;
                     }),
                     QStringLiteral("the visit's status: %1").arg(now.appStatusId()));
        QCOMPARE(now.appStart(), m_deskTime);
        QCOMPARE(now.appComment(), DeskComment);
        QCOMPARE(now.appDoc(), m_visit.appDoc());
        WALK_VERIFY2(m_walk.waitUntil([&] { return calendarTip().contains(DeskComment) && calendarTip().contains(QStringLiteral("Kellaaeg: ") + m_deskTime.toString(QStringLiteral("HH:mm")))
                                                && calendarTip().contains(QStringLiteral("Staatus: Arve koostamisel")); }),
                     QStringLiteral("the calendar tells: %1").arg(calendarTip()));
    }
};

} // namespace

QTEST_GUILESS_MAIN(CardStatusWalk)
#include "tst_cardstatus.moc"
