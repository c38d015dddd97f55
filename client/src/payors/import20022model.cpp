/*
 * Holds the statement lines as an editable SQL table model, turns them into payments on the server
 * and supplies the cell editors of the table. Edits gather in the model until submitAll() writes
 * them to bills_payment_20022; saving and sending both begin with that and then read the table by
 * SQL, so what goes out is what is stored. Sending fetches the bills concerned first, then walks
 * the lines and pushes a line's processed mark ahead of its payments. Ids and their display texts
 * (PatientId with PatientInfo, BillId with BillInfo) are written together, because data() shows
 * the text in place of the id.
 */
#include "client/src/payors/import20022model.h"

#include "client/src/bills/billchanges.h"
#include "client/src/cache/createtables.h"
#include "client/src/cache/model.h"
#include "client/src/kit/combobox.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistview.h"
#include "client/src/patients/searchpatientedit.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardItemModel>

namespace {

// Limit for fetching one bill in send20022Payments. Running out of time gives an empty list there,
// which stops the run before anything is paid.
constexpr int BillWaitMs = 10000;

QString lineColumn(const QSqlRecord &record, const char *name)
{
    return record.value(QLatin1String(name)).toString();
}

// A line of the table as the server keeps it: its whole parameter map from the text column, the
// columns of their own on top.
Data::BillPayment statementLineRecord(const QSqlRecord &record)
{
    Data::BillPayment line;
    line.setAction(Data::PaymentSavedAction);
    line.setPaymentId(record.value(QStringLiteral("paymentId")).toUInt());
    line.setPaymentType(record.value(QStringLiteral("paymentType")).toInt());
    line.setBillId(record.value(QStringLiteral("billId")).toUInt());
    line.setBillType(record.value(QStringLiteral("billType")).toInt());
    line.setPatientId(record.value(QStringLiteral("patientId")).toUInt());
    line.setCBy(quint16(record.value(QStringLiteral("cBy")).toUInt()));
    line.setClinicId(quint16(record.value(QStringLiteral("clinicId")).toUInt()));
    // Only the first ten characters are parsed, so a stored "2024-03-05T10:00:00" gives 5 March
    // 2024 just as a bare date does.
    line.setDate(QDate::fromString(lineColumn(record, "date").left(10), Qt::ISODate));
    line.setAmount(record.value(QStringLiteral("amount")).toDouble());
    Data::StringMap parameters(record.value(QStringLiteral("text")).toString().toUtf8());
    if (!parameters.contains(QStringLiteral("cur")))
        parameters.insert(QStringLiteral("cur"), QStringLiteral("EUR"));
    // These columns overwrite what the text column holds under the same names. The user's edits
    // are in the columns, so the order matters: the stored map first, the current values over it.
    for (const char *name : {"ntryref", "acctsvcrref", "IBAN", "ref", "ustrd", "OK", "payerName", "payerIdCode", "mlog",
                             "MsgId", "patientInfo", "billInfo"})
        parameters.insert(QLatin1String(name), lineColumn(record, name));
    line.setParameters(parameters);
    return line;
}

// Builds a prepayment for the line's patient. Amount, clinic and date text come from the caller
// and not from the line, since the same function serves a whole line booked as prepayment and the
// mere excess over a bill.
Data::BillPayment statementPrepayment(const Data::BillPayment &line, const QString &dateText, quint16 clinicId, double amount,
                                      const QString &reason)
{
    Data::BillPayment payment;
    payment.setParameter(QStringLiteral("cur"), QStringLiteral("EUR"));
    payment.setClinicId(clinicId);
    payment.setDate(QDate::fromString(dateText.left(10), QStringLiteral("yyyy-MM-dd")));
    payment.setPaymentType(1);
    payment.setBillType(4);
    payment.setAmount(amount);
    payment.setPatientId(quint32(line.patientId()));
    payment.setParameter(QStringLiteral("direction"), QStringLiteral("0"));
    payment.setParameter(QStringLiteral("reason"), reason);
    // The patient text is "name-code"; a name may hold "-" itself, the code never does.
    const QString info = line.parameter(QStringLiteral("patientInfo"));
    // Undoes patientInfo(): "Anna-Liisa Tamm-123" splits at the last dash into the name
    // "Anna-Liisa Tamm" and the code "123". A text without a dash is taken whole as the name, with
    // an empty code.
    const int dash = info.lastIndexOf(QLatin1Char('-'));
    payment.setParameter(QStringLiteral("name"), dash < 0 ? info : info.left(dash));
    payment.setParameter(QStringLiteral("ssid"), dash < 0 ? QString() : info.mid(dash + 1));
    payment.setParameter(QStringLiteral("bankname"), line.parameter(QStringLiteral("bankName")));
    payment.setParameter(QStringLiteral("bankiban"), line.parameter(QStringLiteral("IBAN")));
    return payment;
}

// Asked before a statement line puts more on a bill than the bill still owes.
bool prepayExcess(const Data::Bill &bill, const Data::BillPayment &line, qint64 onBillCents, qint64 excessCents)
{
    // The values go in through a single arg() call, which replaces all markers in one pass: %4 is
    // filled in both places, and a payer name that contains something like "%3" is not expanded
    // again.
    const QString text =
        QCoreApplication::translate("Import20022Model",
                                    "Laekumine %1 € (%2) on suurem kui arve %3 tasumata osa %4 €.\n\n"
                                    "Jah: arvele %4 €, ülejäänud %5 € patsiendi ettemaksuks.\n"
                                    "Ei: rida jääb sidumata ja laekumist ei kanta.")
            .arg(Money::text(Money::toCents(line.amount())), line.parameter(QStringLiteral("payerName")),
                 QString::fromLatin1(Data::billPrefixedNumber(bill)), Money::text(onBillCents), Money::text(excessCents));
    // No is the default button, and only an explicit Yes lets the caller split the amount.
    return Questions::ask(nullptr, QCoreApplication::translate("Import20022Model", "Pangaväljavõtte import"), text,
                          QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

// The line's bill match taken off in the table, its patient kept.
void unlinkBill(quint32 paymentId)
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("UPDATE bills_payment_20022 SET billId=0, billInfo='' WHERE paymentId=?"));
    query.addBindValue(paymentId);
    if (!query.exec())
        qDebug() << "statement lines:" << query.lastError().text();
}

// To the cent: six significant digits would log 12345.67 as 12345.7.
QString logAmount(double amount)
{
    return Money::shortText(Money::toCents(amount));
}

// Writes one record to the server and waits for no answer: true means that the socket took it, not
// that the server has booked it. A missing socket counts as a failed write.
bool pushRecord(int type, const QVariant &data)
{
    Socket *socket = Socket::instance();
    return socket && socket->write(Data::Response(type, data, QString()).toVariant());
}

// The QPointer turns null by itself when the model is deleted with its parent, so instance() then
// builds a new one instead of returning a dangling pointer.
QPointer<Import20022Model> &theStatementModel()
{
    static QPointer<Import20022Model> model;
    return model;
}

} // namespace

