// The manager's statistics page: periods on the server's date, the tabs of specialty mode, the
// doctor's own choice, and runs of the seven scripts against the stand-in (what each tab is sent,
// what comes back, and the busy notice that ends when every tab has answered).

#include "client/src/kit/modaldialogs.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportmodels.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/appointments.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/reports.h"
#include "devserver/statistics.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingnotifier.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeView>
#include <QtTest>

namespace {

// Searched within the page: the reports page has widgets of the same names.
template <class W>
W *statisticsChild(ManagerDialog &window, const char *name)
{
    if (W *own = window.findChild<QWidget *>(QStringLiteral("tabStatistics"))->template findChild<W *>(QLatin1String(name)))
        return own;
    return window.findChild<W *>(QLatin1String(name));
}

void showStatistics(ManagerDialog &window)
{
    statisticsChild<QAbstractButton>(window, "buttonStatistics")->click();
}

QTabWidget *statisticTabs(ManagerDialog &window)
{
    return statisticsChild<QTabWidget>(window, "statisticTabs");
}

void statisticsDoctors()
{
    // The cache's doctors live in its temporary table, made by the doctor list.
    Model::instance()->doctorListModel();
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, deleted) VALUES "
                                      "(2, 'Mari', 'Maasikas', 2, 0), (5, 'Tiina', 'Lõhmus', 2, 0)")));
}

QStringList scriptsOf(const QList<Data::Request> &runs)
{
    QStringList scripts;
    for (const Data::Request &run : runs)
        scripts << run.parameter(QStringLiteral("script")).toString();
    return scripts;
}

} // namespace

class TestManagerStatistics : public QObject
{
    Q_OBJECT

    RecordingNotifier m_notifier;

private slots:
    void initTestCase() { Data::registerTypes(); }

    // The chosen tab shows its title bold and larger: every title fits its tab when chosen, and
    // the tabs keep their places whichever is chosen.
    void everyTitleFitsWhenChosen()
    {
        const LayoutCheck::DesktopFont font;
        ReportsFixture fixture;
        fixture.offline();
        ManagerDialog window;
        window.resize(1600, 1000);
        window.show();
        showStatistics(window);
        QTabWidget *tabs = statisticTabs(window);
        QVERIFY(tabs->tabBar()->isVisible());
        QVERIFY(tabs->count() >= 7);
        const QString cut = LayoutCheck::cutChosenTitles(tabs, 10.5);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    // Every choice sets its period from the server's day, whatever the workstation's clock says.
    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate may15(2026, 5, 15);
        QTest::newRow("this quarter") << may15 << QByteArray("thisQuarter") << QDate(2026, 4, 1) << QDate(2026, 6, 30);
        QTest::newRow("last quarter") << may15 << QByteArray("lastQuarter") << QDate(2026, 1, 1) << QDate(2026, 3, 31);
        QTest::newRow("four months") << may15 << QByteArray("date4Last_S") << QDate(2026, 1, 1) << QDate(2026, 4, 30);
        QTest::newRow("last month") << may15 << QByteArray("dateLastMonth_S") << QDate(2026, 4, 1) << QDate(2026, 4, 30);
        QTest::newRow("from last month") << may15 << QByteArray("dateFromLast_S") << QDate(2026, 4, 1) << may15;
        QTest::newRow("today") << may15 << QByteArray("dateToday_S") << may15 << may15;
        QTest::newRow("all") << may15 << QByteArray("dateAll_S") << QDate(2000, 1, 1) << may15;
        QTest::newRow("last quarter over new year")
            << QDate(2026, 1, 10) << QByteArray("lastQuarter") << QDate(2025, 10, 1) << QDate(2025, 12, 31);
        QTest::newRow("last month over new year")
            << QDate(2026, 1, 10) << QByteArray("dateLastMonth_S") << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("February of a leap year")
            << QDate(2028, 3, 31) << QByteArray("dateLastMonth_S") << QDate(2028, 2, 1) << QDate(2028, 2, 29);
        QTest::newRow("quarter on its last day")
            << QDate(2026, 9, 30) << QByteArray("thisQuarter") << QDate(2026, 7, 1) << QDate(2026, 9, 30);
    }
    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(QByteArray, choice);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        ReportsFixture fixture;
        fixture.host.serverTime = QDateTime(today, QTime(10, 0));
        fixture.offline();
        ManagerDialog window;
        showStatistics(window);
        auto *start = statisticsChild<QDateEdit>(window, "dateFrom_S");
        auto *end = statisticsChild<QDateEdit>(window, "dateTo_S");
        // The page opens on the current month.
        QCOMPARE(start->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(end->date(), today);
        statisticsChild<QAbstractButton>(window, choice.constData())->click();
        QCOMPARE(start->date(), from);
        QCOMPARE(end->date(), to);
    }

