/*
 * Turns the firm's numbered report settings into tabs, sends a script request for the current tab
 * or for all of them, and fills the tables from the answers. The constructor chooses between
 * opening a tab per permitted report and offering a list whose selection decides which tabs exist.
 * Pressing the filter button enters the running tabs in m_pending under a new run number; an
 * answer, a missing connection or the time-out takes a tab out again, and the last one out ends
 * the busy state. The CSV functions at the end are static, need no widget instance and work on any
 * tree view.
 */
#include "client/src/reports/managerreports.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/modaldialogs.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/tabtitles.h"
#include "client/src/kit/userfiles.h"
#include "client/src/kit/wholefile.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/print.h"
#include "client/src/reports/logdatamodel.h"
#include "client/src/reports/reportmodels.h"
#include "client/src/reports/reportview.h"
#include "data/core/reportrights.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "ui_managerreports.h"

#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDir>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStyle>
#include <QTimer>

namespace {

// Slots are numbered 0 to 49; both the count of used slots and the building of tabs walk this
// range, and unused numbers in between are skipped.
const int SlotCount = 50;
const char *const ClientVersion = "260810";

std::unique_ptr<QIODevice> openSaveFile(const QString &path)
{
    // Written beside and renamed over: a failed export leaves an earlier file whole.
    return std::make_unique<QSaveFile>(path);
}

// One opener for the whole process, because the CSV functions that use it are static. It is handed
// out by reference so that setDeviceOpener() can replace it in place.
ManagerReports::DeviceOpener &deviceOpener()
{
    static ManagerReports::DeviceOpener opener = openSaveFile;
    return opener;
}

// Shared by all instances and read when a run starts, so a change affects later runs and not
// timers already ticking. The starting value is 10 * 60 * 1000 = 600000 ms.
int &runTimeout()
{
    static int ms = 10 * 60 * 1000;
    return ms;
}

QVariant setting(const char *key, Data::SettingLevels level, const QVariant &defaultValue = QVariant())
{
    return Socket::value(QByteArray(key), level, defaultValue);
}

// The slot number is glued straight onto the prefix: "Reports/name" with slot 7 reads
// "Reports/name7" at firm level.
QVariant slotSetting(const char *prefix, int slot, const QVariant &defaultValue = QVariant())
{
    return Socket::value(QByteArray(prefix) + QByteArray::number(slot), Data::FirmLevel, defaultValue);
}

// Stores at user level. Without a Socket instance the value is dropped silently, so callers must
// not rely on it having been kept.
void storeSetting(const char *key, const QVariant &value)
{
    if (Socket *link = Socket::instance())
        link->setValue(QByteArray(key), Data::UserLevel, value);
}

// Returns the key in column 0 of the chosen row, while the combo boxes display column 1. A box
// with no selection or no model gives an empty string.
QString comboText(const QComboBox *box)
{
    const int row = box->currentIndex();
    if (row < 0 || !box->model())
        return QString();
    return box->model()->index(row, 0).data().toString();
}

// Restores a remembered row, which may no longer exist because the model can have shrunk since.
// With 5 rows a stored 12 selects row 0 if fallBackToFirst is set, otherwise nothing (-1); an
// empty model gives -1 in both cases.
void startAt(QComboBox *box, int row, bool fallBackToFirst)
{
    const int rows = box->model() ? box->model()->rowCount() : 0;
    if (row >= 0 && row < rows)
        box->setCurrentIndex(row);
    else
        box->setCurrentIndex(fallBackToFirst && rows > 0 ? 0 : -1);
}

} // namespace