// The table has to exist before setTable(), which reads its columns, and the headers can be set
// only after it, because the model refuses header data for columns it does not have yet.
Import20022Model::Import20022Model(QObject *parent) : QSqlTableModel(parent, QSqlDatabase::database())
{
    CreateTables::createBills20022Structure();
    setTable(QStringLiteral("bills_payment_20022"));
    const QList<QPair<int, QString>> headers = {
        {Ok, tr("Staatus")},          {PaymentId, tr("ID")},       {Ref, tr("Viitenumber")}, {PayerName, tr("Maksja")},
        {PayerIdCode, tr("Isikukood/reg kood")}, {Date, tr("Kuupäev")}, {Ustrd, tr("Makse selgitus")},
        {Amount, tr("Summa")},        {PatientId, tr("Patsient")}, {BillId, tr("Arve nr")},  {BillType, tr("Makse tüüp")}};
    for (const auto &header : headers)
        setHeaderData(header.first, Qt::Horizontal, header.second);
    // With manual submit an edit stays in the model until submitAll(), which lets the user review
    // the lines as a whole. It also means that any select() before that drops the edits.
    setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Hides deleted lines in the view only. Saving and sending read the table by their own SQL
    // without this filter, so the server still learns that a line was deleted.
    setFilter(QStringLiteral("OK != 3"));
    select();
}

