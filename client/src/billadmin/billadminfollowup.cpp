// A bill opened from a list in the bill editor, and the business the editor leaves to the window
// once it stored the bill: a bill merged into it is written off, and a credit bill's credit is
// recorded on the credited bill, which may become paid and leave the patient an unused
// prepayment. The reports page is built here too, on its first showing.

#include "client/src/billadmin/billadmindialog.h"

#include "client/src/billeditor/billdialog.h"
#include "client/src/bills/billchanges.h"
#include "client/src/cache/model.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/reports/managerreports.h"
#include "client/src/link/socket.h"
#include "data/core/money.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "client/src/kit/notifier.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"
#include "data/records/billfigures.h"

#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

bool followUpZero(double amount)
{
    return std::fabs(amount) <= 1e-12;
}

double followUpNumber(const Data::Bill &bill, const char *key)
{
    return bill.parameter(QLatin1String(key)).toDouble();
}

// The part of `paid` beyond what is still due after the credits; 0 when nothing is over.
double overpaid(double due, double paid, double credits)
{
    return qMax(0.0, paid - (due - credits));
}

} // namespace

double BillAdminDialog::creditPrepayment(double due, double paid, double earlierCredits, double credit)
{
    if (followUpZero(paid) || paid < 0)
        return 0;
    // Cents, so that 100 − 70 − 30 is nothing over rather than a rounding rest.
    const double now = std::round(overpaid(due, paid, earlierCredits + credit) * 100.0) / 100.0;
    const double before = std::round(overpaid(due, paid, earlierCredits) * 100.0) / 100.0;
    const double amount = now - before;
    return amount > 0 && !followUpZero(amount) ? amount : 0;
}

void BillAdminDialog::editBill(const Data::Bill &bill, uint oldBillId)
{
    auto *editor = new BillDialog(billAppointment(bill), bill, false, false, this);
    editor->exec();
    const Data::Bill shown = editor->bill();
    const QList<Data::Bill> stored = editor->storedBills();
    delete editor;
    if (shown.action() == Data::BillNoAction && stored.isEmpty())
        return;
    const Data::Bill result = stored.isEmpty() ? shown : stored.first();
    // A change that did not reach the server leaves the lists as they are (the user was told).
    if (followUpEditedBill(bill, oldBillId, result))
        refreshView(shown.payor() == Data::Bill::HealthInsuranceFundPayor ? 0 : 1);
}

