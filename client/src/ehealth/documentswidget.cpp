/*
 * Shows one patient's contracts, certificates, prescriptions, referrals, messages, radiology
 * studies and incident reports, and opens the editors for them. setAppoint switches the patient
 * and empties the lists, sendRequests then asks the server, and the answers come back to the
 * set...Data slots, which drop what belongs to another patient. Contracts, certificates and
 * prescriptions pass through local tables that CreateTables fills and an SQL model reads;
 * referrals and messages go into models in memory. The Tervisekassa lists take another path: a
 * period box, the shared MispXteeDialog, then receivedResponse, which parses the XML into
 * m_tvlList or m_recipeList, and clicks find their entry there by row number.
 */
#include "client/src/ehealth/documentswidget.h"
#include "ui_documentswidget.h"

#include "client/src/anamnesis/proofdialog.h"
#include "client/src/bills/accessrights.h"
#include "client/src/bills/contractsmodels.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/ehealth/adverseeventdialog.h"
#include "client/src/ehealth/adverseeventmodel.h"
#include "client/src/ehealth/directivedialog.h"
#include "client/src/ehealth/documentlists.h"
#include "client/src/ehealth/hkprotees.h"
#include "client/src/ehealth/mispxteedialog.h"
#include "client/src/ehealth/prescriptions.h"
#include "client/src/ehealth/recipedialog.h"
#include "client/src/ehealth/sickleave.h"
#include "client/src/kit/headerwidths.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/medicalrecordwindows.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "client/src/messaging/notificationmodel.h"
#include "client/src/messaging/notificationwidget.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/radiology/radiologystudy.h"
#include "client/src/radiology/radiologystudydialog.h"
#include "client/src/radiology/radiologystudymodel.h"
#include "client/src/radiology/radiologyworklist.h"
#include "client/src/link/linktexts.h"
#include "data/core/enumtexts.h"
#include "data/records/message.h"
#include "data/records/proof.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

#include <QDateEdit>
#include <QDomDocument>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QPointer>
#include <QSqlTableModel>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "client/src/kit/wiring.h"

namespace {

// The static is returned by reference, so setEditorRun assigns the same function object that
// runPanelDialog reads. While it is empty it tests false and dialogs run with exec().
std::function<int(QDialog *)> &panelEditorRun()
{
    static std::function<int(QDialog *)> run;
    return run;
}

// Stands in for the period box; its bool takes the place of the OK test in panelAskPeriod.
std::function<bool(QMessageBox *)> &panelPeriodRun()
{
    static std::function<bool(QMessageBox *)> run;
    return run;
}

// Stands in for exec() of the list dialog that receivedResponse builds. It returns nothing because
// clicks in that list act while the dialog is open, not after it closes.
std::function<void(QDialog *)> &panelListDialogRun()
{
    static std::function<void(QDialog *)> run;
    return run;
}

// The callers in this panel ignore the returned code and read the dialog's own state afterwards,
// so a replacement function must leave the dialog in the state a user would have left it in.
int runPanelDialog(QDialog *dialog)
{
    if (panelEditorRun())
        return panelEditorRun()(dialog);
    return dialog->exec();
}

// A byte field as the lists show it: UTF-8 up to the first zero byte.
QString panelBytesText(QByteArray bytes)
{
    // The bytes 'A','1',0,0 become "A1", a leading zero byte gives an empty text, and an array
    // without one is decoded whole. The array is a copy, so truncating it leaves the caller's
    // record as it was.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

// The referral editor on a referral of the visit, with the panel's diagnosis; the referral as
// the editor left it (action 1: saved).
Data::Directive panelRunDirective(QWidget *window, const Data::Appoint &visit, const Data::Directive &directive,
                                  const QByteArray &diagnose, const QString &description)
{
    // The dialog lives on the stack, so the referral has to be returned by value: it is copied out
    // before the dialog is destroyed.
    DirectiveDialog dialog(visit, directive, window);
    dialog.setDiagnose(diagnose, description);
    runPanelDialog(&dialog);
    return dialog.directive();
}

// The author of an incident report: a resident writes under the doctor named for him.
Data::User panelReportAuthor()
{
    // resolveResidentDoctor works on this local copy, which is then handed to the report.
    Data::User user = Socket::user();
    Zuvelo::resolveResidentDoctor(user);
    return user;
}

// Prefers the patient record of the shared list over the one carried by the visit. Without a list,
// or when the record found has id 0, the visit's own patient is used, so callers need no test of
// their own. The look-up may wait on the server, so keep it out of code that runs on every patient
// switch.
Data::Patient panelPatient(const Data::Appoint &visit)
{
    PatientListModel *patients = PatientListModel::shared();
    const uint id = uint(visit.appPat().id());
    if (!patients)
        return visit.appPat();
    const Data::Patient found = patients->patient(id, 2);
    return found.id() != 0 ? found : visit.appPat();
}

} // namespace

// Holds the panel's state: the generated widgets, the current visit, the diagnosis and the models.
// Its helpers carry the rule that matters most here: an answer may arrive after the panel has
// moved to another patient, so it is compared with the current patient before it touches a list.
class DocumentsWidgetPrivate
{
public:
    // Runs from the initializer list of DocumentsWidget, before the panel's own d pointer is set.
    // Nothing called from here may go through a panel method that uses d.
    explicit DocumentsWidgetPrivate(DocumentsWidget *panel)
        : q(panel),
          directives(new DirectiveModel(panel)),
          radiology(new RadiologyStudyModel(panel))
    {
        poju = new AdverseEventModel(panel);
        // Generated setupUi code also connects the on_<object>_<signal> slots by name, which is
        // why those slots have no connect() call here. Renaming a widget in the form or its slot
        // breaks the link without a compile error.
        ui.setupUi(panel);
    }

    // Read from the visit at each call and not stored, so a late answer is compared with the
    // patient shown now. Zero means that no patient is set.
    uint patientId() const { return uint(visit.appPat().id()); }
    QWidget *window() const { return q->window(); }

    // An answer whose records are another patient's came for an earlier visit: dropped. (The
    // panel's own requests are also matched to the patient they were sent for.)
    template<typename List>
    bool forThisPatient(const Data::Response &answer, uint (*patientOf)(const typename List::value_type &)) const
    {
        // Only the first record is checked, as a list is asked for one patient at a time. With
        // patient 7 shown, a list starting with a record of patient 5 is refused, while an empty
        // list names nobody and is accepted. A failed answer that carries no list also counts as
        // empty, so it gets past this test to loaded(), which reports it.
        const List list = answer.data().value<List>();
        return patientId() != 0 && (list.isEmpty() || patientOf(list.first()) == patientId());
    }
    // A failed list keeps the rows it shows and says that it could not load.
    bool loaded(const Data::Response &answer)
    {
        if (answer.status() == Data::StatusSuccess)
            return true;
        // The label stays until setAppoint or sendRequests hides it. A success does not hide it,
        // because another list of the same round may have failed.
        ui.loadFailedLabel->show();
        return false;
    }