// The order matters: setupUi() connects the on_..._ slots by name, so setting check boxes and
// dates further down already runs those slots. They may therefore use only members that are
// initialised by then or have a default in the class.
ManagerReports::ManagerReports(QWidget *parent) : QWidget(parent), ui(new Ui::ManagerReports)
{
    ui->setupUi(this);
    ui->filterButton_R->setIcon(QIcon(QStringLiteral(":/images/images/document_find_48x48.png")));
    ui->printReports->setIcon(QIcon(QStringLiteral(":/images/images/printer_48x48.png")));
    ui->saveReports->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(ui->patientSelect_R, &SearchPatientEdit::selected, this, &ManagerReports::patientSelectSelected);
    ui->viewReports->hide();

    int used = 0;
    for (int slot = 0; slot < SlotCount; ++slot)
        used += slotSetting("Reports/name", slot).toString().isEmpty() ? 0 : 1;
    // With no report configured the widget stays disabled and the setup stops here, so the combo
    // boxes get no models and the query model pointers remain null.
    if (used == 0) {
        setEnabled(false);
        return;
    }

    const Data::User user = Socket::user();
    ui->debug->setVisible(user.level() & Data::User::AdministratorLevel);
    // m_runAll is set before the check box, whose state change runs on_runAll_stateChanged() and
    // writes the same value back to the settings.
    m_runAll = setting("ManagerDialog/runAll", Data::UserLevel, false).toBool();
    ui->runAll->setChecked(m_runAll);

    m_specialityModel = new QSqlQueryModel(this);
    // The UNION adds a row with an empty key and empty text, which stands for "no filter". It also
    // requires the table to have exactly two columns: the key that is sent and the text that is
    // shown.
    m_specialityModel->setQuery(QStringLiteral("SELECT '','' UNION SELECT * FROM appProfiles"));
    m_profileModel = new QSqlQueryModel(this);
    m_profileModel->setQuery(QStringLiteral("SELECT 0,'' UNION SELECT * FROM appTypes"));
    m_billTypeModel = new QSqlQueryModel(this);
    {
        const QStringList hidden = setting("Bills/hidePayTypes", Data::FirmLevel, QString())
                                       .toString()
                                       .split(QLatin1Char(','), Qt::SkipEmptyParts);
        // Builds one placeholder per hidden code, so "A,B" gives "NOT IN (?,?)" and the codes are
        // bound rather than pasted into the SQL. An empty list takes the statement without the
        // condition.
        QStringList marks;
        for (int i = 0; i < hidden.size(); ++i)
            marks << QStringLiteral("?");
        QSqlQuery query;
        query.prepare(hidden.isEmpty() ? QStringLiteral("SELECT '','' UNION SELECT * FROM payTypes")
                                       : QStringLiteral("SELECT '','' UNION SELECT * FROM payTypes WHERE code NOT IN (%1)")
                                             .arg(marks.join(QLatin1Char(','))));
        for (const QString &code : hidden)
            query.addBindValue(code.trimmed());
        // The model is given a query that has already been executed; setQuery() with a QSqlQuery
        // does not run it.
        query.exec();
        m_billTypeModel->setQuery(query);
    }

    // The change of state runs on_dateThisMonth_R_toggled(), which is what fills the two date
    // edits.
    ui->dateThisMonth_R->setChecked(true);

    ui->profileSelect_R->setModel(m_profileModel);
    ui->profileSelect_R->setModelColumn(1);
    startAt(ui->profileSelect_R, setting("ManagerDialog/profileSelect_R", Data::UserLevel, 0).toInt(), false);
    ui->specialitySelect_R->setModel(m_specialityModel);
    ui->specialitySelect_R->setModelColumn(1);
    startAt(ui->specialitySelect_R, setting("ManagerDialog/specialitySelect_R", Data::UserLevel, 0).toInt(), false);

    Model *cache = Model::instance();
    if (cache) {
        const bool locked = setting("Clinics/locked", Data::FirmLevel, false).toBool();
        // A clinic manager gets the narrower clinic list when the firm has locked its clinics;
        // everyone else gets the full one.
        ui->clinicSelect_R->setModel(locked && user.isClinicManager() ? cache->userClinicsModel() : cache->clinicsComboModel());
        ui->clinicSelect_R->setModelColumn(1);
        startAt(ui->clinicSelect_R, setting("ManagerDialog/clinicSelect_R", Data::UserLevel, 0).toInt(), true);

        ui->doctorSelect_R->setModel(cache->doctorsComboModel());
        ui->doctorSelect_R->setModelColumn(1);
        // A user at doctor level is fixed to the row whose key equals the user's own id, and the
        // box is disabled so that the choice cannot be changed. Other levels start at the first
        // row.
        if (user.level() == Data::User::DoctorLevel) {
            QAbstractItemModel *doctors = ui->doctorSelect_R->model();
            for (int row = 0; row < doctors->rowCount(); ++row) {
                if (doctors->index(row, 0).data(Qt::EditRole).toUInt() == user.id()) {
                    ui->doctorSelect_R->setCurrentIndex(row);
                    break;
                }
            }
            ui->doctorSelect_R->setEnabled(false);
        } else {
            startAt(ui->doctorSelect_R, 0, true);
        }
    }
    ui->billTypeSelect->setModel(m_billTypeModel);
    ui->billTypeSelect->setModelColumn(1);
    startAt(ui->billTypeSelect, setting("ManagerDialog/billTypeSelect", Data::UserLevel, 0).toInt(), false);
    ui->reportDetails->setChecked(setting("ManagerDialog/reportDetails", Data::UserLevel, false).toBool());

    // The count covers all named slots, including those this user may not run. With 8 or fewer,
    // the permitted reports open as tabs at once; from 9 on, the user picks them from the list.
    if (used <= 8) {
        for (int slot = 0; slot < SlotCount; ++slot) {
            const QString title = slotSetting("Reports/name", slot).toString();
            if (!title.isEmpty() && reportAllowed(slot))
                addReportTab(title, slotSetting("Reports/script", slot).toString());
        }
        if (ui->tabReports->count() > 0)
            ui->tabReports->setCurrentIndex(0);
    } else {
        setStyleSheet(QStringLiteral("#tabReports QTabBar::tab { min-width: 150px; min-height: 5ex; } "));
        ui->viewReports->show();
        ui->tabReports->setTabsClosable(true);
        // Connected before the entries are added, because selecting the remembered ones below is
        // what opens their tabs through viewReportsChanged().
        connect(ui->viewReports, &QTreeWidget::itemSelectionChanged, this, &ManagerReports::viewReportsChanged);
        const QStringList last = setting("Reports/lastReports", Data::UserLevel, QStringList()).toStringList();
        for (int slot = 0; slot < SlotCount; ++slot) {
            const QString title = slotSetting("Reports/name", slot).toString();
            if (title.isEmpty() || !reportAllowed(slot))
                continue;
            auto *entry = new QTreeWidgetItem(ui->viewReports, QStringList{title});
            // The script travels with the entry in its WhatsThis role and is copied to the tab
            // when the entry is selected. Running a report reads it from the tab.
            entry->setData(0, Qt::WhatsThisRole, slotSetting("Reports/script", slot).toString());
            if (last.contains(title)) {
                ui->viewReports->setCurrentItem(entry);
                entry->setSelected(true);
            }
        }
    }
    connect(ui->tabReports, &QTabWidget::tabCloseRequested, this, &ManagerReports::tabClosed);
    updateButtons();
    fitTabTitles();
    m_maxYears = setting("Bills/filterMaxPeriod", Data::FirmLevel, 2).toInt();
}

