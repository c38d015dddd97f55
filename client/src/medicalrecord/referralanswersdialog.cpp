/*
 * Shows one referral's answers in a sorted table and runs their listing, opening and deletion.
 * Showing the window emits dialogOpened, which starts a query at once, so the organisation code,
 * patient and referral have to be set before that. A request puts up the loading window, and its
 * continuation hides it before showing the outcome. Opening and deletion take the answer's id from
 * the model through the selected row, and the user's level decides which buttons are seen.
 */
#include "client/src/medicalrecord/referralanswersdialog.h"

#include "client/src/kit/notifier.h"
#include "client/src/medicalrecord/errordialog.h"
#include "client/src/medicalrecord/loadingdialog.h"
#include "client/src/medicalrecord/recordquery.h"
#include "client/src/medicalrecord/referraltablemodels.h"
#include "client/src/medicalrecord/referraltexts.h"
#include "client/src/medicalrecord/xmlpresenter.h"
#include "ui_referralanswersdialog.h"

#include <QHeaderView>

namespace Zuvelo {

ReferralAnswersTableModel::ReferralAnswersTableModel(QObject *parent) : QAbstractTableModel(parent) {}

ReferralAnswersTableModel::~ReferralAnswersTableModel() = default;

int ReferralAnswersTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: only the root has rows, so a valid parent, which is a cell, gives 0.
    return parent.isValid() ? 0 : m_answers.size();
}

int ReferralAnswersTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ReferralAnswersTableModel::data(const QModelIndex &index, int role) const
{
    // The model check turns away indexes of the sort proxy: their rows follow the sorted order and
    // would name another answer here.
    if (role != Qt::DisplayRole || !index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0
        || index.row() >= m_answers.size())
        return QVariant();
    const ReferralAnswerListItem &answer = m_answers.at(index.row());
    switch (index.column()) {
    case 0:
        // Given as a date and time, not as text, so that sorting by the displayed value compares
        // moments, not the way dates are written.
        return answer.submissionDateTime;
    case 1:
        return personText(answer.author.name, answer.author.healthWorkerCode);
    case 2:
        return answer.authorOrganization.name;
    default:
        return QVariant();
    }
}

QVariant ReferralAnswersTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return tr("Vastamise aeg");
    case 1:
        return tr("Vastaja");
    case 2:
        return tr("Vastaja asutus");
    default:
        return QVariant();
    }
}

bool ReferralAnswersTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // The whole range has to lie in the list: with 3 answers, row 2 with count 1 passes, while row
    // 2 with count 2 is refused because 4 exceeds 3.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_answers.size())
        return false;
    // The last row is inclusive, so row 2 with count 1 announces 2 to 2. The list may change only
    // between the begin and end calls, or attached proxies and views lose track of their rows.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_answers.erase(m_answers.begin() + row, m_answers.begin() + row + count);
    endRemoveRows();
    return true;
}

void ReferralAnswersTableModel::setAnswers(const QList<ReferralAnswerListItem> &answers)
{
    // A reset drops the indexes and selection that views hold. A row number taken before it may
    // stand for another answer afterwards.
    beginResetModel();
    m_answers = answers;
    endResetModel();
}

// Expects a row of this model, not a row as sorted in the view. The answer is returned as a copy,
// so it stays usable after the table is refilled.
std::optional<ReferralAnswerListItem> ReferralAnswersTableModel::answerAt(int row) const
{
    if (row < 0 || row >= m_answers.size())
        return std::nullopt;
    return m_answers.at(row);
}

// The model, loading window and presenter are created with the dialog as parent. The three
// managers come from the caller and are kept as plain pointers, so they have to outlive the
// dialog's use of them.
ReferralAnswersDialog::ReferralAnswersDialog(ReferralAnswerQueryManager *answerQueries,
                                             ReferralAnswerStateManager *answerStates, RecordQueryManager *records,
                                             QWidget *parent)
    : PersistentDialog(parent), ui(new Ui::ReferralAnswersDialog), m_answerQueries(answerQueries),
      m_answerStates(answerStates), m_records(records), m_model(new ReferralAnswersTableModel(this)),
      m_loading(new LoadingDialog(this)), m_presenter(new XmlPresenter(this))
{
    ui->setupUi(this);
    attachSortProxy(ui->tableView, m_model);
    ui->tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->tableView->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(this, &ReferralAnswersDialog::dialogOpened, this, &ReferralAnswersDialog::inquireAnswers);
    connect(this, &ReferralAnswersDialog::userChanged, this, &ReferralAnswersDialog::updateButtons);
    connect(ui->button_inquireAnswers, &QPushButton::clicked, this, &ReferralAnswersDialog::inquireAnswers);
    connect(ui->button_openAnswer, &QPushButton::clicked, this, &ReferralAnswersDialog::openSelectedAnswer);
    connect(ui->tableView, &QTableView::doubleClicked, this, &ReferralAnswersDialog::openSelectedAnswer);
    connect(ui->button_deleteAnswer, &QPushButton::clicked, this, &ReferralAnswersDialog::deleteSelectedAnswer);
    // Gives the buttons a defined state from the default user until setUser is called.
    updateButtons();
}

ReferralAnswersDialog::~ReferralAnswersDialog()
{
    // The form object has no QObject parent and is deleted by hand; the widgets it points to
    // belong to the dialog.
    delete ui;
}

void ReferralAnswersDialog::setUser(const Data::User &user)
{
    m_user = user;
    // The constructor connects this signal to updateButtons, so the buttons follow the new user
    // without a further call.
    emit userChanged();
}

