/*
 * Asks the server over the socket for a patient's health record documents, lists them in a table
 * and opens a clicked one as a temporary HTML page. Each query goes through one busy layer: it is
 * shown before sending, and the receiving method or the cancel handler lifts it. The patient must
 * be set before querying, because each request carries that patient's code, and the mode decides
 * whether requests are narrowed to one document type. Referral rows can also be imported through
 * the context menu. The folder for the pages and the hooks are shared by all windows of the
 * process, and pages are removed when a window closes, finishes or is destroyed.
 */
#include "client/src/tooth/digiluguwidget.h"
#include "ui_digiluguwidget.h"

#include "client/src/cache/regionmodel.h"
#include "client/src/cache/model.h"
#include "client/src/cache/tempfolder.h"
#include "client/src/kit/generatedfiles.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "data/core/stringmap.h"
#include "data/records/etervis.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStandardItemModel>
#include <QTemporaryFile>
#include "client/src/kit/wiring.h"

namespace {

const char HealthRecordOidEstonia[] = "1.3.6.1.4.1.28284.6.2.2.1";
const char HealthRecordOidAbroad[] = "1.3.6.1.4.1.28284.6.2.2.16.1";

// Holds either the folder the application gave or the one prepared on first use; the flag below
// tells which.
QString &healthRecordFolder()
{
    static QString folder;
    return folder;
}

// Set by the application: used as it is, never replaced by another one.
bool &healthRecordFolderGiven()
{
    static bool given = false;
    return given;
}

Wiring::StaticHook<std::function<void(const Data::Directive &)>> healthRecordReferralOpenerHook("DigiluguWidget", "referralOpener");

std::function<void(const Data::Directive &)> &healthRecordReferralOpener()
{
    return *healthRecordReferralOpenerHook;
}

// Stands in for the context menu when set: it gets the window and the global position, and true
// means the save entry was chosen.
std::function<bool(QWidget *, const QPoint &)> &healthRecordMenuRun()
{
    static std::function<bool(QWidget *, const QPoint &)> run;
    return run;
}

QString healthRecordPagesFolder()
{
    QString &folder = healthRecordFolder();
    // A given folder that does not exist yields an empty path, which the caller must treat as a
    // failure.
    if (healthRecordFolderGiven())
        return QFileInfo(folder).isDir() ? folder : QString();
    // The prepared folder is remembered, but made again if it has disappeared from the disk in the
    // meantime.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        QString user = qEnvironmentVariable("USERNAME");
        if (user.isEmpty())
            user = qEnvironmentVariable("USER");
        // The user name keeps the folders of several users of one temporary directory apart: user
        // desk1 gets the name desk1-digilugu.
        folder = prepareTemporaryFolder(QDir::tempPath(), user + QStringLiteral("-digilugu"));
    }
    return folder;
}