    // A list of the patient; its answer reaches the slot only while the panel still shows the
    // patient it was asked for.
    void reload(int type, void (DocumentsWidget::*slot)(Data::Response), int timeoutMs = 0)
    {
        // Without a connection or a patient nothing is sent and the list stays as it is.
        Socket *link = Socket::instance();
        if (!link || patientId() == 0)
            return;
        Data::Request request(type, QString());
        // The id is captured by value for the comparison on arrival. If 7 was asked for and the
        // panel now shows 9, the answer is dropped; if the user has gone back to 7, it is used.
        const uint asked = patientId();
        request.setParameter(QStringLiteral("id"), asked);
        QPointer<DocumentsWidget> panel = q;
        // The panel pointer must be tested first: this object is deleted with the panel, so
        // patientId() may be called only while the panel exists. Failed answers are passed on too,
        // which leaves the status check to the slot.
        link->send(request, timeoutMs).then(q, [this, panel, asked, slot](const Data::Response &answer) {
            if (panel && asked == patientId())
                (panel->*slot)(answer);
        });
    }

    // One record of a list by its id (3000 ms); empty when it did not come.
    template<typename List>
    List fetchOne(int type, const char *key, uint id)
    {
        // Unlike reload(), this hands the record back to the caller directly. No connection, a
        // failed answer and an unknown id all end as an empty list, so callers need a single
        // isEmpty() test, followed by their own check that the record is the current patient's.
        Socket *link = Socket::instance();
        if (!link)
            return List();
        Data::Request request(type, QString());
        request.setParameter(QLatin1String(key), id);
        const Data::Response answer = link->call(q, request, 3000);
        if (answer.status() != Data::StatusSuccess)
            return List();
        return answer.data().value<List>();
    }

    // Used after the referral editor. It allows 20000 ms, while sendRequests asks for the same
    // list with reload()'s default of 0.
    void requestDirectives() { reload(Data::DirectiveListType, &DocumentsWidget::setDirectiveData, 20000); }

    void requestRadiologyWorklist()
    {
        // The old rows go and the overlay appears before the request leaves, so an answer cannot
        // arrive first and then be wiped or left covered.
        radiology->clear();
        if (radiologyOverlay)
            radiologyOverlay->show();
        Data::Request request(Data::PacistahlWorklistType, QString());
        // A JSON number is a double in Qt, and a double holds every 32-bit id exactly. Patient 7
        // gives the body {"patientId":7}.
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("patientId"), double(patientId())}}).toJson(QJsonDocument::Compact);
        request.setParameter(QStringLiteral("jsonBody"), QVariant(body));
        const uint asked = patientId();
        QPointer<DocumentsWidget> panel = q;
        // This request goes through radiologySend and not through reload(), so the checks for a
        // living panel and an unchanged patient are repeated in the handler, in the same order.
        radiologySend(request).then(q, [this, panel, asked](const Data::Response &answer) {
            if (!panel)
                return;
            // The rows of an earlier patient stay under the overlay until this patient's come.
            if (asked != patientId())
                return;
            // Hidden before the status is looked at, so that a failed answer uncovers the view as
            // well.
            if (radiologyOverlay)
                radiologyOverlay->hide();
            if (answer.status() != Data::StatusSuccess) {
                ui.loadFailedLabel->show();
                return;
            }
            radiology->setStudyList(QJsonDocument::fromJson(answer.data().toByteArray()));
        });
    }

    void openDirectiveDialog(int kind);

    // The patient's rows of a local table in its view. The view keeps its model from patient to
    // patient (a new one for every switch costs more than the refill itself); the first
    // answer makes it.
    void showTable(QAbstractItemView *view, const std::function<QSqlTableModel *()> &make)
    {
        // The cast gives null both for a view without a model and for a model of another kind;
        // only then is make() called.
        if (auto *model = qobject_cast<QSqlTableModel *>(view->model())) {
            // Replaces the filter "0" that setAppoint left on the model. The caller must have
            // refilled the local table before this, because select() reads whatever the table
            // holds at that moment.
            model->setFilter(QStringLiteral("patientID = %1").arg(patientId()));
            model->select();
        } else {
            // setModel is virtual in QAbstractItemView, so a view class that overrides it runs its
            // own version through this base pointer too.
            view->setModel(make());
        }
    }

    Ui::DocumentsWidget ui;
    DocumentsWidget *q;
    // Made with the panel as parent, so Qt frees it together with the panel.
    DirectiveModel *directives;
    RadiologyStudyModel *radiology;
    Zuvelo::PatientReferralWindows *referralWindows = nullptr;
    // A visit with id 0 still carries a patient: the lists work, but the buttons that write for a
    // visit are hidden.
    Data::Appoint visit;
    // UTF-8 bytes, as setDiagnose stores them. Where text is needed, as for a new sick leave, they
    // go through panelBytesText.
    QByteArray diagnose;
    QString diagnoseDescription;
    // Stays null when the radiology worklist is off, hence the tests before each use.
    LoadingOverlay *radiologyOverlay = nullptr;
    AdverseEventModel *poju = nullptr;
};

// One set of hooks for the whole program, returned by reference so that it can be filled from
// outside. The panel's constructor looks at contractEditor to decide on the add button, so that
// hook has to be installed before a panel is made; the click handlers read the hooks again each
// time.
DocumentsPanelHooks &DocumentsPanelHooks::installed()
{
    static DocumentsPanelHooks hooks;
    return hooks;
}

