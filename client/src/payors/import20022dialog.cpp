/*
 * Runs a review table of incoming bank payments, with the actual work behind the StatementLines
 * object in m_lines; when that is null the slots return at once. Edits stay in the table model
 * until a save, send or delete submits them to the table bills_payment_20022, which
 * markDeletedSlot also changes with plain SQL. Selecting the model again discards edits that were
 * not submitted, so the slots do it only once the edits are known to be stored. Bill lookups and
 * the refill after a send wait for the server up to a time limit.
 */
#include "client/src/payors/import20022dialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/cache/createtables.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/payors/statementlines.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billfigures.h"

#include "ui_import20022dialog.h"

#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlTableModel>

namespace {

// Columns of bills_payment_20022.
enum Column { Ok = 0, Ref = 5, PayerIdCode = 7, PatientId = 12, BillId = 15, BillInfo = 28, PatientInfo = 29 };
// Limit of a single wait, not of a whole action: automagPatients waits once per candidate line, so
// ten lines without an answer can take up to 50 seconds.
constexpr int TimeoutMs = 5000;

// Asks for bills by one key: "refNo" with a payment reference, or "id" with a patient. Without a
// socket, or when the answer holds no bill list, the result is an empty list, so callers cannot
// tell "no bills" from "no answer" and must treat both as nothing found.
Data::BillList unpaidBills(const QString &key, const QVariant &value)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return {};
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("payor"), 1);
    request.setParameter(QStringLiteral("noRows"), true);
    request.setParameter(QStringLiteral("status"), 2);
    request.setParameter(key, value);
    return socket->wait(request, TimeoutMs).data().value<Data::BillList>();
}

} // namespace

// m_lines is looked up once, here: a dialog built before the statement lines are registered keeps
// its buttons off for as long as it lives.
Import20022Dialog::Import20022Dialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::Import20022Dialog), m_lines(StatementLines::instance())
{
    ui->setupUi(this);
    CreateTables::createBills20022Structure();
    connect(ui->pushButton_salvesta, &QPushButton::clicked, this, &Import20022Dialog::savePaymentsSlot);
    connect(ui->pushButton_sisesta, &QPushButton::clicked, this, &Import20022Dialog::sendPaymentsSlot);
    connect(ui->pushButton_kustuta, &QPushButton::clicked, this, &Import20022Dialog::markDeletedSlot);
    // Without a bank import there are no lines to review: the buttons stay off.
    for (QPushButton *button : {ui->pushButton_patient_automag, ui->pushButton_salvesta, ui->pushButton_sisesta,
                                ui->pushButton_kustuta})
        button->setEnabled(m_lines != nullptr);
    if (m_lines) {
        ui->tableView20022->setModel(m_lines->model());
        // The dialog is passed as parent because a view does not take ownership of the delegates
        // set on its columns. The pointers are kept as well, since tableViewClickEvent hands
        // m_billDelegate back to m_lines.
        m_okDelegate = m_lines->makeEditor(StatementLines::Status, this);
        m_patientDelegate = m_lines->makeEditor(StatementLines::Patient, this);
        m_billDelegate = m_lines->makeEditor(StatementLines::Bill, this);
        m_typeDelegate = m_lines->makeEditor(StatementLines::Kind, this);
    }
    connect(ui->tableView20022, &QTableView::clicked, this, &Import20022Dialog::tableViewClickEvent);
    connect(ui->pushButton_patient_automag, &QPushButton::clicked, this, &Import20022Dialog::automagPatients);
    if (m_okDelegate)
        ui->tableView20022->setItemDelegateForColumn(StatementLines::Status, m_okDelegate);
    if (m_patientDelegate)
        ui->tableView20022->setItemDelegateForColumn(StatementLines::Patient, m_patientDelegate);
    if (m_billDelegate)
        ui->tableView20022->setItemDelegateForColumn(StatementLines::Bill, m_billDelegate);
    if (m_typeDelegate)
        ui->tableView20022->setItemDelegateForColumn(StatementLines::Kind, m_typeDelegate);
    // Hiding affects the view alone. The columns stay in the model, and automagPatients still
    // writes the hidden text columns 28 and 29.
    for (int column : {1, 2, 3, 4, 11, 13, 14})
        ui->tableView20022->setColumnHidden(column, true);
    for (int column = 17; column <= 29; ++column)
        ui->tableView20022->setColumnHidden(column, true);
    ui->tableView20022->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    m_overlay = new LoadingOverlay(this);
    m_overlay->setTitle(tr("Palun oodake..."));
    m_overlay->hide();
}

