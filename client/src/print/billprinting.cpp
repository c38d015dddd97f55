/*
 * Reads a bill from the server over the shared socket, completes that copy and hands it to the
 * print object. The caller's bill supplies only its id; what prints is the server's state. The
 * requests run one after another, each waiting for its answer: the bill, its payments, then the
 * bill a credit note refers to.
 */
#include "client/src/print/billprinting.h"

#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billfigures.h"

namespace {

const int ReloadTimeoutMs = 10000;

Data::BillList billsById(Socket *link, quint32 billId)
{
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), uint(billId));
    return link->wait(request, ReloadTimeoutMs).data().value<Data::BillList>();
}

} // namespace

bool printStoredBill(const Data::Bill &bill, int mode)
{
    Socket *link = Socket::instance();
    Print *print = Print::instance();
    if (!link || !print)
        return false;
    const Data::BillList reloaded = billsById(link, bill.billId());
    if (reloaded.size() != 1)
        return false;
    Data::Bill stored = reloaded.first();
    if (stored.payor() == Data::Bill::HealthInsuranceFundPayor) {
        // The Fund's form takes the whole list, not the single bill, and needs no payments
        // request.
        print->print(Print::HKBILL, QVariant::fromValue(reloaded), mode);
        return true;
    }
    Data::Request payments(Data::BillPaymentListType, QString());
    payments.setParameter(QStringLiteral("billId"), uint(stored.billId()));
    const Data::Response answer = link->wait(payments, ReloadTimeoutMs);
    // An answer of another type leaves the reloaded bill's own payments in place.
    if (answer.data().canConvert<Data::BillPaymentList>())
        stored.setPayments(answer.data().value<Data::BillPaymentList>());
    const uint parentId = stored.parameter(QStringLiteral("parentId")).toUInt();
    if (stored.parameter(QStringLiteral("credit")).toInt() == 1 && parentId != 0) {
        const Data::BillList credited = billsById(link, parentId);
        // Without exactly one match only the number is missing from the printout; the credit note
        // still prints.
        if (credited.size() == 1) {
            Data::StringMap parameters = stored.parameters();
            parameters.insert(QStringLiteral("creditBillNo"),
                              QString::fromUtf8(Data::billPrefixedNumber(credited.first())));
            stored.setParameters(parameters);
        }
    }
    print->print(Print::BILL, QVariant::fromValue(stored), mode);
    return true;
}