// Settles what depends on the firm, the user and the settings. What depends on the visit is
// settled in setAppoint, which runs again for each patient.
DocumentsWidget::DocumentsWidget(QWidget *parent) : QWidget(parent), d(new DocumentsWidgetPrivate(this))
{
    d->ui.loadFailedLabel->hide();
    d->ui.radiologyStudyView->setModel(d->radiology);
    d->ui.directiveView->setModel(d->directives);

    const bool estonian = HKProtees::isEstonianFirm();
    d->ui.recipeListButton->setVisible(estonian);
    d->ui.disabilityListButton->setVisible(estonian);
    // Both referral buttons need an Estonian firm and a user who may write referrals; the list
    // itself does not depend on the right to write.
    const bool writesReferrals = Data::Rights::mayWriteReferrals(AccessRights::writer(), AccessRights::receptionistsSeeSensitive());
    d->ui.directiveDiagAddButton->setVisible(estonian && writesReferrals);
    d->ui.directiveAddButton->setVisible(estonian && writesReferrals);

    // The e-referral windows of the patient, reused for every opening.
    const Data::User user = Socket::user();
    d->ui.referralAddButton->setVisible(Zuvelo::canSubmitReferrals(user));
    d->referralWindows = new Zuvelo::PatientReferralWindows(this);
    // The lambda picks the overload without arguments. A plain member pointer would be ambiguous,
    // since openReferralCreationDialog has two forms.
    connect(d->ui.referralAddButton, &QPushButton::clicked, this, [this] { openReferralCreationDialog(); });
    connect(d->ui.referralsListButton, &QPushButton::clicked, this,
            [this] { d->referralWindows->open(panelPatient(d->visit)); });

    if (isRadiologyWorklistEnabled()) {
        d->radiologyOverlay = new LoadingOverlay(d->ui.radiologyStudyView);
        d->radiologyOverlay->setTitle(tr("Laadimine..."));
        d->radiologyOverlay->hide();
        // The list is everyone's to read; a study is ordered by a doctor.
        d->ui.radiologyStudyButton->setVisible(radiologyOrderAllowed());
    } else {
        d->ui.radiologyStudyBox->hide();
    }

    // The levels are bits, and one matching bit is enough to keep the button. This test can only
    // hide and must come after setVisible(estonian) above; in the other order the button would
    // reappear for users without any of these levels.
    if (!(user.level() & (Data::User::DoctorLevel | Data::User::ManagerLevel | Data::User::AdministratorLevel)))
        d->ui.recipeListButton->hide();

    // The same two settings choose the rows in setDirectiveData. With both off no referral could
    // be listed, so the whole box goes; with either one on it stays.
    const bool diag = Socket::value("Directive/diag", Data::FirmLevel, false).toBool();
    const bool intra = Socket::value("Directive/intra", Data::FirmLevel, false).toBool();
    d->ui.directiveBox->setVisible(estonian && (diag || intra));

    // The contract editor and the health record's referrals belong to areas above this one.
    if (!DocumentsPanelHooks::installed().contractEditor)
        d->ui.contractAddButton->hide();
    d->ui.pojuView->setModel(d->poju);
}

DocumentsWidget::~DocumentsWidget()
{
    // Frees the private object alone. The models it made have the panel as parent and are
    // destroyed later, by the base class destructor.
    delete d;
}

// Applies to every panel in the program, as the function is kept in a static. Setting an empty
// function brings exec() back.
void DocumentsWidget::setEditorRun(const std::function<int(QDialog *)> &run)
{
    panelEditorRun() = run;
}

// The function receives the box with its date fields already in place and can find them by the
// object names periodFrom and periodTo. Returning true counts as OK.
void DocumentsWidget::setPeriodRun(const std::function<bool(QMessageBox *)> &run)
{
    panelPeriodRun() = run;
}

void DocumentsWidget::setListDialogRun(const std::function<void(QDialog *)> &run)
{
    panelListDialogRun() = run;
}

// Switches the panel to another visit without asking the server for anything; sendRequests does
// that. The incident list is not touched here, as setPojuList fills it separately.
void DocumentsWidget::setAppoint(const Data::Appoint &visit)
{
    // Set before the lists are emptied: from here on, answers asked for an earlier patient no
    // longer match patientId().
    d->visit = visit;
    // With visit id 0 all four add buttons below are hidden, whatever the user's rights.
    const bool withVisit = visit.appId() != 0;
    const Data::Rights::Writer writer = AccessRights::writer();
    d->ui.proofAddButton->setVisible(withVisit);
    d->ui.disabilityAddButton->setVisible(Data::Rights::mayWriteSickLeave(writer) && withVisit);
    d->ui.recipeAddButton->setVisible(Data::Rights::mayWritePrescriptions(writer) && withVisit);
    d->ui.messageAddButton->setVisible(withVisit);
    d->ui.loadFailedLabel->hide();

    // The lists empty until the new patient's answers come.
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(d->ui.contractsView),
                                    static_cast<QAbstractItemView *>(d->ui.disabilityView),
                                    static_cast<QAbstractItemView *>(d->ui.proofView),
                                    static_cast<QAbstractItemView *>(d->ui.recipesView)}) {
        // Before the first answer these views have no model yet; the cast then gives null and
        // there is nothing to empty.
        if (auto *model = qobject_cast<QSqlTableModel *>(view->model())) {
            // The filter becomes the WHERE condition, and 0 is false for each row. The view
            // empties while the local table keeps its rows, and showTable later puts the patient's
            // own filter back.
            model->setFilter(QStringLiteral("0"));
            model->select();
        }
    }
    if (auto *messages = qobject_cast<NotificationModel *>(d->ui.messageView->model()))
        messages->clear();
    d->directives->clear();
    d->radiology->clear();
}

Data::Appoint DocumentsWidget::appoint() const
{
    return d->visit;
}

// Also the slot for the changes that the radiology and message dialogs report, so one change there
// reads all these lists again. The requests are independent and their answers may come in any
// order.
void DocumentsWidget::sendRequests()
{
    Socket *link = Socket::instance();
    if (!link || d->patientId() == 0)
        return;
    // Hidden before the round starts, so the label afterwards speaks of this round's failures.
    d->ui.loadFailedLabel->hide();
    if (isRadiologyWorklistEnabled())
        d->requestRadiologyWorklist();
    d->reload(Data::ContractListType, &DocumentsWidget::setContractData);
    d->reload(Data::RecipeListType, &DocumentsWidget::setRecipeData);
    d->reload(Data::DirectiveListType, &DocumentsWidget::setDirectiveData);
    d->reload(Data::TVLListType, &DocumentsWidget::setDisabilityData);
    d->reload(Data::ProofListType, &DocumentsWidget::setProofData);
    d->reload(Data::MessageListType, &DocumentsWidget::setMessageData);
}

void DocumentsWidget::setDiagnose(QString diag)
{
    d->diagnose = diag.toUtf8();
}

void DocumentsWidget::setDiagnoseDescription(QString desc)
{
    d->diagnoseDescription = desc;
}

// ---- the lists ----

void DocumentsWidget::setContractData(Data::Response data)
{
    // The patient test comes first, so a stale answer is dropped without showing the failure label
    // to the wrong patient.
    if (!d->forThisPatient<Data::ContractList>(data, [](const Data::Contract &c) { return uint(c.patientId()); }) || !d->loaded(data))
        return;
    // The local table must be filled before showTable, whose model reads its rows from there.
    CreateTables::createContractsList(d->visit, data);
    d->showTable(d->ui.contractsView, [this] { return new ContractsModel(this, d->visit); });
    // Has to follow showTable: a tree view ignores the call for a column that its header does not
    // have yet, which is the case before the first model is set.
    d->ui.contractsView->setColumnHidden(7, true);
}