bool BillAdminDialog::followUpEditedBill(const Data::Bill &edited, uint oldBillId, const Data::Bill &result)
{
    // A new bill the editor never stored (a credit note or a merge given up with "Katkesta
    // muutmine") credits nothing and merges nothing.
    if (result.billId() == 0)
        return false;
    if (oldBillId != 0) {
        Data::BillStatus writtenOff(oldBillId, 4);
        writtenOff.setReason(tr("liidetud arvega nr %1").arg(QString::fromUtf8(edited.billNo())));
        if (!BillChanges::store(this, Data::BillStatusType, QVariant::fromValue(writtenOff), oldBillId,
                                [](const Data::Bill &now) { return now.status().status() == Data::BillWrittenOff; }))
            return false;
    }
    if (!result.isCredit())
        return true;
    const quint32 parentId = result.parameter(QStringLiteral("parentId")).toUInt();
    if (parentId == 0)
        return true;
    Data::Bill credited = BillChanges::fetch(parentId, 10000);
    if (credited.billId() == 0)
        return true;

    const double credit = std::fabs(result.billPatientPaid());
    const double earlierCredits = followUpNumber(credited, "creditAmnt");
    const double paid = followUpNumber(credited, "paid");
    const double due = credited.billPatientPaid();
    Data::StringMap parameters = credited.parameters();
    parameters.insert(QStringLiteral("creditId"), QString::number(result.billId()));
    parameters.insert(QStringLiteral("creditAmnt"), Money::text(Money::toCents(earlierCredits) + Money::toCents(credit)));
    credited.setParameters(parameters);
    // Paid and credited together cover what the patient was to pay: the bill is settled.
    const double covered = paid + earlierCredits + credit;
    const bool settled = std::fabs(covered - due) * 1e12 <= qMin(std::fabs(covered), std::fabs(due)) || covered > due;
    if (settled)
        credited.setStatus(Data::BillStatus(parentId, Data::BillPaid));
    const QString creditId = QString::number(result.billId());
    const bool recorded = BillChanges::store(this, Data::BillType, QVariant::fromValue(credited), parentId,
                                             [creditId, settled](const Data::Bill &now) {
                                                 return now.parameter(QStringLiteral("creditId")) == creditId
                                                     && (!settled || now.status().status() == Data::BillPaid);
                                             });
    if (!recorded)
        return false;

    const double amount = creditPrepayment(due, paid, earlierCredits, credit);
    if (amount <= 0)
        return true;
    const quint32 patientId = quint32(result.patientId());
    Data::Patient patient;
    if (Model *shared = Model::instance())
        patient = shared->patientListModel()->patient(patientId);
    Data::BillPayment in;
    in.setBillId(result.billId());
    in.setPaymentType(0);
    in.setBillType(4);
    in.setPatientId(patientId);
    in.setAmount(amount);
    in.setClinicId(quint16(Socket::clinic().id()));
    in.setDate(Socket::dateTime().date());
    in.setCBy(quint16(Socket::user().id()));
    in.setBillNo(Data::billPrefixedNumber(result));
    Data::StringMap fields = in.parameters();
    fields.insert(QStringLiteral("cur"), result.parameter(QStringLiteral("cur")).isEmpty()
                                             ? QStringLiteral("EUR")
                                             : result.parameter(QStringLiteral("cur")));
    fields.insert(QStringLiteral("direction"), QStringLiteral("1"));
    // The desk is named only where the clinic has several to choose from (the first row is none).
    if (deskCombo->model() && deskCombo->model()->rowCount() > 2)
        fields.insert(QStringLiteral("desk"), Socket::value("Pay/desk", Data::UserLevel, 0).toString());
    const QString reason = tr("Kreeditarve kanne arvele %1")
                               .arg(QString::fromUtf8(Data::billPrefixedNumber(result)));
    fields.insert(QStringLiteral("reason"), reason);
    fields.insert(QStringLiteral("name"), patient.fullName(false));
    fields.insert(QStringLiteral("ssid"), QString::fromUtf8(patient.patientCode()));
    in.setParameters(fields);
    Data::BillPayment out = in;
    fields.insert(QStringLiteral("direction"), QStringLiteral("0"));
    fields.insert(QStringLiteral("cBy"), QString::number(Socket::user().id()));
    out.setParameters(fields);
    out.setBillId(0);
    out.setBillNo(QByteArray());
    // Both orders in one store: the credit note's incoming one shows on it, the outgoing one with it.
    const bool moved = BillChanges::store(this, Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{in, out}),
                                          result.billId(), [reason](const Data::Bill &now) {
                                              const Data::BillPaymentList payments = now.payments();
                                              return std::any_of(payments.cbegin(), payments.cend(), [&](const Data::BillPayment &p) {
                                                  return p.parameter(QStringLiteral("reason")) == reason;
                                              });
                                          });
    if (!moved)
        return false;
    if (m_paymentsModel)
        on_filterButton_4_clicked();
    Notifier::information(this, tr("Kreeditarve koostamine"),
                          tr("Patsiendile koostati kasutamata ettemaks summas: %1").arg(Money::amountText(amount)));
    return true;
}

void BillAdminDialog::setUpReportsTab()
{
    m_reports = new ManagerReports(tabRep);
    m_reports->setObjectName(QStringLiteral("managerReports"));
    vl_tabRep->removeItem(sp_tabRep);
    delete sp_tabRep;
    sp_tabRep = nullptr;
    vl_tabRep->addWidget(m_reports);
}
