#include "devserver/bills.h"

#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/billfigures.h"
#include "data/records/rights.h"
#include "data/records/user.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "devserver/clinics.h"
#include "devserver/codetables.h"
#include "devserver/firmsettings.h"
#include "devserver/patients.h"
#include "devserver/store.h"
#include "devserver/writechecks.h"
#include "devserver/server.h"

#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>

namespace {

struct DemoPatientName
{
    quint32 id;
    const char *first;
    const char *last;
};

// The demo bills' patients; their names stand in only for a store without the demo patients.
const DemoPatientName demoPatients[] = {{1, "Mari", "Tamm"}, {2, "Jüri", "Saar"}, {3, "Kadri", "Sepp"}, {4, "Andres", "Mägi"}};

Data::BillRow row(int order, const char *code, const char *text, double amount, double price, const QDate &day)
{
    Data::BillRow r;
    r.setRowOrder(quint8(order));
    r.setServiceCode(code);
    r.setServiceDesc(QString::fromUtf8(text));
    r.setAmount(amount);
    r.setMultiplier1(1);
    r.setPrice(price);
    r.setVisitDate(day);
    return r;
}

void log(const ServerSession *session, const QString &what)
{
    qInfo().noquote() << QStringLiteral("bills: refused from user %1: %2").arg(session->user().id()).arg(what);
}

} // namespace

BillBook::BillBook(DevServer &server) : QObject(&server), m_bills(std::make_unique<StoredMap<quint32, Data::Bill>>())
{
    setObjectName(QStringLiteral("bills"));
    Store *store = m_store = server.store();
    if (stock.attach(store, QStringLiteral("goodsStock"))) {
        StoreBatch batch(store);
        stock.insert("A10", 3);
        stock.insert("B1", 0);
    }
    m_nextPaymentId.attach(store, QStringLiteral("billPaymentIds"));
    m_orders.attach(store, QStringLiteral("cashOrders"));
    m_statementLines.attach(store, QStringLiteral("statementLines"));
    // The demo bills go into a new store once; a store that has them keeps what was done since.
    if (m_bills->attach(store, QStringLiteral("bills"))) {
        StoreBatch batch(store);
        seed(server.now().date());
    }
}

BillBook::~BillBook() = default;

BillBook *BillBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<BillBook *>(QStringLiteral("bills"), Qt::FindDirectChildrenOnly))
        return existing;
    return new BillBook(server);
}

namespace {

// What the lists show as paid, in the bill's parameter "paid": the one rule of what a bill has
// taken in, a credit note booked by its credited bill having paid its own total.
Data::Bill withPaid(Data::Bill bill, const StoredMap<quint32, Data::Bill> &bills)
{
    if (bill.billId() == 0)
        return bill;
    const quint32 parentId = bill.parameter(QStringLiteral("parentId")).toUInt();
    const bool booked = bill.isCredit() && parentId != 0
        && bills.value(parentId).parameter(QStringLiteral("creditId")).toUInt() == bill.billId();
    Data::StringMap parameters = bill.parameters();
    parameters.insert(QStringLiteral("paid"), Money::text(Data::billPaidCents(bill, booked)));
    bill.setParameters(parameters);
    return bill;
}

} // namespace

Data::Bill BillBook::bill(quint32 billId) const
{
    QMutexLocker lock(&m_mutex);
    return withPaid(m_bills->value(billId), *m_bills);
}

bool BillBook::holds(quint32 billId) const
{
    QMutexLocker lock(&m_mutex);
    return m_bills->contains(billId);
}

Data::BillList BillBook::bills() const
{
    QMutexLocker lock(&m_mutex);
    Data::BillList list;
    QList<quint32> ids = m_bills->keys();
    std::sort(ids.begin(), ids.end());
    for (quint32 id : ids)
        list << withPaid(m_bills->value(id), *m_bills);
    return list;
}

Data::Bill BillBook::withSettledKind(Data::Bill bill)
{
    if (bill.payor() == Data::Bill::HealthInsuranceFundPayor || bill.isCredit() || bill.paymentType() != 1)
        return bill;
    const qint64 asked = Money::toCents(Data::billTotalAsked(bill));
    if (asked <= 0 || Data::billPaidCents(bill, false) < asked)
        return bill;
    qint64 cash = 0, card = 0;
    for (const Data::BillPayment &payment : bill.payments()) {
        const qint64 cents = Money::toCents(payment.amount());
        switch (payment.paymentType()) {
        case 0:
        case 99: cash += cents; break;
        case 2: card += cents; break;
        case 1:
            if (cents != 0)
                return bill;
            break;
        default: break;
        }
    }
    if (cash > 0 || card > 0)
        bill.setPaymentType(card > cash ? 2 : 0);
    return bill;
}

void BillBook::put(const Data::Bill &bill)
{
    QMutexLocker lock(&m_mutex);
    m_bills->insert(bill.billId(), bill);
}

Data::BillPayment BillBook::payment(quint32 paymentId) const
{
    QMutexLocker lock(&m_mutex);
    if (m_orders.contains(paymentId))
        return m_orders.value(paymentId);
    for (const Data::Bill &bill : *m_bills) {
        for (const Data::BillPayment &payment : bill.payments()) {
            if (payment.paymentId() == paymentId)
                return payment;
        }
    }
    return Data::BillPayment();
}

