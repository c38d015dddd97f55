/*
 * Drives the window that lists e-health documents by state, and the log of exchanges beside them.
 * One filtering sends two requests under one load number; their answers fill the four state lists
 * and the log independently, and an answer of an earlier filtering is dropped. Confirming and the
 * context menus then work from the keys the loaded rows carry in column 0. Hooks, replacement
 * runners, time limits and the documents folder are kept once per process and shared by all
 * windows. Documents opened in the browser are written to files that go with their window or, at
 * the latest, when the application quits.
 */
#include "client/src/ehealth/etervislist.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/cache/tempfolder.h"
#include "client/src/ehealth/etervisresourcesettingsdialog.h"
#include "client/src/ehealth/etervissettings.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/xteeresults.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/patients/searchpatient.h"
#include "client/src/print/print.h"
#include "client/src/reports/reportmodels.h"
#include "client/src/reports/reportview.h"
#include "data/core/enumtexts.h"
#include "data/core/stringmap.h"
#include "data/records/etervis.h"
#include "data/records/healthfund.h"
#include "data/records/rights.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_etervislist.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryFile>
#include <QUrl>
#include "client/src/kit/wiring.h"

namespace {

// A static inside a function, as in the accessors below, is built on the first call, so it is
// ready however early that call comes. The reference returned lets the setters write the very
// value that the windows read.
EtervisList::Hooks &etervisHooks()
{
    static EtervisList::Hooks hooks;
    return hooks;
}

EtervisList::MenuRun &etervisMenuRun()
{
    static EtervisList::MenuRun run;
    return run;
}

EtervisList::DialogRun &etervisDialogRun()
{
    static EtervisList::DialogRun run;
    return run;
}

EtervisList::PatientChoice &etervisPatientChoice()
{
    static EtervisList::PatientChoice choice;
    return choice;
}

int &etervisLoadTimeout()
{
    static int ms = EtervisList::LoadTimeoutMs;
    return ms;
}

int &etervisConfirmTimeout()
{
    static int ms = EtervisList::ConfirmTimeoutMs;
    return ms;
}

QString &etervisFolder()
{
    static QString folder;
    return folder;
}

bool &etervisFolderGiven()
{
    static bool given = false;
    return given;
}

// Every document any window wrote, so that those still there go at exit.
QSet<QString> &etervisFiles()
{
    static QSet<QString> files;
    static bool hooked = false;
    // Hooked up once, and only when an application object exists; a call made before that leaves
    // the flag unset, so a later call tries again. The flag is set before connecting, and the
    // handler's own calls of this function find it set and do not connect a second time.
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] {
            for (const QString &file : etervisFiles())
                QFile::remove(file);
            etervisFiles().clear();
        });
    }
    return files;
}

// A folder given from outside is used only while it exists; otherwise the result is empty, with no
// fall-back to the temporary folder, and recieveEDoc() then writes nothing. Without a given folder
// one is prepared on first use, and prepared again if it has vanished since.
QString etervisDocumentsFolder()
{
    QString &folder = etervisFolder();
    if (etervisFolderGiven())
        return QFileInfo(folder).isDir() ? folder : QString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // Windows sets USERNAME, Unix systems USER. The name in the folder's name keeps users who
        // share one temporary directory apart.
        QString user = qEnvironmentVariable("USERNAME");
        if (user.isEmpty())
            user = qEnvironmentVariable("USER");
        folder = prepareTemporaryFolder(QDir::tempPath(), user + QStringLiteral("-etervis"));
    }
    return folder;
}

// Gives the entry picked, or null when the menu is dismissed. A runner set with setMenuRun() takes
// the place of showing the menu, so callers must go through here rather than call exec()
// themselves.
QAction *runEtervisMenu(QMenu *menu, const QPoint &at)
{
    if (etervisMenuRun())
        return etervisMenuRun()(menu, at);
    return menu->exec(at);
}

int runEtervisDialog(QDialog *dialog)
{
    if (etervisDialogRun())
        return etervisDialogRun()(dialog);
    return dialog->exec();
}

// The first period and the period links all take the day from here, so they agree on one clock.
QDate etervisToday()
{
    return Socket::dateTime().date();
}

// Only an ID-card, Mobile-ID or Smart-ID session may ask the national services for a person.
bool etervisCardSession()
{
    const XteeSession &session = XteeSession::installed();
    // An authType installed in XteeSession goes before the method of the socket's own login.
    const int method = session.authType ? session.authType() : Socket::authType();
    return method != Data::NoAuthMethod && method != Data::PasswordAuthMethod;
}

// The order is that of the tabs and of the keys "0" to "3" in the lists' answer. The macro only
// marks the texts for translation; loadData() translates them with tr() when it titles a tab, and
// %1 becomes the number of rows.
const char *const EtervisTabTitles[] = {
    QT_TRANSLATE_NOOP("EtervisList", "Kinnitamata (%1)"),
    QT_TRANSLATE_NOOP("EtervisList", "Edastamisel (%1)"),
    QT_TRANSLATE_NOOP("EtervisList", "Edastatud (%1)"),
    QT_TRANSLATE_NOOP("EtervisList", "Vigased (%1)"),
};

} // namespace