// Creates the model on first use and registers it as the application's statement lines, which is
// the way the import dialog gets at it.
Import20022Model *Import20022Model::instance()
{
    QPointer<Import20022Model> &model = theStatementModel();
    if (!model) {
        model = new Import20022Model(Model::instance());
        StatementLines::set(model);
    }
    return model;
}

// Joins name and code with a dash. statementPrepayment takes this text apart again at the last
// dash, so the two have to be changed together.
QString Import20022Model::patientInfo(const Data::Patient &patient)
{
    return QStringLiteral("%1-%2").arg(patient.fullName(false), QString::fromLatin1(patient.patientCode()));
}

QString Import20022Model::billInfo(const Data::Bill &bill)
{
    return QStringLiteral("%1 - %2€")
        .arg(QString::fromLatin1(Data::billPrefixedNumber(bill)), Money::amountText(bill.billPatientPaid()));
}

// Only the display and background roles are translated. The edit role still gives the raw codes
// and ids, which the delegates, the matching by reference and flags() compare as numbers.
QVariant Import20022Model::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    if (role == Qt::DisplayRole) {
        const QVariant value = QSqlTableModel::data(index, role);
        switch (index.column()) {
        case Ok: {
            // An empty cell does not convert to a number and is shown blank; without the check it
            // would read as status 0, "ignoreeri".
            bool number = false;
            const int status = value.toInt(&number);
            if (!number)
                return QString();
            switch (status) {
            case 0: return tr("ignoreeri");
            case 1: return tr("töötlemata");
            case 2: return tr("töödeldud");
            case 3: return tr("kustutatud");
            default: return QString();
            }
        }
        case Date: return QDate::fromString(value.toString().left(10), Qt::ISODate).toString(QStringLiteral("dd.MM.yyyy"));
        // A sum as every money list shows one ("76.30", not the view's "76,3").
        case Amount: return value.isNull() ? value : QVariant(Money::amountText(value.toDouble()));
        // The cell holds the patient id but shows the text kept in PatientInfo, and the bill id is
        // shown through BillInfo in the same way. Code that changes an id must write its text too,
        // or the row goes on showing the old name or bill.
        case PatientId: return QSqlTableModel::data(this->index(index.row(), PatientInfo), role).toString();
        case BillId: return QSqlTableModel::data(this->index(index.row(), BillInfo), role).toString();
        case BillType:
            if (!value.isNull() && value.toString() == QLatin1String("0"))
                return tr("arve");
            if (value.toString() == QLatin1String("3"))
                return tr("ettemaks");
            return value;
        default: return value;
        }
    }
    if (role == Qt::BackgroundRole) {
        // Status decides the colour first: 0 and 3 share one, 2 has its own. For the rest the
        // patient and bill matches are looked at, so an unprocessed line with either of them
        // stands out from one with no match at all.
        const uint status = QSqlTableModel::data(this->index(index.row(), Ok), Qt::EditRole).toUInt();
        if (status == 0 || status == 3)
            return QColor(QStringLiteral("#FED9C0"));
        if (status == 2)
            return QColor(QStringLiteral("#ABFD9F"));
        if (QSqlTableModel::data(this->index(index.row(), PatientId), Qt::EditRole).toUInt() != 0
            || QSqlTableModel::data(this->index(index.row(), BillId), Qt::EditRole).toUInt() != 0)
            return QColor(QStringLiteral("#FEFCAB"));
    }
    return QSqlTableModel::data(index, role);
}

bool Import20022Model::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return QSqlTableModel::setData(index, value, role);
}

// The status can be edited on any line, also a processed one. The patient, the bill and the kind
// of payment are locked while the status is 2, because payments have already been made from them;
// setting another status opens them again.
Qt::ItemFlags Import20022Model::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const int column = index.column();
    if (column == Ok)
        return flags | Qt::ItemIsEditable;
    const bool processed = QSqlTableModel::data(this->index(index.row(), Ok), Qt::EditRole).toUInt() == 2;
    if (!processed
        && (column == PatientId || column == BillId || column == BillType || column == BillInfo || column == PatientInfo))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Submits the pending edits, then sends the whole table to the server as one list. An empty table