ManagerReports::~ManagerReports() = default;

// Missing right settings count as 0; the decision itself is made by Data::reportAllowed() from the
// two rights and the user's level.
bool ManagerReports::reportAllowed(int slot) const
{
    return Data::reportAllowed(slotSetting("Reports/rightr", slot, 0).toInt(), slotSetting("Reports/rightd", slot, 0).toInt(),
                         Socket::user().level());
}

void ManagerReports::fitTabTitles()
{
    // A list's closable tabs keep the list's least width.
    const QString sheet = TabTitles::chosenBoldSheet(ui->tabReports, 10.5, ui->tabReports->tabsClosable() ? 150 : 0);
    // Assigning a style sheet makes Qt restyle the tab widget, so an unchanged sheet is not set
    // again.
    if (sheet != ui->tabReports->styleSheet())
        ui->tabReports->setStyleSheet(sheet);
}

void ManagerReports::addReportTab(const QString &title, const QString &script)
{
    auto *view = new ReportView(ui->tabReports);
    const int index = ui->tabReports->addTab(view, title);
    // The tab's WhatsThis text holds the script setting, which on_filterButton_R_clicked() sends
    // as the "script" parameter. Overwriting it with help text would change what is run.
    ui->tabReports->setTabWhatsThis(index, script);
    ++m_reportCount;
}

QList<ReportView *> ManagerReports::reportViews() const
{
    QList<ReportView *> views;
    for (int i = 0; i < ui->tabReports->count(); ++i) {
        if (auto *view = qobject_cast<ReportView *>(ui->tabReports->widget(i)))
            views << view;
    }
    return views;
}

// The filter button additionally waits for m_pending to be empty, so that no second run starts
// while tabs still wait. Printing and saving stay possible meanwhile.
void ManagerReports::updateButtons()
{
    const bool any = m_reportCount > 0;
    ui->filterButton_R->setEnabled(any && m_pending.isEmpty());
    ui->printReports->setEnabled(any);
    ui->saveReports->setEnabled(any);
}

// ---- period ----

void ManagerReports::setPeriod(const QDate &from, const QDate &to)
{
    // The end first, so that the coupling of the two edits keeps the start chosen here.
    ui->dateTo_R->setDate(to);
    // Setting the end may have pulled the start down with it, so the start is set afterwards. From
    // March to 1-15 May: the end goes to 15 May, then the start to 1 May, and neither step
    // disturbs the other.
    ui->dateFrom_R->setDate(from);
    // Changes nothing while from is not after to. If it were, the line above would have pushed the
    // end up to from; this puts it back, and the start follows down to the same day.
    ui->dateTo_R->setDate(to);
}

void ManagerReports::on_dateFrom_R_dateChanged(const QDate &date)
{
    // Keeps start <= end by moving the other edit. The two handlers cannot chase each other: after
    // the move both dates are equal, and neither condition holds any more.
    if (date > ui->dateTo_R->date())
        ui->dateTo_R->setDate(date);
}