// Joins the filled parts and skips empty ones, so a speciality A and a doctor B without a service
// give A/B with no doubled slash.
QString healthRecordTarget(const Data::StringMap &row)
{
    QStringList parts;
    for (const char *key : {"sentSpeciality", "sentService", "sentDoctor"}) {
        const QString part = row.value(QLatin1String(key));
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

DigiluguWidget::DigiluguWidget(QWidget *parent) : PersistentDialog(parent), ui(new Ui::DigiluguWidget)
{
    // Besides building the form, this connects the on_<object>_<signal> slots by name, so renaming
    // such a slot or its widget silently cuts the connection.
    ui->setupUi(this);
    m_model = new QStandardItemModel(this);
    ui->documentsList->setModel(m_model);
    connect(ui->documentsList, &QTableView::clicked, this, &DigiluguWidget::tableViewClicked);
    const QDate today = Socket::dateTime().date();
    // Starts at the first day of the same month a year ago: on 17.05.2024 the range is 01.05.2023
    // to 17.05.2024. Day 1 exists in every month, so the date is valid even when today is 29
    // February.
    ui->dateFrom->setDate(QDate(today.year() - 1, today.month(), 1));
    ui->dateTo->setDate(today);
    // The columns must exist before their widths can be set.
    setHeaders();
    for (int column : {0, 1, 5, 7})
        ui->documentsList->setColumnWidth(column, 150);
    for (int column : {2, 3})
        ui->documentsList->setColumnWidth(column, 250);
    ui->documentsList->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->documentsList->horizontalHeader()->setStretchLastSection(true);
    setMode(0);
    const bool treating = (Socket::user().level() & Data::User::DoctorLevel) != 0;
    ui->teethStatusButton->setVisible(treating);
    ui->timeCriticalButton->setVisible(treating);
}

DigiluguWidget::~DigiluguWidget()
{
    removePages();
    delete ui;
}

void DigiluguWidget::setTemporaryFolder(const QString &folder)
{
    // An empty folder clears both the path and the flag, so the next page prepares a folder of its
    // own again.
    healthRecordFolder() = folder;
    healthRecordFolderGiven() = !folder.isEmpty();
}

void DigiluguWidget::setReferralOpener(const std::function<void(const Data::Directive &)> &opener)
{
    healthRecordReferralOpener() = opener;
}


void DigiluguWidget::setMenuRun(const std::function<bool(QWidget *, const QPoint &)> &run)
{
    healthRecordMenuRun() = run;
}

void DigiluguWidget::setPatient(const Data::Patient &patient)
{
    m_patient = patient;
    setWindowTitle(tr("Digilugu - %1 %2").arg(patient.fullName(false), QString::fromLatin1(patient.patientCode())));
    // Opening a patient is logged on the server; without a connection the log row is skipped and
    // the window still works.
    if (Socket *link = Socket::instance()) {
        const Data::LogDataRow row(patient.id(), QStringLiteral("Digilugu"), 0, 14, QByteArray());
        link->write(Data::Request(Data::LogDataClientActionType, Data::ChangeAction, QVariant::fromValue(row), QString()).toVariant());
    }
}

void DigiluguWidget::setMode(int mode)
{
    // Set before setHeaders, which reads it to decide on the two referral columns. Mode 1 also
    // adds a document type to later list and document requests, but rows already in the table are
    // not queried again.
    m_mode = mode;
    if (mode == 0)
        ui->buttonQuery->setText(tr("Päri kõiki dokumente"));
    else if (mode == 1)
        ui->buttonQuery->setText(tr("Päri digisaatekirju"));
    const bool treating = (Socket::user().level() & Data::User::DoctorLevel) != 0;
    ui->teethStatusButton->setVisible(mode == 0 && treating);
    ui->timeCriticalButton->setVisible(mode == 0 && treating);
    setHeaders();
}

void DigiluguWidget::setHeaders()
{
    const QStringList headers{tr("Dokumendi tüüp"), tr("Kuupäev"), tr("Dokumendi nr"), tr("Asutus"), tr("Dokumendi OID"),
                              tr("Arsti nimi"), tr("Arsti kood"), QStringLiteral("doc_type"), QStringLiteral("doc_oid"),
                              tr("Suunatud eriala/teenus/arst"), tr("Suunamise eesmärk")};
    // The column numbers are a contract with the code that fills a row and with the click and menu
    // handlers, which read columns 2, 4 and 8 by number. A new column in the middle would shift
    // them all.
    m_model->setColumnCount(headers.size());
    m_model->setHorizontalHeaderLabels(headers);
    QTableView *view = ui->documentsList;
    // Hidden columns stay in the model, so the handlers can still read the identifiers from them.
    for (int column : {4, 7, 8})
        view->setColumnHidden(column, true);
    // The document number is shown to administrators only, yet it is sent with the document
    // request for everyone.
    view->setColumnHidden(2, (Socket::user().level() & Data::User::AdministratorLevel) == 0);
    view->setColumnHidden(9, m_mode != 1);
    view->setColumnHidden(10, m_mode != 1);
}

QString DigiluguWidget::documentTime(const QString &text)
{
    // Fills a shorter time up to the full pattern: 202403051430 becomes 20240305143000 and then
    // 20240305143000.000, shown as 05.03.2024 14:30. A text of another length, such as a bare date
    // of 8 digits, does not parse and gives an empty cell.
    QString value = text;
    if (value.size() == 12)
        value += QStringLiteral("00");
    if (value.size() == 14)
        value += QStringLiteral(".000");
    const QDateTime time = QDateTime::fromString(value, QStringLiteral("yyyyMMddhhmmss.zzz"));
    return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : QString();
}

QByteArray DigiluguWidget::issuer() const
{
    const Data::Clinic session = Socket::clinic();
    // The session's clinic counts only when it has both its numbers; otherwise the registration
    // number of the company is sent.
    return (session.hasRegNoAndLicenceNo() ? session : Model::company()).regNo();
}

void DigiluguWidget::showLoading()
{
    // The layer is made on first use and then reused; as a child of the window it is deleted with
    // it.
    if (!m_overlay) {
        m_overlay = new LoadingOverlay(this);
        m_overlay->setTitle(tr("Palun oodake\nToimub andmete laadimine..."));
    }
    m_overlay->show();
}

void DigiluguWidget::hideLoading()
{
    // Does nothing when no query has shown the layer yet, so each path may call it freely.
    if (m_overlay)
        m_overlay->hide();
}

void DigiluguWidget::failed(const Data::Response &response)
{
    // The layer goes first, so that it does not cover the window while the warning is up.
    hideLoading();
    // Only a failed status carries a reason as text; any other status is told by its number. An
    // answer of the wrong shape also arrives here and is told by its number too.
    if (response.status() != Data::StatusFailed) {
        Notifier::warning(this, QString(), tr("Viga päringu teostamisel: staatus=%1").arg(int(response.status())));
        return;
    }
    // The service's own reason; a failure without one is still said.
    const QString text = response.data().toString();
    Notifier::warning(this, QString(), text.isEmpty() ? tr("Päring ebaõnnestus.") : text);
}

void DigiluguWidget::on_buttonQuery_clicked(bool)
{
    queryDocuments(QStringLiteral("clinical_document"));
}

void DigiluguWidget::queryDocuments(const QString &serviceEventCode)
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 19);
    request.setParameter(QStringLiteral("list"), QVariant(QStringLiteral("digilugulist")));
    // The service gets days without separators, so 5 March 2024 goes out as 20240305.
    request.setParameter(QStringLiteral("dateFrom"), QVariant(ui->dateFrom->date().toString(QStringLiteral("yyyyMMdd"))));
    request.setParameter(QStringLiteral("dateTo"), QVariant(ui->dateTo->date().toString(QStringLiteral("yyyyMMdd"))));
    request.setParameter(QStringLiteral("patientSsCode"), QVariant(m_patient.patientCode()));
    request.setParameter(QStringLiteral("clinic2"), QVariant(issuer()));
    request.setParameter(QStringLiteral("serviceEventCode"), QVariant(serviceEventCode));
    if (m_mode == 1)
        request.setParameter(QStringLiteral("documentType"), QVariant(QStringLiteral("63")));
    // The member function is turned into a callable that takes the window as its first argument.
    sendBusy(link, request, TimeoutMs, &DigiluguWidget::doQueryRecieve);
}