// The area's pictures live in a static library: they are there only once registered.
static void etervisListResources() { Q_INIT_RESOURCE(ehealth); }

// The whole set is replaced, not merged: a hook left empty here takes an earlier one away. Windows
// already built keep the state of their health record button, which is set in the constructor.
void EtervisList::install(const Hooks &hooks)
{
    etervisHooks() = hooks;
}

const EtervisList::Hooks &EtervisList::installed()
{
    return etervisHooks();
}

void EtervisList::setMenuRun(const MenuRun &run) { etervisMenuRun() = run; }

void EtervisList::setDialogRun(const DialogRun &run) { etervisDialogRun() = run; }

void EtervisList::setPatientChoice(const PatientChoice &choice) { etervisPatientChoice() = choice; }

// Zero or less brings the default back: setTimeouts(0, 5000) loads with LoadTimeoutMs and confirms
// with 5000 ms. Requests already sent keep the limit they were sent with.
void EtervisList::setTimeouts(int loadMs, int confirmMs)
{
    etervisLoadTimeout() = loadMs > 0 ? loadMs : LoadTimeoutMs;
    etervisConfirmTimeout() = confirmMs > 0 ? confirmMs : ConfirmTimeoutMs;
}

// An empty name ends the use of a given folder; as the stored name is then empty too, the next
// document has the temporary folder prepared afresh.
void EtervisList::setTemporaryFolder(const QString &folder)
{
    etervisFolder() = folder;
    etervisFolderGiven() = !folder.isEmpty();
}

EtervisList::EtervisList(QWidget *parent) : PersistentDialog(parent), ui(new Ui::EtervisList)
{
    // Registered before setupUi(), so that picture paths resolve when widgets are built.
    // Q_INIT_RESOURCE does not work inside a namespace, which is why its wrapper stands outside
    // the unnamed one.
    etervisListResources();
    ui->setupUi(this);
    setObjectName(QStringLiteral("EtervisList"));
    ui->tabEtervis->setCurrentIndex(0);
    const QDate today = etervisToday();
    ui->dateFrom->setDate(QDate(today.year(), today.month(), 1));
    ui->dateTo->setDate(today);

    const Data::User user = Socket::user();
    if (Model *cache = Model::instance()) {
        // With the clinics locked for the firm, a clinic manager picks among the user's clinics
        // only; everyone else gets the full list. The casts give both branches one type. Column 1
        // is what the combo shows, while comboValue() reads the id from column 0.
        const bool ownClinics = Socket::value("Clinics/locked", Data::FirmLevel, false).toBool() && user.isClinicManager();
        ui->clinicSelect->setModel(ownClinics ? static_cast<QAbstractItemModel *>(cache->userClinicsModel())
                                              : static_cast<QAbstractItemModel *>(cache->clinicsComboModel()));
        ui->clinicSelect->setModelColumn(1);
        ui->doctorSelect->setModel(cache->doctorsComboModel());
        ui->doctorSelect->setModelColumn(1);
    }
    // What was saved is a row number, not a clinic id, so it is checked against the rows there are
    // now: a saved 7 in a list of 5 becomes row 0. The models must be set before this, or the
    // count would be wrong.
    const int clinicRow = Socket::value("EtervisList/clinicSelect", Data::UserLevel, 0).toInt();
    ui->clinicSelect->setCurrentIndex(clinicRow >= 0 && clinicRow < ui->clinicSelect->count() ? clinicRow : 0);
    if (Data::Rights::seesOnlyOwnEhealthDocuments(Data::Rights::writerOf(user))) {
        QAbstractItemModel *doctors = ui->doctorSelect->model();
        // For a user limited to own documents the saved doctor row is not restored. The user's id
        // is looked for in column 0 from the top, stopping at the first exact match, and the combo
        // is then locked.
        const QModelIndexList own = doctors ? doctors->match(doctors->index(0, 0), Qt::EditRole, user.id(), 1, Qt::MatchExactly)
                                            : QModelIndexList();
        if (!own.isEmpty())
            ui->doctorSelect->setCurrentIndex(own.first().row());
        ui->doctorSelect->setEnabled(false);
    } else {
        const int doctorRow = Socket::value("EtervisList/doctorSelect", Data::UserLevel, 0).toInt();
        ui->doctorSelect->setCurrentIndex(doctorRow >= 0 && doctorRow < ui->doctorSelect->count() ? doctorRow : 0);
    }
    ui->patientSelect->setText(Socket::value("EtervisList/patientSelect", Data::UserLevel, QString()).toString());

    // The position in this array is the tab number used all over the class: m_models, stateView()
    // and the keys of the answer follow it. Each model is a child of its view and goes with it.
    QTreeView *views[] = {ui->viewEtervis0, ui->viewEtervis1, ui->viewEtervis2, ui->viewEtervis3};
    for (int tab = 0; tab < 4; ++tab) {
        m_models[tab] = new ReportsModel(views[tab]);
        views[tab]->setModel(m_models[tab]);
        // Every row is as high as the first: the views need not measure 10,000 of them.
        views[tab]->setUniformRowHeights(true);
        // Columns are sized to the rows in sight, as the bill list's are, not to a thousand of a long list.
        views[tab]->header()->setResizeContentsPrecision(0);
    }
    m_exchangeModel = new QStandardItemModel(0, 6, this);
    m_exchangeModel->setHorizontalHeaderLabels({tr("id"), tr("Kasutaja"), tr("Tüüp"), tr("Sisse/välja"), tr("Dokument"), tr("Kuupäev")});
    ui->viewEtervis4->setModel(m_exchangeModel);
    ui->viewEtervis4->setUniformRowHeights(true);
    // Hiding a column affects the view only: the click and menu handlers still read the row's id
    // from column 0 of the model.
    ui->viewEtervis4->hideColumn(0);
    ui->viewEtervis4->hideColumn(2);

    // Taken out by number, so this has to come before the removal below, which could shift the
    // numbers. removeTab() does not delete the page, so viewEtervis4 stays valid for the
    // connections below and for later loads.
    if (!etervisCardSession())
        ui->tabEtervis->removeTab(4);
    ui->btnSettings->setVisible(user.level() & Data::User::ManagerLevel);

    connect(ui->patientSelect, &SearchPatientEdit::selected, this, &EtervisList::patientSelectSelected);
    ui->viewEtervis4->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->viewEtervis4, &QTreeView::clicked, this, &EtervisList::view4Model_clicked);
    connect(ui->viewEtervis4, &QTreeView::customContextMenuRequested, this, &EtervisList::view4ModelContextMenu);
    // One slot serves three views, because it finds its view from the current tab. The first state
    // tab has no menu; its rows are selected and confirmed with the send button.
    for (QTreeView *view : {ui->viewEtervis1, ui->viewEtervis2, ui->viewEtervis3}) {
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(view, &QTreeView::customContextMenuRequested, this, &EtervisList::viewErrorModelContextMenu);
    }
    if (!(user.level() & Data::User::AdministratorLevel)) {
        // Looked up by widget, since numbers may have changed above; indexOf() gives -1 for a page
        // that is no longer among the tabs.
        const int page = ui->tabEtervis->indexOf(ui->tab_etervistabel);
        if (page >= 0)
            ui->tabEtervis->removeTab(page);
    }
    ui->btnResourceSettings->setVisible(Socket::value("Directive/digi", Data::FirmLevel, false).toBool());
    // Read once, here: the hooks must be installed before the window is built for the button to be
    // enabled.
    ui->digiLuguButton->setEnabled(bool(etervisHooks().healthRecord));
}