Data::BillPayment BillBook::withItsBill(Data::BillPayment payment) const
{
    if (payment.billId() == 0)
        return payment;
    const Data::Bill paid = bill(payment.billId());
    if (paid.billId() == 0)
        return payment;
    payment.setBillNo(Data::billDisplayNumber(paid));
    payment.setParameter(QStringLiteral("billSum"), Money::text(Money::toCents(Data::billTotalAsked(paid))));
    return payment;
}

Data::BillPaymentList BillBook::withTheirBills(const Data::BillPaymentList &payments) const
{
    Data::BillPaymentList shown;
    for (const Data::BillPayment &payment : payments)
        shown << withItsBill(payment);
    return shown;
}

Data::BillPaymentList BillBook::orders() const
{
    QMutexLocker lock(&m_mutex);
    Data::BillPaymentList list;
    for (const Data::BillPayment &order : m_orders)
        list << order;
    return list;
}

void BillBook::putOrder(const Data::BillPayment &order)
{
    QMutexLocker lock(&m_mutex);
    m_orders.insert(order.paymentId(), order);
}

quint32 BillBook::takePaymentId()
{
    return takePaymentIds(1);
}

quint32 BillBook::takePaymentIds(int count)
{
    QMutexLocker lock(&m_mutex);
    return m_nextPaymentId.take(quint32(qMax(count, 0)));
}

Data::BillPaymentList BillBook::statementLines() const
{
    QMutexLocker lock(&m_mutex);
    Data::BillPaymentList lines;
    for (const Data::BillPayment &line : m_statementLines)
        lines << line;
    return lines;
}

void BillBook::setStatementLines(const Data::BillPaymentList &lines)
{
    QMutexLocker lock(&m_mutex);
    StoreBatch batch(m_store);
    QSet<quint32> kept;
    for (const Data::BillPayment &line : lines) {
        m_statementLines.insert(line.paymentId(), line);
        kept.insert(line.paymentId());
    }
    for (quint32 id : m_statementLines.keys()) {
        if (!kept.contains(id))
            m_statementLines.remove(id);
    }
}

