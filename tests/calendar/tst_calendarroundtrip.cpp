// Visits between workstations: a change written on one reaches every grid through the stand-in
// and stays for the next login; a change the server refuses is replaced by the stored visit.

#include "client/src/calendar/appointmanager.h"
#include "client/src/calendar/calendarmodel.h"
#include "devserver/appointdetails.h"
#include "devserver/appointments.h"
#include "devserver/patients.h"
#include "tests/calendar/calendarfixture.h"
#include "tests/support/linkfixture.h"

#include <QtTest>

namespace {

const QDate RoundTripDay(2026, 3, 4);

// One workstation: its link, signed in, its relay and its grid of doctor 2's day.
struct RoundTripWorkstation
{
    FakeHost host;
    std::unique_ptr<Socket> socket;
    std::unique_ptr<AppointManager> relay;
    std::unique_ptr<CalendarModel> grid;

    RoundTripWorkstation(LinkFixture &link, const QString &user)
    {
        host.settings = link.host.settings;
        socket = std::make_unique<Socket>(&host);
        socket->start();
        relay = std::make_unique<AppointManager>(socket.get());
        grid = std::make_unique<CalendarModel>(nullptr, relay.get());
        Data::User doctor;
        doctor.setId(2);
        grid->setScope(RoundTripDay, false, {doctor});
        QVERIFY(LinkFixture::waitFor([this] { return socket->linkState() == Socket::Connected; }));
        socket->loginWithPassword(user, "zuvelo");
        QVERIFY(LinkFixture::waitFor([this] { return socket->isAuthorized(); }));
    }

    // Loads the day and waits until the grid has taken the list in.
    void load()
    {
        int announced = 0;
        QObject guard;
        QObject::connect(relay.get(), &AppointManager::appointListChanged, &guard, [&announced] { ++announced; });
        relay->loadAppointList({{"fromDate", RoundTripDay}, {"toDate", RoundTripDay}, {"doctorId", 2}, {"patientFetchType", 3}});
        QVERIFY(LinkFixture::waitFor([&] { return announced > 0; }));
    }

    Data::Appoint at(const QTime &time) const
    {
        return grid->data(grid->index(grid->rowOf(time), 0), Qt::UserRole).value<Data::Appoint>();
    }
};

Data::Appoint storedVisit(LinkFixture &link, quint32 id)
{
    Data::Appoint visit;
    link.server->run([&](DevServer &, Store &store) { visit = storedAppointment(store, id); });
    return visit;
}

} // namespace

class TestCalendarRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Data::registerTypes(); }

    void init()
    {
        m_fixture = std::make_unique<CalendarFixture>();
        m_link = std::make_unique<LinkFixture>();
        m_link->addUser(2, QStringLiteral("mari"), QStringLiteral("zuvelo"), Data::User::DoctorLevel);
        m_link->addUser(3, QStringLiteral("kati"), QStringLiteral("zuvelo"), Data::User::ReceptionLevel);
        m_link->addUser(9, QStringLiteral("vaatleja"), QStringLiteral("zuvelo"), 0);
        m_link->server->run([](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installAppointments(server);
            Data::Patient patient;
            patient.setCommonId(5);
            Data::Appoint visit(0, RoundTripDay, patient, 2);
            visit.setAppStart(QTime(9, 0));
            visit.setAppLength(2);
            visit.setAppStatusId(1);
            storeAppointment(store, visit);
        });
    }
    void cleanup()
    {
        m_link.reset();
        m_fixture.reset();
    }

    void aVisitWrittenElsewhereShowsInBothGridsAndStays()
    {
        RoundTripWorkstation reception(*m_link, QStringLiteral("kati"));
        RoundTripWorkstation doctor(*m_link, QStringLiteral("mari"));
        reception.load();
        doctor.load();
        QCOMPARE(doctor.at(QTime(9, 0)).appId(), quint32(1));
        QCOMPARE(doctor.at(QTime(9, 0)).appPat().lastName(), QStringLiteral("Kask"));

        Data::Appoint moved = reception.at(QTime(9, 0));
        moved.setAppStart(QTime(11, 0));
        moved.setAppComment(QStringLiteral("Tõstetud"));
        moved.setAction(3);
        QVERIFY(!reception.relay->write(moved).isCanceled());
        // At once on the writer's grid, through the server's push on the other's.
        QCOMPARE(reception.at(QTime(11, 0)).appComment(), QStringLiteral("Tõstetud"));
        QVERIFY(LinkFixture::waitFor([&] { return doctor.at(QTime(11, 0)).appId() == 1; }));
        QCOMPARE(doctor.at(QTime(9, 0)).appId(), quint32(0));
        QCOMPARE(doctor.at(QTime(11, 0)).appComment(), QStringLiteral("Tõstetud"));
        QCOMPARE(int(doctor.at(QTime(11, 0)).changedBy()), 3);
        QVERIFY(LinkFixture::waitFor([&] { return reception.at(QTime(11, 0)).changedBy() == 3; }));

        Data::Patient patient;
        patient.setCommonId(8);
        Data::Appoint fresh(0, RoundTripDay, patient, 2);
        fresh.setAppStart(QTime(14, 0));
        fresh.setAppStatusId(1);
        QTest::ignoreMessage(QtWarningMsg, "AppointManager does not support inserting of appointments");
        reception.relay->write(fresh);
        QVERIFY(LinkFixture::waitFor([&] { return doctor.at(QTime(14, 0)).appId() == 2; }));
        QVERIFY(LinkFixture::waitFor([&] { return reception.at(QTime(14, 0)).appId() == 2; }));

        // A new login loads what the server stored.
        RoundTripWorkstation later(*m_link, QStringLiteral("mari"));
        later.load();
        QCOMPARE(later.at(QTime(11, 0)).appComment(), QStringLiteral("Tõstetud"));
        QCOMPARE(later.at(QTime(14, 0)).appId(), quint32(2));
        QCOMPARE(later.at(QTime(9, 0)).appId(), quint32(0));
    }

    void aRefusedWriteShowsTheStoredVisitAgain_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("lockedElsewhere");
        QTest::newRow("no rights") << "vaatleja" << false;
        QTest::newRow("locked by another user") << "kati" << true;
    }
    void aRefusedWriteShowsTheStoredVisitAgain()
    {
        QFETCH(QString, user);
        QFETCH(bool, lockedElsewhere);
        if (lockedElsewhere)
            m_link->server->run([](DevServer &server, Store &) { server.setForeignLock(Data::AppointType, 1, true); });
        RoundTripWorkstation writer(*m_link, user);
        RoundTripWorkstation other(*m_link, QStringLiteral("mari"));
        writer.load();
        other.load();
        Data::Appoint changed = writer.at(QTime(9, 0));
        QCOMPARE(changed.appId(), quint32(1));
        changed.setAppStart(QTime(12, 0));
        writer.relay->write(changed);
        QCOMPARE(writer.at(QTime(12, 0)).appId(), quint32(1));
        // The server's answer puts the stored visit back and says why.
        QVERIFY(LinkFixture::waitFor([&] { return writer.at(QTime(9, 0)).appId() == 1; }));
        QCOMPARE(writer.at(QTime(12, 0)).appId(), quint32(0));
        QVERIFY(LinkFixture::waitFor([&] {
            QMutexLocker lock(&writer.host.mutex);
            return !writer.host.serverMessages.isEmpty();
        }));
        {
            QMutexLocker lock(&writer.host.mutex);
            QCOMPARE(writer.host.serverMessages.first().type(), 14);
            QVERIFY(!writer.host.serverMessages.first().message().isEmpty());
        }
        QCOMPARE(storedVisit(*m_link, 1).appStart(), QTime(9, 0));
        // Whatever the refused write pushed to the other workstation is in.
        QVERIFY(LinkFixture::roundTrip(other.socket.get()));
        QCOMPARE(other.at(QTime(9, 0)).appId(), quint32(1));
        QCOMPARE(other.at(QTime(12, 0)).appId(), quint32(0));
    }

    // A new visit takes its id from the server, shows at once on the writer's grid and is pushed;
    // when the server refuses it (a patient it does not hold), the grid shows it no more and the
    // user reads why. It went on showing a visit stored nowhere.
    void aRefusedNewVisitIsShownNoMore()
    {
        // Request 1, which hands out a new visit's id.
        m_link->server->run([](DevServer &server, Store &) { installAppointDetails(server); });
        RoundTripWorkstation writer(*m_link, QStringLiteral("kati"));
        writer.load();
        Data::Request reserve(Data::AppointType, QString());
        reserve.setParameter(QStringLiteral("patientId"), 9999u);
        const quint32 id = writer.socket->wait(reserve, 10000).data().toUInt();
        QVERIFY(id != 0);
        Data::Patient stranger;
        stranger.setCommonId(9999);
        Data::Appoint fresh(id, RoundTripDay, stranger, 2);
        fresh.setAppStart(QTime(15, 0));
        fresh.setAppLength(2);
        fresh.setAppStatusId(1);
        fresh.setAction(3);
        QVERIFY(!writer.relay->write(fresh).isCanceled());
        QCOMPARE(writer.at(QTime(15, 0)).appId(), id);
        QVERIFY(LinkFixture::waitFor([&] {
            QMutexLocker lock(&writer.host.mutex);
            return !writer.host.serverMessages.isEmpty();
        }));
        {
            QMutexLocker lock(&writer.host.mutex);
            QCOMPARE(writer.host.serverMessages.first().type(), 14);
            QVERIFY2(writer.host.serverMessages.first().message().contains(QStringLiteral("Tundmatu patsient 9999")),
                     qPrintable(writer.host.serverMessages.first().message()));
        }
        // The refusal came before the message, on one link: the grid has taken it in.
        QCOMPARE(writer.at(QTime(15, 0)).appId(), quint32(0));
        QCOMPARE(storedVisit(*m_link, id).appId(), quint32(0));
        // The visit stored under 9:00 stays.
        QCOMPARE(writer.at(QTime(9, 0)).appId(), quint32(1));
    }

private:
    std::unique_ptr<CalendarFixture> m_fixture;
    std::unique_ptr<LinkFixture> m_link;
};

QTEST_MAIN(TestCalendarRoundTrip)
#include "tst_calendarroundtrip.moc"