Import20022Dialog::~Import20022Dialog()
{
    m_overlay->hide();
}

void Import20022Dialog::savePaymentsSlot()
{
    if (!m_lines)
        return;
    m_overlay->show();
    const bool saved = m_lines->save();
    // A failed save keeps what the user typed: selecting again would throw it away.
    if (saved)
        m_lines->model()->select();
    Notifier::warning(this, tr("Pangaväljavõtte import"), saved ? tr("Salvestatud, laekumisi ei imporditud.") : failedSaveText());
    m_overlay->hide();
}

// Looks at the link as it is at the moment of the call, so it is asked right after the failure. A
// missing socket counts as a lost link.
QString Import20022Dialog::failedSaveText() const
{
    Socket *socket = Socket::instance();
    if (!socket || socket->linkState() != Socket::Connected)
        return BillChanges::notSentText();
    return tr("Salvestamine ebaõnnestus");
}

// Sends, reports the outcome, then replaces the table with the server's own list. The refill also
// runs after a failed send when no edits are pending, so that a run cut off half way shows the
// lines as the server holds them.
void Import20022Dialog::sendPaymentsSlot()
{
    if (!m_lines)
        return;
    m_overlay->show();
    QString error;
    const bool sent = m_lines->send(error);
    Notifier::warning(this, tr("Pangaväljavõtte import"),
                      sent ? tr("Laekumised edukalt imporditud") : tr("%1").arg(error));
    // Edits that could not be stored stay on screen: a refill would throw them away.
    if (!sent && m_lines->model()->isDirty()) {
        m_overlay->hide();
        return;
    }
    Socket *socket = Socket::instance();
    const Data::Response answer = socket ? socket->wait(Data::Request(Data::BillPayment20022ListType, QString()), TimeoutMs)
                                         : Data::Response();
    // The table is refilled only from an answer: an empty table would hide lines the server keeps.
    if (answer.status() == Data::StatusSuccess && answer.data().canConvert<Data::BillPaymentList>()) {
        CreateTables::createBillsPayment20022List(answer);
        // The model reads the table only on select(); without it the view would go on showing the
        // rows from before the refill.
        m_lines->model()->select();
    } else {
        Notifier::warning(this, tr("Pangaväljavõtte import"),
                          tr("Serveri pangaväljavõtte ridu ei õnnestunud lugeda; tabelis on senised read."));
    }
    m_overlay->hide();
}

// Turns the processed lines (OK=2) into deleted ones (OK=3) in the table and saves; if that fails,
// the change is taken back line by line.
void Import20022Dialog::markDeletedSlot()
{
    if (!m_lines)
        return;
    // Nothing is marked while the edits are not stored: they stay on screen with the message.
    if (!m_lines->model()->submitAll()) {
        Notifier::warning(this, tr("Pangaväljavõtte import"), failedSaveText());
        return;
    }
    QList<QVariant> processed;
    QSqlQuery query(QSqlDatabase::database());
    if (query.exec(QStringLiteral("select paymentId from bills_payment_20022 where OK=2"))) {
        while (query.next())
            processed << query.value(0);
    }
    const bool marked = query.exec(QStringLiteral("update bills_payment_20022 set OK=3 where OK=2"));
    if (!marked || !m_lines->save()) {
        // The server still holds these lines as processed: the table shows them so again.
        QSqlQuery back(QSqlDatabase::database());
        back.prepare(QStringLiteral("update bills_payment_20022 set OK=2 where paymentId=? and OK=3"));
        for (const QVariant &id : qAsConst(processed)) {
            back.addBindValue(id);
            back.exec();
        }
        // The SQL above goes past the model, so it has to read the table again to show the
        // restored status.
        m_lines->model()->select();
        Notifier::warning(this, tr("Pangaväljavõtte import"), failedSaveText());
        return;
    }
    m_lines->model()->select();
}