// Both payors in every status a bill can hold, dated around the server's start: two rows each,
// payments that cover the paid ones and part of one unpaid, an old bill in kroons and a credit note.
void BillBook::seed(const QDate &today)
{
    const int statuses[] = {Data::BillOpen, Data::BillApproved, Data::BillPrinted, Data::BillWrittenOff, Data::BillPaid, Data::BillSentToFund, Data::BillRejected, Data::BillDeleted};
    // The demo bills are the centre's, as its clients see it (its account among the rest): an
    // e-invoice of one names the account it is paid to.
    Data::Clinic centre;
    if (store()) {
        for (const Data::Clinic &clinic : clientClinics(*store())) {
            if (clinic.id() == 2)
                centre = clinic;
        }
    }
    quint32 id = 0;
    for (int payor = 0; payor <= 1; ++payor) {
        for (int status : statuses) {
            ++id;
            const DemoPatientName &person = demoPatients[id % 4];
            // A bill names its patient as the patient is stored: the statement window and the
            // lists show the personal code from here.
            Data::Patient patient = store() ? storedPatient(*store(), person.id) : Data::Patient();
            if (patient.id() == 0) {
                patient.setCommonId(person.id);
                patient.setFirstName(QString::fromUtf8(person.first));
                patient.setLastName(QString::fromUtf8(person.last));
            }
            Data::User doctor;
            doctor.setId(2);
            doctor.setFirstName(QStringLiteral("Mari"));
            doctor.setLastName(QStringLiteral("Maasikas"));
            const QDate started = today.addDays(-int(id) * 3);
            Data::Bill bill(id);
            bill.setPayor(Data::Bill::Payors(payor));
            bill.setStatus(Data::BillStatus(id, status));
            bill.setSerialNo(payor == 0 ? "TK" : "AR");
            bill.setBillNo(QByteArray::number(1000 + id));
            bill.setPatient(patient);
            bill.setDoctor(doctor);
            bill.setClinic(centre);
            bill.setBillStarted(started);
            if (status != Data::BillOpen)
                bill.setBillClosed(started.addDays(1));
            // One unpaid patient bill is overdue, one falls due today.
            bill.setPayDate(payor == 1 && status == Data::BillApproved ? today.addDays(-5) : payor == 1 && status == Data::BillPrinted ? today : started.addDays(14));
            const Data::BillRowList rows{row(1, payor == 0 ? "7001" : "A100", "Kontroll", 1, 30.00, started),
                                         row(2, payor == 0 ? "7005" : "B200", "Täidis", 2, 35.00, started)};
            bill.setRows(rows);
            bill.setBillSum(100.00);
            Data::BillPaymentList payments;
            if (status == Data::BillPaid || (payor == 1 && status == Data::BillApproved)) {
                Data::BillPayment payment;
                payment.setPaymentId(m_nextPaymentId.take());
                payment.setPaymentType(status == Data::BillPaid ? 1 : 2);
                payment.setBillId(id);
                payment.setPatientId(person.id);
                payment.setDate(started.addDays(2));
                payment.setAmount(status == Data::BillPaid ? 100.00 : 30.00);
                // Paid at the desk of the bill's clinic, as every payment is.
                payment.setClinicId(quint16(centre.id()));
                payments << payment;
            }
            bill.setPayments(payments);
            // What the patient is to pay: the whole sum of a patient bill.
            bill.setBillPatientPaid(payor == 1 ? 100.00 : 0);
            m_bills->insert(id, bill);
        }
    }
    // Card payments on the faulty patient bill: one of today (which the terminal can still reverse)
    // and one of yesterday, both with the terminal's transaction and STAN.
    Data::Bill open = m_bills->value(15);
    Data::BillPaymentList openPayments = open.payments();
    for (int daysAgo : {0, 1}) {
        Data::BillPayment card;
        card.setPaymentId(m_nextPaymentId.take());
        card.setPaymentType(1);
        card.setBillPaymentType(2);
        card.setBillId(15);
        card.setPatientId(quint32(open.patientId()));
        card.setDate(today.addDays(-daysAgo));
        card.setAmount(10.00);
        card.setClinicId(quint16(open.clinic().id()));
        Data::StringMap terminal;
        terminal.insert(QStringLiteral("transactionId"), QString::number(4711 + daysAgo));
        terminal.insert(QStringLiteral("checkNumber"), QStringLiteral("00012%1").arg(daysAgo));
        card.setParameters(terminal);
        openPayments << card;
    }
    open.setPayments(openPayments);
    m_bills->insert(15, open);
    // Cash orders of that patient not yet linked to a bill: 50.00 in, 25.00 out, at the centre's
    // desk. An order names the clinic whose cash box it went through: one of no clinic would be
    // a box of its own beside the centre's, and the running balance of all clinics two rows.
    for (int out : {0, 1}) {
        Data::BillPayment order;
        order.setPaymentId(m_nextPaymentId.take());
        order.setPaymentType(0);
        order.setBillType(4);
        order.setClinicId(2);
        order.setPatientId(quint32(open.patientId()));
        order.setDate(today);
        order.setAmount(out ? 25.00 : 50.00);
        Data::StringMap direction;
        direction.insert(QStringLiteral("direction"), QString::number(out));
        order.setParameters(direction);
        m_orders.insert(order.paymentId(), order);
    }
    // Bank-statement lines: a reference of the open patient bill, one that finds nothing, a line
    // without the payer's code and one already processed.
    Data::Bill referenced = m_bills->value(10);
    Data::StringMap reference = referenced.parameters();
    reference.insert(QStringLiteral("ref"), QStringLiteral("10003"));
    referenced.setParameters(reference);
    m_bills->insert(10, referenced);
    const struct
    {
        const char *ok, *ref, *payer, *code;
        double amount;
    } lines[] = {{"1", "10003", "Mari Maasikas", "48001010005", 70.00},
                 {"1", "99993", "Jaan Tamm", "38001010006", 15.00},
                 {"1", "10003", "Firma OÜ", "", 70.00},
                 {"2", "10003", "Mari Maasikas", "48001010005", 30.00}};
    for (const auto &line : lines) {
        Data::BillPayment payment;
        payment.setPaymentId(m_nextPaymentId.take());
        payment.setDate(today.addDays(-1));
        payment.setAmount(line.amount);
        Data::StringMap fields;
        fields.insert(QStringLiteral("OK"), QString::fromLatin1(line.ok));
        fields.insert(QStringLiteral("ref"), QString::fromLatin1(line.ref));
        fields.insert(QStringLiteral("payerName"), QString::fromUtf8(line.payer));
        fields.insert(QStringLiteral("payerIdCode"), QString::fromLatin1(line.code));
        fields.insert(QStringLiteral("ntryref"), QStringLiteral("NTRY%1").arg(payment.paymentId()));
        fields.insert(QStringLiteral("acctsvcrref"), QStringLiteral("ACCT%1").arg(payment.paymentId()));
        fields.insert(QStringLiteral("IBAN"), QStringLiteral("EE382200221020145685"));
        fields.insert(QStringLiteral("ustrd"), QStringLiteral("Arve tasumine"));
        payment.setParameters(fields);
        m_statementLines.insert(payment.paymentId(), payment);
    }
    // An old patient bill in kroons.
    Data::Bill kroons = m_bills->value(10);
    kroons.setBillId(++id);
    kroons.setStatus(Data::BillStatus(id, Data::BillPaid));
    kroons.setBillNo("0900");
    kroons.setBillStarted(QDate(2010, 12, 30));
    kroons.setBillClosed(QDate(2010, 12, 31));
    kroons.setPayDate(QDate(2011, 1, 14));
    kroons.setBillSum(156.47);
    Data::StringMap eek = kroons.parameters();
    eek.insert(QStringLiteral("cur"), QStringLiteral("EEK"));
    kroons.setParameters(eek);
    kroons.setPayments({});
    kroons.setBillPatientPaid(156.47);
    m_bills->insert(id, kroons);
    // A credit note of 20.00 on the paid patient bill 13.
    Data::Bill credit = m_bills->value(13);
    const quint32 parentId = credit.billId();
    credit.setBillId(++id);
    credit.setStatus(Data::BillStatus(id, Data::BillPaid));
    credit.setBillNo(QByteArray::number(1000 + id));
    credit.setBillSum(-20.00);
    credit.setRows({row(1, "A100", "Kontroll", -1, 20.00, credit.billStarted())});
    credit.setPayments({});
    credit.setBillPatientPaid(-20.00);
    Data::StringMap link = credit.parameters();
    link.insert(QStringLiteral("credit"), QStringLiteral("1"));
    link.insert(QStringLiteral("parentId"), QString::number(parentId));
    credit.setParameters(link);
    m_bills->insert(id, credit);
    Data::Bill parent = m_bills->value(parentId);
    Data::StringMap parentLink = parent.parameters();
    parentLink.insert(QStringLiteral("creditId"), QString::number(id));
    parentLink.insert(QStringLiteral("creditAmnt"), QStringLiteral("20.00"));
    parent.setParameters(parentLink);
    m_bills->insert(parentId, parent);
}

