#include "devserver/billadmin.h"

#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/bills.h"
#include "devserver/server.h"

namespace {

// A selector's key narrows the list unless it is the "all" row (empty or 0).
bool adminKeyMatches(const QVariant &key, const QString &value)
{
    const QString text = key.toString();
    return text.isEmpty() || text == QLatin1String("0") || text == value;
}

Data::BillList adminBills(BillBook *book, const Data::Request &request)
{
    const int payor = request.parameter(QStringLiteral("payor")).toInt();
    const QDate from = request.parameter(QStringLiteral("dateFrom")).toDate();
    const QDate to = request.parameter(QStringLiteral("dateTo")).toDate();
    const bool byEnd = request.parameter(QStringLiteral("byEndDate")).toBool();
    const QVariant patient = request.parameter(QStringLiteral("id"));
    const QString billNo = request.parameter(QStringLiteral("billNo")).toString();
    const bool noRows = request.parameter(QStringLiteral("noRows")).toBool();
    Data::BillList found;
    for (Data::Bill bill : book->bills()) {
        if ((payor == 0) != (bill.payor() == Data::Bill::HealthInsuranceFundPayor))
            continue;
        if (patient.isValid()) {
            if (quint32(bill.patientId()) != patient.toUInt())
                continue;
        } else if (billNo.isEmpty()) {
            // Unconfirmed bills have no closing date: they are found by their start.
            const QDate day = byEnd && bill.billClosed().isValid() ? bill.billClosed() : bill.billStarted();
            if (day < from || day > to)
                continue;
        }
        if (!billNo.isEmpty() && QString::fromUtf8(bill.billPrefix() + bill.billNo()) != billNo
            && QString::fromUtf8(bill.billNo()) != billNo)
            continue;
        if (!adminKeyMatches(request.parameter(QStringLiteral("clinic")), QString::number(bill.clinic().id()))
            || !adminKeyMatches(request.parameter(QStringLiteral("doctor")), QString::number(bill.doctor().id()))
            || !adminKeyMatches(request.parameter(QStringLiteral("payType")), QString::number(bill.paymentType())))
            continue;
        if (noRows)
            bill.setRows({});
        found << bill;
    }
    return found;
}

} // namespace

void installBillAdmin(DevServer &server)
{
    DevServer *self = &server;
    BillBook *book = BillBook::of(server);
    const DevServer::Handler earlier = server.handler(Data::BillListType);
    server.setHandler(Data::BillListType, [self, book, earlier](ServerSession *session, const Data::Request &request) {
        // The window's filters always say which date counts; other lists of 42 do not.
        const bool adminList = request.parameter(QStringLiteral("byEndDate")).isValid()
                               && !request.parameter(QStringLiteral("billId")).isValid()
                               && !request.parameter(QStringLiteral("refNo")).isValid();
        if (!adminList) {
            if (earlier)
                earlier(session, request);
            return;
        }
        if (session->user().id() == 0) {
            self->answer(session, refusal(request, QStringLiteral("Sisselogimine puudub")));
            return;
        }
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(adminBills(book, request))));
    });
}