void DocumentsWidget::setDisabilityData(Data::Response data)
{
    if (!d->forThisPatient<Data::TVLList>(data, [](const Data::TVL &t) { return t.m_clientId; }) || !d->loaded(data))
        return;
    // Same order as for contracts: fill the table first, then let the model select from it.
    CreateTables::createTVLList(d->visit, data);
    d->showTable(d->ui.disabilityView, [this] { return new DisabilityModel(this, d->visit); });
    d->ui.disabilityView->setColumnHidden(8, true);
}

void DocumentsWidget::setProofData(Data::Response data)
{
    if (!d->forThisPatient<Data::ProofList>(data, [](const Data::Proof &p) { return p.m_clientId; }) || !d->loaded(data))
        return;
    CreateTables::createProofList(d->visit, data);
    d->showTable(d->ui.proofView, [this] { return new ProofModel(this, d->visit); });
}

void DocumentsWidget::setRecipeData(Data::Response data)
{
    if (!d->forThisPatient<Data::RecipeList>(data, [](const Data::Recipe &r) { return r.m_clientId; }) || !d->loaded(data))
        return;
    CreateTables::createRecipeList(d->visit, data);
    d->showTable(d->ui.recipesView, [this] { return new RecipesModel(this, d->visit); });
    // Cannot be null here, since showTable has just set a model if there was none.
    QAbstractItemModel *model = d->ui.recipesView->model();
    for (int column : {6, 7, 8, 9})
        d->ui.recipesView->setColumnHidden(column, true);
    resizeSectionToFit(d->ui.recipesView->header(), 13, 50);
    // Sent after the refill, so a listener that calls recipesCount() gets the same number.
    emit recipesCountChanged(model->rowCount());
}

int DocumentsWidget::recipesCount() const
{
    const QAbstractItemModel *model = d->ui.recipesView->model();
    // Before the first prescription answer there is no model, and the count is 0.
    return model ? model->rowCount() : 0;
}

void DocumentsWidget::setDirectiveData(Data::Response data)
{
    if (!d->forThisPatient<Data::DirectiveList>(data, [](const Data::Directive &r) { return r.clientId(); }) || !d->loaded(data))
        return;
    // The local table gets the whole answer; only the view's model is limited to the kinds that
    // the firm has switched on.
    CreateTables::createDirectiveList(d->visit, data);
    const bool diag = Socket::value("Directive/diag", Data::FirmLevel, false).toBool();
    const bool intra = Socket::value("Directive/intra", Data::FirmLevel, false).toBool();
    const Data::DirectiveList answered = data.data().value<Data::DirectiveList>();
    Data::DirectiveList shown;
    for (const Data::Directive &directive : answered) {
        // With Directive/diag on and Directive/intra off, an answer with the types 0, 1 and 2
        // shows only the referral of type 1. Types 2 and above are not listed under any setting.
        if ((directive.type() == 1 && diag) || (directive.type() == 0 && intra))
            shown << directive;
    }
    d->directives->setDirectives(shown);
}

void DocumentsWidget::setMessageData(Data::Response data)
{
    if (!d->forThisPatient<Data::MessageList>(data, [](const Data::Message &m) { return uint(m.patient().id()); }) || !d->loaded(data))
        return;
    auto *model = qobject_cast<NotificationModel *>(d->ui.messageView->model());
    // An existing model is emptied and filled again, so the view keeps it from patient to patient.
    // The column settings below must come after setModel, because they need columns to act on.
    if (model) {
        model->clear();
    } else {
        model = new NotificationModel(this, true);
        d->ui.messageView->setModel(model);
    }
    d->ui.messageView->setColumnHidden(2, true);
    d->ui.messageView->setColumnWidth(0, 300);
    // One row per thread, at the place its id first came, holding its latest copy.
    model->storeThreads(data.data().value<Data::MessageList>());
}

void DocumentsWidget::setRadiologyStudyList(Data::Response data)
{
    d->radiology->setStudyList(QJsonDocument::fromJson(data.data().toByteArray()));
}

// Called after an incident dialog closes, as the report may have changed there. With no patient
// set, nothing is loaded.
void DocumentsWidget::setPojuList()
{
    if (!d || !d->poju)
        return;
    // The visit's patient id is the one the patient list would give back: no look-up (which may
    // wait on the server) on every patient switch.
    if (d->patientId() != 0)
        d->poju->loadFromJson(d->patientId(), true);
}

// ---- referrals ----

void DocumentsWidgetPrivate::openDirectiveDialog(int kind)
{
    // Starts from an empty referral of the given kind. The list is read again only if the editor
    // left action 1; a cancelled editor costs no request.
    Data::Directive directive;
    directive.setType(kind);
    const Data::Directive left = panelRunDirective(window(), visit, directive, diagnose, diagnoseDescription);
    if (left.action() == 1)
        requestDirectives();
    ui.directiveView->clearSelection();
}

void DocumentsWidget::on_directiveAddButton_clicked()
{
    d->openDirectiveDialog(0);
}

void DocumentsWidget::on_directiveDiagAddButton_clicked()
{
    d->openDirectiveDialog(1);
}

// Kinds 2, 3 and 4 use the same editor and reload as 0 and 1, but setDirectiveData does not list
// their types.
void DocumentsWidget::on_directiveXrayAddButton_clicked()
{
    d->openDirectiveDialog(2);
}

void DocumentsWidget::on_directivePolysomnoAddButton_clicked()
{
    d->openDirectiveDialog(3);
}

void DocumentsWidget::on_directiveDigiAddButton_clicked()
{
    d->openDirectiveDialog(4);
}

void DocumentsWidget::on_directiveView_clicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    // The id comes from column 0 of the clicked row, so it does not matter which column was
    // clicked.
    const uint id = index.sibling(index.row(), 0).data(Qt::UserRole).toUInt();
    // The editor gets the record as the server gives it now, not the copy held in the list.
    const Data::DirectiveList found = d->fetchOne<Data::DirectiveList>(Data::DirectiveListType, "directiveId", id);
    // Nothing opens if the record is gone, did not arrive or belongs to another patient than the
    // one now shown.
    if (found.isEmpty() || found.first().clientId() != d->patientId())
        return;
    // Tested on the fetched record, after the patient check. Without an AccessRights object the
    // referral stays closed.
    AccessRights *rights = AccessRights::instance();
    if (!rights || !rights->canOpen(QVariant::fromValue(found.first()), 0))
        return;
    panelRunDirective(window(), d->visit, found.first(), d->diagnose, d->diagnoseDescription);
    // Whatever the editor did, the list is read again.
    d->directives->clear();
    d->requestDirectives();
}

void DocumentsWidget::on_directiveEtervisButton_clicked()
{
    if (const auto &open = DocumentsPanelHooks::installed().healthRecordReferrals)
        open(window(), d->visit.appPat());
}