    // Specialty mode keeps the visits, surgery and queue tabs with the surgery setting, none
    // without it (and "Filtreeri" then sends nothing); without the mode all seven stay.
    void tabsBySpecialty_data()
    {
        QTest::addColumn<bool>("specialties");
        QTest::addColumn<bool>("surgery");
        QTest::addColumn<QStringList>("tabs");
        QTest::newRow("all") << false << false
                             << QStringList{"Arsti vastuvõtud", "Hambaravi", "Proteesimine", "Ortodontia", "Kirurgia", "Röntgen",
                                            "Ravijärjekorrad"};
        QTest::newRow("specialties with surgery") << true << true << QStringList{"Arsti vastuvõtud", "Kirurgia", "Ravijärjekorrad"};
        QTest::newRow("specialties") << true << false << QStringList();
    }
    void tabsBySpecialty()
    {
        QFETCH(bool, specialties);
        QFETCH(bool, surgery);
        QFETCH(QStringList, tabs);
        ReportsFixture fixture;
        fixture.offline();
        fixture.host.set("Specialtys/enabled", specialties);
        fixture.host.set("Specialtys/NLKirurgia", surgery);
        ManagerDialog window;
        // The mode hides the page's button without surgery; the page itself is still prepared.
        window.tabChanged(3);
        QStringList texts;
        for (int i = 0; i < statisticTabs(window)->count(); ++i)
            texts << statisticTabs(window)->tabText(i);
        QCOMPARE(texts, tabs);
        QCOMPARE(window.statisticsTabCount(), tabs.size());
        if (!tabs.isEmpty()) {
            // "index" keeps the tab's own number whatever its position.
            QCOMPARE(statisticTabs(window)->widget(tabs.size() - 1)->property("index").toInt(), 6);
            QCOMPARE(window.statisticsRequest(tabs.size() - 1).parameter(QStringLiteral("script")).toString(),
                     QStringLiteral("statistics_line.php"));
        }
        // Offline every tab fails at once, and the run ends.
        window.on_filterButton_S_clicked();
        QCOMPARE(statisticsChild<QAbstractButton>(window, "filterButton_S")->isEnabled(), true);
        auto *notice = statisticsChild<QLabel>(window, "statisticsBusyLabel");
        QCOMPARE(notice != nullptr, !tabs.isEmpty());
        QVERIFY(!notice || notice->isHidden());
    }

    // A doctor finds themselves chosen and no debug box; a manager the empty choice.
    void doctorsOwnChoice_data()
    {
        QTest::addColumn<qint32>("level");
        QTest::addColumn<QString>("doctor");
        QTest::addColumn<bool>("debug");
        QTest::newRow("doctor") << qint32(Data::User::DoctorLevel) << QStringLiteral("Lõhmus Tiina") << false;
        QTest::newRow("manager") << qint32(Data::User::ManagerLevel) << QString() << false;
        QTest::newRow("admin") << qint32(Data::User::AdministratorLevel) << QString() << true;
    }
    void doctorsOwnChoice()
    {
        QFETCH(qint32, level);
        QFETCH(QString, doctor);
        QFETCH(bool, debug);
        ReportsFixture fixture;
        fixture.offline();
        statisticsDoctors();
        fixture.host.setLevel(level, 5);
        ManagerDialog window;
        showStatistics(window);
        QCOMPARE(statisticsChild<QComboBox>(window, "doctorSelect_S")->currentText(), doctor);
        QCOMPARE(!statisticsChild<QCheckBox>(window, "debug")->isHidden(), debug);
        const QStringList params = window.statisticsRequest(0).parameter(QStringLiteral("params")).toStringList();
        QCOMPARE(params.at(3), doctor.isEmpty() ? QStringLiteral("0") : QStringLiteral("5"));
    }

