#include "client/src/app/application.h"

#include "client/src/admin/adminsession.h"
#include "client/src/anamnesis/proofdialog.h"
#include "client/src/booking/manageronlinebookingsettings.h"
#include "client/src/app/application_p.h"
#include "client/src/app/cachemodels.h"
#include "client/src/app/cardmonitor.h"
#include "client/src/app/login.h"
#include "client/src/app/mainwindow.h"
#include "client/src/app/modelupdates.h"
#include "client/src/app/picturewindow.h"
#include "client/src/app/secretstore.h"
#include "client/src/app/sessionrules.h"
#include "client/src/bills/billactions.h"
#include "client/src/bills/billhooks.h"
#include "client/src/payments/billquickdialog.h"
#include "client/src/payments/billpaydialog.h"
#include "client/src/payments/paymentdialog.h"
#include "client/src/payments/terminalseam.h"
#include "client/src/print/billprinting.h"
#include "client/src/print/printschedule.h"
#include "client/src/payors/companydialog.h"
#include "client/src/payors/contractswidget.h"
#include "client/src/payors/giftcarddialog.h"
#include "client/src/payors/importexportwindow.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/patientappointmodel.h"
#include "client/src/chart/chartsession.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/cache/tempfolder.h"
#include "client/src/ehealth/etervislist.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/hkprotees.h"
#include "client/src/tooth/digiluguwidget.h"
#include "client/src/tooth/workmaterialsview.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/patientinsurancehooks.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/ordering/materialsdialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/manager/importexportsettingswidget.h"
#include "client/src/manager/managerdialog.h"
#include "client/src/reports/logdatalist.h"
#include "client/src/billadmin/billadmindialog.h"
#include "client/src/reports/reportview.h"
#include "client/src/reservations/managereservwidget.h"
#include "client/src/reservations/reservations.h"
#include "client/src/schedules/schedules.h"
#include "client/src/diagnoses/rhkmodel.h"
#include "client/src/kit/badge.h"
#include "client/src/kit/defaultstyle.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/scrollguard.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"
#include "client/src/medicalrecord/orthoeconsultform.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/xray/xraysources.h"
#include "client/src/pictures/imagemodel.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/priceentry.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/ordering/citoclientsmodel.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citosettings.h"
#include "client/src/radiology/radiologydeviceadminview.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/radiology/radiologystudydialog.h"
#include "client/src/radiology/radiologyworklist.h"
#include "client/src/print/print.h"
#include "client/src/messaging/billmail.h"
#include "client/src/messaging/notificationlist.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/messaging/reminderswidget.h"
#include "client/src/messaging/communicationwindow.h"
#include "client/src/messaging/smslistwidget.h"
#include "client/src/messaging/smsviewdialog.h"
#include "client/src/calendar/appointdialog.h"
#include "client/src/patients/patientdialog.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smshandler.h"
#include "client/src/messaging/smswidget.h"
#include "client/src/settings/settings.h"
#include "client/src/tooth/documentdialog.h"
#include "client/src/tooth/toothdialog.h"
#include "data/core/enumtexts.h"
#include "data/core/registry.h"
#include "data/records/calendarroom.h"
#include "data/records/material.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDialog>
#include <QDialogButtonBox>
#include <QVBoxLayout>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QtDebug>

#include <cmath>
#include <cstdlib>

namespace {

const char *const IconPath = ":/images/images/zuvelo.png";

QString readLanguage()
{
    return Settings().value(QStringLiteral("Client/language"), QStringLiteral("et")).toString();
}

// Dates, weekdays and months (date edits, calendars, every QLocale() text) follow the chosen
// language, not the machine's own locale.
void applyLocale(const QString &code)
{
    QLocale::setDefault(code == QLatin1String("et") ? QLocale(QLocale::Estonian, QLocale::Estonia) : QLocale(code));
}

// A documents panel for the visit (a patient alone: a visit without an id), filled as its
// answers come.
void showVisitDocuments(DocumentsWidget *panel, const Data::Appoint &visit)
{
    panel->setAppoint(visit);
    panel->sendRequests();
    panel->setPojuList();
}

DocumentsWidget *newDocumentsPanel(QWidget *parent, const Data::Appoint &visit)
{
    auto *panel = new DocumentsWidget(parent);
    showVisitDocuments(panel, visit);
    return panel;
}

// The patient card's panel, made in its place on first use and switched to the visit after.
void placeDocumentsPanel(QWidget *card, const Data::Appoint &visit)
{
    auto *patientCard = qobject_cast<PatientDialog *>(card);
    if (!patientCard || visit.appPat().id() == 0)
        return;
    QWidget *place = patientCard->documentsPlace();
    if (auto *panel = place->findChild<DocumentsWidget *>()) {
        showVisitDocuments(panel, visit);
    } else {
        place->layout()->addWidget(newDocumentsPanel(place, visit));
        // The panel scrolls within its place, which shows a few rows of each list; the card
        // itself scrolls within its screen.
        place->setMinimumHeight(320);
    }
    place->show();
}

} // namespace

namespace {
// What the document signing dialog reads of the session.
class ApplicationSigningSession : public SigningSession
{
public:
    explicit ApplicationSigningSession(const Application *application) : m_application(application) {}

    int authMethod() const override { return m_application->sessionMethod(); }
    // The Smart-ID account that logged in signs the session's documents.
    QString smartIdDocumentNumber() const override
    {
        return m_application->login() ? m_application->login()->smartIdDocumentNumber() : QString();
    }
    QByteArray signingCertificate() const override { return m_application->signingCertificate(); }

private:
    const Application *m_application;
};
} // namespace

