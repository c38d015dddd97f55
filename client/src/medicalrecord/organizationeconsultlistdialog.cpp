/*
 * Lists the e-consultation referrals of one organisation and acts on the selected one. Showing the
 * window emits dialogOpened, which leads to open(): it resets the period and starts an inquiry,
 * whose answer distribute() spreads over three tables. The buttons work on the row selected in the
 * current tab, either fetching its document or passing its ids on by signal. A running number,
 * m_inquiry, decides which list answer still counts. The organisation code is read at each
 * request, so it has to be set before the window is shown.
 */
#include "client/src/medicalrecord/organizationeconsultlistdialog.h"

#include "client/src/kit/notifier.h"
#include "client/src/kit/urlhandler.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/medicalrecordclient.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/referralservicehandler.h"
#include "client/src/medicalrecord/referraltablemodels.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "client/src/medicalrecord/resourcemodels.h"
#include "client/src/medicalrecord/xmlpresenter.h"
#include "data/stream/requesttype.h"
#include "ui_organizationeconsultlistdialog.h"

#include <QHideEvent>
#include <QSortFilterProxyModel>
#include <QUrl>
#include "client/src/kit/wiring.h"

namespace Zuvelo {

namespace {
Wiring::StaticHook<std::function<bool()>> imageBankAccountCheckHook("OrganizationEConsultListDialog", "imageBankAccountCheck");

// Gives a reference, so the setter and the callers work on the same function. It may be empty, and
// calling an empty std::function throws, which is why callers test it first.
std::function<bool()> &imageBankAccountCheck()
{
    return *imageBankAccountCheckHook;
}

// Indexed by the number tabOf returns. The macro just marks the texts for translation; tr() looks
// them up when the tab titles are set, and the context here has to match the class name for that
// to work.
const char *const TabCaptions[] = {QT_TRANSLATE_NOOP("Zuvelo::OrganizationEConsultListDialog", "Avatud"),
                                   QT_TRANSLATE_NOOP("Zuvelo::OrganizationEConsultListDialog", "Vastatud"),
                                   QT_TRANSLATE_NOOP("Zuvelo::OrganizationEConsultListDialog", "Muu")};

// Gives the index used for the lists, models, tables and captions alike. A status not named here,
// even one unknown to this program, falls to 2, so the result stays within 0 to 2.
int tabOf(int status)
{
    switch (status) {
    case StatusOpen:
        return 0;
    case StatusNeedsInvitation:
    case StatusAppointmentDone:
    case StatusCompleted:
        return 1;
    default:
        return 2;
    }
}
} // namespace

void OrganizationEConsultListDialog::setImageBankAccountCheck(std::function<bool()> check)
{
    imageBankAccountCheck() = std::move(check);
}


OrganizationEConsultListDialog::OrganizationEConsultListDialog(ReferralQueryManager *referralQueries,
                                                               RecordQueryManager *records, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::OrganizationEConsultListDialog), m_referralQueries(referralQueries),
      m_records(records), m_delegate(new OrganizationEConsultsTableDelegate(this)), m_loading(new LoadingDialog(this)),
      m_presenter(new XmlPresenter(this)), m_services(new ServicesModel(this))
{
    ui->setupUi(this);
    ui->comboBox_service->setModel(m_services);
    m_services->setPlaceholderText(tr("Kõik teenused"));
    ui->comboBox_service->setCurrentIndex(0);
    // Until the catalogue arrives the box has just its placeholder. Row 0 stands for no filter, so
    // an inquiry started meanwhile covers all services.
    ui->comboBox_service->setEnabled(false);
    ReferralServiceHandler::getEConsultServices().then(this, [this](const QList<MedicalService> &services) {
        ui->comboBox_service->setEnabled(true);
        m_services->setItems(services);
        // Back to the placeholder after the items were replaced, so that the catalogue's arrival
        // doesn't choose a service by itself.
        ui->comboBox_service->setCurrentIndex(0);
    });

    // The order must follow tabOf: open, answered, other. distribute() repeats the same array.
    QTableView *const tables[] = {ui->tableView_openReferrals, ui->tableView_completedReferrals,
                                  ui->tableView_miscReferrals};
    for (int i = 0; i < 3; ++i) {
        m_models[i] = new OrganizationEConsultsTableModel(this);
        attachSortProxy(tables[i], m_models[i]);
        tables[i]->setSelectionBehavior(QAbstractItemView::SelectRows);
        tables[i]->setSelectionMode(QAbstractItemView::SingleSelection);
        // Sorting goes by column 0 in all three tables. In the open one that column is hidden
        // below, which doesn't affect the sorting.
        tables[i]->sortByColumn(0, Qt::DescendingOrder);
        connect(tables[i], &QTableView::doubleClicked, this, &OrganizationEConsultListDialog::openSelectedReferral);
    }
    ui->tableView_openReferrals->setColumnHidden(0, true);
    m_delegate->threshold = 3;
    // The open table alone uses this delegate. It also needs the current day, which open() gives
    // it at each opening.
    ui->tableView_openReferrals->setItemDelegate(m_delegate);

    // Stays hidden until the first inquiry has been answered, as there is no time to show before
    // that.
    ui->widget_lastQueryTime->hide();
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    connect(this, &OrganizationEConsultListDialog::dialogOpened, this, &OrganizationEConsultListDialog::open);
    connect(this, &OrganizationEConsultListDialog::userChanged, this, &OrganizationEConsultListDialog::updateButtons);
    connect(ui->button_inquireReferrals, &QPushButton::clicked, this, &OrganizationEConsultListDialog::inquireReferrals);
    connect(ui->button_openReferral, &QPushButton::clicked, this, &OrganizationEConsultListDialog::openSelectedReferral);
    connect(ui->button_addAnswer, &QPushButton::clicked, this, &OrganizationEConsultListDialog::answerSelectedReferral);
    connect(ui->button_openAnswersList, &QPushButton::clicked, this, &OrganizationEConsultListDialog::requestAnswers);
    connect(ui->button_openAnswersList_2, &QPushButton::clicked, this, &OrganizationEConsultListDialog::requestAnswers);
    connect(ui->button_openPildipank, &QPushButton::clicked, this, &OrganizationEConsultListDialog::openImageBank);
    // Runs once with the default user, so that the buttons have a definite state before setUser is
    // called.
    updateButtons();
}

OrganizationEConsultListDialog::~OrganizationEConsultListDialog()
{
    delete ui;
}

void OrganizationEConsultListDialog::setUser(const Data::User &user)
{
    m_user = user;
    emit userChanged();
}

// Takes effect with the next request; a list already shown is not asked for again.
void OrganizationEConsultListDialog::setOrganizationCode(const QString &code)
{
    m_organizationCode = code;
}

void OrganizationEConsultListDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    emit dialogOpened();
}