void ManagerReports::on_dateTo_R_dateChanged(const QDate &date)
{
    if (date < ui->dateFrom_R->date())
        ui->dateFrom_R->setDate(date);
}

void ManagerReports::on_dateAll_R_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    ui->dateTo_R->setDate(today);
    // Goes back 366 days per permitted year, 732 days for 2 years. The check before a run allows
    // 367 per year, here 734, so this period passes it without a patient.
    ui->dateFrom_R->setDate(ui->dateTo_R->date().addDays(-366 * m_maxYears));
}

void ManagerReports::on_dateToday_R_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    setPeriod(today, today);
}

void ManagerReports::on_dateYesterday_R_toggled(bool)
{
    const QDate yesterday = Socket::dateTime().date().addDays(-1);
    setPeriod(yesterday, yesterday);
}

void ManagerReports::on_dateThisMonth_R_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    setPeriod(QDate(today.year(), today.month(), 1), today);
}

void ManagerReports::on_dateFromLast_R_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    const QDate last = today.addMonths(-1);
    // Runs from the first day of the previous month up to today. On 31 March, addMonths(-1) is
    // clamped to the end of February, and the period is 1 February to 31 March.
    setPeriod(QDate(last.year(), last.month(), 1), today);
}

void ManagerReports::on_dateLastMonth_R_toggled(bool)
{
    const QDate last = Socket::dateTime().date().addMonths(-1);
    const QDate first(last.year(), last.month(), 1);
    // The whole previous month, across a year change too: on 15 January first is 1 December, and
    // 31 - 1 = 30 days later is 31 December.
    setPeriod(first, first.addDays(first.daysInMonth() - 1));
}

void ManagerReports::on_date4Last_R_toggled(bool)
{
    const QDate today = Socket::dateTime().date();
    const QDate back = today.addMonths(-4);
    const QDate last = today.addMonths(-1);
    // Four whole months without the current one. On 20 May, back falls in January and last in
    // April, giving 1 January to 30 April.
    setPeriod(QDate(back.year(), back.month(), 1), QDate(last.year(), last.month(), last.daysInMonth()));
}

// ---- running ----

QString ManagerReports::patientIdText() const
{
    // The text decides first: once the field is cleared, no patient is sent even if the edit still
    // holds one. An id of 0 counts as no patient as well.
    if (ui->patientSelect_R->text().isEmpty())
        return QString();
    const quint32 id = ui->patientSelect_R->patient().id();
    return id != 0 ? QString::number(id) : QString();
}

void ManagerReports::setRunTimeout(int ms) { runTimeout() = ms; }

int ManagerReports::currentRunTimeout() { return runTimeout(); }

QString ManagerReports::timeoutText() { return tr("Server ei vastanud õigeaegselt."); }