Application::Application(int &argc, char **argv, bool extraInstanceAllowed, const ApplicationSeams &seams)
    : SingleApplication(argc, argv, extraInstanceAllowed, Mode(PerUser | IgnoreVersion), 1000),
      d(new ApplicationPrivate)
{
    d->seams = seams;
    d->language = readLanguage();
    applyLocale(d->language);
    std::srand(uint(QDateTime::currentDateTime().toSecsSinceEpoch()));
    setApplicationVersion(QString::fromLatin1(Version));
    setWindowIcon(QIcon(QString::fromLatin1(IconPath)));
    setStyle(new DefaultStyle);
    installTranslator(&d->appTranslator);
    installTranslator(&d->qtTranslator);

    d->closeAction = new QAction(tr("Sulge aken"), this);
    d->closeAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(d->closeAction, &QAction::triggered, this, &Application::closeWindow);
    connect(this, &QApplication::focusChanged, this, &Application::setAction);

    d->settings.setWriter([this](const QVariant &message) { return write(message); });
    if (d->seams.secrets) {
        d->secrets = d->seams.secrets;
    } else {
        d->ownSecrets = std::make_unique<KeychainSecretStore>();
        d->secrets = d->ownSecrets.get();
    }

    const QStringList args = QCoreApplication::arguments();
    d->xray = isXRayMode(args);
    if (isCleanUpVerb(args)) {
        cleanFiles();
    } else {
        parseArguments(args);
        const QString ini = d->arguments.value(QStringLiteral("ini"));
        if (!ini.isEmpty()) {
            Settings::setSettingsName(ini);
            d->language = readLanguage();
            applyLocale(d->language);
        }
        initialize();
    }

    installEventFilter(new ScrollGuard(this));
    d->trayIcon = new QSystemTrayIcon(QIcon(QString::fromLatin1(IconPath)));
    connect(this, &QCoreApplication::aboutToQuit, this, [this] { d->quitting = true; });
    installSupportServices();
}

Application::~Application()
{
    removeSupportServices();
    if (d->signing && SigningSession::instance() == d->signing.get())
        SigningSession::setInstance(nullptr);
    if (d->initialized) {
        d->initialized = false;
        if (d->card && d->cardMonitorRunning)
            d->card->stop();
        if (d->socket) {
            d->socket->disconnect(this);
            if (d->login)
                d->socket->disconnect(d->login);
            if (d->models)
                d->socket->disconnect(d->models);
        }
        delete d->trayIcon;
        d->trayIcon = nullptr;
        delete d->login;
        d->login = nullptr;
        delete d->mainWindow;
        d->mainWindow = nullptr;
        delete d->pictureWindow;
        d->pictureWindow = nullptr;
        delete d->socket;
        d->socket = nullptr;
        // The cache's connection goes last: the windows write to it as they close, and the models and
        // the table builders the application owns keep queries of it.
        qDeleteAll(findChildren<ModelUpdates *>(QString(), Qt::FindDirectChildrenOnly));
        qDeleteAll(findChildren<CreateTables *>(QString(), Qt::FindDirectChildrenOnly));
        {
            QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
            db.close();
        }
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    }
    delete d->trayIcon;
    delete d;
    d = nullptr;
}

Application *Application::instance()
{
    return qobject_cast<Application *>(QCoreApplication::instance());
}

// ---- start-up ----

QHash<QString, QString> Application::argumentTableOf(const QStringList &arguments)
{
    QHash<QString, QString> table{{QStringLiteral("host"), QString()},
                                  {QStringLiteral("port"), QString()},
                                  {QStringLiteral("ini"), QString()}};
    for (const QString &argument : arguments) {
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!argument.startsWith(it.key(), Qt::CaseInsensitive))
                continue;
            const QStringList pieces = argument.split(QLatin1Char('='));
            if (pieces.size() >= 2)
                it.value() = pieces.at(1);
        }
    }
    return table;
}