// A click on the bill cell loads the unpaid bills of the line's patient into the bill editor, so
// that an editor opened on the cell offers those. Clicks on other columns, and lines without a
// patient, send no request.
void Import20022Dialog::tableViewClickEvent(const QModelIndex &i1)
{
    if (!m_lines || !i1.isValid() || i1.column() != BillId)
        return;
    QAbstractItemModel *model = m_lines->model();
    const quint32 patientId = model->index(i1.row(), PatientId).data(Qt::EditRole).toUInt();
    if (patientId == 0)
        return;
    m_lines->setBills(m_billDelegate, unpaidBills(QStringLiteral("id"), patientId), patientId);
}

// Fills in patient and bill by payment reference, one server request per candidate line. The
// matches are written with setData(), so they are ordinary unsaved edits that the user can still
// correct before saving or sending.
void Import20022Dialog::automagPatients(bool)
{
    if (!m_lines)
        return;
    QSqlTableModel *model = m_lines->model();
    // The model may load its rows in batches and rowCount() counts the loaded ones only; without
    // this loop a long statement would be matched in part.
    while (model->canFetchMore())
        model->fetchMore();
    m_overlay->show();
    // Sizing every column to its contents after each matched value would cost more than the
    // bill queries: the table is laid out once at the end.
    QHeaderView *header = ui->tableView20022->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    auto value = [model](int row, int column) { return model->index(row, column).data(Qt::EditRole); };
    auto set = [model](int row, int column, const QVariant &data) {
        model->setData(model->index(row, column), data, Qt::EditRole);
    };
    for (int row = 0; row < model->rowCount(); ++row) {
        m_overlay->setSubTitle(QStringLiteral("%1/%2").arg(row + 1).arg(model->rowCount()));
        // A candidate is unprocessed, has no bill yet and carries both a payer code and a
        // reference. Running the match again therefore leaves lines that already have a bill
        // alone.
        const QString ref = value(row, Ref).toString();
        if (value(row, Ok).toInt() != 1 || value(row, BillId).toUInt() != 0 || value(row, PayerIdCode).toString().isEmpty()
            || ref.isEmpty())
            continue;
        const Data::BillList bills = unpaidBills(QStringLiteral("refNo"), ref);
        if (bills.isEmpty())
            continue;
        // The patient is taken from the first bill even when several match, but the bill only when
        // it is the single one. Two unpaid bills with the same reference give the line its patient
        // and leave the choice of bill to the user.
        const Data::Patient patient = bills.first().patient();
        set(row, PatientInfo,
            QStringLiteral("%1-%2").arg(patient.fullName(false), QString::fromLatin1(patient.patientCode())));
        set(row, PatientId, quint32(bills.first().patientId()));
        if (bills.size() != 1)
            continue;
        const Data::Bill &bill = bills.first();
        set(row, BillInfo, QStringLiteral("%1 - %2€")
                               .arg(QString::fromLatin1(Data::billPrefixedNumber(bill)),
                                    Money::amountText(bill.billPatientPaid())));
        set(row, BillId, bill.billId());
        model->setData(model->index(row, BillId), QVariant::fromValue(bill), Qt::UserRole);
        set(row, Ok, 1);
    }
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_overlay->hide();
    m_overlay->setSubTitle(QString());
}