void ManagerReports::on_filterButton_R_clicked()
{
    if (ui->tabReports->count() == 0)
        return;
    m_finishedCount = 0;
    const QString patient = patientIdText();
    // A chosen patient lifts the limit on the period. Without one, more than 367 * m_maxYears days
    // is refused, and this happens before anything is disabled, logged or sent.
    if (patient.isEmpty() && ui->dateFrom_R->date().daysTo(ui->dateTo_R->date()) > 367 * m_maxYears) {
        Notifier::warning(this, tr("Filtreerimine"),
                          tr("Kui patsient ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui %1 aasta(t)!")
                              .arg(m_maxYears));
        return;
    }
    // Created on the first run and reused afterwards; completed() merely hides it. The widget is
    // its parent and deletes it.
    if (!m_busyLabel) {
        m_busyLabel = new QLabel(tr("Koostan raporteid.\nPalun oodake..."), this);
        m_busyLabel->setObjectName(QStringLiteral("busyLabel"));
        m_busyLabel->setStyleSheet(QStringLiteral("background: white; border: 1px solid gray; font-size: 14px; padding-left: 20px;"));
        m_busyLabel->setFixedSize(300, 80);
    }
    ui->filterButton_R->setEnabled(false);
    m_busyLabel->show();
    m_busyLabel->raise();

    // The values carry no names, so their position alone tells them apart; inserting or reordering
    // one shifts the meaning of the rest. The clock digits in the date formats are copied
    // literally, so the period covers the last day up to 23:59:59. The combo boxes contribute
    // their keys, not the texts shown.
    const QStringList params{ui->dateFrom_R->date().toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                             ui->dateTo_R->date().toString(QStringLiteral("yyyy-MM-dd 23:59:59")),
                             comboText(ui->clinicSelect_R),
                             comboText(ui->doctorSelect_R),
                             patient,
                             comboText(ui->specialitySelect_R),
                             comboText(ui->profileSelect_R),
                             comboText(ui->billTypeSelect),
                             ui->reportDetails->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                             ui->filterInput->toPlainText()};
    Data::Request request(Data::RunScriptType, QString());
    request.setParameter(QStringLiteral("params"), params);
    writeReportLog(QStringLiteral("Arved (Raportid)"), QJsonObject{{QStringLiteral("params"), QJsonArray::fromStringList(params)}});

    // A fresh number per run lets answered() and runTimedOut() tell this run's tabs from those of
    // an earlier one.
    const int run = ++m_run;
    Socket *link = Socket::instance();
    QStringList titles;
    QList<QPair<ReportView *, Data::Request>> sends;
    const int current = ui->tabReports->currentIndex();
    // One request object serves all tabs, so a parameter set for one tab carries over to the next.
    // With three tabs and the middle one current, the first is sent without "debug", the second
    // with the check box's value, and the third with "0" to undo it.
    for (int i = 0; i < ui->tabReports->count(); ++i) {
        const bool runs = m_runAll || i == current;
        // Removes the check mark of the previous run; completed() sets it again when this tab is
        // done.
        if (runs)
            ui->tabReports->setTabIcon(i, QIcon());
        auto *view = qobject_cast<ReportView *>(ui->tabReports->widget(i));
        if (!view)
            continue;
        // Titles are collected for tabs that do not run as well, since the stored list records
        // which reports are open, and list mode selects them again from it.
        titles << ui->tabReports->tabText(i);
        if (!runs)
            continue;
        // Variants: the text setter would leave out "0" and an empty script.
        if (i == current)
            request.setParameter(QStringLiteral("debug"), QVariant(ui->debug->isChecked() ? QStringLiteral("1") : QStringLiteral("0")));
        else if (request.parameters().contains(QStringLiteral("debug")))
            request.setParameter(QStringLiteral("debug"), QVariant(QStringLiteral("0")));
        request.setParameter(QStringLiteral("clientVer"), QVariant(QString::fromLatin1(ClientVersion)));
        request.setParameter(QStringLiteral("script"), QVariant(ui->tabReports->tabWhatsThis(i)));
        m_pending.insert(view, run);
        sends.append({view, request});
        // Comes after the append, so the copy in sends keeps its own hash and the next tab's
        // request gets a new one.
        request.setHash(Data::Request::generateHash());
    }
    // Sent once every report is marked pending: an answer that is there at once must not find
    // the others unmarked and end the run early.
    for (const auto &send : qAsConst(sends)) {
        if (link) {
            // The tab can be closed and its view deleted before the answer arrives; the guard is
            // null then and the answer is ignored.
            QPointer<ReportView> guard(send.first);
            link->send(send.second, 0).then(this, [this, guard, run](const Data::Response &answer) {
                if (guard)
                    answered(guard, run, answer);
            });
        } else {
            // Without a connection the tab receives a failed response built here and takes the
            // normal path through answered(), so m_pending still empties and the busy label goes
            // away.
            Data::Response failed(send.second);
            failed.setStatus(Data::StatusFailed);
            answered(send.first, run, failed);
        }
    }
    // The timer is not cancelled when the run ends early. It carries its run number, so it finds
    // no tabs left then and does nothing, even if a newer run is under way.
    QTimer::singleShot(runTimeout(), this, [this, run] { runTimedOut(run); });
    storeSetting("Reports/lastReports", titles);
}

void ManagerReports::answered(ReportView *view, int run, const Data::Response &answer)
{
    // Drops an answer that comes after the time-out or belongs to an earlier run. A view that is
    // not waiting yields -1, which no run number equals because they start at 1.
    if (m_pending.value(view, -1) != run)
        return;
    // Removed before completed() is called, which takes an empty m_pending as the sign that the
    // last report is done.
    m_pending.remove(view);
    view->reportModel()->loadData(answer);
    completed(view);
}

void ManagerReports::runTimedOut(int run)
{
    // keys() returns a separate list, so removing entries inside the loop does not disturb it. The
    // pointers are still valid because views are taken out of m_pending before they are deleted.
    const QList<ReportView *> views = m_pending.keys(run);
    for (ReportView *view : views) {
        m_pending.remove(view);
        // The late tab gets a failed response with the time-out text as its data, so the model
        // loads it the same way as a server answer.
        Data::Response late;
        late.setStatus(Data::StatusFailed);
        late.setData(timeoutText());
        view->reportModel()->loadData(late);
        completed(view);
    }
}

void ManagerReports::completed(ReportView *view)
{
    ++m_finishedCount;
    // The label disappears with the last waiting tab, and updateButtons() then enables the filter
    // button again.
    if (m_busyLabel && m_pending.isEmpty()) {
        m_busyLabel->hide();
        updateButtons();
    }
    const int index = ui->tabReports->indexOf(view);
    if (index >= 0) {
        // The icon takes room in the tab, so the titles are fitted again after it is set.
        ui->tabReports->setTabIcon(index, QIcon(QStringLiteral(":/images/images/check_16x16.png")));
        fitTabTitles();
    }
    // Applied after each load. Hiding column 0 also keeps it out of the CSV, since csvText() skips
    // hidden columns.
    view->hideColumn(0);
    view->header()->setStretchLastSection(false);
    view->header()->resizeSections(QHeaderView::ResizeToContents);
}