// counts as saved, with nothing sent.
bool Import20022Model::save20022Payments()
{
    // Edits that did not reach the table stay in the model's buffer: nothing is sent, and the
    // caller keeps them on screen.
    if (!submitAll()) {
        qDebug() << "statement lines:" << lastError().text();
        return false;
    }
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec(QStringLiteral("SELECT * FROM bills_payment_20022"))) {
        qDebug() << "statement lines:" << query.lastError().text();
        return false;
    }
    Data::BillPaymentList lines;
    while (query.next())
        lines << statementLineRecord(query.record());
    // The server keeps the lines: a review that did not go out is not saved.
    return lines.isEmpty() || pushRecord(Data::BillPayment20022ListType, QVariant::fromValue(lines));
}

// Books the unprocessed lines as payments. It works in two passes: the first fetches the bills and
// can still stop with nothing done, the second pushes records line by line and cannot be taken
// back. On false, text holds the message for the user.
bool Import20022Model::send20022Payments(QString &text)
{
    // Nothing is paid from lines whose edits did not reach the table.
    if (!submitAll()) {
        qDebug() << "statement lines:" << lastError().text();
        text = tr("Salvestamine ebaõnnestus");
        return false;
    }
    QSqlQuery query(QSqlDatabase::database());
    if (!query.exec(QStringLiteral("SELECT * FROM bills_payment_20022"))) {
        qDebug() << "statement lines:" << query.lastError().text();
        text = query.lastError().text();
        return false;
    }
    // The rows are copied out first, because the loop below updates this same table and may stop
    // for a question to the user; the reading is finished by then.
    QList<QSqlRecord> rows;
    while (query.next())
        rows << query.record();

    // A line pays a bill only if it is unprocessed, of type 0 and has both a bill and an id of its
    // own. Both passes use this one test, so the second never meets a bill that the first did not
    // fetch.
    const auto isBillLine = [](const QSqlRecord &row) {
        return row.value(QStringLiteral("OK")).toUInt() == 1 && row.value(QStringLiteral("billType")).toInt() == 0
            && row.value(QStringLiteral("billId")).toUInt() != 0 && row.value(QStringLiteral("paymentId")).toUInt() != 0;
    };
    // Every bill is fetched before anything is paid: a bill the server does not give stops the
    // run with nothing booked.
    QHash<quint32, Data::Bill> bills;
    // What each bill still owes, counted down as lines are booked. It is shared by the lines of
    // one run, so two lines for one bill do not both count on the same open amount.
    QHash<quint32, qint64> leftCents;
    Socket *socket = Socket::instance();
    for (const QSqlRecord &row : rows) {
        const quint32 billId = row.value(QStringLiteral("billId")).toUInt();
        if (!isBillLine(row) || bills.contains(billId))
            continue;
        Data::Request request(Data::BillListType, QString());
        request.setParameter(QStringLiteral("billId"), billId);
        const Data::BillList found =
            socket ? socket->wait(request, BillWaitMs).data().value<Data::BillList>() : Data::BillList();
        // Exactly one bill is required. A missing socket or a wait that ran out gives an empty
        // list and ends here as well, with a size of 0 in the message.
        if (found.size() != 1) {
            text = QStringLiteral("Ei leia arvet %1 list.size() == %2").arg(billId).arg(found.size());
            return false;
        }
        bills.insert(billId, found.first());
        // Whole cents keep the later comparisons exact. A patient share of 50.00 with 20.00 paid
        // leaves 5000 - 2000 = 3000; a bill without a "paid" value owes its full share.
        leftCents.insert(billId, Money::toCents(found.first().billPatientPaid())
                                     - Money::toCents(found.first().parameter(QStringLiteral("paid")).toDouble()));
    }

    // Used only for the excess over a bill. The other records take the clinic from the line.
    const quint16 signedInClinic = quint16(Socket::clinic().id());
    QSqlQuery mark(QSqlDatabase::database());
    mark.prepare(QStringLiteral("UPDATE bills_payment_20022 SET OK=2, mlog=? WHERE paymentId=?"));
    Data::BillPaymentList lines;
    for (const QSqlRecord &row : rows) {
        Data::BillPayment line = statementLineRecord(row);
        QString log = lineColumn(row, "mlog");
        const quint32 paymentId = line.paymentId();
        const quint32 billId = line.billId();
        const int billType = line.billType();
        const bool unprocessed = row.value(QStringLiteral("OK")).toUInt() == 1;
        const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch());
        // What the line makes, in the order it is pushed after the line's processed mark.
        QList<QPair<int, QVariant>> records;
        bool acted = false;
        // A line of type 3 becomes a prepayment in full, provided that no bill is linked to it.
        // With a bill still linked it fits neither branch and goes out unchanged in the closing
        // list.
        if (unprocessed && billType == 3 && billId == 0 && paymentId != 0) {
            const Data::BillPayment prepayment =
                statementPrepayment(line, lineColumn(row, "date"), line.clinicId(), line.amount(), lineColumn(row, "ustrd"));
            records.append({Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{prepayment})});
            log += QStringLiteral("prepay %1 pId=%2 bId=%3 amt=%4 ... ")
                       .arg(stamp)
                       .arg(prepayment.patientId())
                       .arg(0)
                       .arg(logAmount(prepayment.amount()));
            acted = true;
        } else if (isBillLine(row)) {
            const Data::Bill bill = bills.value(billId);
            const double paidBefore = bill.parameter(QStringLiteral("paid")).toDouble();
            const qint64 left = leftCents.value(billId);
            const qint64 amount = Money::toCents(line.amount());
            // The bill takes no more than it owes. With 3000 left, a line of 45.00 puts 3000 on
            // the bill and leaves 1500 over; with 0 or less left, nothing goes on the bill and the
            // whole 4500 is left over.
            const qint64 onBill = amount > left ? qMax<qint64>(left, 0) : amount;
            // More than the bill still owes (two payers with one reference, a bill paid twice)
            // goes on as a prepayment only when the user says so; otherwise the line is left
            // unlinked, whole, for the user to match again.
            if (amount > left && !prepayExcess(bill, line, onBill, amount - onBill)) {
                // The match is cleared in two places: in the table, which the next run reads, and
                // in this copy, which goes out with the closing list. The bill's open amount is
                // not touched, so a later line can still pay it.
                unlinkBill(paymentId);
                line.setBillId(0);
                line.setParameter(QStringLiteral("billInfo"), QString());
                lines << line;
                continue;
            }
            Data::BillPayment payment;
            payment.setParameter(QStringLiteral("cur"), QStringLiteral("EUR"));
            payment.setBillId(billId);
            payment.setPatientId(quint32(line.patientId()));
            payment.setDate(line.date());
            payment.setClinicId(line.clinicId());
            payment.setPaymentType(1);
            payment.setBillType(0);
            payment.setAmount(onBill / 100.0);
            payment.setParameter(QStringLiteral("bankname"), line.parameter(QStringLiteral("bankName")));
            payment.setParameter(QStringLiteral("bankiban"), line.parameter(QStringLiteral("IBAN")));
            // A bill that owes nothing more takes no payment of 0.00: the whole line is prepaid.
            if (onBill > 0)
                records.append({Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{payment})});
            if (amount > left) {
                const Data::BillPayment excess = statementPrepayment(line, lineColumn(row, "date"), signedInClinic,
                                                                     (amount - onBill) / 100.0, lineColumn(row, "ustrd"));
                records.append({Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{excess})});
                log += QStringLiteral("paybillprepay %1 pId=%2 bId=%3 amt=%4 atp=%5 arp=%6 ... ")
                           .arg(stamp)
                           .arg(excess.patientId())
                           .arg(0)
                           .arg(logAmount(excess.amount()), logAmount(bill.billPatientPaid()), logAmount(paidBefore));
            }
            // Reaching the open amount exactly is enough to mark the bill as paid. These two
            // records stand after the payment in the list and so are pushed after it.
            if (amount >= left) {
                records.append({Data::BillStatusType, QVariant::fromValue(Data::BillStatus(billId, Data::BillPaid))});
                records.append({Data::BillPaymentIDType, QVariant::fromValue(billId)});
            }
            // Lowers the amount seen by the next line for this bill. After 30.00 is paid on 3000
            // cents the entry is 0, so a second line of 10.00 is offered wholly as a prepayment.
            leftCents[billId] = left - onBill;
            log += QStringLiteral("paybill %1 pId=%2 bId=%3 amt=%4 atp=%5 arp=%6 ... ")
                       .arg(stamp)
                       .arg(payment.patientId())
                       .arg(billId)
                       .arg(logAmount(payment.amount()), logAmount(bill.billPatientPaid()), logAmount(paidBefore));
            acted = true;
        }
        if (acted) {
            // The line was read while its status was still 1. The new status and log are put into
            // its parameters before the push, because the server gets this copy and not the table
            // row.
            Data::StringMap parameters = line.parameters();
            parameters.insert(QStringLiteral("OK"), QStringLiteral("2"));
            parameters.insert(QStringLiteral("mlog"), log);
            line.setParameters(parameters);
            // The line goes to the server as processed before its payments, on the same link and
            // in order, and is marked here too: a send tried again after a cut link finds it
            // processed and never pays it twice. What a cut loses is in the line's log.
            if (!pushRecord(Data::BillPayment20022ListType, QVariant::fromValue(Data::BillPaymentList{line}))) {
                text = QStringLiteral("Ühendus serveriga katkes; rida %1 ja järgmised jäid saatmata.").arg(paymentId);
                // This line has not been marked here, so the next run takes it up again. Lines
                // handled before it stay booked and processed.
                return false;
            }
            // The statement is prepared once before the loop, and only its two values change from
            // line to line: the log first, the line's id second.
            mark.bindValue(0, log);
            mark.bindValue(1, paymentId);
            if (!mark.exec())
                qDebug() << "statement lines:" << mark.lastError().text();
            for (const auto &record : records) {
                if (!pushRecord(record.first, record.second)) {
                    text = QStringLiteral("Ühendus serveriga katkes; rea %1 makse võis jääda saatmata (vt logi).").arg(paymentId);
                    return false;
                }
            }
        }
        // Lines that made no payment are collected too, whatever their status, so the closing list
        // covers the whole table.
        lines << line;
    }
    // Brings the server's copy of the review up to date. Payments are already out by now, so a
    // failure here reports the list as not sent and undoes none of them.
    if (!lines.isEmpty() && !pushRecord(Data::BillPayment20022ListType, QVariant::fromValue(lines))) {
        text = BillChanges::notSentText();
        return false;
    }
    return true;
}

