// The manager's statistics page: seven server scripts run for a period, a clinic and a doctor,
// one tab each; the current tab printed or saved as CSV. A run ends when every tab has answered
// or the reports' time limit has passed; answers of an earlier run are dropped.

#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/link/socket.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/print/print.h"
#include "client/src/reports/managerreports.h"
#include "client/src/reports/reportmodels.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerdialog.h"

#include <QDebug>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QSqlQueryModel>
#include <QTimer>
#include <QTreeView>

namespace {

// Runs one server script per statistics tab and keeps track of which answers are still due.
// prepareStatistics must come first: it fills the combo boxes, labels the tabs with their script
// and view, and counts those that remain. A click on the filter button starts a numbered run and
// notes each view as pending; an answer, a missing link or the time limit clears the note and
// loads the model. The model's reset then leads to statisticsLoaded, which tidies the columns and
// ends the run once nothing is pending. Printing and CSV work on the current tab's tree.
struct StatisticsTab
{
    const char *script;
    const char *view;
    // Besides the row kind, the answer's column 1 is a sort key the page does not show.
    bool hidesSortKey;
};

// By the tab's "index".
const StatisticsTab StatisticsTabs[] = {
    {"statistics_visit.php", "statisticsVisits", false},
    {"statistics_treatment.php", "statisticsTreatment", true},
    {"statistics_prosthesis.php", "statisticsProsthesis", false},
    {"statistics_orto.php", "statisticsOrto", true},
    {"statistics_surgery.php", "statisticsSurgery", false},
    {"statistics_xray.php", "statisticsXray", false},
    {"statistics_line.php", "statisticsLine", true},
};
// Must equal the number of rows in StatisticsTabs, since the loops and range checks here rely on
// it before indexing the table.
constexpr int StatisticsTabTotal = 7;

// Gives the text in column 0 of the selected row, while the box itself shows column 1. With no
// selection or no model it gives 0, the same as for the empty row.
QString statisticsComboText(const QComboBox *box)
{
    const int row = box->currentIndex();
    if (row < 0 || !box->model())
        return QStringLiteral("0");
    const QString text = box->model()->index(row, 0).data().toString();
    // The empty first row stands for every clinic or doctor.
    return text.isEmpty() ? QStringLiteral("0") : text;
}

// Integer division groups the months by three: August gives (8 - 1) / 3 * 3 + 1 = 7, so 1 July;
// December gives 10, so 1 October.
QDate quarterStart(const QDate &day)
{
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

} // namespace

void ManagerDialog::prepareStatistics()
{
    ui->dateThisMonth_S->setChecked(true);

    const Data::User user = Socket::user();
    if (Model *cache = Model::instance()) {
        const bool locked = Socket::value("Clinics/locked", Data::FirmLevel, false).toBool();
        // A clinic manager is offered only the user's clinics when the firm has locked them;
        // everyone else gets the full list.
        ui->clinicSelect_S->setModel(locked && user.isClinicManager() ? cache->userClinicsModel() : cache->clinicsComboModel());
        ui->clinicSelect_S->setModelColumn(1);
        const int stored = Socket::value("ManagerDialog/clinicSelect_S", Data::UserLevel, -1).toInt();
        const int rows = ui->clinicSelect_S->model()->rowCount();
        // The stored value is a row number, and the list may have changed since. Row 5 of a list
        // with 3 rows falls back to the first row, and an empty list gets no selection.
        ui->clinicSelect_S->setCurrentIndex(stored >= 0 && stored < rows ? stored : (rows > 0 ? 0 : -1));

        ui->doctorSelect_S->setModel(cache->doctorsComboModel());
        ui->doctorSelect_S->setModelColumn(1);
        // A doctor's own row is preselected by comparing column 0 with the user's id; if it is not
        // found, the selection stays as it was.
        if (user.level() == Data::User::DoctorLevel) {
            QAbstractItemModel *doctors = ui->doctorSelect_S->model();
            for (int row = 0; row < doctors->rowCount(); ++row) {
                if (doctors->index(row, 0).data(Qt::EditRole).toUInt() == user.id()) {
                    ui->doctorSelect_S->setCurrentIndex(row);
                    break;
                }
            }
        }
    }
    ui->debug->setVisible(user.level() & Data::User::AdministratorLevel);

    // Done before any tab is removed, while a tab's position still equals its row in
    // StatisticsTabs. The stored index keeps that link afterwards.
    for (int position = 0; position < ui->statisticTabs->count() && position < StatisticsTabTotal; ++position) {
        QWidget *tab = ui->statisticTabs->widget(position);
        tab->setProperty("script", QString::fromLatin1(StatisticsTabs[position].script));
        tab->setProperty("view", QString::fromLatin1(StatisticsTabs[position].view));
        tab->setProperty("index", position);
    }
    if (specialtiesEnabled()) {
        // Stays empty when the surgery setting is off, so specialty mode then removes every tab.
        QStringList allowed;
        if (Socket::value("Specialtys/NLKirurgia", Data::FirmLevel, false).toBool())
            allowed << QStringLiteral("statisticsVisits") << QStringLiteral("statisticsSurgery") << QStringLiteral("statisticsLine");
        // Goes backwards, because removing a tab shifts the ones after it and a forward loop would
        // skip some.
        for (int position = ui->statisticTabs->count() - 1; position >= 0; --position) {
            if (!allowed.contains(ui->statisticTabs->widget(position)->property("view").toString()))
                ui->statisticTabs->removeTab(position);
        }
    }
    // Counted after the removals; a run is complete when this many tabs have loaded.
    m_statisticsTabCount = ui->statisticTabs->count();
}

// Sets both ends despite the coupling below. Going from May to January, the end moves to 31
// January and drags the start along, and then the start is set to 1 January.
void ManagerDialog::setStatisticsPeriod(const QDate &from, const QDate &to)
{
    // The end first, so that the coupling of the two edits keeps the start chosen here.
    ui->dateTo_S->setDate(to);
    ui->dateFrom_S->setDate(from);
    ui->dateTo_S->setDate(to);
}

// Keeps the start from passing the end by moving the end with it. The two handlers do not chase
// each other: after the move the dates are equal and neither comparison holds.
void ManagerDialog::on_dateFrom_S_dateChanged(const QDate &date)
{
    if (date > ui->dateTo_S->date())
        ui->dateTo_S->setDate(date);
}

void ManagerDialog::on_dateTo_S_dateChanged(const QDate &date)
{
    if (date < ui->dateFrom_S->date())
        ui->dateFrom_S->setDate(date);
}

// The flag is ignored in this and the other period slots, so they act on unchecking as well as on
// checking.
void ManagerDialog::on_dateToday_S_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    setStatisticsPeriod(today, today);
}