// ---- list mode ----

void ManagerReports::viewReportsChanged()
{
    // Brings the tabs into line with the selection: tabs without a selected entry go first, then
    // missing ones are added. Tabs that stay selected are left alone, so their loaded tables
    // survive. Entry and tab are matched by title.
    const QList<QTreeWidgetItem *> selected = ui->viewReports->selectedItems();
    const auto removeTab = [this](int index) {
        QWidget *page = ui->tabReports->widget(index);
        // Must come before the delete, or m_pending would keep a dangling pointer that the
        // time-out later uses.
        m_pending.remove(qobject_cast<ReportView *>(page));
        ui->tabReports->removeTab(index);
        // removeTab() takes the page out of the tab widget but does not delete it.
        delete page;
    };
    if (selected.isEmpty()) {
        while (ui->tabReports->count() > 0)
            removeTab(0);
    } else {
        // Goes from the last tab to the first, because removing one shifts the indexes of those
        // after it.
        for (int i = ui->tabReports->count() - 1; i >= 0; --i) {
            const QList<QTreeWidgetItem *> entries = ui->viewReports->findItems(ui->tabReports->tabText(i), Qt::MatchExactly);
            if (!entries.isEmpty() && entries.first()->isSelected())
                continue;
            removeTab(i);
            // NoUpdate moves the current item without touching the selection; a changed selection
            // would call this slot again from within its own loop.
            if (!entries.isEmpty())
                ui->viewReports->setCurrentItem(entries.first(), 0, QItemSelectionModel::NoUpdate);
        }
        for (QTreeWidgetItem *entry : selected) {
            bool present = false;
            for (int i = 0; i < ui->tabReports->count() && !present; ++i)
                present = ui->tabReports->tabText(i) == entry->text(0);
            if (!present) {
                auto *view = new ReportView(ui->tabReports);
                const int index = ui->tabReports->addTab(view, entry->text(0));
                ui->tabReports->setTabWhatsThis(index, entry->data(0, Qt::WhatsThisRole).toString());
            }
        }
    }
    // Tabs are added here without addReportTab(), so the count is taken afresh from the tab
    // widget.
    m_reportCount = ui->tabReports->count();
    fitTabTitles();
    updateButtons();
}

void ManagerReports::tabClosed(int index)
{
    // Read before the tab is removed, because the title is needed afterwards to find the list
    // entry.
    const QString title = ui->tabReports->tabText(index);
    QWidget *page = ui->tabReports->widget(index);
    m_pending.remove(qobject_cast<ReportView *>(page));
    ui->tabReports->removeTab(index);
    delete page;
    // Tells list mode from plain tabs: the list is hidden explicitly in the constructor and shown
    // only for the larger number of reports. isVisibleTo() gives the right answer even while this
    // widget itself is not on screen.
    if (ui->viewReports->isVisibleTo(this)) {
        const QList<QTreeWidgetItem *> entries = ui->viewReports->findItems(title, Qt::MatchExactly);
        if (!entries.isEmpty()) {
            ui->viewReports->setCurrentItem(entries.first(), 0, QItemSelectionModel::NoUpdate);
            // Deselecting runs viewReportsChanged(). The tab is gone by then, so that slot does
            // not remove it a second time.
            entries.first()->setSelected(false);
        }
    }
    m_reportCount = ui->tabReports->count();
    updateButtons();
}

// ---- printing, saving, closing ----

void ManagerReports::on_printReports_clicked()
{
    auto *view = qobject_cast<ReportView *>(ui->tabReports->currentWidget());
    if (!view)
        return;
    QVariantMap map;
    map.insert(QStringLiteral("title"), QStringLiteral("%1 %2 - %3")
                                            .arg(ui->tabReports->tabText(ui->tabReports->currentIndex()),
                                                 ui->dateFrom_R->date().toString(QStringLiteral("dd.MM.yyyy")),
                                                 ui->dateTo_R->date().toString(QStringLiteral("dd.MM.yyyy"))));
    QStringList parts;
    // An empty key converts to 0, which means no filter, and the second title line leaves that
    // part out. The doctor below is handled alike.
    const uint clinic = comboText(ui->clinicSelect_R).toUInt();
    if (clinic != 0)
        parts << tr("Kliinik: %1").arg(ClinicListModel::clinicName(quint16(clinic)));
    const uint doctor = comboText(ui->doctorSelect_R).toUInt();
    if (doctor != 0)
        parts << tr("Raviarst: %1").arg(Model::doctor(quint16(doctor), false).displayName(false));
    const QString patient = patientIdText();
    if (!patient.isEmpty() && Model::instance())
        parts << tr("Patsient: %1").arg(Model::instance()->patientListModel()->patient(patient.toUInt(), 2).fullName(false));
    if (!parts.isEmpty())
        map.insert(QStringLiteral("title2"), parts.join(QStringLiteral(", ")));
    if (Print *print = Print::instance())
        print->printTable(view, map, Print::UserMode);
}