// Gives callers an editor by its role, without their needing to know the delegate classes. A value
// outside the four roles gives null, which the caller has to check.
QAbstractItemDelegate *Import20022Model::makeEditor(EditorColumn column, QObject *parent)
{
    switch (column) {
    case Status: return new OKDelegate(parent);
    case Patient: return new PatientComboDelegate(parent);
    case Bill: return new BillComboDelegate(parent);
    case Kind: return new BillTypeDelegate(parent);
    }
    return nullptr;
}

// Takes any delegate, but only the bill editor has a list to fill; for a null pointer or another
// kind the call does nothing.
void Import20022Model::setBills(QAbstractItemDelegate *billEditor, const Data::BillList &bills, quint32 patientId)
{
    if (auto *editor = qobject_cast<BillComboDelegate *>(billEditor))
        editor->setBills(bills, patientId);
}

// Keeps the choices as rows of two texts: the code that is stored and the words that are shown.
// createEditor copies them for each editor and sets which column is which.
CodeComboDelegate::CodeComboDelegate(const QList<QPair<QString, QString>> &rows, QObject *parent)
    : QItemDelegate(parent), m_codes(new QStandardItemModel(0, 2, parent))
{
    for (const auto &row : rows)
        m_codes->appendRow({new QStandardItem(row.first), new QStandardItem(row.second)});
}