EtervisList::~EtervisList()
{
    removeTemporaryFiles();
}

// Each file also leaves the process-wide set, so the handler at exit deals only with files of
// windows still alive then. qAsConst keeps the loop from detaching the shared list.
void EtervisList::removeTemporaryFiles()
{
    for (const QString &file : qAsConst(m_temporaryFiles)) {
        QFile::remove(file);
        etervisFiles().remove(file);
    }
    m_temporaryFiles.clear();
}

ReportsModel *EtervisList::stateModel(int tab) const
{
    return tab >= 0 && tab < 4 ? m_models[tab] : nullptr;
}

// Follows the same numbers as stateModel(), and like it gives null outside 0 to 3, so callers can
// pass a tab number on and test the result.
QTreeView *EtervisList::stateView(int tab) const
{
    switch (tab) {
    case 0: return ui->viewEtervis0;
    case 1: return ui->viewEtervis1;
    case 2: return ui->viewEtervis2;
    case 3: return ui->viewEtervis3;
    default: return nullptr;
    }
}

// ---- period ----

void EtervisList::setPeriod(const QDate &from, const QDate &to)
{
    // The start goes first and the change handlers keep the pair in order on the way. From 1 to 20
    // May to 1 to 10 June, the new start pushes the end to 1 June, and the next line sets it to 10
    // June. If from lies after to, both dates end as to.
    ui->dateFrom->setDate(from);
    ui->dateTo->setDate(to);
}

// Together with the handler below this keeps the start from passing the end: the date just changed
// wins and the other one follows. The two cannot chase each other, because after a move the dates
// are equal and both tests are strict.
void EtervisList::on_dateFrom_dateChanged(const QDate &date)
{
    if (date > ui->dateTo->date())
        ui->dateTo->setDate(date);
}

void EtervisList::on_dateTo_dateChanged(const QDate &date)
{
    if (ui->dateFrom->date() > date)
        ui->dateFrom->setDate(date);
}

void EtervisList::on_dateAll_linkActivated()
{
    ui->dateTo->setDate(etervisToday());
    // 366 days is the longest span that on_filterButton_clicked() accepts without a patient, so
    // this link can be used with the patient field empty.
    ui->dateFrom->setDate(ui->dateTo->date().addDays(-366));
}