void DocumentsWidget::openReferralCreationDialog(std::function<void(Zuvelo::ItemId)> okCallback)
{
    // Stays empty when no callback was given. Wrapping an empty okCallback would produce a
    // function that looks callable and throws std::bad_function_call when called.
    std::function<void(const Zuvelo::ItemId &)> created;
    if (okCallback)
        created = [okCallback](const Zuvelo::ItemId &id) { okCallback(id); };
    // The rule lives with the window, so every caller is held to it.
    Zuvelo::openReferralCreation(window(), panelPatient(d->visit), created);
}

void DocumentsWidget::openReferralCreationDialog()
{
    // The typed empty function selects the other overload; a call without arguments would call
    // this method again without end.
    openReferralCreationDialog(std::function<void(Zuvelo::ItemId)>());
}

void DocumentsWidget::openReferrals()
{
    // Goes through the button so that both ways run the same connected code. click() does nothing
    // while the button is disabled.
    d->ui.referralsListButton->click();
}

// ---- radiology, incidents, messages ----

void DocumentsWidget::on_radiologyStudyButton_clicked()
{
    auto *dialog = new Zuvelo::RadiologyStudyDialog(nullptr);
    Zuvelo::RadiologyStudy *study = nullptr;
    // With a visit the study is built from it. With visit id 0 the patient, the clinic and the
    // user are put together here instead.
    if (d->visit.appId() != 0) {
        study = new Zuvelo::RadiologyStudy(&d->visit, dialog);
    } else {
        const Data::Clinic clinic = Model::billingClinic(quint16(Socket::clinic().id()), false);
        study = new Zuvelo::RadiologyStudy(panelPatient(d->visit), clinic, Socket::user(), dialog);
    }
    dialog->setStudy(study);
    dialog->setMode(Zuvelo::RadiologyStudyDialog::OrderMode);
    // Connected before the dialog runs, since the change is reported while it is still open.
    connect(dialog, &Zuvelo::RadiologyStudyDialog::radiologyStudyListChanged, this, &DocumentsWidget::sendRequests);
    runPanelDialog(dialog);
    // The dialog has no parent, so nothing else would free it. Deleting it later lets signal
    // handling still in progress finish first.
    dialog->deleteLater();
}

void DocumentsWidget::on_radiologyStudyView_clicked(QModelIndex index)
{
    // The row number means something only in the radiology model, so an index from any other model
    // is refused.
    if (!index.isValid() || index.model() != d->radiology)
        return;
    const Zuvelo::RadiologyStudy *study = d->radiology->study(index.row());
    if (!study)
        return;
    auto *dialog = new Zuvelo::RadiologyStudyDialog(nullptr);
    // The model keeps the study; the dialog only shows it.
    dialog->setStudy(const_cast<Zuvelo::RadiologyStudy *>(study));
    dialog->setMode(Zuvelo::RadiologyStudyDialog::ViewMode);
    connect(dialog, &Zuvelo::RadiologyStudyDialog::radiologyStudyListChanged, this, &DocumentsWidget::sendRequests);
    runPanelDialog(dialog);
    dialog->deleteLater();
}

namespace {

// The host "POJU" of an incident report; null when the report cannot be shown (the dialog told
// the user why).
QDialog *panelIncidentHost(const std::function<bool(AdverseEventDialog *)> &setup)
{
    // The host has no parent. On success it passes to the caller, who must delete it; the report
    // widget is its child and goes with it.
    auto *host = new QDialog(nullptr);
    host->setWindowTitle(QStringLiteral("POJU"));
    host->setObjectName(QStringLiteral("pojuHost"));
    auto *layout = new QVBoxLayout(host);
    auto *dialog = new AdverseEventDialog(host);
    layout->addWidget(dialog);
    // On failure the host is deleted here and null returned, so the caller must neither run nor
    // delete it.
    if (!setup(dialog)) {
        delete host;
        return nullptr;
    }
    return host;
}

} // namespace

void DocumentsWidget::on_pojuAddButton_clicked()
{
    const Data::Patient patient = panelPatient(d->visit);
    const Data::User author = panelReportAuthor();
    // The lambda runs inside this call, while the patient and author it refers to are still in
    // scope.
    QDialog *host = panelIncidentHost([&](AdverseEventDialog *dialog) { return dialog->setupNew(patient, author); });
    if (!host)
        return;
    runPanelDialog(host);
    delete host;
    // Even a cancelled report may have been saved before.
    setPojuList();
}

void DocumentsWidget::on_pojuView_clicked(QModelIndex index)
{
    if (!index.isValid() || !index.model())
        return;
    const Data::Patient patient = panelPatient(d->visit);
    // Taken as a copy before the dialog opens; setPojuList reloads the model afterwards.
    const AdverseEventModel::Entry entry = d->poju->entry(index);
    const QVariantMap view{{QStringLiteral("id"), uint(entry.id)}, {QStringLiteral("sourceIdentifier"), entry.sourceIdentifier}};
    const Data::User author = panelReportAuthor();
    QDialog *host =
        panelIncidentHost([&](AdverseEventDialog *dialog) { return dialog->setupFromView(view, patient, author); });
    if (!host)
        return;
    runPanelDialog(host);
    delete host;
    setPojuList();
}

void DocumentsWidget::on_messageAddButton_clicked()
{
    // Opened with open(), which returns at once. The reload therefore hangs on the accepted
    // signal, and the widget deletes itself when closed, so it must not be used after this method
    // ends.
    auto *widget = new NotificationWidget(window(), uint(d->patientId()));
    widget->setAttribute(Qt::WA_DeleteOnClose);
    connect(widget, &QDialog::accepted, this, &DocumentsWidget::sendRequests);
    widget->open();
    d->ui.messageView->clearSelection();
}

void DocumentsWidget::on_messageView_doubleClicked(QModelIndex index)
{
    const QVariant value = index.data(Qt::UserRole);
    // A row without a message opens nothing, but the selection is cleared all the same.
    if (value.canConvert<Data::Message>()) {
        auto *widget = new NotificationWidget(value.value<Data::Message>(), window());
        widget->setAttribute(Qt::WA_DeleteOnClose);
        widget->open();
    }
    d->ui.messageView->clearSelection();
}

