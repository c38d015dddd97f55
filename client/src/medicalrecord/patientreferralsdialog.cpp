/*
 * Lists one patient's referrals for a period and lets the user open, choose or delete one, or ask
 * for its answers. Setters store the patient, the user and the organisation code, and the first
 * two emit signals that refresh the widgets. Showing the dialog emits dialogOpened, which starts a
 * query, so the setters belong before the showing. Queries and deletion go through managers that
 * answer later in callbacks, with m_loading shown in between. A successful list answer refills
 * m_model, from which the row actions take their referral through selectedReferral().
 */
#include "client/src/medicalrecord/patientreferralsdialog.h"

#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referralmanagers.h"
#include "client/src/medicalrecord/referraltablemodels.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "client/src/medicalrecord/xmlpresenter.h"
#include "ui_patientreferralsdialog.h"


namespace Zuvelo {

PatientReferralsDialog::PatientReferralsDialog(ReferralQueryManager *referralQueries, ReferralStateManager *referralStates,
                                               RecordQueryManager *records, QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::PatientReferralsDialog), m_model(new PatientReferralsTableModel(this)),
      m_loading(new LoadingDialog(this)), m_presenter(new XmlPresenter(this)), m_referralQueries(referralQueries),
      m_referralStates(referralStates), m_records(records)
{
    ui->setupUi(this);
    ui->tableView_referrals->setModel(m_model);
    ui->tableView_referrals->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView_referrals->setSelectionMode(QAbstractItemView::SingleSelection);

    // Today is the server's: a workstation with a wrong clock must not move the period.
    setDefaultPeriod(Socket::dateTime().date());

    // The loop relies on the referral types being consecutive numbers. Each item carries its type
    // as data, which inquireReferrals() reads back, so the query does not depend on an item's
    // position.
    for (int type = NoReferralType; type <= ProcedureReferralType; ++type)
        ui->comboBox_referralType->addItem(referralTypeText(type).value, type);
    ui->comboBox_referralType->setCurrentIndex(0);
    // Stays hidden until setLastQueryTime() has a time to show.
    ui->widget_lastQueryTime->hide();
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    connect(this, &PatientReferralsDialog::patientChanged, this, &PatientReferralsDialog::showPatientInfo);
    connect(this, &PatientReferralsDialog::userChanged, this, &PatientReferralsDialog::updateButtons);
    connect(this, &PatientReferralsDialog::dialogOpened, this, &PatientReferralsDialog::inquireReferrals);
    connect(ui->button_inquireReferrals, &QPushButton::clicked, this, &PatientReferralsDialog::inquireReferrals);
    connect(ui->button_openReferral, &QPushButton::clicked, this, &PatientReferralsDialog::openSelectedReferral);
    // A double click reaches the same method as the button, even when the button is hidden, so the
    // rights are checked again there.
    connect(ui->tableView_referrals, &QTableView::doubleClicked, this, &PatientReferralsDialog::openSelectedReferral);
    connect(ui->button_deleteReferral, &QPushButton::clicked, this, &PatientReferralsDialog::deleteSelectedReferral);
    connect(ui->button_showAnswers, &QPushButton::clicked, this, &PatientReferralsDialog::requestAnswers);
    // Sets the buttons for the initial user, before setUser() has been called.
    updateButtons();
}

PatientReferralsDialog::~PatientReferralsDialog()
{
    delete ui;
}

void PatientReferralsDialog::setPatient(const Data::Patient &patient)
{
    // Another patient's referrals never stay under this one's name, not even when the query
    // for this one fails.
    if (fieldText(patient.patientCode()) != fieldText(m_patient.patientCode()) || patient.est() != m_patient.est())
        m_model->setReferrals({});
    // Stored after the comparison, which needs the previous patient, and before the signal, whose
    // handler reads m_patient. Changing the patient does not query by itself; that waits for the
    // next showing or the inquiry button.
    m_patient = patient;
    emit patientChanged();
}

void PatientReferralsDialog::setUser(const Data::User &user)
{
    m_user = user;
    emit userChanged();
}

void PatientReferralsDialog::setOrganizationCode(const QString &code)
{
    // Goes into each query, and deletion compares it with the author's organisation.
    m_organizationCode = code;
}

void PatientReferralsDialog::setChoiceMode(bool choice)
{
    // updateButtons() also reads this flag, so the button stays visible for a user who is not a
    // doctor when setUser() is called later.
    m_choiceMode = choice;
    if (choice) {
        ui->button_openReferral->setText(tr("Vali"));
        ui->button_openReferral->setVisible(true);
    }
}

// Sets both ends anew, replacing what the user had entered: the period runs from 180 days back up
// to today, so 30 June of a common year gives 1 January as its start.
void PatientReferralsDialog::setDefaultPeriod(const QDate &today)
{
    // Remembered so that showEvent() can tell whether the day has changed since the period was
    // set.
    m_periodDay = today;
    // The maximum is raised before the date is set, because the editor cuts a date to its current
    // maximum. With the old maximum on the 10th, setting the 12th first would leave the 10th.
    ui->dateEdit_submissionStart->setMaximumDate(today);
    ui->dateEdit_submissionStart->setDate(today.addDays(-180));
    ui->dateEdit_submissionEnd->setMaximumDate(today);
    ui->dateEdit_submissionEnd->setDate(today);
}

void PatientReferralsDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    // A patient card keeps this dialog for days: a period set on an earlier day would end before
    // today and hide the referrals written since. The user's own period holds for the day.
    const QDate today = Socket::dateTime().date();
    // An invalid date leaves the period as it stands instead of clearing it.
    if (today.isValid() && today != m_periodDay)
        setDefaultPeriod(today);
    // Emitted last, since it starts the query, which reads the period just adjusted.
    emit dialogOpened();
}