void ManagerReports::on_saveReports_clicked()
{
    if (auto *view = qobject_cast<ReportView *>(ui->tabReports->currentWidget()))
        saveCSV(view, csvFileName(tr("aruanne"), ui->tabReports->tabText(ui->tabReports->currentIndex())));
}

void ManagerReports::patientSelectSelected(const Data::Patient &patient)
{
    ui->patientSelect_R->setText(QStringLiteral("%1 %2").arg(patient.lastName(), patient.firstName()));
}

void ManagerReports::on_runAll_stateChanged(int state)
{
    // Qt reports 0 for an unchecked box, so any other state means that all tabs run.
    m_runAll = state != 0;
    storeSetting("ManagerDialog/runAll", m_runAll);
}

void ManagerReports::closeEvent(QCloseEvent *event)
{
    // Row numbers are stored, not keys. The constructor passes them through startAt(), which copes
    // with rows that no longer exist.
    storeSetting("ManagerDialog/clinicSelect_R", ui->clinicSelect_R->currentIndex());
    storeSetting("ManagerDialog/doctorSelect_R", ui->doctorSelect_R->currentIndex());
    storeSetting("ManagerDialog/profileSelect_R", ui->profileSelect_R->currentIndex());
    storeSetting("ManagerDialog/specialitySelect_R", ui->specialitySelect_R->currentIndex());
    storeSetting("ManagerDialog/patientSelect_R", ui->patientSelect_R->text());
    storeSetting("ManagerDialog/billTypeSelect", ui->billTypeSelect->currentIndex());
    storeSetting("ManagerDialog/reportDetails", ui->reportDetails->isChecked());
    event->accept();
}

// ---- CSV ----

void ManagerReports::setDeviceOpener(const DeviceOpener &opener)
{
    // An empty function brings back the default that writes through QSaveFile.
    deviceOpener() = opener ? opener : DeviceOpener(openSaveFile);
}