// The checks of a pushed change, made again here: a client may be old, or not ours.
struct BillPushes
{
    DevServer *server;
    BillBook *book;

    // The firm's bill settings as the shared rules read them (the lock day and the payment rule
    // as the tests set them on the book).
    Data::Rights::BillSettings settings() const
    {
        Data::Rights::BillSettings settings;
        settings.lockBillingAt = book->lockBillingAt;
        settings.denyPaymentChg = book->denyPaymentChg;
        settings.billDelete = WriteChecks::firmSetting(*server, "Bills/billDelete", false).toBool();
        settings.billDeleteGracePeriod = WriteChecks::firmSetting(*server, "Bills/billDeleteGracePeriod", 0).toInt();
        return settings;
    }

    QDate today() const { return server->now().date(); }

    bool locked(const ServerSession *session, const QDate &date) const { return locked(session, date, settings()); }
    bool locked(const ServerSession *session, const QDate &date, const Data::Rights::BillSettings &settings) const
    {
        return Data::Rights::billingLocked(WriteChecks::writer(session), date, settings, today());
    }

    // A patient of the store, or of a bill the book holds (its demo bills carry their own).
    bool knownPatient(quint32 patient) const
    {
        if (WriteChecks::knownPatient(*server, patient))
            return true;
        QMutexLocker lock(&book->m_mutex);
        return std::any_of(book->m_bills->cbegin(), book->m_bills->cend(),
                           [patient](const Data::Bill &bill) { return quint32(bill.patientId()) == patient; });
    }

    // A user of the store, or the doctor of a bill the book holds (its demo bills carry their own).
    bool knownDoctor(quint32 doctor) const
    {
        if (WriteChecks::knownUser(*server, doctor))
            return true;
        QMutexLocker lock(&book->m_mutex);
        return std::any_of(book->m_bills->cbegin(), book->m_bills->cend(),
                           [doctor](const Data::Bill &bill) { return quint32(bill.doctor().id()) == doctor; });
    }

    // The record of a bill written by request or push: a bill that holds something, naming a
    // patient, a doctor and a clinic the server knows. The reason when it is not, for the log,
    // and in `shown` what its writer is told: that of a missing or empty record as the one rule
    // words it, else that the bill is faulty.
    QString recordRefused(const QVariant &data, Data::Bill *bill, QString *shown = nullptr) const
    {
        const QString missing = WriteChecks::missingRecord(data, qMetaTypeId<Data::Bill>());
        if (shown)
            *shown = missing.isEmpty() ? QStringLiteral("Vigane arve") : missing;
        if (!missing.isEmpty())
            return QStringLiteral("bill record: %1").arg(missing);
        *bill = data.value<Data::Bill>();
        const quint32 patient = quint32(bill->patientId());
        if (patient != 0 && !knownPatient(patient))
            return QStringLiteral("bill of unknown patient %1").arg(patient);
        const quint32 doctor = quint32(bill->doctor().id());
        if (!knownDoctor(doctor))
            return QStringLiteral("bill of unknown doctor %1").arg(doctor);
        const quint32 clinic = quint32(bill->clinic().id());
        if (!WriteChecks::knownClinic(*server, clinic))
            return QStringLiteral("bill of unknown clinic %1").arg(clinic);
        return QString();
    }

    // A receptionist without manager or billing rights deletes only the server's today's payments
    // when the firm says so, whatever the window offered.
    bool deletionRefused(const ServerSession *session, const QDate &paid) const
    {
        const bool regDeleteToday = book->regDeleteToday || WriteChecks::firmSetting(*server, "Bills/regDeleteToday", false).toBool();
        return !Data::Rights::mayDeletePayment(Data::Rights::writerOf(session->user()), paid, regDeleteToday, server->now().date());
    }

    // The id a new bill gets: one past the largest stored. The caller holds the book's lock.
    quint32 nextBillId() const
    {
        quint32 id = 1;
        for (auto it = book->m_bills->cbegin(); it != book->m_bills->cend(); ++it)
            id = qMax(id, it.key() + 1);
        return id;
    }

    // The next number in the run of the bill's serial (a Fund bill) or of its prefix (any
    // other), one past the largest of the run. The caller holds the book's lock.
    QByteArray nextNumberInRun(const Data::Bill &bill) const
    {
        qint64 number = 0;
        for (auto it = book->m_bills->cbegin(); it != book->m_bills->cend(); ++it) {
            const Data::Bill &other = it.value();
            const bool sameRun = bill.type() == Data::Bill::FundBill ? other.type() == Data::Bill::FundBill && other.serialNo() == bill.serialNo()
                                                  : other.type() != Data::Bill::FundBill && other.billPrefix() == bill.billPrefix();
            if (sameRun)
                number = qMax(number, other.billNo().toLongLong());
        }
        return QByteArray::number(number + 1);
    }