void EtervisList::on_dateLastMonth_linkActivated()
{
    // addMonths() cuts the day to the length of the target month: 31 March gives the last day of
    // February, never a day in March. Only its year and month are used, so the period becomes the
    // whole of February.
    const QDate last = etervisToday().addMonths(-1);
    setPeriod(QDate(last.year(), last.month(), 1), QDate(last.year(), last.month(), last.daysInMonth()));
}

void EtervisList::on_dateThisMonth_linkActivated()
{
    const QDate today = etervisToday();
    setPeriod(QDate(today.year(), today.month(), 1), today);
}

void EtervisList::on_dateFromLast_linkActivated()
{
    // From the first day of last month up to today: on 15 May, 1 April to 15 May.
    const QDate last = etervisToday().addMonths(-1);
    setPeriod(QDate(last.year(), last.month(), 1), etervisToday());
}

void EtervisList::on_dateToday_linkActivated()
{
    ui->dateTo->setDate(etervisToday());
    ui->dateFrom->setDate(etervisToday());
}

void EtervisList::on_dateYesterday_linkActivated()
{
    const QDate yesterday = etervisToday().addDays(-1);
    // The end first: if the period began later than yesterday, the change handler has already
    // pulled the start back when the next line sets it.
    ui->dateTo->setDate(yesterday);
    ui->dateFrom->setDate(yesterday);
}

// ---- filtering and loading ----

QVariant EtervisList::comboValue(int which) const
{
    // 0 asks for the clinic, any other number for the doctor.
    const QComboBox *combo = which == 0 ? ui->clinicSelect : ui->doctorSelect;
    const QAbstractItemModel *model = combo->model();
    if (!model || combo->currentIndex() < 0)
        return 0;
    const QVariant value = model->index(combo->currentIndex(), 0).data();
    // Column 0 of the current row is the id. No model, no current row or a blank cell all come out
    // as 0, which the printed heading treats as no choice.
    return value.isValid() && !value.toString().isEmpty() ? value : QVariant(0);
}

QString EtervisList::patientFilter() const
{
    // Both are needed: text typed without picking a patient has no id and filters by nobody, and
    // emptying the field drops the filter even while a patient is still held.
    if (ui->patientSelect->text().isEmpty() || ui->patientSelect->patient().id() == 0)
        return QString();
    return QString::number(ui->patientSelect->patient().id());
}

void EtervisList::on_filterButton_clicked()
{
    const QString patient = patientFilter();
    // The limit holds only without a patient. 1 January 2023 to 2 January 2024 is 366 days and
    // passes; one day more is refused before anything is sent, and the lists shown stay.
    if (patient.isEmpty() && ui->dateFrom->date().daysTo(ui->dateTo->date()) > 366) {
        Notifier::warning(this, tr("Filtreerimine"),
                          tr("Kui patsient ei ole valitud, siis kuupäevade vahemik ei saa olla pikem kui 1 aasta(t)!"));
        return;
    }
    // Created at the first filtering and then reused. The button stays disabled until loadData()
    // runs for this load; the log's answer does not enable it.
    if (!m_busyLabel) {
        m_busyLabel = listBusyLabel(this);
    }
    ui->filterButton->setEnabled(false);
    m_busyLabel->show();
    m_busyLabel->raise();

    // Both answers are compared with this number. If confirming starts load 4 while load 3 is
    // still under way, the answers of 3 no longer match m_load and are ignored, so old rows cannot
    // overwrite newer ones.
    const int load = ++m_load;
    Socket *link = Socket::instance();
    Data::Request log(Data::EtervisListType, QString());
    log.setParameter(QStringLiteral("dateFrom"), ui->dateFrom->date());
    log.setParameter(QStringLiteral("dateTo"), ui->dateTo->date());
    // The log is asked for by period and doctor alone; the clinic and the patient narrow only the
    // state lists below.
    log.setParameter(QStringLiteral("doctorId"), comboValue(1));
    Data::Request lists(Data::XteeListType, QString());
    lists.setParameter(QStringLiteral("dateFrom"), ui->dateFrom->date());
    lists.setParameter(QStringLiteral("dateTo"), ui->dateTo->date());
    lists.setParameter(QStringLiteral("clinic"), comboValue(0));
    lists.setParameter(QStringLiteral("doctor"), comboValue(1));
    lists.setParameter(QStringLiteral("patient"), patient);
    if (!link) {
        // Without a link a failed answer is made up and handed to loadData(), so that the label is
        // hidden, the button enabled and the warning shown in the same way as after a real
        // failure.
        Data::Response failed(lists);
        failed.setStatus(Data::StatusFailed);
        loadData(failed);
        return;
    }
    // Both end after a while: a link lost meanwhile must not keep the button disabled for good.
    link->send(log, etervisLoadTimeout()).then(this, [this, load](const Data::Response &answer) {
        if (load == m_load)
            loadDataEtervisTab(answer);
    });
    link->send(lists, etervisLoadTimeout()).then(this, [this, load](const Data::Response &answer) {
        if (load == m_load)
            loadData(answer);
    });
}