void DigiluguWidget::doQueryRecieve(Data::Response response)
{
    if (response.status() != Data::StatusSuccess) {
        failed(response);
        return;
    }
    // The answer must be a list of maps; anything else leaves the list as it is.
    const QVariant data = response.data();
    // Rows are gathered here first and the table is touched only after the whole answer has been
    // understood, so one bad entry cannot leave a half-filled list.
    Data::StringMapList rows;
    if (data.userType() == qMetaTypeId<Data::StringMapList>()) {
        rows = data.value<Data::StringMapList>();
    } else if (data.type() == QVariant::List) {
        for (const QVariant &entry : data.toList()) {
            if (entry.type() != QVariant::Map && entry.type() != QVariant::Hash
                && entry.userType() != qMetaTypeId<Data::StringMap>()) {
                failed(response);
                return;
            }
            // A plain map is copied value by value as text, so the code below deals with one row
            // type only.
            Data::StringMap row;
            if (entry.userType() == qMetaTypeId<Data::StringMap>()) {
                row = entry.value<Data::StringMap>();
            } else {
                const QVariantMap map = entry.toMap();
                for (auto it = map.constBegin(); it != map.constEnd(); ++it)
                    row.insert(it.key(), it.value().toString());
            }
            rows << row;
        }
    } else {
        failed(response);
        return;
    }
    m_model->removeRows(0, m_model->rowCount());
    setHeaders();
    for (const Data::StringMap &row : rows) {
        const auto text = [&row](const char *key) { return new QStandardItem(row.value(QLatin1String(key))); };
        QList<QStandardItem *> items;
        QStandardItem *type = text("documentTypeDisplayName");
        // The cell shows the readable name, while the type code is kept under UserRole; the
        // context menu tests that code to recognise a referral.
        type->setData(row.value(QStringLiteral("documentType")), Qt::UserRole);
        // Eleven items in the order of the headers. The OID goes in twice, into columns 4 and 8:
        // the import reads the first and the click the second.
        items << type << new QStandardItem(documentTime(row.value(QStringLiteral("documentDateTime"))))
              << text("documentNumber") << text("documentOrganization") << text("documentOID") << text("doctorName")
              << text("doctorId") << text("documentType") << text("documentOID") << new QStandardItem(healthRecordTarget(row))
              << text("sentText");
        // The model takes ownership of the items.
        m_model->appendRow(items);
    }
    ui->documentsList->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    hideLoading();
}

