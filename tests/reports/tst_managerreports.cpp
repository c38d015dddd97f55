// The reports widget: its tabs by the firm's slots and the user's rights, its periods on the
// server's date, and its runs of request 82 against the stand-in.

#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/userfiles.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportmodels.h"
#include "client/src/reports/reportview.h"
#include "data/core/reportrights.h"
#include "data/records/bill.h"
#include "devserver/appointments.h"
#include "devserver/appointdetails.h"
#include "devserver/bills.h"
#include "devserver/patients.h"
#include "devserver/reports.h"
#include "tests/cache/modelfixture.h"
#include "tests/reports/reportsfixture.h"
#include "tests/support/layoutcheck.h"
#include "tests/support/recordingnotifier.h"
#include "ui_managerreports.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// A widget's enabled states as they change: a state between two changes is kept even when the
// answers that end it come at once.
struct EnabledChanges : QObject
{
    QList<bool> states;

    explicit EnabledChanges(QWidget *widget) { widget->installEventFilter(this); }
    // Qt sends EnabledChange after the state has changed, so isEnabled() here reads the new value:
    // disabling appends false, enabling appends true. The cast relies on the filter being
    // installed on a QWidget alone, which the constructor ensures.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange)
            states << static_cast<QWidget *>(watched)->isEnabled();
        // Returning false lets the event go on to the widget; true would swallow it and the button
        // would miss its own change.
        return false;
    }
};

// Sets only the save-file dialog; the other handlers keep their defaults. The chooser is often a
// lambda that captures a test's locals by reference, so it must be replaced before those locals go
// out of scope.
template <class F>
void chooseFile(F chooser)
{
    ModalDialogs::Handlers dialogs;
    dialogs.saveFileName = chooser;
    ModalDialogs::install(dialogs);
}

// The form is one static object refilled on each call, so the returned pointer is the same for
// every widget. Its members point into the widget passed last and are valid only while that widget
// lives; call it again for each new ManagerReports.
Ui::ManagerReports *formOf(ManagerReports &widget)
{
    // The form's widgets are children of the widget, reached by their names.
    static Ui::ManagerReports form;
    // The generic lambda takes the member by reference and reads the class to look for from the
    // member's own type, so a QComboBox pointer finds only a QComboBox. A name that is missing or
    // of another class leaves the member null.
    const auto find = [&widget](auto *&member, const char *name) {
        member = widget.findChild<std::remove_reference_t<decltype(*member)> *>(QLatin1String(name));
    };
    find(form.tabReports, "tabReports");
    find(form.viewReports, "viewReports");
    find(form.filterButton_R, "filterButton_R");
    find(form.printReports, "printReports");
    find(form.saveReports, "saveReports");
    find(form.dateFrom_R, "dateFrom_R");
    find(form.dateTo_R, "dateTo_R");
    find(form.dateAll_R, "dateAll_R");
    find(form.dateLastMonth_R, "dateLastMonth_R");
    find(form.dateFromLast_R, "dateFromLast_R");
    find(form.date4Last_R, "date4Last_R");
    find(form.dateToday_R, "dateToday_R");
    find(form.runAll, "runAll");
    find(form.debug, "debug");
    find(form.doctorSelect_R, "doctorSelect_R");
    find(form.profileSelect_R, "profileSelect_R");
    find(form.specialitySelect_R, "specialitySelect_R");
    find(form.billTypeSelect, "billTypeSelect");
    find(form.clinicSelect_R, "clinicSelect_R");
    find(form.filterInput, "filterInput");
    return &form;
}

// Fills the lists that the widget's selection boxes read, so it has to run before a ManagerReports
// is built. A failing QVERIFY here leaves only this helper; the calling test goes on with its own
// checks.
void codeTables()
{
    ModelFixture::codeTable(QStringLiteral("appProfiles"), 1, {{"A66", "Hambaravi"}, {"A68", "Ortodontia"}});
    ModelFixture::codeTable(QStringLiteral("appTypes"), 1, {{"1", "Ravi"}, {"2", "Kontroll"}});
    ModelFixture::codeTable(QStringLiteral("payTypes"), 1, {{"S", "Sularaha"}, {"K", "Kaart"}, {"P", "Pank"}});
    // The cache's doctors live in its temporary table, made by the doctor list.
    Model::instance()->doctorListModel();
    // A default QSqlQuery works on the default connection, which must be the one that holds the
    // temporary table. Doctor 5 is the one the signed-in doctor's test expects to find chosen.
    QSqlQuery query;
    QVERIFY(query.exec(QStringLiteral("INSERT INTO DoctorList (id, firstName, lastName, groupId, deleted) VALUES "
                                      "(2, 'Mari', 'Maasikas', 2, 0), (5, 'Tiina', 'Lõhmus', 2, 0)")));
}