void EtervisList::failedLoad()
{
    // Once per filtering, though both of its lists failed.
    if (m_warnedLoad == m_load)
        return;
    // Kept as a number, not a flag, so nothing has to be reset: in load 5 the first failure warns
    // and the second returns above, and load 6 differs and may warn again.
    m_warnedLoad = m_load;
    Notifier::warning(this, tr("E-tervis"), tr("Nimekirja laadimine ebaõnnestus."));
}

void EtervisList::loadData(const Data::Response &data)
{
    // Done before the answer is looked at, so that a failure also gives the button back.
    if (m_busyLabel)
        m_busyLabel->hide();
    ui->filterButton->setEnabled(true);
    // A failed or foreign answer leaves the lists shown as they were.
    const Data::StringMap lists(data.data().toByteArray());
    // All four lists must be there before the first model is touched; otherwise some tabs would
    // show the new period and others the old one.
    bool complete = data.status() == Data::StatusSuccess;
    for (int tab = 0; tab < 4 && complete; ++tab)
        complete = lists.contains(QString::number(tab));
    if (!complete) {
        failedLoad();
        return;
    }
    for (int tab = 0; tab < 4; ++tab) {
        QString text = lists.value(QString::number(tab));
        text.replace(QLatin1String("|,"), QLatin1String("\\,"));
        m_models[tab]->loadData(text);
        QTreeView *view = stateView(tab);
        // A list whose text starts with h or H has its first column hidden. The data stay in the
        // model, and confirming and the menus go on reading their keys from it.
        view->setColumnHidden(0, text.left(1).toUpper() == QLatin1String("H"));
        // The tab is found through the view's page rather than by number, so the title lands on
        // the right tab even when others have been taken out.
        ui->tabEtervis->setTabText(ui->tabEtervis->indexOf(view->parentWidget()),
                                   tr(EtervisTabTitles[tab]).arg(m_models[tab]->rowCount()));
        // Once, not as the header's mode: a mode would measure again on every change.
        view->header()->resizeSections(QHeaderView::ResizeToContents);
    }
}