void ManagerDialog::on_dateThisMonth_S_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    setStatisticsPeriod(QDate(today.year(), today.month(), 1), today);
}

// From the first day of last month up to today: on 17 March that is 1 February to 17 March.
void ManagerDialog::on_dateFromLast_S_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    const QDate last = today.addMonths(-1);
    setStatisticsPeriod(QDate(last.year(), last.month(), 1), today);
}

void ManagerDialog::on_dateAll_S_toggled(bool)
{
    setStatisticsPeriod(QDate(2000, 1, 1), Socket::dateTime().date());
}

// The end is the first day plus the month's length less one, which follows short months and leap
// years.
void ManagerDialog::on_dateLastMonth_S_toggled(bool)
{
    const QDate last = Socket::dateTime().date().addMonths(-1);
    const QDate first(last.year(), last.month(), 1);
    setStatisticsPeriod(first, first.addDays(first.daysInMonth() - 1));
}

// The four full months before the current one: on 17 March that is 1 November to the last day of
// February.
void ManagerDialog::on_date4Last_S_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    const QDate back = today.addMonths(-4);
    const QDate last = today.addMonths(-1);
    setStatisticsPeriod(QDate(back.year(), back.month(), 1), QDate(last.year(), last.month(), last.daysInMonth()));
}

// Covers the whole quarter, so the end usually lies ahead of today: in August it is 1 July to 30
// September.
void ManagerDialog::on_thisQuarter_toggled(bool)
{
    const QDate start = quarterStart(Socket::dateTime().date());
    setStatisticsPeriod(start, start.addMonths(3).addDays(-1));
}

// Steps back from the start of the current quarter, also across a year's end: in February it gives
// 1 October to 31 December of the year before.
void ManagerDialog::on_lastQuarter_toggled(bool)
{
    const QDate current = quarterStart(Socket::dateTime().date());
    setStatisticsPeriod(current.addMonths(-3), current.addDays(-1));
}