void OrganizationEConsultListDialog::hideEvent(QHideEvent *event)
{
    PersistentDialog::hideEvent(event);
    // Closed, not minimised: the inquiry under way ends here, and its box with it.
    if (!event->spontaneous()) {
        // Makes the number held by a pending inquiry outdated: with inquiry 5 under way, closing
        // sets 6, and answer 5 is dropped. A dropped answer doesn't hide the box, so it is hidden
        // here.
        ++m_inquiry;
        m_loading->hide();
    }
}

// Runs at each opening and puts the period back to the last 30 days, whatever was chosen before.
// With 31 March as today, it starts on 1 March.
void OrganizationEConsultListDialog::open()
{
    // Asked anew at each opening, so a change in the clinic's settings shows the next time the
    // window opens.
    ui->button_openPildipank->setVisible(imageBankAccountCheck() && imageBankAccountCheck()());
    // Today is the server's: a workstation with a wrong clock must not move the period.
    const QDate today = Socket::dateTime().date();
    // The maximum goes first. A window kept since yesterday still has yesterday as its limit, and
    // a date beyond the limit would not be taken over.
    ui->dateEdit_submissionStart->setMaximumDate(today);
    ui->dateEdit_submissionStart->setDate(today.addDays(-30));
    ui->dateEdit_submissionEnd->setMaximumDate(today);
    ui->dateEdit_submissionEnd->setDate(today);
    m_delegate->setToday(today);
    inquireReferrals();
}

// The level is a set of bits, so the doctor bit is tested by mask and other bits don't matter.
// Answering needs the right to submit referrals as well.
void OrganizationEConsultListDialog::updateButtons()
{
    const bool doctor = m_user.level() & Data::User::DoctorLevel;
    ui->button_openReferral->setVisible(doctor);
    ui->button_addAnswer->setVisible(doctor && canSubmitReferrals(m_user));
}