QWidget *CodeComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new ComboBox(parent);
    editor->setEditable(true);
    // Return on a text that names no code adds it as a row of the editor's list (its value is
    // what the cell gets); the row goes with this editor, so the next one offers the codes alone.
    auto *rows = new QStandardItemModel(0, 2, editor);
    // An item can belong to only one model, so the rows are cloned; the delegate's own list stays
    // as it was built.
    for (int row = 0; row < m_codes->rowCount(); ++row)
        rows->appendRow({m_codes->item(row, 0)->clone(), m_codes->item(row, 1)->clone()});
    editor->setModel(rows);
    editor->setModelColumn(1);
    editor->setDataColumn(0);
    return editor;
}

void CodeComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<ComboBox *>(editor))
        combo->setCurrentColumnData(index.data(Qt::EditRole));
}

void CodeComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The cell gets a number, not a text. A value that does not read as a number becomes 0, which
    // in the status column means "ignoreeri".
    if (auto *combo = qobject_cast<ComboBox *>(editor))
        model->setData(index, combo->currentColumnData().toString().toUInt(), Qt::EditRole);
}

// The codes are the same ones that data() translates and send20022Payments tests. A line set to 3
// leaves the view once the edits are submitted, because the model's filter drops it.
OKDelegate::OKDelegate(QObject *parent)
    : CodeComboDelegate({{QStringLiteral("1"), tr("töötlemata")},
                         {QStringLiteral("2"), tr("töödeldud")},
                         {QStringLiteral("0"), tr("ignoreeri")},
                         {QStringLiteral("3"), tr("kustuta")}},
                        parent)
{}