void DigiluguWidget::tableViewClicked(QModelIndex i)
{
    if (!i.isValid())
        return;
    // Column 8 holds the OID and column 2 the number; either may be empty and is then left out of
    // the request.
    getDocument(QStringLiteral("clinical_document"), m_model->index(i.row(), 8).data().toString(),
                m_model->index(i.row(), 2).data().toString());
}

void DigiluguWidget::on_teethStatusButton_clicked(bool)
{
    // No OID and no number: the request names just the kind of document and the patient.
    getDocument(QStringLiteral("teethstatuscard"), QString(), QString());
}

void DigiluguWidget::on_timeCriticalButton_clicked(bool)
{
    getDocument(QStringLiteral("time_critical"), QString(), QString());
}

void DigiluguWidget::getDocument(const QString &list, const QString &docOID, const QString &docNr)
{
    Socket *link = Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 20);
    request.setParameter(QStringLiteral("list"), QVariant(list));
    if (!docOID.isEmpty())
        request.setParameter(QStringLiteral("docOID"), QVariant(docOID));
    if (!docNr.isEmpty())
        request.setParameter(QStringLiteral("docNr"), QVariant(docNr));
    request.setParameter(QStringLiteral("patientSsCode"), QVariant(m_patient.patientCode()));
    request.setParameter(QStringLiteral("clinic2"), QVariant(issuer()));
    if (m_mode == 1)
        request.setParameter(QStringLiteral("documentType"), QVariant(QStringLiteral("63")));
    sendBusy(link, request, TimeoutMs, &DigiluguWidget::getDocumentRecieve);
}