QString ManagerReports::csvCell(const QString &text)
{
    QString cell = text;
    bool ok = false;
    const double value = QLocale::c().toDouble(cell, &ok);
    const bool number = ok;
    // Numbers get a decimal comma: "12.50" becomes "12,50". "0.00" is named separately because its
    // value is 0. A date such as "01.02.2025" does not parse as a number and keeps its dots.
    if (cell == QLatin1String("0.00") || (ok && value != 0))
        cell.replace(QLatin1Char('.'), QLatin1Char(','));
    // A spreadsheet would run a text that starts like a formula.
    if (!number && !cell.isEmpty()
        && (cell.at(0) == QLatin1Char('=') || cell.at(0) == QLatin1Char('+') || cell.at(0) == QLatin1Char('-')
            || cell.at(0) == QLatin1Char('@')))
        cell.prepend(QLatin1Char('\''));
    // Quoting comes last, so that an added apostrophe ends up inside the quotes: "=1;2" is written
    // as "'=1;2" with the double quotes as part of the cell.
    if (cell.contains(QLatin1Char(';')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\n'))
        || cell.contains(QLatin1Char('\r'))) {
        // Inner quotes are doubled before the outer pair is added; the other way round the outer
        // pair would be doubled too.
        cell.replace(QLatin1String("\""), QLatin1String("\"\""));
        cell = QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

std::unique_ptr<QIODevice> ManagerReports::openFile(const QString &path)
{
    return deviceOpener()(path);
}

QByteArray ManagerReports::csvText(QTreeView *view, int *rows)
{
    QAbstractItemModel *model = view ? view->model() : nullptr;
    if (rows)
        *rows = 0;
    if (!model)
        return QByteArray();
    QString text;
    const QModelIndex root;
    const int columns = model->columnCount(root);
    // Settled once, so the header and all rows use the same columns in the same order. A separator
    // follows every cell, the last included: two columns give "A;B;".
    QVector<int> shown;
    for (int c = 0; c < columns; ++c) {
        if (!view->isColumnHidden(c))
            shown << c;
    }
    for (int c : qAsConst(shown))
        text += csvCell(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + QLatin1Char(';');
    text += QLatin1Char('\n');
    // Models may load rows in portions, as QSqlQueryModel does, and rowCount() counts just those
    // loaded. Without this loop a long list would be cut off.
    while (model->canFetchMore(root))
        model->fetchMore(root);
    int written = 0;
    const auto writeRow = [&](int row, const QModelIndex &parent) {
        for (int c : qAsConst(shown))
            text += csvCell(model->index(row, c, parent).data(Qt::DisplayRole).toString()) + QLatin1Char(';');
        text += QLatin1Char('\n');
        ++written;
    };
    const int count = model->rowCount(root);
    for (int r = 0; r < count; ++r) {
        // Skipping a hidden row skips its children with it.
        if (view->isRowHidden(r, root))
            continue;
        writeRow(r, root);
        // Children are looked up under column 0, even when that column is hidden, since tree
        // models attach them there.
        const QModelIndex parent = model->index(r, 0, root);
        if (!model->hasChildren(parent))
            continue;
        while (model->canFetchMore(parent))
            model->fetchMore(parent);
        const int children = model->rowCount(parent);
        for (int k = 0; k < children; ++k) {
            if (!view->isRowHidden(k, parent))
                writeRow(k, parent);
        }
    }
    // Counts top-level rows and children together, without the header line.
    if (rows)
        *rows = written;
    return text.toUtf8();
}

// error must point to a string, as it is written without a check on failure. The device may be
// handed over open or closed.
bool ManagerReports::writeCsv(QIODevice *device, const QByteArray &text, QString *error)
{
    const QByteArray bom("\xEF\xBB\xBF");
    if (!device->isOpen() && !device->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = UserFiles::failureReason(device);
        return false;
    }
    // A device may take part of a write; what it refuses at last is the failure.
    const auto writeAll = [device](const QByteArray &bytes) {
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 written = device->write(bytes.constData() + done, bytes.size() - done);
            // Stopping at 0 as well as at a negative result keeps a device that accepts nothing
            // from looping forever.
            if (written <= 0)
                return false;
            done += written;
        }
        return true;
    };
    if (!writeAll(bom) || !writeAll(text)) {
        *error = UserFiles::failureReason(device);
        return false;
    }
    // QSaveFile puts its content at the target path only on commit, and a failure there counts as
    // a failed save. After the earlier failure returns no commit happens, so the existing file
    // stays as it was.
    if (auto *file = qobject_cast<QSaveFile *>(device)) {
        if (!WholeFile::commit(*file, error))
            return false;
    } else {
        device->close();
    }
    return true;
}

QString ManagerReports::csvFileName(const QString &kind, const QString &title)
{
    QStringList words{kind};
    static const QRegularExpression between(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption);
    // "&" is removed rather than treated as a gap, so "Ar&ved 2/3" with the kind "aruanne" gives
    // "aruanne-arved-2-3.csv". Letters such as "õ" stay in their words thanks to the Unicode
    // option, and an empty title leaves just the kind.
    words << title.toLower().remove(QLatin1Char('&')).split(between, Qt::SkipEmptyParts);
    return words.join(QLatin1Char('-')) + QStringLiteral(".csv");
}

void ManagerReports::saveCSV(QTreeView *view, const QString &fileName)
{
    if (!view || !view->model())
        return;
    int rows = 0;
    // Taken before the dialog opens, so the file holds the table as it was when saving was asked
    // for.
    const QByteArray text = csvText(view, &rows);
    // The folder of the last file saved, with this list's own name.
    const QString start = UserFiles::offeredPath(setting("Reports/saveFile", Data::UserLevel, QString()).toString(), fileName);
    const QString path = ModalDialogs::saveFileName(nullptr, tr("Salvesta fail"), start, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    std::unique_ptr<QIODevice> device = deviceOpener()(path);
    QString error;
    // A null device and a failed write share one warning; the null case has no reason of its own
    // and gets one here. Nothing is remembered or logged for a failed save.
    if (!device || !writeCsv(device.get(), text, &error)) {
        if (!device)
            error = tr("faili ei saa avada");
        Notifier::warning(view, tr("Salvesta fail"), tr("Faili salvestamine ebaõnnestus: %1").arg(error));
        return;
    }
    storeSetting("Reports/saveFile", path);
    QJsonArray titles;
    QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        if (!view->isColumnHidden(c))
            titles << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // The hash must cover the same bytes that writeCsv() wrote, so the byte-order mark is put in
    // front again before hashing. Changing the mark in one place means changing it in both.
    QByteArray file("\xEF\xBB\xBF");
    file += text;
    writeReportLog(QStringLiteral("Salvesta CSV"),
             QJsonObject{{QStringLiteral("titles"), titles},
                         {QStringLiteral("rows"), rows},
                         {QStringLiteral("sha256"),
                          QString::fromLatin1(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex())}});
}