// The choice decides how the line is booked: 0 makes it pay its linked bill, 3 makes it a
// prepayment.
BillTypeDelegate::BillTypeDelegate(QObject *parent)
    : CodeComboDelegate({{QStringLiteral("0"), QStringLiteral("arve")}, {QStringLiteral("3"), QStringLiteral("ettemaks")}}, parent)
{}

// The list belongs to the delegate and not to a single editor: setBills() fills it, and an editor
// opened later offers whatever was set last.
BillComboDelegate::BillComboDelegate(QObject *parent) : QItemDelegate(parent), m_bills(new QStandardItemModel(0, 2, parent)) {}

// Replaces the whole list, so bills of the patient clicked before do not remain. With patient id 0
// the bills may belong to different people, and each text then starts with the patient's name.
void BillComboDelegate::setBills(const Data::BillList &bills, quint32 patientId)
{
    m_bills->removeRows(0, m_bills->rowCount());
    for (const Data::Bill &bill : bills) {
        QString text = tr("Arve nr %1%2 - %3€")
                           .arg(QString::fromLatin1(bill.billPrefix()), QString::fromLatin1(bill.billNo()),
                                Money::amountText(bill.billPatientPaid()));
        if (patientId == 0)
            text.prepend(bill.patient().fullName(false) + QLatin1Char(' '));
        auto *id = new QStandardItem(QString::number(bill.billId()));
        auto *shown = new QStandardItem(text);
        // The complete bill travels with the row, so that setModelData can write the bill and
        // patient texts without asking the server again.
        id->setData(QVariant::fromValue(bill), Qt::UserRole);
        shown->setData(QVariant::fromValue(bill), Qt::UserRole);
        m_bills->appendRow({id, shown});
    }
}

// Not editable, so that only a bill from the list can be linked. The list is shared with the
// delegate, not copied, because typing cannot add rows to it.
QWidget *BillComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new ComboBox(parent);
    editor->setEditable(false);
    editor->setModel(m_bills);
    editor->setModelColumn(1);
    editor->setDataColumn(0);
    return editor;
}

void BillComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *combo = qobject_cast<ComboBox *>(editor))
        combo->setCurrentColumnData(index.data(Qt::EditRole));
}

// Choosing a bill fills several cells of the row: the bill and its text, the patient if there is
// none yet, and the status.
void BillComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *combo = qobject_cast<ComboBox *>(editor);
    if (!combo)
        return;
    // With nothing selected an empty bill is used, whose id 0 takes the link off the line and
    // clears the bill text.
    const Data::Bill bill = combo->currentIndex() >= 0 ? combo->itemData(combo->currentIndex(), Qt::UserRole).value<Data::Bill>()
                                                       : Data::Bill();
    const int row = index.row();
    model->setData(model->index(row, Import20022Model::BillInfo),
                   bill.billId() != 0 ? Import20022Model::billInfo(bill) : QString(), Qt::EditRole);
    model->setData(index, bill.billId(), Qt::EditRole);
    // A patient already on the line is kept. The bill's patient is filled in only where the id is
    // still 0.
    if (model->index(row, Import20022Model::PatientId).data(Qt::EditRole).toUInt() == 0) {
        model->setData(model->index(row, Import20022Model::PatientInfo), Import20022Model::patientInfo(bill.patient()),
                       Qt::EditRole);
        model->setData(model->index(row, Import20022Model::PatientId), quint32(bill.patient().id()), Qt::EditRole);
    }
    // Linking a bill sets the line back to unprocessed. A line that was ignored (0) thus becomes 1
    // and is taken up by the next send.
    model->setData(model->index(row, Import20022Model::Ok), 1, Qt::EditRole);
}

