#include "devserver/billadmin.h"

#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/billfigures.h"
#include "devserver/bills.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QSqlQuery>

namespace {

// A selector's key narrows the list unless it is the "all" row (empty or 0).
bool adminKeyMatches(const QVariant &key, const QString &value)
{
    const QString text = key.toString();
    return text.isEmpty() || text == QLatin1String("0") || text == value;
}

// The pay kind of a filter: none chosen (an empty key) lists every kind; 0 is cash.
bool payTypeMatches(const QVariant &key, qint32 paymentType)
{
    const QString text = key.toString();
    return text.isEmpty() || text == QString::number(paymentType);
}

// The registry code of a payor company of the store; empty when there is none of that id.
QByteArray payorCompanyRegNo(Store &store, uint companyId)
{
    QSqlQuery query(store.database());
    query.prepare(QStringLiteral("SELECT regNo FROM companies WHERE id = ?"));
    query.addBindValue(companyId);
    if (query.exec() && query.next())
        return query.value(0).toString().toUtf8();
    return QByteArray();
}

Data::BillList adminBills(BillBook *book, const Data::Request &request, const QByteArray &companyRegNo)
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
        if (!billNo.isEmpty() && QString::fromUtf8(Data::billPrefixedNumber(bill)) != billNo
            && QString::fromUtf8(bill.billNo()) != billNo)
            continue;
        if (!adminKeyMatches(request.parameter(QStringLiteral("clinic")), QString::number(bill.clinic().id()))
            || !adminKeyMatches(request.parameter(QStringLiteral("doctor")), QString::number(bill.doctor().id()))
            || !payTypeMatches(request.parameter(QStringLiteral("payType")), bill.paymentType())
            // The visit type ("Raviteenus"), the visit profile ("Profiil") and the Fund contract's
            // speciality ("Lepingu eriala") the bill was made under.
            || !adminKeyMatches(request.parameter(QStringLiteral("profile")), QString::fromUtf8(bill.appType()))
            || !adminKeyMatches(request.parameter(QStringLiteral("speciality")), QString::fromUtf8(bill.appProfile()))
            || !adminKeyMatches(request.parameter(QStringLiteral("RTAspeciality")),
                                bill.parameter(QStringLiteral("RTASpecialityInput"))))
            continue;
        // A company named by the filter keeps its own bills only.
        if (request.parameter(QStringLiteral("patientPayorCompanyId")).isValid()
            && (companyRegNo.isEmpty() || bill.companyRegNo() != companyRegNo))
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
    const DevServer::Handler earlier = server.takeOver(Data::BillListType);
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
        const QVariant company = request.parameter(QStringLiteral("patientPayorCompanyId"));
        const QByteArray regNo = company.isValid() ? payorCompanyRegNo(*self->store(), company.toUInt()) : QByteArray();
        self->answer(session, answerTo(request, Data::StatusSuccess, QVariant::fromValue(adminBills(book, request, regNo))));
    }, DevServer::Access::reads() | server.accessOf(Data::BillListType));
}
