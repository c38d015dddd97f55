#include "client/src/billeditor/billpagesave.h"

#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>

namespace BillPageSave {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("BillDialog", text);
}
} // namespace

QString title(int billType)
{
    switch (billType) {
    case Data::Bill::SalesBill:
        return tr("Müügiarve salvestamine");
    case Data::Bill::GoodsBill:
        return tr("Kauba arve salvestamine");
    default:
        return tr("Arve salvestamine");
    }
}

QString refusalText(int billType, const Data::Response &refusal)
{
    if (billType == Data::Bill::GoodsBill && refusal.parameter(QStringLiteral("directoSaveFailed")).isValid())
        return tr("Arve edastamine directosse ebaõnnestus");
    const QVariantMap items = refusal.parameter(QStringLiteral("problematicItems")).toMap();
    if (billType == Data::Bill::GoodsBill && !items.isEmpty()) {
        const QString name = items.firstKey();
        const int count = items.first().toInt();
        QString text;
        if (count >= 0)
            text = tr("Toote \"%1\" laojääk on %2!").arg(name).arg(count);
        else if (count == -2)
            text = tr("Toote \"%1\" laoseis puudub!").arg(name);
        return text + tr("\nPalun sulgege arve ja koostage uuesti.");
    }
    const QString reason = refusal.parameter(QStringLiteral("error")).toString();
    return reason.isEmpty() ? tr("Arve salvestamine ebaõnnestus!") : tr("Arve salvestamine ebaõnnestus!\n%1").arg(reason);
}

Data::Request request(const Data::Bill &sent)
{
    return Data::Request(Data::BillType, sent.billId() == 0 ? Data::AddAction : Data::ChangeAction,
                         QVariant::fromValue(sent), QString());
}

Data::Bill storedBill(const Data::Bill &sent, const Data::Response &answer)
{
    const Data::Bill stored = answer.data().value<Data::Bill>();
    return stored.billId() == 0 ? sent : stored;
}

BillChanges::Outcome store(QWidget *parent, const Data::Bill &sent, int timeoutMs, SaveAttempts &attempts,
                           Data::Bill &stored)
{
    const int type = sent.type();
    BillChanges::Change change;
    change.title = title(type);
    change.reads = BillChanges::ReadAgain::Bill;
    change.timeoutMs = timeoutMs;
    // No re-read: only the request sent again tells whether the server holds the page.
    change.refusal = [type](const Data::Response &refusal) { return refusalText(type, refusal); };
    Data::Response answer;
    const BillChanges::Outcome outcome = BillChanges::store(parent, request(sent), attempts, change, &answer);
    if (outcome == BillChanges::Outcome::Stored)
        stored = storedBill(sent, answer);
    return outcome;
}

} // namespace BillPageSave