PatientComboDelegate::PatientComboDelegate(QObject *parent) : QItemDelegate(parent) {}

void PatientComboDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QItemDelegate::paint(painter, option, index);
}

// The pick is written from the editor's own signal, not only when the editor closes, so the line
// is up to date as soon as a patient has been chosen.
QWidget *PatientComboDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new SearchPatientEdit(parent);
    // A patient picked from the pop-up (a click, a double click, Return) is the line's at once;
    // the editor's work is done.
    // Written once the pick's key or click has been handled: the line's change reaches the editor
    // again (setEditorData), which must not set its text from inside its own key press.
    auto *self = const_cast<PatientComboDelegate *>(this);
    // The call is queued, so cell and editor may be gone by the time it runs. The persistent index
    // follows its row and turns invalid if the row disappears; the QPointer turns null if the
    // editor is deleted.
    const QPersistentModelIndex cell(index);
    const QPointer<SearchPatientEdit> picked(editor);
    connect(
        editor, &SearchPatientEdit::selected, self,
        [self, picked, cell](const Data::Patient &patient) {
            if (!picked)
                return;
            if (cell.isValid())
                writePatient(const_cast<QAbstractItemModel *>(cell.model()), cell, patient);
            // Asks the view to close the editor. The patient has been written by then, and
            // setModelData finds the same id and leaves the line alone.
            emit self->closeEditor(picked.data());
        },
        Qt::QueuedConnection);
    return editor;
}

// Returning false lets the editor handle the event as usual and only skips the base class, which
// would commit and close the editor on a lost focus.
bool PatientComboDelegate::eventFilter(QObject *object, QEvent *event)
{
    // A window manager hands the keyboard to the pop-up the user clicks: the editor has not lost
    // the user to another cell, and closing it now would take the pop-up and the pick with it.
    if (event->type() == QEvent::FocusOut) {
        auto *search = qobject_cast<SearchPatientEdit *>(object);
        if (search && search->listView()->isVisible() && QApplication::activeWindow() == search->listView())
            return false;
    }
    return QItemDelegate::eventFilter(object, event);
}

// Called when the editor opens and again whenever the cell changes under it, including by the
// editor's own pick. An id of 0 is passed on too, so the editor follows a line that has no
// patient.
void PatientComboDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *search = qobject_cast<SearchPatientEdit *>(editor);
    const uint id = index.data(Qt::EditRole).toUInt();
    // The patient the editor holds already (its own pick coming back) keeps what it shows.
    if (search && (id == 0 || uint(search->patient().id()) != id))
        search->selectPatient(id);
}

void PatientComboDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    auto *search = qobject_cast<SearchPatientEdit *>(editor);
    // Passing through the cell changes nothing: the line keeps its patient and, with it, its bill.
    if (search && quint32(search->patient().id()) != index.data(Qt::EditRole).toUInt())
        writePatient(model, index, search->patient());
}

// The one place where a line's patient is changed, used both by a pick and by closing the editor.
// The bill and its text are cleared because they belonged to the former patient; id 0 clears the
// patient text as well. The status is left as it is.
void PatientComboDelegate::writePatient(QAbstractItemModel *model, const QModelIndex &index, const Data::Patient &patient)
{
    const int row = index.row();
    model->setData(model->index(row, Import20022Model::PatientId), quint32(patient.id()), Qt::EditRole);
    model->setData(model->index(row, Import20022Model::PatientInfo),
                   patient.id() != 0 ? Import20022Model::patientInfo(patient) : QString(), Qt::EditRole);
    model->setData(model->index(row, Import20022Model::BillInfo), QString(), Qt::EditRole);
    model->setData(model->index(row, Import20022Model::BillId), 0, Qt::EditRole);
}