bool Application::isCleanUpVerb(const QStringList &arguments)
{
    for (const char *verb : {"install", "uninstall", "cleanfiles"}) {
        for (const QString &argument : arguments) {
            if (argument.compare(QLatin1String(verb), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

bool Application::isXRayMode(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (argument.compare(QLatin1String("xray"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Application::parseArguments(const QStringList &arguments)
{
    const QHash<QString, QString> table = argumentTableOf(arguments);
    QMutexLocker lock(&d->mutex);
    d->arguments = table;
}

QString Application::dataFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString Application::databaseFile() const
{
    if (!d->databaseFile.isEmpty())
        return d->databaseFile;
    const QString base = (d->xray ? QStringLiteral("xray_") : QStringLiteral("zuvelo_")) + Data::editionCode(0);
    const QString name = Settings().value(QStringLiteral("Server/datafile"), base).toString();
    return QStringLiteral("%1/%2.db").arg(dataFolder(), name);
}

QString Application::temporaryFolder() const
{
    return d->temporaryFolder;
}

bool Application::cleanFiles()
{
    // The file that the program opens; one that cannot be removed is moved aside, which is as
    // good: the next start makes a new cache.
    const QString path = databaseFile();
    bool removed = true;
    if (QFile::exists(path) && !QFile::remove(path)) {
        const QString aside = path + QStringLiteral(".old");
        QFile::remove(aside);
        removed = QFile::rename(path, aside);
    }
    if (removed) {
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    }
    d->temporaryFolder = prepareTemporaryFolder(QDir::tempPath(), userName());
    const QString title = tr("Ajutiste failide kustutamine");
    if (!removed || QFile::exists(path)) {
        Notifier::warning(nullptr, title,
                          tr("Zuvelo programmi ajutiste failide kustutamine ebaõnnestus!\n\nPalun veenduge, et Zuvelo "
                             "programmid oleks suletud ja proovige uuesti."));
        return false;
    }
    Notifier::information(nullptr, title, tr("Zuvelo programmi ajutiste failide kustutamine õnnestus!"));
    return true;
}

bool Application::openDatabase()
{
    const QString path = databaseFile();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    // SQLite opens lazily: a file that cannot be read shows only at the first statement.
    QSqlQuery probe(db);
    if (!db.open() || !probe.exec(QStringLiteral("PRAGMA schema_version"))) {
        qCritical() << "local database" << path << "does not open:" << db.lastError().text();
        db.close();
        return false;
    }
    QSqlQuery query(db);
    query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
    query.exec(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
    CreateTables::checkSchemaVersion();
    if (query.exec(QStringLiteral("SELECT sqlite_version();")) && query.next())
        d->sqliteVersion = query.value(0).toString();
    d->databaseFile = path;
    return true;
}

bool Application::initialize()
{
    QDir().mkpath(dataFolder());
    d->temporaryFolder = prepareTemporaryFolder(QDir::tempPath(), userName());
    if (d->temporaryFolder.isEmpty()) {
        qWarning() << "no private temporary folder below" << QDir::tempPath();
    } else {
        DigiluguWidget::setTemporaryFolder(d->temporaryFolder);
        EtervisList::setTemporaryFolder(d->temporaryFolder);
    }
    if (!openDatabase()) {
        d->startFailed = true;
        Notifier::critical(nullptr, QStringLiteral("Zuvelo"),
                           tr("Kohalikku andmebaasi ei saa avada:\n%1\n\nPalun kontrollige, et kaustale oleks "
                              "kirjutamisõigus ja kettal oleks vaba ruumi.")
                               .arg(QDir::toNativeSeparators(databaseFile())));
        return false;
    }

    qRegisterMetaType<QVector<int>>("QVector<int>");
    Data::registerTypes();
    Data::registerCitoTypes();
    registerBadgeTypes();
    initKitResources();
    installPatientInsurance();
    PatientVisits::install(PatientAppointModel::patientCardVisits());
    installSchedules();
    Reservations::install();
    BillHooks billHooks;
    billHooks.pickReferral = &Zuvelo::pickReferralNumber;
    billHooks.openPrescription = [](QWidget *parent, quint32 recipeId) {
        Prescriptions::openStored(parent, Data::Appoint(), recipeId);
    };
    billHooks.openSickLeave = &SickLeaveDialog::openStored;
    billHooks.openProof = &ProofDialog::openStored;
    billHooks.documentsPanel = &placeDocumentsPanel;
    // The Fund's benefit widget of the Fund bill, the calendar's visit and the work picker.
    billHooks.benefitWidget = [](QFrame *frame, const BillHooks::BenefitLimits &limits) -> BillHooks::BenefitPatient {
        return HKProtees::placeInto(frame, limits);
    };
    HKProtees::setSessionFacts([] { return Application::instance() && Application::instance()->isEstonian(); },
                               [] { return Application::instance() && Application::instance()->specialtiesEnabled(); });
    PickerBenefitWidget::installed().make = [](QFrame *frame, const PickerBenefitWidget::Limits &limits) {
        return PickerBenefitWidget::Patient(HKProtees::placeInto(frame, limits));
    };
    billHooks.printBill = [](QWidget *parent, const Data::Bill &bill, int mode) {
        // A bill that could not be read again is not printed from what the editor holds.
        if (!printStoredBill(bill, mode))
            Notifier::warning(parent, tr("Arve printimine"), tr("Arve andmete laadimine ebaõnnestus."));
    };
    const auto editCompanies = [](QWidget *parent) {
        CompanyDialog dialog(parent);
        dialog.exec();
    };
    billHooks.editCompanies = editCompanies;
    PatientCardHooks cardHooks;
    cardHooks.editCompanies = editCompanies;
    PatientCardHooks::install(cardHooks);
    // The bill goes as a PDF rendered without any dialog.
    billHooks.billPdf = [](const Data::Bill &bill) {
        Print *print = Print::instance();
        return print ? print->printToPdf(Print::BILL, QVariant::fromValue(bill), Print::PdfFile, nullptr) : QByteArray();
    };
    billHooks.emailBill = [](QWidget *parent, const BillMail &mail, const BillHooks::EinvoicePrepared &einvoice) {
        BillMailDialog::send(parent, mail, einvoice);
    };
    billHooks.changeBillPatient = [](uint oldPatientId, uint newPatientId, int billId) {
        return changeBillPatient(oldPatientId, newPatientId, billId);
    };
    billHooks.openBill = [](QWidget *parent, const Data::Bill &bill) {
        BillDialog editor(Data::Appoint(), bill, false, false, parent);
        editor.exec();
        return editor.bill().action() != 0;
    };
    // The pay window of the bill editor and the calendar, and the card terminal of the payment lists.
    billHooks.payBills = &BillPayDialog::run;
    BillHooks::install(billHooks);
    // The bill administration's credit notes, deletions, write-offs, merges and Fund marks.
    BillActions::install();
    // The windows behind a report's linked cells, each run modally.
    ReportHooks reportHooks;
    reportHooks.openAppoint = [](QWidget *parent, const Data::Appoint &visit) {
        AppointDialog dialog(parent);
        dialog.setAppoint(visit, QModelIndex());
        dialog.exec();
    };
    reportHooks.openPatient = [](QWidget *parent, const Data::Patient &patient) {
        auto *card = new PatientDialog(parent);
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setPatient(patient, false, false);
        card->exec();
    };
    reportHooks.openBill = [](QWidget *parent, const Data::Appoint &visit, const Data::Bill &bill) {
        BillDialog editor(visit, bill, false, false, parent);
        editor.exec();
    };
    reportHooks.openPayment = [](QWidget *parent, const Data::BillPayment &payment) {
        PaymentDialog dialog(payment, parent);
        dialog.exec();
    };
    ReportHooks::install(reportHooks);
    Payments::installCardTerminal();
    // The pay window sells gift cards and makes instalment contracts through the payors' windows.
    BillPayDialog::Extensions payExtensions;
    payExtensions.sellGiftCard = [](QWidget *parent, const Data::BillPayment &sale, const std::function<void()> &refresh) {
        GiftCardDialog dialog(sale, parent);
        QObject::connect(&dialog, &GiftCardDialog::refreshView, parent, refresh);
        dialog.exec();
    };
    payExtensions.editContract = [](QWidget *parent, const Data::Patient &patient, const Data::Contract &contract) {
        ContractsWidget editor(patient, contract, true, parent);
        return editor.exec() == QDialog::Accepted ? editor.contract() : Data::Contract();
    };
    BillPayDialog::installExtensions(payExtensions);
    Zuvelo::OrganizationEConsultListDialog::setImageBankAccountCheck([this] { return hasImageBankAccount(0); });
    Zuvelo::OrthoEConsultForm::setImageBankAccount([this](uint clinicId) { return imageBankAccount(clinicId); });
    // The bill rows price codes from the cached price lists and edit codes through their completer.
    Prices::registerTablePricing();
    registerPriceEntry();
    XteeSession fundSigning;
    fundSigning.signerCertificate = [this] { return signerCertificate(); };
    fundSigning.mobileNumber = [this] { return mobileNumber; };
    fundSigning.signer = [this] { return idCard(); };
    XteeSession::install(fundSigning);

    if (!d->models)
        d->models = new CacheModels(this);
    d->print = new Print(this);
    // The windows of other areas print through the one print manager.
    Print::serveChartPrints();
    AppointHooks printing;
    printing.print = [](int type, const QVariant &data) {
        if (Print *print = Print::instance())
            print->print(type, data, Print::UserMode);
    };
    printing.messagePanel = [](QWidget *parent, const Data::Patient &patient, const Data::Appoint &appoint,
                               const std::function<void()> &sent) {
        auto *panel = new SMSWidget(parent, true);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        panel->handler()->setAppoint(appoint);
        panel->setPatient(patient);
        if (sent)
            QObject::connect(panel->handler(), &SmsHandler::messageSent, panel, sent);
        panel->show();
    };
    printing.payBills = &BillPayDialog::run;
    // The calendar's "Saada arstile teade": a notice about the visit's patient to its doctor.
    printing.notifyUser = [](QWidget *parent, uint patientId, int receiverId) {
        auto *notice = new NotificationWidget(parent, patientId);
        if (receiverId > 0)
            notice->setReceiver(uint(receiverId));
        notice->open();
    };
    printing.documentsPanel = &placeDocumentsPanel;
    PatientDialog::setDocumentsPanel([](PatientDialog *card) { placeDocumentsPanel(card, Data::Appoint(0, card->patient())); });
    AppointHooks::install(printing);
    DocumentsPanelHooks &documents = DocumentsPanelHooks::installed();
    documents.contractEditor = [](QWidget *window, const Data::Patient &patient, Data::Contract &contract) {
        ContractsWidget editor(patient, contract, false, window);
        const int result = editor.exec();
        contract = editor.contract();
        return result;
    };
    documents.healthRecordReferrals = [](QWidget *window, const Data::Patient &patient) {
        DigiluguWidget records(window);
        records.setPatient(patient);
        records.setMode(1);
        records.exec();
    };
    NotificationHooks &notices = NotificationHooks::installed();
    notices.openPatientCard = [](QWidget *parent, const Data::Patient &patient) {
        auto *card = new PatientDialog(parent);
        card->setAttribute(Qt::WA_DeleteOnClose);
        card->setPatient(patient, false, false);
        card->show();
    };
    notices.openTreatmentCard = [](QWidget *, const Data::Appoint &appoint) { openToothDialog(appoint); };
    notices.openAppointment = [](QWidget *parent, const Data::Appoint &appoint) {
        AppointDialog dialog(parent);
        dialog.setAppoint(appoint, QModelIndex());
        dialog.exec();
    };
    notices.issuerClinic = [] { return quint16(Model::issuerClinic().id()); };
    // One message of the log, from the patient's panel and the communication window's lists.
    SMSWidget::setMessageViewer([](const Data::SMS &message) {
        Application *app = Application::instance();
        SMSViewDialog viewer(message, app ? app->mainWindow() : nullptr);
        viewer.exec();
    });
    SMSListWidget::setPatientCardOpener([](QWidget *parent, const Data::Patient &patient) {
        PatientDialog card(parent);
        card.setPatient(patient, false, false);
        card.exec();
    });
    d->signing = std::make_unique<ApplicationSigningSession>(this);
    SigningSession::setInstance(d->signing.get());
    if (!d->seams.clinicLookup)
        d->seams.clinicLookup = [](uint clinicId) { return ClinicListModel::clinic(clinicId); };
    ClinicListModel::setLogoFolder(d->temporaryFolder);
    DiagnosesSession::instance().isEstonian = [] { return Application::instance() && Application::instance()->isEstonian(); };
    AdminSession &admin = AdminSession::instance();
    admin.isEstonian = [] { return Application::instance() && Application::instance()->isEstonian(); };
    admin.specialtiesEnabled = [] { return Application::instance() && Application::instance()->specialtiesEnabled(); };
    admin.radiologyDeviceView = [](QWidget *parent) -> QWidget * { return new RadiologyDeviceAdminView(parent); };
    admin.setRadiologyClinic = [](QWidget *view, int clinicId) {
        if (auto *devices = qobject_cast<RadiologyDeviceAdminView *>(view))
            devices->setClinicId(clinicId);
    };
    admin.supplierContext = [](QObject *parent) -> QObject * {
        CitoTransientContext *context = CitoSettings::instance()->createTransientContext();
        context->setParent(parent);
        return context;
    };
    admin.supplierClients = [](QObject *context) -> QAbstractItemModel * {
        auto *transient = qobject_cast<CitoTransientContext *>(context);
        return transient ? transient->clientsModel() : nullptr;
    };
    admin.setSupplierUser = [](QObject *context, const QString &username, int clinicId) {
        if (auto *transient = qobject_cast<CitoTransientContext *>(context))
            transient->setUser(username, clinicId);
    };
    DiagnosesSession::instance().specialtiesEnabled = [] {
        return Application::instance() && Application::instance()->specialtiesEnabled();
    };
    ChartSession::instance().specialtiesEnabled = [] {
        return Application::instance() && Application::instance()->specialtiesEnabled();
    };
    ChartSession::instance().language = [] { return readLanguage(); };
    ImageModel::setTemporaryFolder(d->temporaryFolder);
    PicturesSession pictures;
    pictures.hasImageBankAccount = [](quint32 clinicId) {
        return Application::instance() && Application::instance()->hasImageBankAccount(clinicId);
    };
    pictures.specialtiesEnabled = [] { return Application::instance() && Application::instance()->specialtiesEnabled(); };
    pictures.imageBankAccountOf = [](quint32 clinicId) {
        Application *app = Application::instance();
        return app ? app->imageBankAccount(clinicId == 0 ? uint(app->clinic().id()) : clinicId) : QString();
    };
    PicturesSession::install(pictures);
    XRaySources::install();
    // The visit's picture strip, in the window the calendar opens for it.
    AppointHooks strip;
    strip.picturesStrip = [](QWidget *parent, uint patientId, uint appointId, uint clinicId) -> QWidget * {
        auto *pictures = new PicturesWidget(parent);
        pictures->hideExpandButton();
        pictures->setParameter(QStringLiteral("patientId"), patientId);
        pictures->setParameter(QStringLiteral("appointId"), appointId);
        pictures->setParameter(QStringLiteral("clinicId"), int(clinicId));
        pictures->sendRequest();
        return pictures;
    };
    AppointHooks::install(strip);
    // The message editor's "Vali failid": the patient's pictures, attached only when confirmed.
    SMSFormWidget::setPictureFilesPicker([](QWidget *, uint patientId, uint appointId) {
        QDialog dialog;
        dialog.setWindowTitle(SMSFormWidget::tr("Vali failid"));
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pictures = new PicturesWidget(&dialog);
        pictures->setAttachmentMode();
        pictures->setParameter(QStringLiteral("patientId"), patientId);
        pictures->setParameter(QStringLiteral("appointId"), appointId);
        pictures->sendRequest();
        layout->addWidget(pictures);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        dialog.setMinimumWidth(750);
        return dialog.exec() == QDialog::Accepted ? pictures->selectedImageFiles() : QStringList();
    });
    RadiologySession radiology;
    radiology.imageBankAccount = [](unsigned clinicId) {
        Application *app = Application::instance();
        if (!app)
            return QString();
        return app->imageBankAccount(clinicId == 0 ? uint(app->clinic().id()) : clinicId);
    };
    RadiologySession::install(radiology);
    // The visit menu orders a radiology study while the firm's worklist is switched on, for a doctor.
    AppointHooks radiologyOrder;
    radiologyOrder.radiologyOffered = [] { return radiologyWorklistEnabled() && radiologyOrderAllowed(); };
    radiologyOrder.orderRadiology = [](QWidget *, const Data::Appoint &appoint) {
        Zuvelo::RadiologyStudy study(&appoint);
        Zuvelo::RadiologyStudyDialog dialog;
        dialog.setStudy(&study);
        dialog.setMode(Zuvelo::RadiologyStudyDialog::OrderMode);
        dialog.exec();
    };
    AppointHooks::install(radiologyOrder);
    // The treatment card: one per patient under the main window, opened from the calendar too.
    AppointHooks card;
    card.openToothDialog = [](const Data::Appoint &appoint) -> QWidget * { return openToothDialog(appoint); };
    card.benefitWidget = [](QWidget *parent) -> QWidget * { return new HKProtees(parent); };
    // The visit's "&Digisaatekirjade päring": the patient's digital referrals.
    card.healthRecords = [](QWidget *parent, const Data::Patient &patient) {
        DigiluguWidget window(parent);
        window.setPatient(patient);
        window.setMode(1);
        window.exec();
    };
    card.loadBenefit = [](QWidget *widget, const QString &code, bool protEntitled,
                          const std::function<void(double, double, const QByteArray &)> &limits) {
        if (auto *benefit = qobject_cast<HKProtees *>(widget)) {
            benefit->setLimits(limits);
            benefit->setPatient(code.toLatin1(), protEntitled, true);
        }
    };
    // The visit menu's sales bill ("Müügiarve") and the activation's missed-visit or Fund visit-A
    // bill: the bill editor for the visit, run modally; the caller reads back what it left.
    card.billEditor = [](QWidget *parent, const Data::Appoint &appoint, const Data::Bill &bill, bool salesBill,
                         const Data::BillRowList &rows) {
        BillDialog editor(appoint, bill, salesBill, false, parent);
        if (!editor.isConstructed())
            return editor.bill();
        if (salesBill) {
            editor.setupDoctorSelection();
            editor.addVisitFeeRow();
        } else {
            editor.form();
            if (BillsRowModel *model = editor.patientRows()) {
                for (const Data::BillRow &row : rows)
                    model->appendRow(row);
                if (model->rowCount() > 0)
                    model->recalcTotal();
            }
        }
        editor.exec();
        return editor.bill();
    };
    // A fee row costs what the patient pays an adult's price of the clinic.
    card.codePrice = [](const QByteArray &code, int clinicId, const QDate &date) {
        return Prices::clinicPriceForCode(code, 20, quint8(clinicId), QString(), date).toDouble();
    };
    // The visit notice ("Prindi visiidi teatis", the visit window's Print): the firm's templates of
    // a kind from the code tables, filled as the document editor fills them.
    card.documents = [](int type) {
        Model *model = Model::instance();
        DocumentsModel *templates = model ? model->documentsModel() : nullptr;
        return templates ? templates->documents(type) : Data::DocumentList();
    };
    card.fillDocumentTemplate = &DocumentDialog::fillTemplate;
    AppointHooks::install(card);
    ToothCardPlaces places;
    places.mainWindow = [] { return Application::instance() ? Application::instance()->mainWindow() : nullptr; };
    places.notify = [](const QString &title, const QString &text, int ms) {
        Application *app = Application::instance();
        if (auto *main = app ? qobject_cast<MainWindow *>(app->mainWindow()) : nullptr)
            main->notify(title, text, ms);
    };
    places.pictureStrip = [](const Data::Appoint &appoint, QWidget *parent) -> QWidget * {
        auto *pictures = new PicturesWidget(parent);
        pictures->setParameter(QStringLiteral("patientId"), uint(appoint.patientId()));
        pictures->setParameter(QStringLiteral("appointId"), appoint.appId());
        pictures->setParameter(QStringLiteral("clinicId"), int(appoint.appClinicId()));
        pictures->sendRequest();
        return pictures;
    };
    places.pictureImages = [](QWidget *strip) {
        auto *pictures = qobject_cast<PicturesWidget *>(strip);
        return pictures ? pictures->images() : Data::ImageList();
    };
    places.referrals = [](const Data::Appoint &appoint, QWidget *card) {
        auto *windows = card->findChild<Zuvelo::PatientReferralWindows *>();
        if (!windows)
            windows = new Zuvelo::PatientReferralWindows(card);
        windows->open(appoint.appPat());
    };
    places.estonian = [] { return Application::instance() && Application::instance()->isEstonian(); };
    places.documentsPanel = [](const Data::Appoint &appoint, QWidget *parent) -> QWidget * {
        return newDocumentsPanel(parent, appoint);
    };
    // A visit's stored referral opens in the referral editor; the card reads back what it left.
    places.storedReferral = [](const Data::Appoint &appoint, const Data::Directive &directive, QWidget *card) {
        DirectiveDialog dialog(appoint, directive, card);
        dialog.exec();
        return dialog.directive();
    };
    // The referral's quick bill: the visit billed with one code per ticked imaging study.
    DirectiveDialog::setQuickBill([](QWidget *parent, const Data::Appoint &appoint, const QStringList &codes) {
        BillQuickDialog dialog(parent);
        dialog.setAppoint(appoint);
        dialog.addServices(codes);
        dialog.exec();
    });
    // A digital referral loaded from the national health record opens without a visit.
    DigiluguWidget::setReferralOpener([](const Data::Directive &directive) {
        DirectiveDialog dialog(Data::Appoint(), directive, nullptr);
        dialog.exec();
    });
    // The patient's records in the national service, for a session opened with a card.
    places.healthRecord = [](const Data::Appoint &appoint, QWidget *card) {
        Application *app = Application::instance();
        if (!app
            || !app->requireCardAuthentication(
                QObject::tr("Digilugu"),
                QObject::tr("Digiloo andmete pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!"),
                true, false))
            return;
        auto *window = new DigiluguWidget(card);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setPatient(appoint.appPat());
        window->show();
    };
    ToothCardPlaces::installed() = places;

    d->socket = new Socket(this);
    QSize resolution(0, 0);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        resolution = screen->geometry().size();
    d->socket->setResolution(resolution);

    d->card = d->seams.cardMonitor ? d->seams.cardMonitor : createIdCardMonitor(this);
    d->login = new Login(d->socket, d->card, d->secrets);
    {
        QMutexLocker lock(&d->mutex);
        d->topWindow = d->login;
    }

    if (d->card->openContext()) {
        qRegisterMetaType<int>("ReaderEvent");
        // The login window shows the card's state first; a removed card that locks the session
        // then leaves "Puudub ligipääs" on it.
        connect(d->card, &CardMonitor::readerEvent, d->login, &Login::showCardStatus);
        connect(d->card, &CardMonitor::readerEvent, this, &Application::parseCardStatus);
        d->card->start();
        d->cardMonitorRunning = true;
    } else {
        d->login->showCardStatus(0);
    }

    connect(d->socket, &Socket::authorized, this, &Application::setupData);
    connect(d->socket, &Socket::customState, d->login, &Login::showSocketState);
    connect(d->socket, &Socket::selectDatabase, d->login, &Login::showDatabases);
    connect(d->socket, &Socket::Autologinblocked, d->login, &Login::Autologinblocked);
    connect(d->socket, &Socket::accessDenied, d->login, &Login::accessDenied);
    connect(d->socket, &Socket::idCardPinRequired, this, &Application::askIdCardPin);

    d->login->show();
    if (d->seams.beforeLinkStart)
        d->seams.beforeLinkStart(d->socket);
    d->socket->start();
    // No login can have been answered yet: that takes a round trip on the link's thread.
    connectLoginDiagnostics();
    d->initialized = true;
    return true;
}

bool Application::isInitialized() const
{
    return d->initialized;
}

bool Application::startFailed() const
{
    return d->startFailed;
}

bool Application::isQuitting() const
{
    return d->quitting;
}

bool Application::isXRayMode() const
{
    return d->xray;
}

// ---- the hand-over ----

void Application::setupData(bool authorized)
{
    if (!d->initialized)
        return;
    d->login->setAuthorized(authorized);
    if (!authorized)
        return;
    d->sessionMethod = d->login->authMethod();
    d->settings.resendUnsent();

    if (d->models) {
        disconnect(d->socket, &Socket::receivedCompany, d->models, &ModelUpdates::updateCompany);
        connect(d->socket, &Socket::receivedCompany, d->models, &ModelUpdates::updateCompany);
        disconnect(d->socket, qOverload<const Data::Response &>(&Socket::receivedPatient), d->models,
                   &ModelUpdates::updatePatient);
        connect(d->socket, qOverload<const Data::Response &>(&Socket::receivedPatient), d->models,
                &ModelUpdates::updatePatient);
        disconnect(d->socket, &Socket::receivedUser, d->models, &ModelUpdates::updateUser);
        connect(d->socket, &Socket::receivedUser, d->models, &ModelUpdates::updateUser);
    }

    d->login->showWaitText(tr("laen tabeleid"));
    auto *tables = new CreateTables(this, this);
    // The shared lists follow the new session's tables and settings before any window shows them.
    connect(tables, &CreateTables::stop, this, [] {
        if (Model *model = Model::instance())
            model->refreshForLogin();
    });
    connect(tables, &CreateTables::stop, this, &Application::hideLogin);
    connect(tables, &CreateTables::stop, tables, &QObject::deleteLater);
    connect(tables, &CreateTables::timedOut, d->login, &Login::refreshFailed);
    connect(tables, &CreateTables::timedOut, tables, &QObject::deleteLater);
    tables->refresh();
}

void Application::hideLogin()
{
    if (!d->initialized)
        return;
    d->login->hide();
    if (d->sessionMethod != Data::IdCardAuthMethod && d->card && d->cardMonitorRunning) {
        d->card->stop();
        d->cardMonitorRunning = false;
    }
    if (!d->mainWindow && !d->pictureWindow) {
        if (d->xray) {
            d->pictureWindow = new PictureWindow;
            d->pictureWindow->initModels();
        } else {
            d->mainWindow = new MainWindow;
            d->mainWindow->setReservationsFactory([] { return new ManageReservWidget; });
            d->mainWindow->setNoticePanelFactory(
                [this](QWidget *parent) -> QWidget * { return new NotificationList(parent, trayIcon()); });
            d->mainWindow->setRemindersFactory([]() -> QWidget * { return new RemindersWidget; }, [](QWidget *page) {
                auto *reminders = qobject_cast<RemindersWidget *>(page);
                return reminders && reminders->hasReminders();
            });
            // "Materjalid": one materials window, hidden by closing and shown again.
            d->mainWindow->setOpener(16, [](MainWindow *main) { return main->findOrOpen<MaterialsDialog>(); });
            // "SMS/e-post": one communication window at a time, deleted when closed.
            d->mainWindow->setOpener(3, [](MainWindow *main) { return main->findOrOpen<CommunicationWindow>(); });
            // "Töögraafik": one day-plan print window, not modal.
            d->mainWindow->setOpener(7, [](MainWindow *main) { return main->findOrOpen<PrintSchedule>(); });
            // "Logi": one action-log viewer, reused while open.
            d->mainWindow->setOpener(17, [](MainWindow *main) { return main->findOrOpen<LogDataList>(); });
            // "Arved": one bill administration window, kept while the main window lives.
            d->mainWindow->setOpener(0, [](MainWindow *main) { return main->findOrOpen<BillAdminDialog>(); });
            // "Import/Eksport": one money-files window at a time, deleted when closed.
            d->mainWindow->setOpener(11, [](MainWindow *main) { return main->findOrOpen<ImportExportWindow>(); });
            ImportExportWindow::setMappingOpener(&ImportExportSettingsWidget::openDialog);
            // "Juhataja": one manager's window at a time, deleted when closed.
            d->mainWindow->setOpener(6, [](MainWindow *main) { return main->findOrOpen<ManagerDialog>(); });
            // "E-tervis": one e-health documents window, hidden by closing and shown again.
            d->mainWindow->setOpener(14, [](MainWindow *main) { return main->findOrOpen<EtervisList>(); });
            EtervisList::Hooks etervis;
            etervis.healthRecord = [](QWidget *parent, const Data::Patient &person) {
                DigiluguWidget window(parent);
                window.setPatient(person);
                window.exec();
            };
            etervis.documentsPanel = [](QWidget *card, const Data::Appoint &appoint) {
                if (AppointHooks::installed().documentsPanel)
                    AppointHooks::installed().documentsPanel(card, appoint);
            };
            EtervisList::install(etervis);
            // The manager's weekly page: the chosen doctor's online-booking rules beside it.
            ManagerDialog::setOnlineBookingFactory([](int kind, QWidget *parent) -> ManagerOnlineBookingPanel * {
                return new ManagerOnlineBookingSettings(kind, parent);
            });
            ManagerDialog::setTemplateEditor([](QAbstractItemView *view, QWidget *parent) {
                auto *editor = new DocumentDialog(view, parent);
                editor->setAttribute(Qt::WA_DeleteOnClose);
                editor->exec();
            });
            connect(d->socket, &Socket::customState, d->mainWindow, &MainWindow::showSocketState);
            connect(d->login, &Login::languageChanged, d->mainWindow, &MainWindow::translate);
            // The goods and sales bills of a patient chosen there: a new bill of a known kind.
            d->mainWindow->openTreatmentCard = [](const Data::Appoint &appoint) { openToothDialog(appoint); };
            d->mainWindow->openBillPayment = [this](const Data::Appoint &appoint) {
                BillPayDialog::run(d->mainWindow, appoint, {});
            };
            d->mainWindow->setBillEditor([](MainWindow *main, const Data::Appoint &appoint, const Data::Bill &bill) {
                BillDialog editor(appoint, bill, true, false, main);
                editor.setupDoctorSelection();
                editor.exec();
            });
        }
    }
    QWidget *window = d->pictureWindow ? static_cast<QWidget *>(d->pictureWindow) : d->mainWindow;
    {
        QMutexLocker lock(&d->mutex);
        d->topWindow = window;
    }
    if (d->pictureWindow)
        d->pictureWindow->setupSession();
    else if (!d->mainWindow->loadSession())
        return;
    window->show();
}

void Application::parseCardStatus(int event)
{
    if (event != 4 || !d->login)
        return;
    // Only a session that the card opened keeps the monitor running, so only such a session
    // locks when the card leaves the reader.
    returnToLogin();
}

void Application::askIdCardPin()
{
    if (!d->login)
        return;
    // The link came back but the PIN is never kept: the session waits behind the login window
    // until the user gives PIN1 again.
    returnToLogin();
    d->login->setInfoText(tr("Ühendus serveriga taastus. Jätkamiseks sisestage uuesti PIN1."), false);
}

void Application::returnToLogin()
{
    if (d->mainWindow)
        d->mainWindow->hide();
    if (d->pictureWindow)
        d->pictureWindow->hide();
    {
        QMutexLocker lock(&d->mutex);
        d->topWindow = d->login;
    }
    d->login->setAuthorized(false);
    d->login->show();
}

void Application::setAction(QWidget *old, QWidget *now)
{
    Q_UNUSED(old)
    if (!now)
        return;
    QWidget *window = now->window();
    if (!window || qobject_cast<QMenu *>(window))
        return;
    if (!window->actions().contains(d->closeAction))
        window->addAction(d->closeAction);
}

void Application::closeWindow()
{
    QWidget *window = activeWindow();
    if (auto *dialog = qobject_cast<QDialog *>(window))
        dialog->reject();
    else if (window)
        window->close();
}

// ---- settings ----

QVariant Application::value(const QByteArray &key, int level, const QVariant &defaultValue) const
{
    return d->settings.value(key, level, defaultValue);
}

QVariant Application::value(const QByteArray &key, const QVariant &defaultValue) const
{
    return d->settings.value(key, Data::UserLevel, defaultValue);
}

bool Application::setValue(const QByteArray &key, const QVariant &value, int level)
{
    return d->settings.setValue(key, value, level);
}

void Application::setValue(const QByteArray &key, int level, const QVariant &value)
{
    d->settings.setValue(key, value, level);
}

QVariantMap Application::valuesContaining(const QByteArray &text, int level) const
{
    return d->settings.valuesContaining(text, level);
}

QVariantMap Application::values(int level, const QString &key) const
{
    return valuesContaining(key.toUtf8(), level);
}

void Application::updateSettings(const Data::Response &list)
{
    d->settings.update(list);
    d->specialties = value("Specialtys/enabled", Data::FirmLevel, false).toBool();
}

// What the link trusts is the machine's to say: a user's own file must not add an authority or
// a host to follow a redirect to.
static bool machineOnly(const QString &key)
{
    return key == QLatin1String("Server/caFile") || key == QLatin1String("Server/trustedHosts");
}

bool Application::hasSetting(const QString &key) const
{
    return (!machineOnly(key) && Settings().contains(key)) || SettingsSystem().contains(key);
}

QVariant Application::setting(const QString &key, const QVariant &defaultValue) const
{
    // The user's file first, then the machine's (where an administrator names the server and
    // its certificate authority).
    const Settings user;
    if (!machineOnly(key) && user.contains(key))
        return user.value(key, defaultValue);
    return SettingsSystem().value(key, defaultValue);
}

void Application::setSetting(const QString &key, const QVariant &value)
{
    Settings().setValue(key, value);
}

// ---- the session ----

QDateTime Application::currentDateTime() const
{
    QMutexLocker lock(&d->mutex);
    return d->clock.currentDateTime();
}

void Application::setDateTime(const QDateTime &dateTime)
{
    QMutexLocker lock(&d->mutex);
    d->clock.setServerTime(dateTime);
}

Data::User Application::user() const
{
    QMutexLocker lock(&d->mutex);
    return d->user;
}

void Application::setUser(const Data::User &user)
{
    QMutexLocker lock(&d->mutex);
    d->user = user;
}

Data::Clinic Application::clinic() const
{
    QMutexLocker lock(&d->mutex);
    return d->clinic;
}

void Application::setClinic(const Data::Clinic &clinic)
{
    QMutexLocker lock(&d->mutex);
    d->clinic = clinic;
}

void Application::setClinic(uint clinicId)
{
    const Data::Clinic found = d->seams.clinicLookup ? d->seams.clinicLookup(clinicId) : Data::Clinic();
    setClinic(found);
}

QString Application::language() const
{
    QMutexLocker lock(&d->mutex);
    return d->language;
}

void Application::setLanguage(const QString &code)
{
    if (code != language()) {
        // The code tables carry texts in the language; the next refresh fetches them all.
        QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        if (db.isOpen()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("DELETE FROM tableStatus"));
        }
    }
    {
        QMutexLocker lock(&d->mutex);
        d->language = code;
    }
    applyLocale(code);
    d->appTranslator.load(QStringLiteral(":/translations/") + code);
    d->qtTranslator.load(QStringLiteral(":/translations/qt") + code);
}

int Application::sessionMethod() const
{
    return d->sessionMethod;
}

namespace {
QByteArray derOf(const QByteArray &bytes, QSsl::EncodingFormat format)
{
    const QSslCertificate certificate(bytes, format);
    return certificate.isNull() ? QByteArray() : certificate.toDer();
}
} // namespace

QByteArray Application::loginCertificate() const
{
    // The Mobile-ID service hands its certificate over as text.
    return derOf(d->socket->loginCertificate(),
                 d->sessionMethod == Data::MobileIdAuthMethod ? QSsl::Pem : QSsl::Der);
}

QByteArray Application::signingCertificate() const
{
    if (d->sessionMethod == Data::IdCardAuthMethod && d->card && d->card->openContext() && d->card->hasCard())
        return d->card->signingCertificate();
    return derOf(d->socket->signingCertificate(), QSsl::Der);
}

QByteArray Application::signerCertificate() const
{
    const bool signs = d->sessionMethod == Data::IdCardAuthMethod || d->sessionMethod == Data::MobileIdAuthMethod;
    return signs ? loginCertificate() : QByteArray();
}

QByteArray Application::sessionCertificate() const
{
    switch (d->sessionMethod) {
    case Data::IdCardAuthMethod:
        return derOf(d->socket->loginCertificate(), QSsl::Der);
    case Data::MobileIdAuthMethod:
        return signingCertificate();
    default:
        return QByteArray();
    }
}

Socket *Application::socket() const
{
    return d->socket;
}

Print *Application::print() const
{
    return d->print;
}

Login *Application::login() const
{
    return d->login;
}

QWidget *Application::mainWindow() const
{
    QMutexLocker lock(&d->mutex);
    return d->topWindow;
}

MainWindow *Application::sessionWindow() const
{
    return d->mainWindow;
}

PictureWindow *Application::pictureWindow() const
{
    return d->pictureWindow;
}

QSystemTrayIcon *Application::trayIcon() const
{
    return d->trayIcon;
}

CardMonitor *Application::cardMonitor() const
{
    return d->card;
}

void Application::setModelUpdates(ModelUpdates *models)
{
    d->models = models;
}

QHash<QString, QString> Application::argumentTable() const
{
    QMutexLocker lock(&d->mutex);
    return d->arguments;
}

int Application::screenDpi() const
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? int(std::floor(screen->logicalDotsPerInchX() + 0.5)) : 96;
}

QString Application::sqliteVersion() const
{
    return d->sqliteVersion;
}

QString Application::programFileHash() const
{
    QFile file(applicationFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

bool Application::isEstonian() const
{
    return d->seams.clinicLookup && d->seams.clinicLookup(1).country() == 49;
}

QByteArray Application::personalCode() const
{
    return d->socket ? d->socket->ssid() : QByteArray();
}

QString Application::imageBankAccount(uint clinicId) const
{
    const Data::Clinic current = clinic();
    Data::Clinic chosen = current;
    if (uint(current.id()) != clinicId)
        chosen = d->seams.clinicLookup ? d->seams.clinicLookup(clinicId) : Data::Clinic();
    return SessionRules::imageBankAccount(Settings().value(QStringLiteral("PP/accNr")).toString(), chosen,
                                          [this](const QByteArray &key) { return value(key, Data::FirmLevel, QVariant()); });
}

bool Application::hasImageBankAccount(uint clinicId) const
{
    return !imageBankAccount(clinicId == 0 ? uint(clinic().id()) : clinicId).isEmpty();
}

bool Application::requireCardAuthentication(const QString &title, const QString &message, bool show,
                                             bool idCardOnly) const
{
    if (!SessionRules::cardAuthenticationRefused(d->sessionMethod, idCardOnly))
        return true;
    if (show)
        Notifier::warning(nullptr, title.isEmpty() ? tr("Viga") : title,
                          message.isEmpty() ? SessionRules::cardAuthenticationMessage(idCardOnly) : message);
    return false;
}

bool Application::specialtiesEnabled() const
{
    return d->specialties;
}

void Application::setSpecialtiesEnabled(bool enabled)
{
    d->specialties = enabled;
}

bool Application::hideApps() const
{
    return d->hideApps;
}

bool Application::toggleHideApps()
{
    d->hideApps = !d->hideApps;
    return d->hideApps;
}

// ---- what the link and the cache need ----

QObject *Application::loginWindow()
{
    QMutexLocker lock(&d->mutex);
    return d->topWindow && d->topWindow == d->login ? d->login : nullptr;
}

void Application::saveCalendarRoom(const Data::CalendarRoom &room)
{
    // Called on the link's thread: the cache queues the write to the thread that owns its
    // connection (the only thread Qt lets use it), in the order pushed.
    CreateTables::saveCalendarRoom(room);
}

void Application::applyPushedMaterial(const Data::Material &material)
{
    // Applied to the list and the cache only, on the thread that owns them (this is called on the
    // link's thread); a material the server pushed is never pushed back.
    if (ModelUpdates *models = d->models)
        QMetaObject::invokeMethod(models, [models, material] { models->applyPushedMaterial(material); }, Qt::AutoConnection);
}

IdCardSigner *Application::idCard()
{
    return d->card ? d->card->signer() : nullptr;
}

void Application::warn(const QString &title, const QString &text)
{
    QMetaObject::invokeMethod(
        this, [this, title, text] { Notifier::warning(mainWindow(), title, text); }, Qt::QueuedConnection);
}

QByteArray Application::database() const
{
    return d->socket ? d->socket->database() : QByteArray();
}

QObject *Application::link()
{
    return d->socket;
}

bool Application::write(const QVariant &message)
{
    return d->socket && d->socket->write(message);
}

void Application::showStatus(const QString &text, bool error)
{
    if (d->login)
        d->login->showStatus(text, error);
}

void Application::applyModelAnswer(const Data::Response &response)
{
    if (d->models)
        d->models->applyModelAnswer(response);
}