// Reads the period and service from the widgets at the moment of asking; changing them later
// doesn't touch a request already sent.
void OrganizationEConsultListDialog::inquireReferrals()
{
    OrganizationReferralQuery query;
    query.inquirerOrganizationCode = m_organizationCode;
    query.referralTypes = {EConsultationReferralType};
    query.referralSubmissionPeriod.startDate = ui->dateEdit_submissionStart->date();
    query.referralSubmissionPeriod.endDate = ui->dateEdit_submissionEnd->date();
    const int row = ui->comboBox_service->currentIndex();
    // Row 0 is the placeholder and -1 means no choice; both leave the query without a service
    // filter.
    if (row >= 1) {
        if (const std::optional<MedicalService> chosen = m_services->item(row)) {
            MedicalService filter;
            // The first qualifier, when there is one, identifies the service more closely than the
            // service's own code. An entry with code 3029 and a qualifier coded A is asked for as
            // A.
            if (!chosen->qualifiers.isEmpty()) {
                filter.codeSystem = chosen->qualifiers.first().codeSystem;
                filter.code = chosen->qualifiers.first().code;
            } else {
                // A service without qualifiers is asked for by its own code.
                filter.codeSystem = chosen->codeSystem;
                filter.code = chosen->code;
            }
            query.services.append(filter);
        }
    }
    // Checked before the number is raised and the box is shown, so a refused period leaves an
    // inquiry under way undisturbed. Equal dates pass and ask for a single day.
    if (query.referralSubmissionPeriod.startDate > query.referralSubmissionPeriod.endDate) {
        Notifier::warning(this, QString(), tr("Perioodi alguskuupäev ei saa olla hilisem kui lõppkuupäev"));
        return;
    }
    m_loading->showMessage(tr("Saatekirjade pärimine"));
    // The continuation keeps this value as a copy. After asking twice, as numbers 4 and 5, answer
    // 4 is ignored and the box stays until answer 5 comes.
    const quint32 inquiry = ++m_inquiry;
    m_referralQueries->queryOrganizationReferrals(query).then(this, [this, inquiry](const ReferralQueryManager::ListQueryResponse &response) {
        // A window closed since, or asking again, has no use for this answer: a closed window
        // tells nothing, and its box would close whatever the user opened meanwhile.
        if (inquiry != m_inquiry)
            return;
        m_loading->hide();
        ui->widget_lastQueryTime->show();
        ui->label_lastQueryTime->setText(lastQueryTimeText());
        // A failed inquiry keeps the rows of the previous one, although the query time shown above
        // is already that of the failed one.
        if (!response.success) {
            showErrorDialog(tr("Saatekirjade pärimine ebaõnnestus"), response.errorMessage, this);
            return;
        }
        distribute(response.referrals);
        // Comes after distribute(), because the widths are measured from the new rows.
        ui->tableView_openReferrals->resizeColumnsToContents();
        ui->tableView_completedReferrals->resizeColumnsToContents();
        ui->tableView_miscReferrals->resizeColumnsToContents();
    });
}

// Splits the answer by tab, keeping its order within each, and replaces all three lists. A tab
// that gets nothing is emptied, so no rows of an earlier answer remain.
void OrganizationEConsultListDialog::distribute(const QList<ReferralListItem> &referrals)
{
    QList<ReferralListItem> lists[3];
    for (const ReferralListItem &referral : referrals)
        lists[tabOf(referral.status)].append(referral);
    QTableView *const tables[] = {ui->tableView_openReferrals, ui->tableView_completedReferrals,
                                  ui->tableView_miscReferrals};
    for (int i = 0; i < 3; ++i) {
        // The selected referral is copied out before the model gets its new list. Afterwards the
        // same row number may belong to another referral or to none.
        const std::optional<int> chosenRow = selectedSourceRow(tables[i]);
        std::optional<ReferralListItem> chosen;
        if (chosenRow && *chosenRow >= 0 && *chosenRow < m_models[i]->rowCount())
            chosen = m_models[i]->referralAt(*chosenRow);
        m_models[i]->setReferrals(lists[i]);
        // The earlier choice is looked for in the same tab's new list. A referral whose status has
        // moved it to another tab is not followed there.
        chooseAgain(tables[i], chosen, lists[i]);
        // The count comes from the model after its update, so four open referrals read "Avatud
        // (4)".
        ui->tabWidget->setTabText(i, QStringLiteral("%1 (%2)").arg(tr(TabCaptions[i])).arg(m_models[i]->rowCount()));
    }
}