// Takes the tab's present position, not its row in StatisticsTabs; the two differ once tabs have
// been removed. Null for a position without a tab.
QTreeView *ManagerDialog::statisticsView(int position) const
{
    QWidget *tab = ui->statisticTabs->widget(position);
    return tab ? tab->findChild<QTreeView *>(tab->property("view").toString()) : nullptr;
}

Data::Request ManagerDialog::statisticsRequest(int position) const
{
    Data::Request request(Data::RunScriptType, QString());
    // The order is start, end, clinic, doctor. The times added to the dates make both end days
    // count in full.
    request.setParameter(QStringLiteral("params"),
                         QStringList{ui->dateFrom_S->date().toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                                     ui->dateTo_S->date().toString(QStringLiteral("yyyy-MM-dd 23:59:59")),
                                     statisticsComboText(ui->clinicSelect_S), statisticsComboText(ui->doctorSelect_S)});
    // Debug is asked for only on the tab being looked at; the other scripts of the run get 0.
    const bool current = position == ui->statisticTabs->currentIndex();
    request.setParameter(QStringLiteral("debug"),
                         QVariant(current && ui->debug->isChecked() ? QStringLiteral("1") : QStringLiteral("0")));
    if (QWidget *tab = ui->statisticTabs->widget(position))
        request.setParameter(QStringLiteral("script"), QVariant(tab->property("script").toString()));
    return request;
}