    void bill(ServerSession *session, const Data::Response &record)
    {
        Data::Bill pushed;
        const QString bad = recordRefused(record.data(), &pushed);
        if (!bad.isEmpty())
            return log(session, bad);
        // A stored bill pushed as new changed its clinic: it stays the same bill.
        if (pushed.action() == Data::BillNewAction && pushed.billId() == 0) {
            if (locked(session, pushed.billClosed()))
                return log(session, QStringLiteral("new bill in a closed period"));
            QMutexLocker lock(&book->m_mutex);
            const quint32 id = nextBillId();
            pushed.setBillId(id);
            pushed.setAction(Data::BillNoAction);
            book->m_bills->insert(id, pushed);
            return;
        }
        const QString refused = change(session, pushed);
        if (!refused.isEmpty())
            log(session, QStringLiteral("bill %1: %2").arg(pushed.billId()).arg(refused));
    }

    // Whether the writer may give a stored bill a new status; the reason when not.
    QString statusRefused(const ServerSession *session, const Data::Bill &stored, int status) const
    {
        // A patient bill goes before its credit note only once the note is gone.
        const quint32 creditId = stored.parameter(QStringLiteral("creditId")).toUInt();
        if (status == Data::BillDeleted&& creditId != 0 && book->bill(creditId).billId() != 0)
            return QStringLiteral("Arvel on kreeditarve: kustutage enne see");
        const bool covered = Money::toCents(stored.amountDue(false)) <= 0;
        if (!Data::Rights::mayGiveStatus(WriteChecks::writer(session), stored, status, covered, Data::Rights::billHoldsMoney(stored),
                                         settings(), today()))
            return QStringLiteral("Arve staatust %1 ei saa muuta staatuseks %2").arg(stored.status().status()).arg(status);
        return QString();
    }

    // Stores a change of a bill, pushed or requested alike (a new number in its run when asked):
    // the stored bill, the edit lock, the billing period, a status it carries, then the right to
    // its content. The reason when refused, as the user reads it.
    QString change(ServerSession *session, Data::Bill pushed, Data::Bill *result = nullptr)
    {
        // Closed periods are checked with the change.
        if (pushed.action() == Data::BillNewNumberAction) {
            QMutexLocker lock(&book->m_mutex);
            pushed.setBillNo(nextNumberInRun(pushed));
        }
        const Data::Bill stored = book->bill(pushed.billId());
        if (stored.billId() == 0)
            return QStringLiteral("Arvet ei leitud");
        if (server->isLockedByOther(Data::BillType, pushed.billId(), session))
            return QStringLiteral("Arvet muudab teine kasutaja");
        if (locked(session, stored.billClosed()) || locked(session, pushed.billClosed()))
            return QStringLiteral("Arveldusperiood on suletud");
        // A status the change carries (the Fund's sent marks, a move back among the unsent) is
        // held to the rules of a status of its own.
        if (stored.status().status() != pushed.status().status()) {
            const QString refusedStatus = statusRefused(session, stored, pushed.status().status());
            if (!refusedStatus.isEmpty())
                return refusedStatus;
        }
        if (!Data::Rights::mayStoreBillChange(WriteChecks::writer(session), stored, pushed, settings(), today()))
            return QStringLiteral("Arvet ei saa muuta");
        pushed.setAction(Data::BillNoAction);
        // Who made the bill and who changed it last are the server's to record, not the pusher's.
        pushed.setCreatedBy(stored.createdBy());
        pushed.setCreatedTime(stored.createdTime());
        pushed.setChangedBy(quint16(session->user().id()));
        pushed.setChangedTime(server->now());
        // The pushed bill's own lists stand unless it came without them.
        if (pushed.rows().isEmpty())
            pushed.setRows(stored.rows());
        pushed.setPayments(stored.payments());
        book->put(pushed);
        if (result)
            *result = book->bill(pushed.billId());
        return QString();
    }