void DigiluguWidget::getDocumentRecieve(Data::Response response)
{
    if (response.status() != Data::StatusSuccess) {
        failed(response);
        return;
    }
    hideLoading();
    const QString folder = healthRecordPagesFolder();
    // The time stamp keeps the names readable and the XXXXXX part, replaced by random characters,
    // keeps two pages of the same millisecond apart.
    QTemporaryFile file(QDir(folder).filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss.zzz")) + QStringLiteral("_XXXXXX.html")));
    // Without this the file would be deleted when this method returns, while the page may still be
    // on its way to the viewer. Removal is left to removePages.
    file.setAutoRemove(false);
    // The folder is tested before open is tried, because with an empty folder the relative name
    // would put the page into the current directory.
    if (folder.isEmpty() || !file.open()) {
        qDebug() << "viga faili loomisel" << file.fileName();
        Notifier::warning(this, windowTitle(), tr("Dokumenti ei õnnestunud avada."));
        return;
    }
    const QByteArray page = response.data().toByteArray();
    // A short write, for example on a full disk, counts as a failure, and the partial file is
    // removed below instead of being opened.
    const bool written = file.write(page) == page.size();
    // Closing flushes the buffered page to the disk before it is opened by name.
    file.close();
    if (!written) {
        QFile::remove(file.fileName());
        Notifier::warning(this, windowTitle(), tr("Dokumenti ei õnnestunud avada."));
        return;
    }
    m_pages << file.fileName();
    GeneratedFiles::open(this, file.fileName());
}

void DigiluguWidget::on_documentsList_customContextMenuRequested(QPoint pos)
{
    const QModelIndex at = ui->documentsList->indexAt(pos);
    // A person who is no registered patient has no record a referral could be saved to.
    if (!at.isValid() || m_patient.id() == 0)
        return;
    const int row = at.row();
    // Only rows whose type code begins with the referral prefix can be imported; on others a right
    // click shows nothing.
    if (!m_model->index(row, 0).data(Qt::UserRole).toString().startsWith(QLatin1String(ReferralTypePrefix)))
        return;
    // The position is relative to the viewport, not to the whole table with its headers, so it is
    // mapped through the viewport.
    const QPoint global = ui->documentsList->viewport()->mapToGlobal(pos);
    bool chosen = false;
    if (healthRecordMenuRun()) {
        chosen = healthRecordMenuRun()(this, global);
    } else {
        QMenu menu(this);
        QAction *save = menu.addAction(tr("Salvesta Zuvelosse"));
        // Dismissing the menu returns a null action, which does not equal the entry and so counts
        // as not chosen.
        chosen = menu.exec(global) == save;
    }
    // The menu runs an event loop of its own, so the link is looked up after it has closed, not
    // before.
    Socket *link = Socket::instance();
    if (!chosen || !link)
        return;
    Data::Request request(Data::XteeType, QString());
    request.setParameter(QStringLiteral("action"), 35);
    request.setParameter(QStringLiteral("documentId"),
                         QVariant::fromValue(Data::OidId(m_model->index(row, 4).data().toString(),
                                                         m_model->index(row, 2).data().toString())));
    // The code is cut at its first NUL byte, so padding behind it does not get into the
    // identifier.
    QByteArray code = m_patient.patientCode();
    const int nul = code.indexOf('\0');
    if (nul >= 0)
        code.truncate(nul);
    // The patient's country decides which OID qualifies the personal code: the home country takes
    // the first, any other the second.
    const QString oid = QLatin1String(m_patient.country() == RegionModel::HomeCountry ? HealthRecordOidEstonia : HealthRecordOidAbroad);
    request.setParameter(QStringLiteral("patientId"), QVariant::fromValue(Data::OidId(oid, QString::fromLatin1(code))));
    request.setParameter(QStringLiteral("zuveloPatientId"), QVariant(uint(m_patient.id())));
    // The import handler does not lift the layer on any of its paths, so it is lifted here, once
    // its message or question has been answered.
    sendBusy(link, request, SaveTimeoutMs, [](DigiluguWidget *window, Data::Response response) {
        window->receiveImportResponse(response);
        window->hideLoading();
    });
}

// One query behind the busy layer: the answer goes to `receive`, a cancelled query only lifts the
// layer. The continuations are bound to the window, so a closed window gets neither.
void DigiluguWidget::sendBusy(Socket *link, const Data::Request &request, int timeoutMs,
                              const std::function<void(DigiluguWidget *, Data::Response)> &receive)
{
    // Shown before sending, so that even an answer that comes at once finds a layer to lift. On an
    // answer, lifting it is up to `receive`.
    showLoading();
    link->send(request, timeoutMs)
        .then(this, [this, receive](const Data::Response &response) { receive(this, response); })
        .onCanceled(this, [this] { hideLoading(); });
}

void DigiluguWidget::receiveImportResponse(Data::Response response)
{
    if (response.status() == Data::StatusFailed) {
        Notifier::warning(this, tr("Viga"), tr("Tegevus nurjus!"));
        return;
    }
    if (response.status() != Data::StatusSuccess)
        return;
    const Data::Directive directive = response.data().value<Data::Directive>();
    // Without an opener the success is just told; with one the user is asked, and the directive
    // from the answer is handed over on yes.
    if (!healthRecordReferralOpener()) {
        Notifier::information(this, tr("Valmis"),
                              tr("Patsiendi %1 digisaatekiri on Zuvelosse laetud.").arg(m_patient.fullName(false)));
        return;
    }
    if (Questions::ask(this, tr("Valmis"),
                       tr("Patsiendi %1 digisaatekiri on Zuvelosse laetud. Kas avame selle?").arg(m_patient.fullName(false)),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        == QMessageBox::Yes)
        healthRecordReferralOpener()(directive);
}

void DigiluguWidget::closeEvent(QCloseEvent *event)
{
    // The base class handles the event first; the pages are removed whatever it decided.
    PersistentDialog::closeEvent(event);
    removePages();
}

void DigiluguWidget::done(int result)
{
    removePages();
    PersistentDialog::done(result);
}

// Closing, finishing and destroying the window each call this, so it may run several times for one
// window and must stay harmless when no pages are left.
void DigiluguWidget::removePages()
{
    GeneratedFiles::removeAll(this);
    m_pages.clear();
}