void DocumentsWidget::on_messageDeleteButton_clicked()
{
    const QModelIndex current = d->ui.messageView->currentIndex();
    if (!current.isValid())
        return;
    const QVariant value = current.data(Qt::UserRole);
    if (!value.canConvert<Data::Message>())
        return;
    // No is the default button, so pressing Enter does not remove the message, which would
    // disappear for other doctors too.
    if (Questions::ask(window(), QStringLiteral("Zuvelo"),
                       tr("Kas soovite valitud teadet nimekirjast eemaldada (teadet eemaldatakse ka teistel arstidel)?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The removal travels as a copy of the message with its data list emptied and the flag set to
    // 4. The copy in the model stays as it was.
    Data::Message message = value.value<Data::Message>();
    message.setData(Data::Message::DataList());
    message.setFlag(4);
    Socket *link = Socket::instance();
    // A removal that did not go out keeps its row: the list would show it again anyway.
    if (!link || !link->write(message.toVariant())) {
        Questions::warn(window(), QStringLiteral("Zuvelo"),
                        LinkTexts::linkDown());
        return;
    }
    // Reached only after the write succeeded. The row is taken out locally and the list is not
    // asked for again.
    d->ui.messageView->model()->removeRow(current.row());
    d->ui.messageView->clearSelection();
}

// ---- contracts, certificates, prescriptions, sick leave ----

void DocumentsWidget::on_contractAddButton_clicked()
{
    const auto &editor = DocumentsPanelHooks::installed().contractEditor;
    if (!editor)
        return;
    // Starts with id 0, and the editor may fill the object in. An id afterwards means that the
    // contract was stored even if the dialog was then closed without accepting, so either sign
    // causes a reload.
    Data::Contract contract;
    const int result = editor(window(), panelPatient(d->visit), contract);
    if (result == QDialog::Accepted || contract.contractId() != 0)
        d->reload(Data::ContractListType, &DocumentsWidget::setContractData);
    d->ui.contractsView->clearSelection();
}

void DocumentsWidget::on_contractsView_clicked(QModelIndex index)
{
    const auto &editor = DocumentsPanelHooks::installed().contractEditor;
    if (!editor || !index.isValid())
        return;
    const uint id = index.sibling(index.row(), 0).data(Qt::EditRole).toUInt();
    const Data::ContractList found = d->fetchOne<Data::ContractList>(Data::ContractListType, "contractId", id);
    if (found.isEmpty() || uint(found.first().patientId()) != d->patientId())
        return;
    Data::Contract contract = found.first();
    // An existing contract already has an id, so here only acceptance tells of a change.
    if (editor(window(), panelPatient(d->visit), contract) == QDialog::Accepted)
        d->reload(Data::ContractListType, &DocumentsWidget::setContractData);
    d->ui.contractsView->clearSelection();
}

void DocumentsWidget::on_proofAddButton_clicked()
{
    auto *dialog = new ProofDialog(d->visit, Data::Proof(), window());
    runPanelDialog(dialog);
    // A new certificate keeps its action 0 when stored; the id the server gave tells that it was.
    if (dialog->proof().m_action != 0 || dialog->proof().m_proofId != 0)
        d->reload(Data::ProofListType, &DocumentsWidget::setProofData);
    d->ui.proofView->clearSelection();
    delete dialog;
}

void DocumentsWidget::on_proofView_clicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    // In this list the shown text of column 0 is the certificate's id; toUInt() gives 0 if it is
    // not a number.
    const uint id = index.sibling(index.row(), 0).data(Qt::DisplayRole).toUInt();
    const Data::ProofList found = d->fetchOne<Data::ProofList>(Data::ProofListType, "proofId", id);
    if (found.isEmpty() || found.first().m_clientId != d->patientId())
        return;
    auto *dialog = new ProofDialog(d->visit, found.first(), window());
    runPanelDialog(dialog);
    // A fetched certificate has an id from the start, so unlike for a new one only its action
    // shows that something was done.
    if (dialog->proof().m_action != 0)
        d->reload(Data::ProofListType, &DocumentsWidget::setProofData);
    d->ui.proofView->clearSelection();
    // Deleted last, because the proof is read from the dialog after it has closed.
    delete dialog;
}

void DocumentsWidget::on_recipeAddButton_clicked()
{
    const Data::Recipe written = Prescriptions::writeNew(window(), d->visit, d->diagnose, d->diagnoseDescription);
    // Action 0 means that the editor left nothing to show, so the list is not asked for again.
    if (written.m_action != 0)
        d->reload(Data::RecipeListType, &DocumentsWidget::setRecipeData);
    d->ui.recipesView->clearSelection();
}

void DocumentsWidget::on_recipesView_clicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    const uint id = index.sibling(index.row(), 0).data(Qt::DisplayRole).toUInt();
    const Data::RecipeList found = d->fetchOne<Data::RecipeList>(Data::RecipeListType, "recipeId", id);
    if (found.isEmpty() || found.first().m_clientId != d->patientId())
        return;
    // Prescriptions, referrals and sick leaves need this right to open; contracts and attendance
    // certificates are opened here without asking it.
    AccessRights *rights = AccessRights::instance();
    if (!rights || !rights->canOpen(QVariant::fromValue(found.first()), 0))
        return;
    const Data::Recipe edited = Prescriptions::edit(window(), d->visit, found.first());
    // Action 2 changes one cell of the clicked row, action 4 reads the whole list again, and any
    // other value leaves the list as it is.
    if (edited.m_action == 2) {
        // Cancelled in the editor: the row is marked at once, the server already knows.
        if (QAbstractItemModel *model = d->ui.recipesView->model())
            model->setData(model->index(index.row(), 14), 1, Qt::EditRole);
    } else if (edited.m_action == 4) {
        d->reload(Data::RecipeListType, &DocumentsWidget::setRecipeData);
    }
    d->ui.recipesView->clearSelection();
}

void DocumentsWidget::on_disabilityAddButton_clicked()
{
    Data::TVL tvl;
    // The panel keeps the diagnosis as bytes, so it is cut at the first zero byte and decoded
    // before it goes into the certificate.
    tvl.setParameter(QStringLiteral("diag"), panelBytesText(d->diagnose));
    tvl.setNew();
    const Data::TVL left = SickLeaveDialog::open(window(), tvl, d->visit);
    if (left.m_action != 0)
        d->reload(Data::TVLListType, &DocumentsWidget::setDisabilityData);
    d->ui.disabilityView->clearSelection();
}

void DocumentsWidget::on_disabilityView_clicked(QModelIndex index)
{
    if (!index.isValid())
        return;
    const uint id = index.sibling(index.row(), 0).data(Qt::DisplayRole).toUInt();
    const Data::TVLList found = d->fetchOne<Data::TVLList>(Data::TVLListType, "tvlId", id);
    if (found.isEmpty() || found.first().m_clientId != d->patientId())
        return;
    AccessRights *rights = AccessRights::instance();
    if (!rights || !rights->canOpen(QVariant::fromValue(found.first()), 0))
        return;
    const Data::TVL left = SickLeaveDialog::open(window(), found.first(), d->visit);
    if (left.m_action != 0)
        d->reload(Data::TVLListType, &DocumentsWidget::setDisabilityData);
    d->ui.disabilityView->clearSelection();
}

// Serves clicks in the list that receivedResponse shows, not in the panel's own view. The row is a
// position in m_tvlList, so the list must keep its order while that dialog is open; an entry
// without a number cannot be opened.
void DocumentsWidget::disabilityData(QModelIndex idx)
{
    const int row = idx.row();
    if (row < 0 || row >= m_tvlList.size() || m_tvlList.at(row).m_number.isEmpty())
        return;
    const Data::TVL left = SickLeaveDialog::open(window(), m_tvlList.at(row), d->visit);
    if (left.m_action != 0)
        d->reload(Data::TVLListType, &DocumentsWidget::setDisabilityData);
}

// ---- the Fund's lists ----

void DocumentsWidget::showListError(QWidget *panel, const QString &text)
{
    Questions::warn(panel ? panel->window() : nullptr, tr("Loetelu"), tr("Loetelu päring ebaõnnestus:\n%1").arg(text));
}

MispXteeDialog *DocumentsWidget::queryFrame(const QString &title)
{
    // Made at the first query and then reused. Connecting inside this branch keeps it to a single
    // connection; a second one would deliver each answer twice.
    if (!m_xtee) {
        m_xtee = new MispXteeDialog(title, this);
        connect(m_xtee, &MispXteeDialog::receivedResponse, this, &DocumentsWidget::receivedResponse);
    }
    return m_xtee;
}

namespace {

// The Fund's lists need a session that signs: a password login is told so.
bool panelCardSession(QWidget *parent, const QString &title, const QString &message)
{
    const XteeSession &session = XteeSession::installed();
    // Only a login known to be by password is turned away. If no authType function is installed,
    // the query goes ahead.
    if (session.authType && session.authType() == Data::PasswordAuthMethod) {
        Questions::warn(parent, title, message);
        return false;
    }
    return true;
}

QDateEdit *panelDateEdit(const QDate &date)
{
    // Made without a parent; it gets one when the layout it is put into is added to the message
    // box.
    auto *edit = new QDateEdit(date);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    return edit;
}

bool panelAskPeriod(QMessageBox &box)
{
    if (panelPeriodRun())
        return panelPeriodRun()(&box);
    // QMessageBox::exec() returns the button pressed and not QDialog::Accepted, so the result is
    // compared with Ok.
    return box.exec() == QMessageBox::Ok;
}

} // namespace

void DocumentsWidget::on_disabilityListButton_clicked()
{
    // receivedResponse appends to this list, so it is emptied before each query; otherwise a
    // second query would show the first one's rows again.
    m_tvlList.clear();
    if (!panelCardSession(window(), QStringLiteral("TVL"),
                          QStringLiteral("TVL loetelu pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!")))
        return;
    const QDate today = Socket::dateTime().date();
    QMessageBox box(QMessageBox::Information, tr("TVL loetelu"), tr("Vali periood"), QMessageBox::Ok | QMessageBox::Cancel,
                    window(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setObjectName(QStringLiteral("periodBox"));
    auto *dates = new QGridLayout;
    // The proposed period is the last twelve months up to today; the user may change both ends.
    QDateEdit *from = panelDateEdit(today.addMonths(-12));
    QDateEdit *to = panelDateEdit(today);
    from->setObjectName(QStringLiteral("periodFrom"));
    to->setObjectName(QStringLiteral("periodTo"));
    dates->addWidget(from, 0, 0);
    dates->addWidget(to, 1, 0);
    // Relies on QMessageBox using a grid layout internally, hence the tested cast. Adding the
    // layout also makes the box the parent of the date fields.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addLayout(dates, 1, 2);
    if (!panelAskPeriod(box))
        return;
    // The dates are read while the box, which owns the fields, is still in scope.
    const QVariantMap period{{QStringLiteral("from"), from->date().toString(QStringLiteral("yyyy-MM-dd"))},
                             {QStringLiteral("to"), to->date().toString(QStringLiteral("yyyy-MM-dd"))}};
    MispXteeDialog *frame = queryFrame(tr("TVL loetelu küsimine Tervisekassast."));
    // Tested before anything is shown or sent. It works with a reused frame because
    // receivedResponse clears the error of the previous query.
    if (!frame->errorText().isEmpty()) {
        showListError(this, frame->errorText());
        return;
    }
    frame->show();
    frame->setService(MispXteeDialog::Query::SickLeaveList, d->visit.appPat().patientCode(), period);
    // The answer does not come back here but to receivedResponse, through the connection made in
    // queryFrame.
    frame->sendRequest(true);
}

void DocumentsWidget::on_recipeListButton_clicked()
{
    m_recipeList.clear();
    if (!panelCardSession(window(), QStringLiteral("Retsept"),
                          QStringLiteral("Retseptide nimekirja pärimiseks peab kasutaja olema autenditud ID kaarti või Mobiil-ID kasutades!")))
        return;
    QMessageBox box(QMessageBox::Information, tr("Retseptide loetelu"), tr("Vali alguskuupäev"),
                    QMessageBox::Ok | QMessageBox::Cancel, window(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setObjectName(QStringLiteral("periodBox"));
    auto *dates = new QGridLayout;
    // This query takes a start date only, today by default, so it is passed on as one string and
    // not as the from/to map of the sick-leave query.
    QDateEdit *from = panelDateEdit(Socket::dateTime().date());
    from->setObjectName(QStringLiteral("periodFrom"));
    dates->addWidget(from, 0, 0);
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addLayout(dates, 1, 2);
    if (!panelAskPeriod(box))
        return;
    MispXteeDialog *frame = queryFrame(tr("Retseptide loetelu küsimine Tervisekassast."));
    if (!frame->errorText().isEmpty()) {
        showListError(this, frame->errorText());
        return;
    }
    frame->show();
    frame->setService(MispXteeDialog::Query::PrescriptionList, d->visit.appPat().patientCode(), from->date().toString(QStringLiteral("yyyy-MM-dd")));
    frame->sendRequest(true);
}

void DocumentsWidget::recipeData(QModelIndex idx)
{
    const int row = idx.row();
    if (row < 0 || row >= m_recipeList.size() || m_recipeList.at(row).m_recipeNumber.isEmpty())
        return;
    // A copy, so filling in the doctor and clinic for the query leaves the listed entry unchanged.
    Data::Recipe recipe = m_recipeList.at(row);
    recipe.m_doctorCode = Socket::user().license();
    const Data::Clinic own = Socket::clinic();
    // The user's own clinic is named if hasRegNoAndLicenceNo() holds for it, otherwise the
    // company.
    const Data::Clinic issuer = own.hasRegNoAndLicenceNo() ? own : Model::company();
    recipe.m_clinicRegNo = issuer.regNo();
    MispXteeDialog *frame = queryFrame(tr("Retsepti info pärimine Tervisekassast"));
    // queryFrame uses its title argument only when it creates the dialog, so a reused one gets the
    // right title here.
    frame->setTitle(tr("Retsepti info pärimine Tervisekassast"));
    frame->show();
    frame->setService(MispXteeDialog::Query::PrescriptionView, d->visit.appPat().patientCode(), QVariant::fromValue(recipe));
    frame->sendRequest(true);
}

// The common end of three queries: the sick-leave list, the prescription list and the view of a
// single prescription. Each check below ends in a message and a return, so the parsing starts only
// with a successful answer whose XML has a body.
void DocumentsWidget::receivedResponse(Data::Response resp)
{
    if (m_xtee)
        m_xtee->hide();
    // Copied before clearQueryError() removes it from the frame.
    const QString frameError = m_xtee ? m_xtee->errorText() : QString();
    // Either sign of failure is enough. The frame's own text is preferred, and the answer's data
    // is shown only when the frame has none.
    if (resp.status() != Data::StatusSuccess || !frameError.isEmpty()) {
        showListError(this, frameError.isEmpty() ? resp.data().toString() : frameError);
        if (m_xtee)
            m_xtee->clearQueryError();
        return;
    }
    if (m_xtee)
        m_xtee->clearQueryError();
    QDomDocument document;
    if (!document.setContent(resp.parameter(QStringLiteral("content")).toString())) {
        showListError(this, QStringLiteral("sisu puudub"));
        return;
    }
    // The search covers the whole document at any depth, and one of the two element names is
    // enough.
    if (document.elementsByTagName(QStringLiteral("keha")).isEmpty()
        && document.elementsByTagName(QStringLiteral("response")).isEmpty()) {
        showListError(this, QStringLiteral("XMLi keha puudub"));
        return;
    }
    const QString list = resp.parameter(QStringLiteral("list")).toString();
    const QString patientName = d->visit.appPat().fullName(false);
    // Returns the direct children of the first element with this tag. If the tag is missing,
    // item(0) is a null node without children, so the result is an empty list and the caller
    // reports that nothing was found.
    const auto childrenOf = [&document](const QString &tag) {
        QList<QDomElement> found;
        const QDomElement parent = document.elementsByTagName(tag).item(0).toElement();
        for (QDomNode node = parent.firstChild(); !node.isNull(); node = node.nextSibling())
            found << node.toElement();
        return found;
    };
    // Shared by both list kinds; clicked is the slot that opens an entry. It runs while this
    // dialog is still open.
    const auto showList = [this](const QString &title, const QStringList &headers, const QList<QStringList> &rows,
                                 void (DocumentsWidget::*clicked)(QModelIndex)) {
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("fundListDialog"));
        dialog.setWindowTitle(title);
        auto *layout = new QHBoxLayout(&dialog);
        auto *tree = new QTreeWidget(&dialog);
        tree->setAlternatingRowColors(true);
        tree->setMinimumWidth(800);
        tree->setRootIsDecorated(false);
        tree->setHeaderLabels(headers);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        // Items are added in the order of the rows and the tree is not sorted, so the row of a
        // click equals the position in m_tvlList or m_recipeList. Switching sorting on would open
        // the wrong entry.
        for (const QStringList &row : rows)
            tree->addTopLevelItem(new QTreeWidgetItem(row));
        layout->addWidget(tree);
        connect(tree, &QTreeView::clicked, this, clicked);
        if (panelListDialogRun())
            panelListDialogRun()(&dialog);
        else
            dialog.exec();
    };

    if (list == QLatin1String("tvl_list")) {
        // Stored in the member, not in a local list, because disabilityData looks the clicked
        // entry up there.
        for (const QDomElement &entry : childrenOf(QStringLiteral("tvlid")))
            m_tvlList << Data::TVL::fromXtee(entry);
        if (m_tvlList.isEmpty()) {
            showListError(this, QStringLiteral("Valitud perioodis ei leitud ühtegi töövõimetuslehte"));
            return;
        }
        QList<QStringList> rows;
        // qAsConst keeps the loop from detaching, that is copying, the shared list.
        for (const Data::TVL &tvl : qAsConst(m_tvlList)) {
            rows << QStringList{panelBytesText(tvl.m_number),
                                QStringLiteral("%1 - %2").arg(tvl.m_treatmentFrom1.toString(QStringLiteral("dd.MM.yyyy")),
                                                              tvl.m_treatmentTo1.toString(QStringLiteral("dd.MM.yyyy"))),
                                tvl.m_name,
                                tvl.m_doctorName,
                                tvl.typeText(),
                                tvl.m_endReason == 6 ? tr("jah") : tr("ei")};
        }
        showList(tr("Kõik töövõimetuslehed - %1").arg(patientName),
                 {tr("TVL identifikaator"), tr("Periood"), tr("Asutus"), tr("Arst"), tr("Lehe liik"), tr("Leht lõpetatud")}, rows,
                 &DocumentsWidget::disabilityData);
        return;
    }
    if (list == QLatin1String("retsept_vaatamine")) {
        const QDomElement info = document.elementsByTagName(QStringLiteral("retseptiinfo")).item(0).toElement();
        // An answer without this element ends here without a message.
        if (info.isNull())
            return;
        const Data::Recipe recipe = Data::Recipe::fromPrescriptionRecord(info);
        // The returned prescription is not used, so the panel's own list is not reloaded after
        // this view.
        Prescriptions::edit(window(), d->visit, recipe);
        return;
    }
    // Any other list name ends up here and is read as the prescription list.
    for (const QDomElement &entry : childrenOf(QStringLiteral("retsept")))
        m_recipeList << Data::Recipe::fromPrescriptionRecord(entry);
    if (m_recipeList.isEmpty()) {
        showListError(this, QStringLiteral("Valitud perioodis ei leitud ühtegi retsepti"));
        return;
    }
    QList<QStringList> rows;
    // The five texts must stay in the order of the five headers given to showList below.
    for (const Data::Recipe &recipe : qAsConst(m_recipeList)) {
        rows << QStringList{panelBytesText(recipe.m_recipeNumber), recipe.m_createdTime.date().toString(QStringLiteral("dd.MM.yyyy")),
                            recipe.m_doctorName, recipe.m_drug.ATCname(), recipe.m_status};
    }
    showList(tr("Kõik retseptid - %1").arg(patientName),
             {tr("Retsepti number"), tr("Kuupäev"), tr("Arst"), tr("Toimeaine/ravim"), tr("Staatus")}, rows,
             &DocumentsWidget::recipeData);
}

ZUVELO_WIRED_TABLE("DocumentsPanelHooks", DocumentsPanelHooks::installed())