    // A new bill: its id, its number in the run of its serial (a Fund bill, "H1" when it has
    // none) or of its prefix, and status 1 unless it came approved. Goods short of stock refuse it.
    Data::Response add(ServerSession *session, const Data::Request &request)
    {
        Data::Bill bill;
        QString shown;
        const QString bad = recordRefused(request.parameter(QStringLiteral("data")), &bill, &shown);
        if (!bad.isEmpty()) {
            log(session, bad);
            return refusal(request, shown);
        }
        if (locked(session, bill.billClosed()))
            return refusal(request, QStringLiteral("Arveldusperiood on suletud"));
        if (bill.type() == Data::Bill::GoodsBill) {
            if (book->directoFails) {
                Data::Response refused = refusal(request, QStringLiteral("Directo"));
                refused.setParameter(QStringLiteral("directoSaveFailed"), true);
                return refused;
            }
            QVariantMap shortOf;
            {
                QMutexLocker lock(&book->m_mutex);
                for (const Data::BillRow &row : bill.rows()) {
                    if (!book->stock.contains(row.serviceCode()))
                        continue;
                    const int left = book->stock.value(row.serviceCode());
                    if (row.amount() > left)
                        shortOf.insert(row.serviceDesc(), left > 0 ? left : -2);
                }
                if (shortOf.isEmpty()) {
                    for (const Data::BillRow &row : bill.rows()) {
                        if (book->stock.contains(row.serviceCode()))
                            book->stock.insert(row.serviceCode(), book->stock.value(row.serviceCode()) - int(row.amount()));
                    }
                }
            }
            if (!shortOf.isEmpty()) {
                Data::Response refused = refusal(request, QStringLiteral("Laojääk"));
                refused.setParameter(QStringLiteral("problematicItems"), shortOf);
                return refused;
            }
        }
        if (bill.payor() == Data::Bill::HealthInsuranceFundPayor && bill.serialNo().isEmpty())
            bill.setSerialNo("H1");
        // A credit note takes in no money: payments copied from the credited bill are not its own.
        if (bill.isCredit())
            bill.setPayments({});
        {
            QMutexLocker lock(&book->m_mutex);
            const quint32 id = nextBillId();
            bill.setBillId(id);
            bill.setBillNo(nextNumberInRun(bill));
            // A patient bill is paid by its reference: the patient's, as the editor makes it.
            if (bill.payor() != Data::Bill::HealthInsuranceFundPayor && !bill.isCredit()
                && bill.parameter(QStringLiteral("ref")).isEmpty() && bill.patientId() != 0) {
                Data::StringMap parameters = bill.parameters();
                parameters.insert(QStringLiteral("ref"),
                                  QString::fromLatin1(Data::Bill::referenceNumber(QByteArray(), bill.patientId(), QVariant())));
                bill.setParameters(parameters);
            }
            if (bill.status().status() == Data::BillNoStatus)
                bill.setStatus(Data::BillStatus(id, Data::BillOpen));
            else
                bill.setStatus(Data::BillStatus(id, bill.status().status()));
            bill.setAction(Data::BillNoAction);
            bill.setCreatedBy(quint16(session->user().id()));
            bill.setCreatedTime(server->now());
            book->m_bills->insert(id, bill);
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(book->bill(bill.billId())));
        return response;
    }

    // Gives a stored bill the status, pushed or requested alike; the reason when refused.
    QString status(ServerSession *session, const QVariant &data, Data::Bill *result = nullptr)
    {
        if (data.userType() != qMetaTypeId<Data::BillStatus>())
            return QStringLiteral("Vigane staatus");
        const Data::BillStatus status = data.value<Data::BillStatus>();
        Data::Bill stored = book->bill(status.billId());
        if (stored.billId() == 0)
            return QStringLiteral("Arvet ei leitud");
        if (locked(session, stored.billClosed()))
            return QStringLiteral("Arveldusperiood on suletud");
        const QString refused = statusRefused(session, stored, status.status());
        if (!refused.isEmpty())
            return refused;
        Data::BillStatus applied = status;
        applied.setCBy(session->user().id());
        applied.setCDateTime(server->now());
        stored.setStatus(applied);
        book->put(stored);
        if (result)
            *result = book->bill(stored.billId());
        return QString();
    }

    // What the checks of one request's records read once, however many records name it: each
    // id's look-up (the clinics among them are all read at the first).
    struct Known
    {
        explicit Known(DevServer &server) : references(server) {}
        WriteChecks::KnownReferences references;
        QHash<quint32, bool> patients;
    };

    // A payment or cash order names its bill, its patient as a bill does, its clinic and its
    // issuer: each one the server holds.
    QString unknownReference(const Data::BillPayment &payment, Known &known) const
    {
        using WriteChecks::Named;
        const quint32 patient = quint32(payment.patientId());
        auto patientKnown = known.patients.constFind(patient);
        if (patientKnown == known.patients.constEnd())
            patientKnown = known.patients.insert(patient, knownPatient(patient));
        if (!patientKnown.value())
            return QStringLiteral("Tundmatu patsient %1").arg(payment.patientId());
        return known.references.unknown({{"arve", Named::Bill, payment.billId()},
                                         {"kliinik", Named::Clinic, payment.clinicId()},
                                         {"väljastaja", Named::User, payment.cBy()}});
    }

    QString paymentsRefused(const ServerSession *session, const Data::BillPaymentList &list) const
    {
        const Data::Rights::BillSettings rules = settings();
        if (!Data::Rights::mayChangePayments(WriteChecks::writer(session), rules))
            return QStringLiteral("Makseid muudavad ainult juhid");
        Known known(*server);
        for (const Data::BillPayment &payment : list) {
            const QString unknown = payment.action() == Data::PaymentDeletedAction ? QString() : unknownReference(payment, known);
            if (!unknown.isEmpty())
                return unknown;
            if (locked(session, payment.date(), rules))
                return QStringLiteral("Arveldusperiood makse kuupäevaga %1 on suletud")
                    .arg(payment.date().toString(QStringLiteral("dd.MM.yyyy")));
            if (payment.paymentId() != 0) {
                const Data::BillPayment stored = book->payment(payment.paymentId());
                if (stored.paymentId() != 0 && locked(session, stored.date(), rules))
                    return QStringLiteral("Arveldusperiood makse kuupäevaga %1 on suletud")
                        .arg(stored.date().toString(QStringLiteral("dd.MM.yyyy")));
            }
        }
        return QString();
    }