void PatientReferralsDialog::showPatientInfo()
{
    ui->lineEdit_patientInfo->setText(
        QStringLiteral("%1 (%2)")
            .arg(QStringLiteral("%1 %2").arg(m_patient.firstName(), m_patient.lastName()), fieldText(m_patient.patientCode())));
}

void PatientReferralsDialog::updateButtons()
{
    // The level is a set of bits, so a user who has other levels as well still counts as a doctor.
    const bool doctor = m_user.level() & Data::User::DoctorLevel;
    ui->button_openReferral->setVisible(doctor || m_choiceMode);
    ui->checkBox_userReferralsOnly->setVisible(doctor && !isResident(m_user));
    // A resident may open referrals but gets neither the deletion button nor the filter for own
    // referrals.
    ui->button_deleteReferral->setVisible(doctor && !isResident(m_user));
    ui->button_showAnswers->setVisible(true);
}

void PatientReferralsDialog::setLastQueryTime()
{
    ui->widget_lastQueryTime->show();
    ui->label_lastQueryTime->setText(lastQueryTimeText());
}

// Builds the query from the widgets as they stand now, so changing a filter has no effect on the
// table until the next inquiry.
void PatientReferralsDialog::inquireReferrals()
{
    PatientReferralQuery query;
    query.inquirerOrganizationCode = m_organizationCode;
    query.patientId.country = m_patient.est() ? EST : NoCountry;
    query.patientId.idCode = fieldText(m_patient.patientCode());
    query.referralSubmissionPeriod.startDate = ui->dateEdit_submissionStart->date();
    query.referralSubmissionPeriod.endDate = ui->dateEdit_submissionEnd->date();
    const int type = ui->comboBox_referralType->currentData().toInt();
    // NoReferralType leaves the list of types empty, so no type condition is put into the query.
    if (type != NoReferralType)
        query.referralTypes.append(ReferralType(type));
    if (ui->checkBox_userReferralsOnly->isChecked())
        query.referrerHealthWorkerCode = licenceCode(m_user);

    // Equal dates pass, which allows a period of a single day. The check comes before the loading
    // message, so the early return leaves nothing to hide.
    if (query.referralSubmissionPeriod.startDate > query.referralSubmissionPeriod.endDate) {
        Notifier::warning(this, QString(), tr("Saatmisperioodi alguskuupäev ei saa olla suurem kui perioodi lõpukuupäev"));
        return;
    }
    m_loading->showMessage(tr("Saatekirjade nimekirja pärimine"));
    m_referralQueries->queryPatientReferrals(query).then(this, [this](const ReferralQueryManager::ListQueryResponse &response) {
        // Hidden first, so that it is gone on the failure path too, before the error dialog opens.
        m_loading->hide();
        if (!response.success) {
            // Rows of an earlier query could belong to another patient or period.
            m_model->setReferrals({});
            showErrorDialog(tr("Saatekirjade nimekirja pärimine ebaõnnestus"), response.errorMessage, this);
            return;
        }
        // The selected referral is read before the refill, because its row number means nothing in
        // the new list; the referral itself is handed to chooseAgain() along with the new rows.
        const std::optional<int> chosenRow = selectedSourceRow(ui->tableView_referrals);
        const std::optional<ReferralListItem> chosen = chosenRow ? m_model->referralAt(*chosenRow) : std::nullopt;
        m_model->setReferrals(response.referrals);
        chooseAgain(ui->tableView_referrals, chosen, response.referrals);
        ui->tableView_referrals->resizeColumnsToContents();
        setLastQueryTime();
    });
}

