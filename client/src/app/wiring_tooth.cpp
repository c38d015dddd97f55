// The treatment card: one per patient under the main window, opened from the calendar too; its
// Fund benefit, bills, visit notices, picture strip, referrals and health record.

#include "client/src/app/wiring.h"

#include "client/src/app/application.h"
#include "client/src/app/mainwindow.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billsrowmodel.h"
#include "client/src/bills/pricelookups.h"
#include "client/src/cache/featuremodels.h"
#include "client/src/cache/model.h"
#include "client/src/calendar/appointhooks.h"
#include "client/src/calendar/calendar.h"
#include "client/src/calendar/calendarmodel.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/documentswidget.h"
#include "client/src/ehealth/hkprotees.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/pictures/pictureswidget.h"
#include "client/src/tooth/digiluguwidget.h"
#include "client/src/tooth/documentdialog.h"
#include "client/src/tooth/toothdialog.h"
#include "client/src/tooth/toothvisitbills.h"
#include "client/src/link/socket.h"
#include "data/records/bill.h"

namespace {

// The main window's calendar as a card opened from it sees it: the visit where it stands now
// (moved or not), and its cell updated.
QModelIndex calendarCellOf(CalendarModel *model, quint32 appId)
{
    if (!model || appId == 0)
        return QModelIndex();
    const QHash<QModelIndex, Data::Appoint> shown = model->appoints();
    for (auto it = shown.cbegin(); it != shown.cend(); ++it)
        if (it.value().appId() == appId)
            return it.key();
    return QModelIndex();
}

CardCalendar mainCalendar()
{
    Application *app = Application::instance();
    QPointer<Calendar> calendar = app && app->mainWindow() ? app->mainWindow()->findChild<Calendar *>() : nullptr;
    if (!calendar)
        return CardCalendar();
    CardCalendar seen;
    seen.visit = [calendar](const Data::Appoint &visit) {
        CalendarModel *model = calendar ? calendar->calendarModel() : nullptr;
        const QModelIndex cell = calendarCellOf(model, visit.appId());
        return cell.isValid() ? model->appoints().value(cell) : Data::Appoint();
    };
    seen.show = [calendar](const Data::Appoint &visit) {
        CalendarModel *model = calendar ? calendar->calendarModel() : nullptr;
        const QModelIndex cell = calendarCellOf(model, visit.appId());
        if (cell.isValid())
            model->updateApp(visit, cell);
    };
    return seen;
}

void installCardOpeners()
{
    AppointHooks card;
    // The calendar opens the card: its bill steps set the visit's status there.
    card.openToothDialog = [](const Data::Appoint &appoint) { return Install::openCardBesideCalendar(appoint); };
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
        // What the editor stored, or no bill: a new bill names the visit's patient before it is
        // saved, and an editor closed without saving stored nothing.
        const QList<Data::Bill> stored = editor.storedBills();
        return stored.isEmpty() ? Data::Bill() : stored.last();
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
}

} // namespace

QWidget *Install::openCardBesideCalendar(const Data::Appoint &visit)
{
    ToothDialog *opened = openToothDialog(visit);
    opened->setCalendar(mainCalendar());
    return opened;
}

namespace Install {

void tooth(Application &)
{
    installCardOpeners();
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
}

} // namespace Install