    void payments(ServerSession *session, const Data::Response &record)
    {
        const Data::BillPaymentList list = record.data().value<Data::BillPaymentList>();
        if (!Data::Rights::mayChangePayments(WriteChecks::writer(session), settings()))
            return log(session, QStringLiteral("no right to change payments"));
        Known known(*server);
        for (Data::BillPayment payment : list) {
            const QString unknown = payment.action() == Data::PaymentDeletedAction ? QString() : unknownReference(payment, known);
            if (!unknown.isEmpty()) {
                log(session, unknown);
                continue;
            }
            if (order(session, payment))
                continue;
            Data::Bill stored = book->bill(payment.billId());
            if (stored.billId() == 0) {
                log(session, QStringLiteral("payment of unknown bill %1").arg(payment.billId()));
                continue;
            }
            Data::BillPaymentList payments = stored.payments();
            int index = -1;
            for (int i = 0; i < payments.size(); ++i) {
                if (payment.paymentId() != 0 && payments.at(i).paymentId() == payment.paymentId())
                    index = i;
            }
            const bool fresh = payment.paymentId() == 0 && payment.action() == Data::PaymentNewAction;
            if (!fresh && index < 0) {
                log(session, QStringLiteral("unknown payment %1").arg(payment.paymentId()));
                continue;
            }
            // A deleted bill takes no money: it would belong to no bill a window counts.
            if (fresh && stored.status().status() == Data::BillDeleted) {
                log(session, QStringLiteral("payment of deleted bill %1").arg(payment.billId()));
                continue;
            }
            if (locked(session, payment.date()) || (index >= 0 && locked(session, payments.at(index).date()))) {
                log(session, QStringLiteral("payment of bill %1 in a closed period").arg(payment.billId()));
                continue;
            }
            if (payment.action() == Data::PaymentDeletedAction) {
                if (deletionRefused(session, payments.at(index).date())) {
                    log(session, QStringLiteral("payment %1 of an earlier day").arg(payment.paymentId()));
                    continue;
                }
                payments.removeAt(index);
            } else {
                payment.setAction(Data::PaymentNewAction);
                payment.setCBy(quint16(session->user().id()));
                if (fresh) {
                    QMutexLocker lock(&book->m_mutex);
                    payment.setPaymentId(book->m_nextPaymentId.take());
                    payments << payment;
                } else {
                    payments[index] = payment;
                }
            }
            stored.setPayments(payments);
            book->put(BillBook::withSettledKind(stored));
        }
    }

    // A cash order: deleted, changed, or attached to a bill (it then leaves the orders). False
    // when the payment is not an order the server holds.
    bool order(ServerSession *session, Data::BillPayment payment)
    {
        Data::BillPayment stored;
        {
            QMutexLocker lock(&book->m_mutex);
            if (payment.paymentId() == 0 || !book->m_orders.contains(payment.paymentId()))
                return false;
            stored = book->m_orders.value(payment.paymentId());
        }
        if (locked(session, stored.date())) {
            log(session, QStringLiteral("order %1 in a closed period").arg(payment.paymentId()));
            return true;
        }
        if (payment.action() == Data::PaymentDeletedAction && deletionRefused(session, stored.date())) {
            log(session, QStringLiteral("order %1 of an earlier day").arg(payment.paymentId()));
            return true;
        }
        QMutexLocker lock(&book->m_mutex);
        if (payment.action() == Data::PaymentDeletedAction) {
            book->m_orders.remove(payment.paymentId());
            return true;
        }
        payment.setAction(Data::PaymentNewAction);
        if (payment.billId() == 0 || !book->m_bills->contains(payment.billId())) {
            book->m_orders.insert(payment.paymentId(), payment);
            return true;
        }
        if (book->m_bills->value(payment.billId()).status().status() == Data::BillDeleted) {
            log(session, QStringLiteral("order %1 linked to deleted bill %2").arg(payment.paymentId()).arg(payment.billId()));
            return true;
        }
        StoreBatch batch(book->m_store);
        book->m_orders.remove(payment.paymentId());
        Data::Bill bill = book->m_bills->value(payment.billId());
        Data::BillPaymentList payments = bill.payments();
        payments << payment;
        bill.setPayments(payments);
        book->m_bills->insert(bill.billId(), bill);
        return true;
    }

    // Payments by "paymentId", by "billId" or by patient "id" (cash orders included).
    Data::Response paymentList(const Data::Request &request) const
    {
        Data::BillPaymentList found;
        const QVariant paymentId = request.parameter(QStringLiteral("paymentId"));
        if (paymentId.isValid()) {
            const Data::BillPayment one = book->payment(paymentId.toUInt());
            if (one.paymentId() != 0)
                found << one;
        } else {
            const QVariant billId = request.parameter(QStringLiteral("billId"));
            const QVariant patient = request.parameter(QStringLiteral("id"));
            Data::BillPaymentList all = book->orders();
            for (const Data::Bill &bill : book->bills())
                all << bill.payments();
            for (const Data::BillPayment &payment : all) {
                if (billId.isValid() && payment.billId() != billId.toUInt())
                    continue;
                if (patient.isValid() && quint32(payment.patientId()) != patient.toUInt())
                    continue;
                if (billId.isValid() || patient.isValid())
                    found << payment;
            }
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(book->withTheirBills(found)));
        return response;
    }