void EtervisList::loadDataEtervisTab(const Data::Response &data)
{
    if (data.status() != Data::StatusSuccess) {
        failedLoad();
        return;
    }
    // A successful answer of another type counts as an empty list, and so empties the log.
    const Data::EtervisRowList rows = data.data().canConvert<Data::EtervisRowList>() ? data.data().value<Data::EtervisRowList>()
                                                                                    : Data::EtervisRowList();
    if (ui->tabEtervis->count() > 4)
        ui->tabEtervis->setTabText(4, tr("Päringud (%1)").arg(rows.size()));
    // Removing the rows keeps the column headings; clear() would drop them and the columns with
    // them.
    m_exchangeModel->removeRows(0, m_exchangeModel->rowCount());
    for (const Data::EtervisRow &row : rows) {
        QList<QStandardItem *> items;
        // The order follows the headings set in the constructor, and view4ModelContextMenu() reads
        // some cells back: the id from column 0, the direction text from column 3 and the command
        // from column 4. A change to any of these has to be made there too. The model takes
        // ownership of the items.
        items << new QStandardItem(QString::number(row.id())) << new QStandardItem(row.userFullName())
              << new QStandardItem(QString::number(row.type()))
              << new QStandardItem(row.inOut() == 1 ? tr("sisse") : tr("välja"))
              << new QStandardItem(row.command().trimmed())
              << new QStandardItem(row.dateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        m_exchangeModel->appendRow(items);
    }
    ui->viewEtervis4->header()->resizeSections(QHeaderView::ResizeToContents);
}

void EtervisList::patientSelectSelected(const Data::Patient &patient)
{
    ui->patientSelect->setText(QStringLiteral("%1 %2").arg(patient.lastName(), patient.firstName()));
}

// ---- printing ----

void EtervisList::on_printEtervis_clicked()
{
    QVariantMap data;
    // The tab's title brings its row count along, for example "Edastatud (12) 01.05.2024 -
    // 31.05.2024".
    data.insert(QStringLiteral("title"), QStringLiteral("%1 %2 - %3")
                                             .arg(ui->tabEtervis->tabText(ui->tabEtervis->currentIndex()),
                                                  ui->dateFrom->date().toString(QStringLiteral("dd.MM.yyyy")),
                                                  ui->dateTo->date().toString(QStringLiteral("dd.MM.yyyy"))));
    QStringList lines;
    // An id of 0 means that nothing is chosen and adds no line. The second title is set only if at
    // least one filter is.
    if (const uint clinic = comboValue(0).toUInt())
        lines << tr("Kliinik: %1").arg(ClinicListModel::clinic(clinic).name());
    if (const uint doctor = comboValue(1).toUInt())
        lines << tr("Raviarst: %1").arg(Model::doctor(quint16(doctor), false).displayName(false));
    const QString patient = patientFilter();
    if (!patient.isEmpty()) {
        Data::Patient person;
        if (Model *cache = Model::instance())
            person = cache->patientListModel()->patient(patient.toUInt(), 2);
        lines << tr("Patsient: %1").arg(person.fullName(false));
    }
    if (!lines.isEmpty())
        data.insert(QStringLiteral("title2"), lines.join(QStringLiteral(", ")));
    // Whatever tab is open gets printed: its tree view is searched for inside the page, and a page
    // without one prints nothing.
    QWidget *page = ui->tabEtervis->currentWidget();
    QTreeView *view = page ? page->findChild<QTreeView *>() : nullptr;
    if (view && Print::instance())
        Print::instance()->printTable(view, data);
}

// ---- confirming ----

void EtervisList::on_btnSend_clicked()
{
    QStringList keys;
    // One row may carry several keys, joined by commas. A row with "a,b" and another with "c" give
    // three keys, and the progress text counts keys, not rows.
    const QModelIndexList rows = ui->viewEtervis0->selectionModel()->selectedRows(0);
    for (const QModelIndex &row : rows)
        keys << row.data().toString().split(QLatin1Char(','));
    if (keys.isEmpty()) {
        Notifier::warning(this, tr("E-tervis"), tr("Ühtegi dokumenti ei ole valitud!"));
        return;
    }
    Socket *link = Socket::instance();
    auto *overlay = new LoadingOverlay(this);
    overlay->setObjectName(QStringLiteral("confirmOverlay"));
    overlay->setTitle(tr("Dokumentide kinnitamine. Palun oodake..."));
    overlay->show();

    Data::Request request(Data::XteeType, QString());
    // The same request serves all keys: the clinic is set once, while the action, the list and the
    // key are set anew in each round.
    request.setParameter(QStringLiteral("clinic2"), QVariant(Model::issuerClinic().regNo()));
    Data::Response answer;
    bool failed = false;
    for (int i = 0; i < keys.size(); ++i) {
        const QString &key = keys.at(i);
        overlay->setSubTitle(tr("Dokumendid %1 %2-st").arg(i + 1).arg(keys.size()));
        const QStringList parts = key.split(QLatin1Char('|'));
        bool numeric = false;
        // The fifth part of a key picks the action: 2 gives 24, 3 gives 32, anything else 14, also
        // when the part is absent or not a number. So "12|0|0|0|3" is sent with action 32 as
        // "saatekiri", "12|0|0|0|2" with 24 as "visiit", and "12|5" with 14 as "visiit".
        const int kind = parts.size() > 4 ? parts.at(4).toInt(&numeric) : 0;
        const int action = !numeric ? 14 : kind == 2 ? 24 : kind == 3 ? 32 : 14;
        request.setParameter(QStringLiteral("action"), action);
        request.setParameter(QStringLiteral("list"), action == 32 ? QStringLiteral("saatekiri") : QStringLiteral("visiit"));
        request.setParameter(QStringLiteral("id"), key);
        if (link) {
            // The keys go one at a time, each waiting for its answer, and the first failure ends
            // the loop: if the third of five fails, the last two are not sent, while the first two
            // have already been accepted.
            answer = link->call(this, request, etervisConfirmTimeout());
        } else {
            answer = Data::Response(request);
            answer.setStatus(Data::StatusFailed);
        }
        if (answer.status() != Data::StatusSuccess) {
            failed = true;
            break;
        }
    }
    // deleteLater() only schedules the deletion for the event loop, so the overlay may still be
    // hidden on the next line.
    overlay->deleteLater();
    overlay->hide();
    // Reloaded after a failure too, since keys before the failed one may have changed state. The
    // message below quotes the last answer received: the failed one, or that of the last key.
    on_filterButton_clicked();
    if (failed)
        Notifier::warning(this, tr("E-tervis"), tr("Dokumentide kinnitamine ebaõnnestus.\n%1").arg(answer.data().toString()));
    else
        Notifier::information(this, tr("E-tervis"), tr("Dokumentide kinnitamine õnnestus.\n%1").arg(answer.data().toString()));
}

// ---- the exchange log ----

void EtervisList::view4Model_clicked(const QModelIndex &i)
{
    if (!i.isValid())
        return;
    const int id = m_exchangeModel->index(i.row(), 0).data().toInt();
    Data::Request request(Data::EtervisRowType, QString());
    request.setParameter(QStringLiteral("id"), id);
    Data::Response answer;
    if (Socket *link = Socket::instance())
        answer = link->call(this, request, ExchangeTimeoutMs);
    // Without a link, or with an answer of another type, the box shows the content of a default
    // row.
    const Data::EtervisRow row = answer.data().canConvert<Data::EtervisRow>() ? answer.data().value<Data::EtervisRow>()
                                                                             : Data::EtervisRow();
    QMessageBox box;
    box.setObjectName(QStringLiteral("exchangeBox"));
    auto *edit = new QPlainTextEdit(&box);
    edit->setPlainText(row.content());
    edit->setMinimumSize(800, 600);
    // QMessageBox arranges its parts in a grid layout of its own, which is not part of its
    // interface, hence the checked cast. The editor is a child of the box and is destroyed with it
    // when the function returns.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addWidget(edit, 1, 1);
    runEtervisDialog(&box);
}

void EtervisList::view4ModelContextMenu(const QPoint &p)
{
    const QModelIndex at = ui->viewEtervis4->indexAt(p);
    if (!at.isValid())
        return;
    const int id = m_exchangeModel->index(at.row(), 0).data().toInt();
    if (id == 0)
        return;
    const QByteArray command = m_exchangeModel->index(at.row(), 4).data().toString().toUtf8();
    // Only an incoming document of these two commands can be opened. The direction is compared as
    // shown text, so tr("sisse") must be the same string that loadDataEtervisTab() put in the
    // cell.
    if (m_exchangeModel->index(at.row(), 3).data().toString() != tr("sisse")
        || (command != "clinical_document" && command != "teethstatuscard"))
        return;
    QMenu menu(this);
    QAction *open = menu.addAction(tr("Ava dokument browseris"));
    // A dismissed menu gives null, which differs from the entry as well. The document itself
    // arrives later, in recieveEDoc().
    if (runEtervisMenu(&menu, ui->viewEtervis4->viewport()->mapToGlobal(p)) != open)
        return;
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 20);
    request.setParameter(QStringLiteral("documentId"), id);
    if (Socket *link = Socket::instance())
        link->sendTo(request, this, &EtervisList::recieveEDoc);
}