// The bottom right cell, where the error tables of a failed run carry their reason. The model must
// be loaded first, since the position comes from its row and column counts.
QString lastCell(ReportView *view)
{
    QAbstractItemModel *model = view->model();
    return model->index(model->rowCount() - 1, model->columnCount() - 1).data().toString();
}

} // namespace

class TestManagerReports : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the data types are registered before any
    // request or settings value has to carry them.
    void initTestCase() { Data::registerTypes(); }

    void noTitleDisablesTheWidget()
    {
        ReportsFixture fixture;
        fixture.offline();
        ManagerReports widget;
        QVERIFY(!widget.isEnabled());
        QCOMPARE(formOf(widget)->tabReports->count(), 0);
    }

    void eightSlotsAreTabs()
    {
        ReportsFixture fixture;
        fixture.offline();
        codeTables();
        // The slots are numbered 0, 5, 10 up to 35, with gaps between them. Tab 7 must then carry
        // the script of slot 35, "s7", which shows that empty slots give no tab and that the order
        // is kept.
        for (int n = 0; n < 8; ++n)
            fixture.host.slot(n * 5, QStringLiteral("Raport %1").arg(n), QStringLiteral("s%1").arg(n));
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        QCOMPARE(form->tabReports->count(), 8);
        QCOMPARE(form->tabReports->tabWhatsThis(7), QStringLiteral("s7"));
        QVERIFY(!form->tabReports->tabsClosable());
        // The widget is not shown in this test, so isVisible() would be false for everything;
        // isHidden() tells whether the list itself was hidden.
        QVERIFY(form->viewReports->isHidden());
        QVERIFY(form->filterButton_R->isEnabled());
    }

    void nineSlotsAreAList()
    {
        ReportsFixture fixture;
        fixture.offline();
        codeTables();
        // One slot more than in the test above: eight reports are still tabs, nine turn the widget
        // to its list with closable tabs.
        for (int n = 0; n < 9; ++n)
            fixture.host.slot(n, QStringLiteral("Raport %1").arg(n), QStringLiteral("s%1").arg(n));
        // The last run is remembered by report titles, not by slot numbers or scripts. It has to
        // be stored before the widget is built, because the tab is expected straight after
        // construction.
        fixture.host.set("Reports/lastReports", QStringList{QStringLiteral("Raport 4")}, 2);
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        QVERIFY(!form->viewReports->isHidden());
        QCOMPARE(form->viewReports->headerItem()->text(0), QStringLiteral("Vali raportid"));
        QCOMPARE(form->viewReports->topLevelItemCount(), 9);
        QVERIFY(form->tabReports->tabsClosable());
        // The reports of the last run come back as tabs.
        QCOMPARE(form->tabReports->count(), 1);
        QCOMPARE(form->tabReports->tabText(0), QStringLiteral("Raport 4"));
        QCOMPARE(form->tabReports->tabWhatsThis(0), QStringLiteral("s4"));

        // Selecting a row in the list is enough to add its tab; nothing has to be run.
        form->viewReports->topLevelItem(6)->setSelected(true);
        QCOMPARE(form->tabReports->count(), 2);
        // Tab 0 is "Raport 4", which is row 4 of the list. Closing it must deselect row 4, not row
        // 0, so the tab's index may not be used as the list's row.
        widget.tabClosed(0);
        QCOMPARE(form->tabReports->count(), 1);
        QVERIFY(!form->viewReports->topLevelItem(4)->isSelected());
        // Only row 6 was still selected, so this removes the last tab, and with no report left
        // there is nothing to run or save.
        form->viewReports->clearSelection();
        QCOMPARE(widget.reportCount(), 0);
        QVERIFY(!form->filterButton_R->isEnabled());
        QVERIFY(!form->saveReports->isEnabled());
    }

    // The chosen tab shows its title bold and larger: as tabs and as a list's closable tabs,
    // before a run and with the check marks of one, every title fits beside its tab's mark and
    // close button when chosen, and the tabs keep their places whichever is chosen.
    void everyTitleFitsWhenChosen_data()
    {
        QTest::addColumn<int>("reports");
        QTest::addColumn<bool>("run");
        QTest::newRow("tabs") << 4 << false;
        QTest::newRow("tabs after a run") << 4 << true;
        QTest::newRow("a list's closable tabs") << 9 << false;
        QTest::newRow("a list's tabs after a run") << 9 << true;
    }
    void everyTitleFitsWhenChosen()
    {
        QFETCH(int, reports);
        QFETCH(bool, run);
        // Created before the widget and kept to the end of the test, so the titles are measured
        // with one font throughout.
        const LayoutCheck::DesktopFont font;
        ReportsFixture fixture;
        fixture.offline();
        codeTables();
        const QStringList titles{QStringLiteral("Arved"), QStringLiteral("Tasumata arved arstide kaupa"),
                                 QStringLiteral("Visiidid"), QStringLiteral("Hambaproteeside tellimused"),
                                 QStringLiteral("Maksed"), QStringLiteral("Kliinikud"), QStringLiteral("Ravid"),
                                 QStringLiteral("Haigekassa"), QStringLiteral("Tagasikutsed")};
        for (int n = 0; n < reports; ++n)
            fixture.host.slot(n, titles.at(n), QStringLiteral("s%1").arg(n));
        // A list opens the reports of the last run as tabs.
        fixture.host.set("Reports/lastReports", QVariant(titles.mid(0, 4)), 2);
        // With every tab run, each one gets its mark, and the rows after a run measure all titles
        // beside an icon rather than just the current one.
        fixture.host.set("ManagerDialog/runAll", true, 2);
        ManagerReports widget;
        widget.resize(1600, 900);
        widget.show();
        // Sizes of tabs are only dependable once the window has been laid out and exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        Ui::ManagerReports *form = formOf(widget);
        QTabWidget *tabs = form->tabReports;
        QCOMPARE(tabs->count(), 4);
        if (run) {
            widget.on_filterButton_R_clicked();
            // The button is enabled again when the run is over. Offline the reports end in error
            // tables, yet each tab still gets an icon, so the check needs no server.
            QTRY_VERIFY(form->filterButton_R->isEnabled());
            for (int i = 0; i < tabs->count(); ++i)
                QVERIFY(!tabs->tabIcon(i).isNull());
        }
        // An empty text means that no title was cut; otherwise the text becomes the failure
        // message of the next line.
        const QString cut = LayoutCheck::cutChosenTitles(tabs, 10.5);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }

    void rights_data()
    {
        QTest::addColumn<int>("rightR");
        QTest::addColumn<int>("rightD");
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("allowed");
        for (int level : {1, 2, 5, 6, 9, 64})
            QTest::addRow("r1 d2 level %d", level) << 1 << 2 << level << true;
        // QtTest compares the type of each streamed value with its column's type, so an enum or
        // flags value has to be cast to the int declared above.
        QTest::newRow("r1 d2 level 4") << 1 << 2 << qint32(Data::User::ManagerLevel) << false;
        QTest::newRow("r5 d6 level 9") << 5 << 6 << qint32(Data::User::ReceptionLevel | Data::User::BillsLevel) << false;
        QTest::newRow("r9 d6 level 5") << 9 << 6 << qint32(Data::User::ReceptionLevel | Data::User::ManagerLevel) << true;
        // Level 4 is refused above for r1 d2 and allowed here for r1 d0: with the first right
        // unchanged, the second alone decides.
        for (int level : {1, 4, 12})
            QTest::addRow("r1 d0 level %d", level) << 1 << 0 << level << true;
    }

    void rights()
    {
        QFETCH(int, rightR);
        QFETCH(int, rightD);
        QFETCH(int, level);
        QFETCH(bool, allowed);
        // The rule is a plain function of three numbers, so it is tested without a fixture, a
        // widget or a server.
        QCOMPARE(Data::reportAllowed(rightR, rightD, level), allowed);
    }

    void storedRowsAndTheDoctorsOwnChoice()
    {
        ReportsFixture fixture;
        fixture.offline();
        codeTables();
        // The level and the stored choices come before the widget, since all the checks read the
        // form right after construction. The 5 is the id of a doctor inserted by codeTables(),
        // whose name must then be chosen and locked.
        fixture.host.setLevel(Data::User::DoctorLevel, 5);
        fixture.host.slot(0, QStringLiteral("Arved"), QStringLiteral("arved"));
        // The code table has just two profiles, so 99 matches no row and the box must stay without
        // a choice (-1) instead of falling back to the first one. The bill type stored as 2 does
        // exist and is restored.
        fixture.host.set("ManagerDialog/profileSelect_R", 99, 2);
        fixture.host.set("ManagerDialog/billTypeSelect", 2, 2);
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        QCOMPARE(form->profileSelect_R->currentIndex(), -1);
        QCOMPARE(form->billTypeSelect->currentIndex(), 2);
        QCOMPARE(form->doctorSelect_R->currentText(), QStringLiteral("Lõhmus Tiina"));
        QVERIFY(!form->doctorSelect_R->isEnabled());
        QVERIFY(form->debug->isHidden());
    }

    void periods_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // From 31 March the month before has no 31st day: the period must run from the 1st to the
        // real last day, 28 February, and to the 29th in the leap year of the next row.
        QTest::newRow("last month") << QDate(2026, 3, 31) << "dateLastMonth_R" << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("leap February") << QDate(2024, 3, 31) << "dateLastMonth_R" << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // Four whole months before the current one, across the new year: from January 2026 that is
        // September to December 2025, with no day of January.
        QTest::newRow("four months") << QDate(2026, 1, 15) << "date4Last_R" << QDate(2025, 9, 1) << QDate(2025, 12, 31);
        QTest::newRow("from last month") << QDate(2026, 1, 15) << "dateFromLast_R" << QDate(2025, 12, 1) << QDate(2026, 1, 15);
        // "All" reaches back 732 days and not to the beginning: from 15 January 2026 that is 14
        // January 2024.
        QTest::newRow("all") << QDate(2026, 1, 15) << "dateAll_R" << QDate(2026, 1, 15).addDays(-732) << QDate(2026, 1, 15);
        QTest::newRow("yesterday") << QDate(2026, 1, 1) << "dateYesterday_R" << QDate(2025, 12, 31) << QDate(2025, 12, 31);
    }

    void periods()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        ReportsFixture fixture;
        fixture.offline();
        codeTables();
        // The server's clock is set before the widget is built, so the expected dates do not
        // depend on the day the tests are run.
        fixture.host.serverTime = QDateTime(today, QTime(12, 0));
        fixture.host.slot(0, QStringLiteral("Arved"), QStringLiteral("arved"));
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        // The current month is chosen at the start.
        QCOMPARE(form->dateFrom_R->date(), QDate(today.year(), today.month(), 1));
        // setChecked() emits toggled but not clicked, so the dates have to follow the button's
        // state. The button is looked up by the name in the data row; a misspelt name would give a
        // null pointer here.
        widget.findChild<QRadioButton *>(button)->setChecked(true);
        QCOMPARE(form->dateFrom_R->date(), from);
        QCOMPARE(form->dateTo_R->date(), to);
    }

    void periodLimitWithoutPatient()
    {
        ReportsFixture fixture;
        fixture.offline();
        codeTables();
        fixture.host.slot(0, QStringLiteral("Arved"), QStringLiteral("arved"));
        // Collects the message boxes so that their number, title and text can be checked; it has
        // to exist before the click that raises one.
        RecordingNotifier notifier;
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        form->dateFrom_R->setDate(QDate(2024, 1, 1));
        // The message speaks of 2 years, but the limit is counted in days: 735 days after 1
        // January 2024 is 5 January 2026 and is refused, while 734 days, tried below, is accepted.
        // The 732 days of "all" stay within it.
        form->dateTo_R->setDate(QDate(2024, 1, 1).addDays(735));
        widget.on_filterButton_R_clicked();
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text,
                 QStringLiteral("Kui patsient ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui 2 aasta(t)!"));
        QCOMPARE(notifier.boxes.first().title, QStringLiteral("Filtreerimine"));
        form->dateTo_R->setDate(QDate(2024, 1, 1).addDays(734));
        widget.on_filterButton_R_clicked();
        // Still the one box from the first click, so the second click passed the limit and started
        // a run.
        QCOMPARE(notifier.boxes.size(), 1);
        // Offline the run fails at once into the error table.
        QTRY_COMPARE(widget.reportViews().first()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Viga"));
    }

    // Three tabs, every one run, the second current: the first goes without "debug", the second
    // with the box's, the third with "0"; one log row of the run's parameters.
    void runAllSendsEveryTab()
    {
        ReportsFixture fixture;
        // The callback prepares the dev server during sign-in: patients, appointments and bills
        // give the reports their data, and installReports() answers the run requests.
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::AdministratorLevel, [](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installAppointments(server);
            installAppointDetails(server);
            installBills(server);
            installReports(server);
        }));
        codeTables();
        fixture.host.slot(0, QStringLiteral("Arved"), QStringLiteral("arved"));
        fixture.host.slot(1, QStringLiteral("Visiidid"), QStringLiteral("visiidid"));
        fixture.host.slot(2, QStringLiteral("Maksed"), QStringLiteral("maksed"));
        fixture.host.set("ManagerDialog/runAll", true, 2);
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        QVERIFY(form->runAll->isChecked());
        // The box is checked for the whole form, yet it must show in the request of the current
        // tab alone, so tab 1 is made current next.
        form->debug->setChecked(true);
        form->tabReports->setCurrentIndex(1);
        form->dateAll_R->setChecked(true);
        form->filterInput->setPlainText(QStringLiteral("1002,1005"));
        // Installed before the click. The wait below would also pass if the button had never been
        // disabled, so the recorded states, false and then true, are what prove that it was locked
        // during the run.
        EnabledChanges button(form->filterButton_R);
        widget.on_filterButton_R_clicked();
        QTRY_VERIFY_WITH_TIMEOUT(form->filterButton_R->isEnabled(), 15000);
        QCOMPARE(button.states, (QList<bool>{false, true}));

        const QList<Data::Request> runs = fixture.server->requests(Data::RunScriptType);
        QCOMPARE(runs.size(), 3);
        QVERIFY(!runs.at(0).parameters().contains(QStringLiteral("debug")));
        QCOMPARE(runs.at(1).parameter(QStringLiteral("debug")).toString(), QStringLiteral("1"));
        QCOMPARE(runs.at(2).parameter(QStringLiteral("debug")).toString(), QStringLiteral("0"));
        QStringList scripts;
        for (const Data::Request &run : runs) {
            QCOMPARE(run.parameter(QStringLiteral("clientVer")).toString(), QStringLiteral("260810"));
            scripts << run.parameter(QStringLiteral("script")).toString();
        }
        // The requests go out in the order of the tabs, which is not changed by the second tab
        // being current.
        QCOMPARE(scripts, (QStringList{"arved", "visiidid", "maksed"}));
        const QStringList params = runs.first().parameter(QStringLiteral("params")).toStringList();
        QCOMPARE(params.size(), 10);
        // The server's date in this fixture is 31 March 2026, so the first parameter is 2024-03-29
        // 00:00:00. The zeros are no format letters for QDate and are copied as they stand. With
        // 23:59:59 at the other end, both border days count in full.
        QCOMPARE(params.at(0), QDate(2026, 3, 31).addDays(-732).toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
        QCOMPARE(params.at(1), QStringLiteral("2026-03-31 23:59:59"));
        QCOMPARE(params.at(4), QString());
        QCOMPARE(params.at(6), QStringLiteral("0"));
        QCOMPARE(params.at(8), QStringLiteral("0"));
        QCOMPARE(params.at(9), QStringLiteral("1002,1005"));

        const QList<Data::Request> logs = fixture.server->requests(Data::LogDataClientActionType);
        // Three runs leave a single row. It is named after the first report, although the second
        // tab is current.
        QCOMPARE(logs.size(), 1);
        const Data::LogDataRow row = logs.first().parameter(QStringLiteral("data")).value<Data::LogDataRow>();
        QCOMPARE(row.dataClass(), QStringLiteral("Arved (Raportid)"));
        QCOMPARE(row.dataAction(), 16u);
        QCOMPARE(QJsonDocument::fromJson(row.content()).object().value(QStringLiteral("params")).toArray().size(), 10);
        // The titles are stored in tab order under the key from which a list of reports restores
        // its tabs.
        QCOMPARE(fixture.host.stored.value("Reports/lastReports").toStringList(),
                 (QStringList{"Arved", "Visiidid", "Maksed"}));

        // The bills report ends in its bold total row; the kind column is hidden after the load.
        ReportView *bills = widget.reportViews().first();
        // Read from column 1, because column 0 holds the kind of the row and is the one hidden
        // below.
        QCOMPARE(bills->model()->index(bills->model()->rowCount() - 1, 1).data().toString(), QStringLiteral("Kokku"));
        QVERIFY(bills->isColumnHidden(0));
    }

    void unconfiguredAndRestrictedGiveErrorTables()
    {
        ReportsFixture fixture;
        // These levels are enough to sign in and to send a run, but the server still refuses the
        // clinics report to them; its answer is checked at the end.
        QVERIFY(fixture.signIn(QStringLiteral("jaan"), Data::User::ManagerLevel | Data::User::BillsLevel, [](DevServer &server, Store &) {
            installReports(server);
        }));
        codeTables();
        // The client would show both; the server answers each with its reason.
        fixture.host.slot(0, QStringLiteral("Omatehtud"), QStringLiteral("../../bin/sh"));
        fixture.host.slot(1, QStringLiteral("Kliinikud"), QStringLiteral("kliinikud"));
        fixture.host.set("ManagerDialog/runAll", true, 2);
        ManagerReports widget;
        widget.on_filterButton_R_clicked();
        Ui::ManagerReports *form = formOf(widget);
        QTRY_VERIFY_WITH_TIMEOUT(form->filterButton_R->isEnabled(), 15000);
        const QList<ReportView *> views = widget.reportViews();
        // An error table is known by "Viga" as the title of column 1; the reason stands in its
        // last cell.
        QCOMPARE(views.at(0)->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Viga"));
        QVERIFY(lastCell(views.at(0)).contains(QStringLiteral("ei ole seadistatud")));
        QVERIFY(lastCell(views.at(1)).contains(QStringLiteral("puudub õigus")));
    }

    void heldAnswerEndsInTheTimeOutTable()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::AdministratorLevel, [](DevServer &server, Store &) {
            installReports(server);
            // The server keeps the run requests without answering, so only the client's own
            // timeout can end the run.
            server.hold(Data::RunScriptType);
        }));
        codeTables();
        fixture.host.slot(0, QStringLiteral("Arved"), QStringLiteral("arved"));
        // The timeout is static and shared by every ManagerReports. It is set before the click, as
        // 300 ms, well below the 10 seconds the test is ready to wait.
        ManagerReports::setRunTimeout(300);
        ManagerReports widget;
        Ui::ManagerReports *form = formOf(widget);
        widget.on_filterButton_R_clicked();
        QVERIFY(!form->filterButton_R->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(form->filterButton_R->isEnabled(), 10000);
        QCOMPARE(lastCell(widget.reportViews().first()), ManagerReports::timeoutText());
        // The sign of a running report must go away after a timeout too, not only after an answer.
        QVERIFY(widget.findChild<QLabel *>(QStringLiteral("busyLabel"))->isHidden());
        // A static value outlives the test, so ten minutes, 600 000 ms, is set for the tests that
        // follow.
        ManagerReports::setRunTimeout(10 * 60 * 1000);
    }

    // Cancel stores nothing and logs nothing; a device that fails keeps the last good path and
    // says why; a saved file is logged by its titles, rows and digest, never its cells.
    void savingLogsTheFileNotItsCells()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::ManagerLevel | Data::User::AdministratorLevel, [](DevServer &server, Store &) {
            installAppointDetails(server);
            installReports(server);
        }));
        RecordingNotifier notifier;
        ReportView view;
        // One header line and one data row. The 12.50 has a decimal point here and must come out
        // as 12,50 in the saved file.
        view.reportModel()->loadData(QStringLiteral("K,Patsient,Summa\n4,Mari Tamm,12.50\n"));
        QString asked;
        // Notes the path the dialog was offered and returns an empty string, which is how a
        // cancelled dialog answers.
        chooseFile([&asked](QWidget *, const QString &, const QString &start, const QString &) {
            asked = start;
            return QString();
        });
        ManagerReports::saveCSV(&view, QStringLiteral("aruanne-arved.csv"));
        // Nothing saved before: the list's own name in the user's documents.
        QCOMPARE(asked, QDir(UserFiles::startFolder(QString())).filePath(QStringLiteral("aruanne-arved.csv")));
        QVERIFY(!fixture.host.stored.contains("Reports/saveFile"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("raport.csv"));
        chooseFile([&path](QWidget *, const QString &, const QString &, const QString &) { return path; });
        // A buffer opened for reading takes no bytes, so the save fails whatever path was chosen,
        // without needing a full or locked disk.
        ManagerReports::setDeviceOpener([](const QString &) -> std::unique_ptr<QIODevice> {
            auto buffer = std::make_unique<QBuffer>();
            buffer->open(QIODevice::ReadOnly);
            return buffer;
        });
        ManagerReports::saveCSV(&view, QStringLiteral("aruanne-arved.csv"));
        QCOMPARE(notifier.boxes.size(), 1);
        QVERIFY(notifier.boxes.first().text.startsWith(QStringLiteral("Faili salvestamine ebaõnnestus: ")));
        // The path was chosen in the dialog but not written, so it may not become the folder
        // offered next time.
        QVERIFY(!fixture.host.stored.contains("Reports/saveFile"));

        // QSaveFile writes to a temporary file and puts it in place only on commit, so the file
        // read below exists only if the save was carried through to its end.
        ManagerReports::setDeviceOpener([](const QString &file) -> std::unique_ptr<QIODevice> {
            return std::make_unique<QSaveFile>(file);
        });
        ManagerReports::saveCSV(&view, QStringLiteral("aruanne-arved.csv"));
        QCOMPARE(fixture.host.stored.value("Reports/saveFile").toString(), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The file starts with the UTF-8 byte order mark, and every cell, the last one too, is
        // followed by a semicolon. The escape \xBF ends before the K because K is no hex digit.
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBFK;Patsient;Summa;\n4;Mari Tamm;12,50;\n"));
        // The log request leaves through the event loop, hence the wait. A count of exactly 1 also
        // shows that the cancelled and the failed save logged nothing.
        QTRY_COMPARE(fixture.server->requests(Data::LogDataClientActionType).size(), 1);
        const Data::LogDataRow row = fixture.server->requests(Data::LogDataClientActionType)
                                         .first()
                                         .parameter(QStringLiteral("data"))
                                         .value<Data::LogDataRow>();
        QCOMPARE(row.dataClass(), QStringLiteral("Salvesta CSV"));
        QVERIFY(!row.content().contains("Mari"));
        const QJsonObject content = QJsonDocument::fromJson(row.content()).object();
        // Only data rows are counted, so the header line does not make it 2.
        QCOMPARE(content.value(QStringLiteral("rows")).toInt(), 1);
        QCOMPARE(content.value(QStringLiteral("titles")).toArray().size(), 3);
        // The digest is taken over the whole file as written, byte order mark included, so a file
        // at hand can be matched with its log row.
        QCOMPARE(content.value(QStringLiteral("sha256")).toString(),
                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()));

        // Another list offers its own name, in the folder of the file saved last.
        chooseFile([&asked](QWidget *, const QString &, const QString &start, const QString &) {
            asked = start;
            return QString();
        });
        ManagerReports::saveCSV(&view, QStringLiteral("arved-müügiarved-makstud.csv"));
        QCOMPARE(asked, dir.filePath(QStringLiteral("arved-müügiarved-makstud.csv")));

        // A path that cannot be: why, in the user's words.
        const QString below = path + QStringLiteral("/uus.csv");
        chooseFile([&below](QWidget *, const QString &, const QString &, const QString &) { return below; });
        // The box from the failed device is removed, so the count of 1 below belongs to this save.
        notifier.boxes.clear();
        ManagerReports::saveCSV(&view, QStringLiteral("aruanne-arved.csv"));
        QCOMPARE(notifier.boxes.size(), 1);
        QCOMPARE(notifier.boxes.first().text,
                 QStringLiteral("Faili salvestamine ebaõnnestus: tee üks osa ei ole kaust, vaid fail"));
        QCOMPARE(fixture.host.stored.value("Reports/saveFile").toString(), path);
        // The installed chooser refers to a local string of this test, and both settings are
        // global, so they are reset before the test returns.
        ModalDialogs::install(ModalDialogs::Handlers());
        ManagerReports::setDeviceOpener(nullptr);
    }

    // A double-click opens the window of its link after the stand-in's answer; id 0, an unknown
    // kind and a record the server does not have open nothing.
    void linkedCellsOpenTheirWindows()
    {
        ReportsFixture fixture;
        QVERIFY(fixture.signIn(QStringLiteral("admin"), Data::User::AdministratorLevel, [](DevServer &server, Store &store) {
            seedDemoPatients(store);
            installAppointments(server);
            installBills(server);
            installReports(server);
            // Patient 5 is the one that findPatient below knows. The visit is built with id 0 and
            // is expected under id 1, so it has to be the first one the store numbers.
            Data::Patient patient;
            patient.setCommonId(5);
            Data::Appoint visit(0, QDate(2026, 3, 2), patient, 2);
            visit.setAppStart(QTime(9, 0));
            visit.setAppLength(2);
            visit.setAppStatusId(1);
            storeAppointment(store, visit);
        }));
        QStringList opened;
        // The hooks replace the real windows: each writes down what would have opened, and the
        // list is compared as a whole at the end.
        ReportHooks hooks;
        hooks.openAppoint = [&](QWidget *, const Data::Appoint &visit) { opened << QStringLiteral("visit %1").arg(visit.appId()); };
        hooks.openPatient = [&](QWidget *, const Data::Patient &patient) { opened << QStringLiteral("patient %1").arg(patient.id()); };
        // A patient with id 0 means "not found". Only 5 is known, so the link to patient 99 must
        // open nothing.
        hooks.findPatient = [](quint32 id) {
            Data::Patient patient;
            patient.setCommonId(id == 5 ? 5 : 0);
            return patient;
        };
        hooks.openBill = [&](QWidget *, const Data::Appoint &visit, const Data::Bill &bill) {
            opened << QStringLiteral("bill %1 of %2").arg(bill.id()).arg(visit.patientId());
        };
        hooks.openPayment = [&](QWidget *, const Data::BillPayment &payment) {
            opened << QStringLiteral("payment %1").arg(payment.paymentId());
        };
        ReportHooks::install(hooks);
        quint32 billId = 0;
        quint32 paymentId = 0;
        quint32 billPatient = 0;
        // Takes the first bill that has a payment; paymentId doubles as the "not found yet" mark,
        // so later bills do not overwrite the choice. The ids are read from the server's own book,
        // so the test does not depend on the numbers of the demo bills.
        fixture.server->run([&](DevServer &server, Store &) {
            for (const Data::Bill &bill : BillBook::of(server)->bills()) {
                if (!bill.payments().isEmpty() && paymentId == 0) {
                    billId = quint32(bill.id());
                    billPatient = quint32(bill.patientId());
                    paymentId = bill.payments().first().paymentId();
                }
            }
        });
        QVERIFY(paymentId != 0);
        const QString up(QChar(0x2191));
        const QString down(QChar(0x2193));
        // A linked cell is its text, an up arrow, the kind, a down arrow and the id: link("p", 6,
        // 5) gives "p↑6↓5".
        const auto link = [&](const QString &text, int kind, quint32 id) {
            return text + up + QString::number(kind) + down + QString::number(id);
        };
        // The leading 4 is the row's kind column. Then come four links that open, a visit (2), a
        // patient (6), a bill (42) and a payment (50), and three that do not: the unknown kind 7,
        // id 0 and the missing patient 99.
        const QStringList cells{QStringLiteral("4"), link("v", 2, 1), link("p", 6, 5), link("b", 42, billId),
                                link("m", 50, paymentId), link("x", 7, 1), link("y", 2, 0), link("z", 6, 99)};
        ReportView view;
        view.reportModel()->loadData(QStringLiteral("K,A,B,C,D,E,F,G\n") + cells.join(QLatin1Char(',')) + QLatin1Char('\n'));
        // Column 0 is no link and is left out. The list is checked right after the loop without a
        // wait, so each call has to return only when its answer has been dealt with.
        for (int column = 1; column <= 7; ++column)
            view.on_this_doubleClicked(view.model()->index(0, column));
        QCOMPARE(opened, (QStringList{"visit 1", "patient 5", QStringLiteral("bill %1 of %2").arg(billId).arg(billPatient),
                                      QStringLiteral("payment %1").arg(paymentId)}));
        // The hooks hold references to this test's locals and are global, so empty ones replace
        // them before the locals are gone.
        ReportHooks::install(ReportHooks());
    }
};

// Widgets need the QApplication that this main creates. The moc file is included after it because
// the Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(TestManagerReports)
#include "tst_managerreports.moc"