    Data::Response list(const Data::Request &request) const
    {
        Data::BillList found;
        const QVariant billId = request.parameter(QStringLiteral("billId"));
        if (billId.isValid()) {
            const Data::Bill one = book->bill(billId.toUInt());
            if (one.billId() != 0)
                found << one;
        } else {
            const QVariant patient = request.parameter(QStringLiteral("id"));
            const QVariant payor = request.parameter(QStringLiteral("payor"));
            const QVariant status = request.parameter(QStringLiteral("status"));
            // Refunds go to credit notes of that status.
            const QVariant creditStatus = request.parameter(QStringLiteral("creditStatus"));
            const QVariant refNo = request.parameter(QStringLiteral("refNo"));
            const bool noRows = request.parameter(QStringLiteral("noRows")).toBool();
            for (Data::Bill bill : book->bills()) {
                // A bill's payment reference is its parameter "ref", as the editor and the numbering
                // write it; the request names it "refNo".
                if (refNo.isValid()) {
                    if (refNo.toString().isEmpty() || bill.parameter(QStringLiteral("ref")) != refNo.toString())
                        continue;
                } else if (!patient.isValid() || quint32(bill.patientId()) != patient.toUInt()) {
                    continue;
                }
                if (patient.isValid() && quint32(bill.patientId()) != patient.toUInt())
                    continue;
                if (creditStatus.isValid() && (!bill.isCredit() || bill.status().status() != creditStatus.toInt()))
                    continue;
                if (payor.isValid() && int(bill.payor()) != payor.toInt())
                    continue;
                if (status.isValid() && bill.status().status() != status.toInt())
                    continue;
                if (noRows)
                    bill.setRows({});
                found << bill;
            }
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(found));
        return response;
    }
};

void installBills(DevServer &server)
{
    // Made now, not at a first read: a request that reads writes nothing.
    SettingBook::of(server);
    auto pushes = std::make_shared<BillPushes>(BillPushes{&server, BillBook::of(server)});
    DevServer *self = &server;
    server.setHandler(Data::BillListType, [self, pushes](ServerSession *session, const Data::Request &request) {
        self->answer(session, pushes->list(request));
    }, DevServer::Access::reads());
    // Bills saved by the editor (8 add, 6 change), answered with the stored bill; a change also
    // unlinks the credited bill of a deleted credit note.
    server.setHandler(Data::BillType, [self, pushes](ServerSession *session, const Data::Request &request) {
        if (request.action() == Data::AddAction) {
            self->answer(session, pushes->add(session, request));
            return;
        }
        if (request.action() != Data::ChangeAction) {
            self->answer(session, refusal(request, QStringLiteral("Tundmatu tegevus")));
            return;
        }
        Data::Bill changed;
        QString shown;
        const QString bad = pushes->recordRefused(request.parameter(QStringLiteral("data")), &changed, &shown);
        if (!bad.isEmpty()) {
            log(session, bad);
            self->answer(session, refusal(request, shown));
            return;
        }
        Data::Bill stored;
        const QString refused = pushes->change(session, changed, &stored);
        if (!refused.isEmpty()) {
            log(session, QStringLiteral("bill %1: %2").arg(changed.billId()).arg(refused));
            self->answer(session, refusal(request, refused));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(stored));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::AddAction, Data::ChangeAction}).takes<Data::Bill>().refusedAs([](const Data::Request &request) {
        // What the editor shows of a refused bill, as for the other refusals of its kind.
        return refusal(request, request.action() == Data::AddAction ? QStringLiteral("Arve lisamine pole lubatud")
                                                                    : QStringLiteral("Arvet ei saa muuta"));
    }));
    server.setPushHandler(Data::BillType, [pushes](ServerSession *session, const Data::Response &record) {
        pushes->bill(session, record);
    }, CarriedRecord::of<Data::Bill>());
    server.setPushHandler(Data::BillStatusType, [pushes](ServerSession *session, const Data::Response &record) {
        const QString refused = pushes->status(session, record.data());
        if (!refused.isEmpty())
            log(session, QStringLiteral("status of bill %1: %2").arg(record.data().value<Data::BillStatus>().billId()).arg(refused));
    }, CarriedRecord::of<Data::BillStatus>());
    // A status asked as a change (6) is answered with the bill as it is stored now, or the reason
    // it was refused, so that a client that got no answer can tell by its re-read.
    server.setHandler(Data::BillStatusType, [self, pushes](ServerSession *session, const Data::Request &request) {
        if (request.action() != Data::ChangeAction) {
            self->answer(session, refusal(request, QStringLiteral("Tundmatu tegevus")));
            return;
        }
        Data::Bill stored;
        const QString refused = pushes->status(session, request.parameter(QStringLiteral("data")), &stored);
        if (!refused.isEmpty()) {
            log(session, QStringLiteral("status of bill %1: %2")
                             .arg(request.parameter(QStringLiteral("data")).value<Data::BillStatus>().billId())
                             .arg(refused));
            self->answer(session, refusal(request, refused));
            return;
        }
        Data::Response response = answerTo(request);
        response.setData(QVariant::fromValue(stored));
        self->answer(session, response);
    }, DevServer::Access::writesOn({Data::ChangeAction}).takes<Data::BillStatus>());
    server.setHandler(Data::BillPaymentListType, [self, pushes](ServerSession *session, const Data::Request &request) {
        self->answer(session, pushes->paymentList(request));
    }, DevServer::Access::reads());
    server.setPushHandler(Data::BillPaymentListType, [pushes](ServerSession *session, const Data::Response &record) {
        pushes->payments(session, record);
    }, CarriedRecord::of<Data::BillPaymentList>());
}

QString paymentsRefused(DevServer &server, const ServerSession *session, const Data::BillPaymentList &payments)
{
    return BillPushes{&server, BillBook::of(server)}.paymentsRefused(session, payments);
}