// Looks at direct children of the page only. A table moved into a nested container in the form
// would no longer be found, and the actions would report that nothing is selected.
QTableView *OrganizationEConsultListDialog::currentTable() const
{
    QWidget *page = ui->tabWidget->currentWidget();
    return page ? page->findChild<QTableView *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

std::optional<ReferralListItem> OrganizationEConsultListDialog::selectedReferral() const
{
    QTableView *table = currentTable();
    if (!table)
        return std::nullopt;
    // This is a row of the source model, not of the sorted view: the topmost visible row may well
    // be source row 7. It must therefore be used on the model behind the proxy, never on the
    // proxy.
    const std::optional<int> row = selectedSourceRow(table);
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(table->model());
    auto *model = proxy ? qobject_cast<OrganizationEConsultsTableModel *>(proxy->sourceModel()) : nullptr;
    // Any gap on the way, be it no selection, another kind of model or a row past the end, counts
    // as nothing selected, which spares the callers their own range checks.
    if (!row || !model || *row < 0 || *row >= model->rowCount())
        return std::nullopt;
    return model->referralAt(*row);
}

// Shared by opening and answering, which differ just in what they do with the document. `done`
// runs later, when the record has come.
void OrganizationEConsultListDialog::fetchSelectedDocument(const std::function<void(const QByteArray &)> &done)
{
    const std::optional<ReferralListItem> referral = selectedReferral();
    if (!referral) {
        Notifier::warning(this, QString(), tr("Saatekirja pole valitud"));
        return;
    }
    RecordQuery query;
    query.inquirerOrganizationCode = m_organizationCode;
    query.patientId = referral->patient.idDocument;
    query.recordId = referral->referralId;
    m_loading->showMessage(tr("Saatekirja pärimine"));
    // `done` is captured as a copy. The caller's function object is a temporary that is gone by
    // the time the answer arrives.
    m_records->queryRecord(query).then(this, [this, done](const RecordQueryManager::RecordResponse &response) {
        m_loading->hide();
        if (response.ok)
            done(response.record);
        else
            showErrorDialog(tr("Saatekirja päring ebaõnnestus"), response.error, this);
    });
}

void OrganizationEConsultListDialog::openSelectedReferral()
{
    // Checked here as well as in updateButtons, because a double click on a row gets here without
    // the button.
    if (!(m_user.level() & Data::User::DoctorLevel))
        return;
    fetchSelectedDocument([this](const QByteArray &document) { m_presenter->present(document); });
}

void OrganizationEConsultListDialog::answerSelectedReferral()
{
    // The document is handed on by signal; writing the answer is left to the receiver.
    fetchSelectedDocument([this](const QByteArray &document) { emit answerCreationRequested(document); });
}

// Serves both answer buttons. No document is fetched, since the receiver gets just the referral's
// id and the patient's id.
void OrganizationEConsultListDialog::requestAnswers()
{
    const std::optional<ReferralListItem> referral = selectedReferral();
    if (!referral) {
        Notifier::warning(this, QString(), tr("Saatekirja pole valitud"));
        return;
    }
    emit answersListRequested(referral->referralId, referral->patient.idDocument);
}

void OrganizationEConsultListDialog::openImageBank()
{
    const std::optional<ReferralListItem> referral = selectedReferral();
    if (!referral) {
        Notifier::warning(this, QString(), tr("Saatekirja pole valitud"));
        return;
    }
    // Asked again, because the button's visibility dates from the opening and the settings may
    // have changed since.
    if (!imageBankAccountCheck() || !imageBankAccountCheck()()) {
        Notifier::warning(this, QString(), tr("Kliinikul puudub Pildipanga seadistus"));
        return;
    }
    // Comes before the loading box is shown, so leaving here without a socket leaves no box
    // behind.
    Socket *socket = Socket::instance();
    if (!socket)
        return;
    Data::Request request(Data::HTTPType, QString());
    request.setParameter(QStringLiteral("ssid"), referral->patient.idDocument.idCode);
    request.setParameter(QStringLiteral("clinicId"), uint(Socket::clinic().id()));
    request.setParameter(QStringLiteral("type"), QStringLiteral("pildipank"));
    m_loading->showMessage(tr("Pildipanga URL-i pärimine"));
    socket->send(request, MedicalRecordManagerClient::WindowTimeoutMs).then(this, [this](const Data::Response &response) {
        m_loading->hide();
        // The same text field serves both outcomes: the address on success, the reason on failure.
        const QString text = response.data().toString();
        if (response.status() != Data::StatusSuccess) {
            // Known reasons are recognised by a word in the text, with "user" tried before
            // "patient", so a text with both gets the account message. Any other text is shown as
            // it came.
            QString message = text;
            if (text.contains(QLatin1String("user")))
                message = tr("Pildipanga kasutaja või parool on vigane!");
            else if (text.contains(QLatin1String("patient")))
                message = tr("Sellel patsiendil puuduvad pildid või isikukood on vigane!");
            Notifier::warning(this, tr("Pildipanga veateade"), message);
            return;
        }
        const QUrl url(text.trimmed(), QUrl::TolerantMode);
        // Only a verified web address leaves the program; anything else could start a local program or file.
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
            showErrorDialog(tr("Pildipanga aadress pole turvaline https-aadress ja seda ei avata."), text.trimmed(), this);
            return;
        }
        UrlHandler(this).handleUrl(url);
    });
}

} // namespace Zuvelo