    // One press runs all seven scripts with four parameters; only the current tab's script gets
    // "debug" "1"; the visits come back per doctor; the notice goes once every tab has answered.
    void runAgainstTheStandIn()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::AdministratorLevel, [](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installAppointments(server);
            installBills(server);
            installReports(server);
            installStatistics(server);
            Data::Patient patient;
            patient.setCommonId(5);
            for (const QDate &day : {QDate(2026, 3, 2), QDate(2026, 3, 9), QDate(2026, 2, 27)}) {
                Data::Appoint visit(0, day, patient, 2);
                visit.setAppStart(QTime(9, 0));
                visit.setAppLength(2);
                visit.setAppStatusId(1);
                storeAppointment(store, visit);
            }
        }));
        statisticsDoctors();
        ManagerDialog window;
        window.show();
        showStatistics(window);
        // March of the server's year, from the month choice.
        statisticsChild<QAbstractButton>(window, "dateLastMonth_S")->click();
        statisticsChild<QAbstractButton>(window, "dateThisMonth_S")->click();
        statisticsChild<QCheckBox>(window, "debug")->setChecked(true);
        statisticTabs(window)->setCurrentIndex(2);
        auto *filter = statisticsChild<QAbstractButton>(window, "filterButton_S");
        filter->click();
        auto *notice = statisticsChild<QLabel>(window, "statisticsBusyLabel");
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("Koostan statistikat.\nPalun oodake..."));
        QTRY_VERIFY_WITH_TIMEOUT(filter->isEnabled(), 15000);
        QVERIFY(notice->isHidden());
        QCOMPARE(window.statisticsDoneCount(), 7);

        const QList<Data::Request> runs = fixture.server->requests(Data::RunScriptType);
        QCOMPARE(scriptsOf(runs), (QStringList{"statistics_visit.php", "statistics_treatment.php", "statistics_prosthesis.php",
                                               "statistics_orto.php", "statistics_surgery.php", "statistics_xray.php",
                                               "statistics_line.php"}));
        QSet<QString> ids;
        for (int i = 0; i < runs.size(); ++i) {
            QCOMPARE(runs.at(i).parameter(QStringLiteral("params")).toStringList(),
                     (QStringList{"2026-03-01 00:00:00", "2026-03-31 23:59:59", "0", "0"}));
            QCOMPARE(runs.at(i).parameter(QStringLiteral("debug")).toString(), i == 2 ? QStringLiteral("1") : QStringLiteral("0"));
            ids.insert(QString::fromLatin1(runs.at(i).hash()));
        }
        QCOMPARE(ids.size(), 7);

        // Two March visits of doctor 2 (the February one is outside), shown by name.
        auto *visits = statisticsChild<QTreeView>(window, "statisticsVisits");
        QVERIFY(visits->isColumnHidden(0));
        QVERIFY(!visits->isColumnHidden(1));
        QAbstractItemModel *model = visits->model();
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Mari Maasikas"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("2"));
        QCOMPARE(model->index(model->rowCount() - 1, 1).data().toString(), QStringLiteral("Kokku"));
        // The treatment and queue answers carry a sort key the page hides.
        QVERIFY(statisticsChild<QTreeView>(window, "statisticsTreatment")->isColumnHidden(1));
        QVERIFY(statisticsChild<QTreeView>(window, "statisticsLine")->isColumnHidden(1));
        QVERIFY(!statisticsChild<QTreeView>(window, "statisticsXray")->isColumnHidden(1));

        // The current tab saves what it shows through the one CSV writer.
        statisticTabs(window)->setCurrentIndex(0);
        ModalDialogs::Handlers dialogs;
        dialogs.saveFileName = [](QWidget *, const QString &, const QString &, const QString &) {
            return QStringLiteral("/tmp/statistika.csv");
        };
        ModalDialogs::install(dialogs);
        QByteArray written;
        ManagerReports::setDeviceOpener([&](const QString &) -> std::unique_ptr<QIODevice> {
            auto buffer = std::make_unique<QBuffer>(&written);
            buffer->open(QIODevice::WriteOnly);
            return buffer;
        });
        statisticsChild<QAbstractButton>(window, "saveStatistics")->click();
        ModalDialogs::install({});
        ManagerReports::setDeviceOpener(nullptr);
        QVERIFY2(written.contains("Arst;Visiite;Patsiente;\nMari Maasikas;2;1;\nKokku;2;1;\n"), written.constData());

        // A chosen doctor without visits empties the table but its total.
        auto *doctors = statisticsChild<QComboBox>(window, "doctorSelect_S");
        doctors->setCurrentIndex(doctors->findText(QStringLiteral("Lõhmus Tiina")));
        filter->click();
        QTRY_VERIFY_WITH_TIMEOUT(filter->isEnabled() && fixture.server->requests(Data::RunScriptType).size() == 14, 15000);
        QTRY_COMPARE(visits->model()->rowCount(), 1);
        QCOMPARE(fixture.server->requests(Data::RunScriptType).last().parameter(QStringLiteral("params")).toStringList().at(3),
                 QStringLiteral("5"));
    }

    // A billed code's sum is what its rows cost as their bills state them: 205.76 less 15 % is
    // 174.90 a unit, five of them 874.50 (not five times 174.896).
    void billedSumsAreTheBills()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::AdministratorLevel, [](DevServer &server, Store &) {
            installBills(server);
            installStatistics(server);
            Data::Bill bill = BillBook::of(server)->bill(10);
            bill.setBillId(700);
            bill.setBillStarted(QDate(2026, 3, 10));
            Data::BillRow row;
            row.setServiceCode("7010");
            row.setServiceDesc(QStringLiteral("Plomm, üks pind"));
            row.setPrice(205.76);
            row.setAmount(5);
            row.setMultiplier2("15%");
            bill.setRows({row});
            BillBook::of(server)->put(bill);
        }));
        Data::Request run(Data::RunScriptType, QString());
        run.setParameter(QStringLiteral("script"), QStringLiteral("statistics_treatment.php"));
        run.setParameter(QStringLiteral("params"), QStringList{"2026-03-01 00:00:00", "2026-03-31 23:59:59", "0", "0"});
        const Data::Response answer = fixture.socket->call(fixture.socket.get(), run, 10000);
        QCOMPARE(answer.status(), Data::StatusSuccess);
        const QString text = answer.data().toString();
        QVERIFY2(text.contains(QStringLiteral("7010,Plomm\\, üks pind,5,") + QChar(0x2192) + QStringLiteral("874.50\n")),
                 qPrintable(text));
    }

    // The stand-in gives statistics to managers and administrators only: anyone else gets the
    // error table in every tab, and the run still ends.
    void refusedWithoutTheRight()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("mari"), Data::User::DoctorLevel, [](DevServer &server, Store &) {
            installReports(server);
            installStatistics(server);
        }));
        ManagerDialog window;
        showStatistics(window);
        auto *filter = statisticsChild<QAbstractButton>(window, "filterButton_S");
        filter->click();
        QTRY_VERIFY_WITH_TIMEOUT(filter->isEnabled(), 15000);
        for (const char *name : {"statisticsVisits", "statisticsLine"}) {
            QAbstractItemModel *model = statisticsChild<QTreeView>(window, name)->model();
            QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Viga"));
            QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Statistika on juhatajale."));
        }
    }

    // An answer that does not come ends its tab with the time-out table; a new run's tabs then
    // ignore what the old run's answers bring.
    void timeOutEndsTheRun()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::AdministratorLevel, [](DevServer &server, Store &) {
            installReports(server);
            installStatistics(server);
            // The queue script never answers.
            const DevServer::Handler statistics = server.takeOver(Data::RunScriptType);
            server.setHandler(Data::RunScriptType, [statistics](ServerSession *session, const Data::Request &request) {
                if (request.parameter(QStringLiteral("script")).toString() != QLatin1String("statistics_line.php"))
                    statistics(session, request);
            });
        }));
        ManagerReports::setRunTimeout(1500);
        ManagerDialog window;
        showStatistics(window);
        auto *filter = statisticsChild<QAbstractButton>(window, "filterButton_S");
        filter->click();
        QTRY_VERIFY_WITH_TIMEOUT(filter->isEnabled(), 15000);
        ManagerReports::setRunTimeout(10 * 60 * 1000);
        QAbstractItemModel *line = statisticsChild<QTreeView>(window, "statisticsLine")->model();
        QCOMPARE(line->index(0, 1).data().toString(), ManagerReports::timeoutText());
        QCOMPARE(window.statisticsDoneCount(), 7);
    }
};

QTEST_MAIN(TestManagerStatistics)
#include "tst_managerstatistics.moc"