void ReferralAnswersDialog::setOrganizationCode(const QString &code)
{
    m_organizationCode = code;
}

void ReferralAnswersDialog::setReferralId(const ItemId &referralId)
{
    m_referralId = referralId;
}

void ReferralAnswersDialog::setPatientId(const IdDocument &patientId)
{
    m_patientId = patientId;
}

// Empties the table without asking the service, so an owner can keep one referral's answers from
// being seen under the next while its query runs.
void ReferralAnswersDialog::clearAnswers()
{
    m_model->setAnswers({});
}

void ReferralAnswersDialog::showEvent(QShowEvent *event)
{
    PersistentDialog::showEvent(event);
    // Sent at each show event, so the list is asked for again whenever the window reappears, not
    // just the first time.
    emit dialogOpened();
}

void ReferralAnswersDialog::updateButtons()
{
    // The level is tested as a bit mask. Opening needs the doctor bit; the delete button also
    // needs a user who is not a resident.
    const bool doctor = m_user.level() & Data::User::DoctorLevel;
    ui->button_openAnswer->setVisible(doctor);
    ui->button_deleteAnswer->setVisible(doctor && !isResident(m_user));
}

void ReferralAnswersDialog::inquireAnswers()
{
    ReferralAnswerQuery query;
    query.inquirerOrganizationCode = m_organizationCode;
    query.patientId = m_patientId;
    query.referralId = m_referralId;
    m_loading->showMessage(tr("Vastuste nimekirja pärimine"));
    m_answerQueries->queryAnswers(query).then(this, [this](const ReferralAnswerQueryManager::ListQueryResponse &response) {
        m_loading->hide();
        // On failure the table is left as it was, so rows from an earlier query may still be
        // showing behind the error.
        if (!response.success) {
            showErrorDialog(tr("Vastuste nimekirja pärimine ebaõnnestus"), response.errorMessage, this);
            return;
        }
        m_model->setAnswers(response.answers);
        ui->tableView->resizeColumnsToContents();
        // Each refill returns to newest first, replacing any other sort order set in the view.
        ui->tableView->sortByColumn(0, Qt::DescendingOrder);
    });
}

void ReferralAnswersDialog::openSelectedAnswer()
{
    // Hiding the button is not enough, because a double click on a row also leads here.
    if (!(m_user.level() & Data::User::DoctorLevel))
        return;
    const std::optional<int> row = selectedSourceRow(ui->tableView);
    // No selection and a row the model no longer has both end as an empty answer, and so in the
    // same warning.
    const std::optional<ReferralAnswerListItem> answer = row ? m_model->answerAt(*row) : std::nullopt;
    if (!answer) {
        Notifier::warning(this, QString(), tr("Vastust pole valitud"));
        return;
    }
    RecordQuery query;
    query.inquirerOrganizationCode = m_organizationCode;
    query.patientId = m_patientId;
    query.recordId = answer->answerId;
    m_loading->showMessage(tr("Vastuse pärimine"));
    m_records->queryRecord(query).then(this, [this](const RecordQueryManager::RecordResponse &response) {
        m_loading->hide();
        if (response.ok)
            m_presenter->present(response.record);
        else
            showErrorDialog(tr("Vastuse pärimine ebaõnnestus"), response.error, this);
    });
}

void ReferralAnswersDialog::deleteSelectedAnswer()
{
    const std::optional<int> row = selectedSourceRow(ui->tableView);
    if (!row) {
        Notifier::warning(this, QString(), tr("Vastust pole valitud"));
        return;
    }
    const std::optional<ReferralAnswerListItem> answer = m_model->answerAt(*row);
    if (!answer)
        return;
    // Authorship is decided by comparing codes, not names. It comes before the question, so a user
    // who is not the author is told so without being asked to confirm.
    if (answer->author.healthWorkerCode != licenceCode(m_user)) {
        Notifier::warning(this, QString(), tr("Saatekirja vastust saab kustutada vaid vastuse autor"));
        return;
    }
    if (!askYesNo(this, tr("Vastuse kustutamine"), tr("Kas oled kindel, et soovid vastuse kustutada?")))
        return;
    RecordDeletion deletion;
    deletion.recordId = answer->answerId;
    deletion.recordType = referralAnswerRecordType();
    deletion.patientId = m_patientId;
    deletion.authorOrganizationCode = m_organizationCode;
    m_loading->showMessage(tr("Vastuse kustutamine"));
    // Copied for the continuation, which may run after this method has returned and its local
    // answer is gone.
    const ItemId answerId = answer->answerId;
    m_answerStates->deleteAnswer(deletion).then(this, [this, answerId](const ReferralAnswerStateManager::DeletionResponse &response) {
        m_loading->hide();
        if (!response.success) {
            showErrorDialog(tr("Vastuse kustutamine ebaõnnestus"), response.errorMessage, this);
            return;
        }
        // The row is found again by its answer: a query may have refilled the table meanwhile.
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_model->answerAt(row)->answerId == answerId) {
                // Removing a row shifts those after it and shrinks rowCount, so the search ends
                // with the first match.
                m_model->removeRows(row, 1);
                break;
            }
        Notifier::information(this, QString(), QStringLiteral("Vastus kustutatud"));
        // The window is closed before the signal goes out, so a listener that shows it again does
        // not have it closed straight after.
        close();
        emit answerDeleted();
    });
}

} // namespace Zuvelo