void EtervisList::recieveEDoc(const Data::Response &resp)
{
    if (resp.status() != Data::StatusSuccess)
        return;
    // Patient data: only into the owner-only folder, and gone with the window or at exit.
    const QString folder = etervisDocumentsFolder();
    QTemporaryFile file(QDir(folder).filePath(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss.zzz"))
                                              + QStringLiteral("_XXXXXX.html")));
    // The object goes out of scope at the end of this function, while the browser still needs the
    // file. Removal is therefore left to removeTemporaryFiles() and the exit handler.
    // QTemporaryFile replaces the XXXXXX in the name, so two documents of the same millisecond get
    // different files.
    file.setAutoRemove(false);
    // The folder is tested first so that open() is not tried without one: an empty folder name
    // would mean the current directory.
    if (folder.isEmpty() || !file.open()) {
        qDebug() << "viga faili loomisel" << file.fileName();
        return;
    }
    file.write(resp.data().toByteArray());
    // Closed before the browser is started, so that the whole document is on disk when it reads
    // the file.
    file.close();
    m_temporaryFiles << file.fileName();
    etervisFiles().insert(file.fileName());
    UrlHandler::openOnDesktop(QUrl::fromLocalFile(file.fileName()));
}

// ---- the state tabs' menu ----

void EtervisList::viewErrorModelContextMenu(const QPoint &p)
{
    const int tab = ui->tabEtervis->currentIndex();
    QTreeView *view = tab >= 1 && tab <= 3 ? stateView(tab) : nullptr;
    if (!view)
        return;
    const QModelIndex at = view->indexAt(p);
    if (!at.isValid())
        return;
    const QAbstractItemModel *model = view->model();
    const QString key = model->index(at.row(), 0).data().toString();
    if (key.isEmpty())
        return;
    // The key's first part is the patient's id: "1234|..." gives 1234. Text that is not a number
    // gives 0, and the patient entry is then left out, as it is when the patient list returns a
    // patient without an id.
    const quint32 patientId = key.split(QLatin1Char('|')).value(0).toUInt();
    const QString exchange = model->index(at.row(), 8).data().toString();

    Data::Patient patient;
    if (patientId != 0 && Model::instance())
        patient = Model::instance()->patientListModel()->patient(patientId, 2);
    QMenu menu(this);
    if (patient.id() != 0)
        menu.addAction(QIcon(QStringLiteral(":/images/images/user1_16x16.png")), tr("Patsiendi info"))->setData(0);
    // Column 8 identifies the exchange record; without it there is nothing to show or reset.
    // Resetting is offered on tab 1 only, to users with the right to it. The number set as an
    // entry's data chooses the case in the switch below, independent of the translated text and of
    // which entries are present.
    if (!exchange.isEmpty()) {
        menu.addAction(QIcon(QStringLiteral(":/images/images/folder3_document_32x32.png")), tr("Vaata kande lisainfot"))->setData(1);
        if (Data::Rights::mayResetEhealthDocument(Data::Rights::writerOf(Socket::user())) && tab == 1)
            menu.addAction(QIcon(QStringLiteral(":/images/images/folder_refresh_32x32.png")),
                           tr("Lähtesta xtee tulemused ja saada uuesti"))
                ->setData(2);
    }
    if (menu.isEmpty())
        return;
    QAction *chosen = runEtervisMenu(&menu, view->viewport()->mapToGlobal(p));
    if (!chosen)
        return;
    Socket *link = Socket::instance();
    switch (chosen->data().toInt()) {
    case 0: {
        auto *card = new PatientDialog(this);
        card->setObjectName(QStringLiteral("etervisPatientCard"));
        card->setPatient(patient, false, false);
        // The hook gets the card before it is shown, with an appointment that carries the patient
        // and the issuing clinic.
        if (etervisHooks().documentsPanel) {
            Data::Appoint appoint(0, patient);
            appoint.setAppClinicId(quint16(Model::issuerClinic().id()));
            etervisHooks().documentsPanel(card, appoint);
        }
        // The card does not block the list, so several may be open; each frees itself when closed.
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->show();
        break;
    }
    case 1: {
        Data::Request request(Data::QuickListType, QString());
        request.setParameter(QStringLiteral("xteeRec"), true);
        request.setParameter(QStringLiteral("id"), exchange);
        if (link)
            link->sendTo(request, this, &EtervisList::showXteeRec);
        break;
    }
    case 2: {
        Data::Request request(Data::XteeType, QString());
        request.setParameter(QStringLiteral("action"), 47);
        request.setParameter(QStringLiteral("etervisId"), exchange);
        if (link)
            link->sendTo(request, this, &EtervisList::resetXteeCallback);
        break;
    }
    default:
        break;
    }
}

