// The stand-in's demo fortnight: whatever day it is started on, today has visits for every demo
// doctor to take into the chair, and the weekdays' visits are the same whichever day that is.

#include "data/core/registry.h"
#include "devserver/appointments.h"
#include "devserver/store.h"

#include <QtTest>

namespace {

const QList<quint16> demoDoctors = {2, 5, 6};

// Each stored visit of the fortnight as one line: day, start, doctor, patient, status.
QStringList visitLines(Store &store, const QDate &monday)
{
    QStringList lines;
    for (const Data::Appoint &visit : doctorAppointments(store, monday, monday.addDays(13), demoDoctors))
        lines << QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(visit.appDate().toString(Qt::ISODate), visit.appStart().toString(QStringLiteral("hh:mm")))
                     .arg(visit.appDoc())
                     .arg(visit.patientId())
                     .arg(visit.appStatusId());
    lines.sort();
    return lines;
}

QStringList onWeekdays(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines) {
        if (QDate::fromString(line.left(10), Qt::ISODate).dayOfWeek() <= 5)
            kept << line;
    }
    return kept;
}

QStringList withoutStatus(const QStringList &lines)
{
    QStringList kept;
    for (const QString &line : lines)
        kept << line.left(line.lastIndexOf(QLatin1Char(' ')));
    return kept;
}

} // namespace

class TestDemoVisits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void todayHasVisits_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("Wednesday") << QDate(2026, 12, 16);
        QTest::newRow("Saturday") << QDate(2026, 12, 19);
        QTest::newRow("Sunday") << QDate(2026, 12, 20);
        QTest::newRow("next week's Saturday") << QDate(2026, 12, 26);
    }

    void todayHasVisits()
    {
        QFETCH(QDate, today);
        const QDate monday(2026, 12, 14);
        Store store;
        seedDemoAppointments(store, monday, today);
        const QStringList lines = visitLines(store, monday);

        for (quint16 doctor : demoDoctors) {
            const Data::AppointList visits = doctorAppointments(store, today, today, {doctor});
            QVERIFY2(!visits.isEmpty(), qPrintable(QStringLiteral("doctor %1 has no visit today").arg(doctor)));
            for (const Data::Appoint &visit : visits)
                QCOMPARE(visit.appStatusId(), quint8(1));
        }
        // The other days of the weekend stay free.
        for (const QString &line : lines) {
            const QDate day = QDate::fromString(line.left(10), Qt::ISODate);
            QVERIFY2(day.dayOfWeek() <= 5 || day == today, qPrintable(line));
        }
        // The weekdays are as a Wednesday's start makes them, but for which visits today has ended.
        Store wednesday;
        seedDemoAppointments(wednesday, monday, QDate(2026, 12, 16));
        QCOMPARE(withoutStatus(onWeekdays(lines)), withoutStatus(onWeekdays(visitLines(wednesday, monday))));
    }
};

QTEST_GUILESS_MAIN(TestDemoVisits)
#include "tst_demovisits.moc"