// Starts a run over all remaining tabs. The button stays disabled until statisticsLoaded sees the
// last one in.
void ManagerDialog::on_filterButton_S_clicked()
{
    // With no tabs no model would ever reset, and the button disabled below would stay that way.
    if (m_statisticsTabCount == 0)
        return;
    m_statisticsDoneCount = 0;
    if (!m_statisticsBusyLabel) {
        m_statisticsBusyLabel = new QLabel(tr("Koostan statistikat.\nPalun oodake..."), this);
        m_statisticsBusyLabel->setObjectName(QStringLiteral("statisticsBusyLabel"));
        m_statisticsBusyLabel->setStyleSheet(
            QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
        m_statisticsBusyLabel->move(300, 80);
        m_statisticsBusyLabel->setFixedSize(300, 80);
    }
    ui->filterButton_S->setEnabled(false);
    m_statisticsBusyLabel->show();
    m_statisticsBusyLabel->raise();

    // The number is captured by this run's handlers and its timer, so they can tell their own
    // pending entries from those of a later run.
    const int run = ++m_statisticsRun;
    m_statisticsPending.clear();
    Socket *link = Socket::instance();
    for (int position = 0; position < m_statisticsTabCount; ++position) {
        QTreeView *view = statisticsView(position);
        if (!view)
            continue;
        // The table row, not the position: with only visits, surgery and line left, surgery sits
        // at position 1 but has index 4.
        const int index = ui->statisticTabs->widget(position)->property("index").toInt();
        const Data::Request request = statisticsRequest(position);
        qDebug() << "Running" << request.parameter(QStringLiteral("script")).toString() << view->objectName() << index;
        // A model from an earlier run is used again, so its reset is connected just once and each
        // load counts one time.
        auto *model = qobject_cast<ReportsModel *>(view->model());
        if (!model) {
            model = new ReportsModel(view);
            view->setModel(model);
            // In the order of StatisticsTabs, because the stored index picks the slot; a new tab
            // needs an entry in both.
            static void (ManagerDialog::*const loaded[])() = {
                &ManagerDialog::setStatisticsVisit, &ManagerDialog::setStatisticsTreatment, &ManagerDialog::setStatisticsProsthesis,
                &ManagerDialog::setStatisticsOrto,  &ManagerDialog::setStatisticsSurgery,   &ManagerDialog::setStatisticsXray,
                &ManagerDialog::setStatisticsLine};
            connect(model, &QAbstractItemModel::modelReset, this, loaded[qBound(0, index, StatisticsTabTotal - 1)]);
        }
        m_statisticsPending.insert(view, run);
        if (!link) {
            Data::Response failed(request);
            failed.setStatus(Data::StatusFailed);
            // Taken off the list before loading: the load resets the model, and statisticsLoaded
            // ends the run only if it finds nothing pending.
            m_statisticsPending.remove(view);
            model->loadData(failed);
            continue;
        }
        // The view may be gone when the answer arrives; the guarded pointer is then null and the
        // answer is dropped.
        QPointer<QTreeView> guard(view);
        link->send(request, 0).then(this, [this, guard, run](const Data::Response &answer) {
            if (!guard || m_statisticsPending.value(guard, -1) != run)
                return;
            m_statisticsPending.remove(guard);
            if (auto *target = qobject_cast<ReportsModel *>(guard->model()))
                target->loadData(answer);
        });
    }
    // The timer is not stopped when a run ends early. It then finds no entries under its number
    // and does nothing.
    QTimer::singleShot(ManagerReports::currentRunTimeout(), this, [this, run] { statisticsTimedOut(run); });
}

// Loads a failed answer with the timeout text into every view still waiting in this run. That goes
// the same way as a real answer, so the busy label and the button are released too.
void ManagerDialog::statisticsTimedOut(int run)
{
    // The keys are copied out first, since the loop removes entries from the map.
    const QList<QTreeView *> views = m_statisticsPending.keys(run);
    for (QTreeView *view : views) {
        m_statisticsPending.remove(view);
        Data::Response late;
        late.setStatus(Data::StatusFailed);
        late.setData(ManagerReports::timeoutText());
        if (auto *model = qobject_cast<ReportsModel *>(view->model()))
            model->loadData(late);
    }
}

// Called after every model reset with the tab's row in StatisticsTabs. It counts the load, ends
// the run when it was the last, and lays out the columns again for the new contents.
void ManagerDialog::statisticsLoaded(int index)
{
    ++m_statisticsDoneCount;
    // Both tests are needed: the count covers tabs whose requests have not been sent yet, the
    // pending list those still waiting for an answer.
    if (m_statisticsBusyLabel && m_statisticsDoneCount >= m_statisticsTabCount && m_statisticsPending.isEmpty()) {
        m_statisticsBusyLabel->hide();
        ui->filterButton_S->setEnabled(true);
    }
    if (index < 0 || index >= StatisticsTabTotal)
        return;
    auto *view = ui->statisticTabs->findChild<QTreeView *>(QLatin1String(StatisticsTabs[index].view));
    if (!view)
        return;
    view->hideColumn(0);
    if (StatisticsTabs[index].hidesSortKey)
        view->hideColumn(1);
    // Stretching is switched off so that the last column also keeps the width of its contents.
    view->header()->setStretchLastSection(false);
    view->header()->resizeSections(QHeaderView::ResizeToContents);
}

// modelReset tells no receiver which tab it came from, so each tab has a slot that passes on its
// row in StatisticsTabs.
void ManagerDialog::setStatisticsVisit() { statisticsLoaded(0); }
void ManagerDialog::setStatisticsTreatment() { statisticsLoaded(1); }
void ManagerDialog::setStatisticsProsthesis() { statisticsLoaded(2); }
void ManagerDialog::setStatisticsOrto() { statisticsLoaded(3); }
void ManagerDialog::setStatisticsSurgery() { statisticsLoaded(4); }
void ManagerDialog::setStatisticsXray() { statisticsLoaded(5); }
void ManagerDialog::setStatisticsLine() { statisticsLoaded(6); }

// Prints nothing before the tab's first run, as the model is only created then. The title joins
// the tab's text with the dates standing in the two edits at the time of printing.
void ManagerDialog::on_printStatistics_clicked()
{
    QWidget *tab = ui->statisticTabs->currentWidget();
    QTreeView *view = tab ? tab->findChild<QTreeView *>() : nullptr;
    if (!view || !view->model())
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), QStringLiteral("%1 %2 - %3")
                                            .arg(ui->statisticTabs->tabText(ui->statisticTabs->currentIndex()),
                                                 ui->dateFrom_S->date().toString(QStringLiteral("dd.MM.yyyy")),
                                                 ui->dateTo_S->date().toString(QStringLiteral("dd.MM.yyyy"))));
    if (Print *print = Print::instance())
        print->printTable(view, map, Print::UserMode);
}

// Exports the current tab's tree under a file name built from the tab's text; like printing, it
// does nothing until the tab has a model.
void ManagerDialog::on_saveStatistics_clicked()
{
    QWidget *tab = ui->statisticTabs->currentWidget();
    QTreeView *view = tab ? tab->findChild<QTreeView *>() : nullptr;
    if (view && view->model())
        ManagerReports::saveCSV(view, ManagerReports::csvFileName(QStringLiteral("statistika"),
                                                                  ui->statisticTabs->tabText(ui->statisticTabs->currentIndex())));
}