void EtervisList::showXteeRec(const Data::Response &resp)
{
    const Data::QuickList list = resp.data().canConvert<Data::QuickList>() ? resp.data().value<Data::QuickList>()
                                                                          : Data::QuickList();
    // An answer of another type gives an empty list and so an empty record, which ends in the same
    // warning as a record that was not found.
    const QVariantMap record = list.values().value("data").toMap();
    if (record.isEmpty()) {
        Notifier::warning(this, tr("Viga"), tr("Xtee kannet ei leitud!"));
        return;
    }
    auto *results = new XteeResults(this);
    results->setData(record);
    runEtervisDialog(results);
    // The dialog has finished by now. Left to its parent, it would stay in memory until the list
    // window goes.
    delete results;
}

void EtervisList::resetXteeCallback(const Data::Response &resp)
{
    if (resp.status() == Data::StatusFailed)
        Notifier::information(this, tr("Ebaõnnestus"), tr("Lähtestamine ebaõnnestus"));
    else
        Notifier::information(this, tr("Ok"), tr("Lähtestamine õnnestus"));
}

// ---- the health record and the settings ----

void EtervisList::on_digiLuguButton_clicked()
{
    // The checks run before a patient is asked for: first the way of logging in, then the
    // receptionist's permission, which is refused unless the firm's setting allows it.
    if (!etervisCardSession()) {
        Notifier::warning(this, tr("E-tervis"),
                          tr("Digiloo andmete pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!"));
        return;
    }
    if ((Socket::user().level() & Data::User::ReceptionLevel) && !Socket::value("Allow/regEtervis", Data::FirmLevel, false).toBool()) {
        Notifier::warning(this, tr("E-tervis"), tr("Registraatoril ei ole lubatud E-tervise päringuid teha!"));
        return;
    }
    Data::Patient chosen;
    // An installed chooser replaces the search dialog and gives false for a cancelled choice;
    // either way a cancel ends here with no message.
    if (etervisPatientChoice()) {
        if (!etervisPatientChoice()(this, &chosen))
            return;
    } else {
        SearchPatient search;
        search.execFor(SearchPatient::EHealth, QString(), QString());
        if (search.choice() != SearchPatient::Chosen)
            return;
        chosen = search.patient();
    }
    // A registered patient as the patient list knows him; anyone else by the code typed.
    Data::Patient person = chosen;
    if (chosen.id() != 0 && Model::instance())
        person = Model::instance()->patientListModel()->patient(chosen.id(), 2);
    // Tested again although the button depends on it: its state dates from construction, and the
    // hooks may have been replaced since.
    if (etervisHooks().healthRecord)
        etervisHooks().healthRecord(this, person);
}

void EtervisList::on_btnSettings_clicked()
{
    EtervisSettings settings(this);
    runEtervisDialog(&settings);
}

void EtervisList::on_btnResourceSettings_clicked()
{
    EtervisResourceSettingsDialog settings(this, Qt::WindowFlags());
    runEtervisDialog(&settings);
}

// ---- closing ----

void EtervisList::closeEvent(QCloseEvent *event)
{
    // Saves row numbers, as the constructor expects them back, and the patient field's text.
    // Without a link nothing is saved, and closing still goes on to the base class.
    if (Socket *link = Socket::instance()) {
        link->setValue("EtervisList/clinicSelect", Data::UserLevel, ui->clinicSelect->currentIndex());
        link->setValue("EtervisList/doctorSelect", Data::UserLevel, ui->doctorSelect->currentIndex());
        link->setValue("EtervisList/patientSelect", Data::UserLevel, ui->patientSelect->text());
    }
    PersistentDialog::closeEvent(event);
}

ZUVELO_WIRED_TABLE("EtervisList::Hooks", EtervisList::installed())