// Gives the user the warning itself when nothing is selected, so callers just return on an empty
// result. The referral is returned as a copy and does not depend on later changes to the table.
std::optional<std::pair<int, ReferralListItem>> PatientReferralsDialog::selectedReferral()
{
    const QModelIndexList rows = ui->tableView_referrals->selectionModel()->selectedRows(0);
    if (rows.isEmpty()) {
        Notifier::warning(this, QString(), tr("Saatekirja pole valitud"));
        return std::nullopt;
    }
    const int row = rows.first().row();
    const std::optional<ReferralListItem> referral = m_model->referralAt(row);
    if (!referral)
        return std::nullopt;
    return std::make_pair(row, *referral);
}

void PatientReferralsDialog::openSelectedReferral()
{
    // Comes before the doctor check, so in choice mode any user may pick a referral; the dialog
    // then closes as accepted without querying the record.
    if (m_choiceMode) {
        const auto selected = selectedReferral();
        if (!selected)
            return;
        m_chosen = selected->second.referralId;
        accept();
        return;
    }
    // Needed although the button is hidden from such users, since a double click on a row also
    // leads here.
    if (!(m_user.level() & Data::User::DoctorLevel))
        return;
    const auto selected = selectedReferral();
    if (!selected)
        return;
    RecordQuery query;
    query.inquirerOrganizationCode = m_organizationCode;
    // The patient's identity is taken from the referral's own row, not from m_patient.
    query.patientId = selected->second.patient.idDocument;
    query.recordId = selected->second.referralId;
    m_loading->showMessage(tr("Saatekirja pärimine"));
    m_records->queryRecord(query).then(this, [this](const RecordQueryManager::RecordResponse &response) {
        m_loading->hide();
        if (response.ok)
            m_presenter->present(response.record);
        else
            showErrorDialog(tr("Saatekirja pärimine ebaõnnestus"), response.error, this);
    });
}

void PatientReferralsDialog::requestAnswers()
{
    const auto selected = selectedReferral();
    // Only passes the request on; whoever is connected to the signal shows the answers.
    if (selected)
        emit answersListRequested(selected->second.referralId, selected->second.patient.idDocument);
}

// Two ownership checks come before the question to the user: the referral must carry the user's
// own licence code and the organisation code set on this dialog. Nobody is thus asked to confirm a
// deletion that would then be refused here.
void PatientReferralsDialog::deleteSelectedReferral()
{
    const auto selected = selectedReferral();
    if (!selected)
        return;
    const ReferralListItem &referral = selected->second;
    if (referral.author.healthWorkerCode != licenceCode(m_user)) {
        Notifier::warning(this, QString(), tr("Kasutaja tervishoiutöötaja kood ei ole sama, mis saatekirja autoril"));
        return;
    }
    if (referral.authorOrganization.registrationCode != m_organizationCode) {
        Notifier::warning(this, QString(), tr("Kasutaja asutuse registrikood ei ole sama, mis saatekirja autori asutusel"));
        return;
    }
    if (!askYesNo(this, tr("Saatekirja kustutamine"), tr("Kas oled kindel, et soovid saatekirja kustutada?")))
        return;
    RecordDeletion deletion;
    deletion.recordId = referral.referralId;
    deletion.recordType = referral.typeReference;
    deletion.patientId = referral.patient.idDocument;
    deletion.authorOrganizationCode = m_organizationCode;
    m_loading->showMessage(tr("Saatekirja kustutamine"));
    // Copied for the callback, because referral refers into a local variable that is gone by the
    // time the answer comes.
    const ItemId referralId = referral.referralId;
    m_referralStates->deleteReferral(deletion).then(this, [this, referralId](const ReferralStateManager::DeletionResponse &response) {
        m_loading->hide();
        // On failure the row stays in the table.
        if (!response.success) {
            showErrorDialog(tr("Saatekirja kustutamine ebaõnnestus"), response.errorMessage, this);
            return;
        }
        // Found again by its id: the table may have been refilled meanwhile.
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->referralAt(row)->referralId == referralId) {
                // Removing the one row spares a new query. The loop ends at once, as the later
                // rows have moved up by one; if a refill has already dropped the referral, nothing
                // is removed and the success is still reported.
                m_model->removeRows(row, 1);
                break;
            }
        setLastQueryTime();
        Notifier::information(this, QString(), QStringLiteral("Saatekiri kustutatud"));
    });
}

} // namespace Zuvelo
