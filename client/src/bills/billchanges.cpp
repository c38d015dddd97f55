#include "client/src/bills/billchanges.h"

#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/link/linktexts.h"
#include "data/records/bill.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

#include <QCoreApplication>

namespace BillChanges {

namespace {
QString title()
{
    return QCoreApplication::translate("BillChanges", "Arve muutmine");
}
} // namespace

QString notSentText()
{
    return LinkTexts::linkDown();
}

QString notConfirmedText()
{
    return QCoreApplication::translate("BillChanges", "Muudatus ei jõudnud serverisse.");
}

QString answerUnknownText()
{
    return QCoreApplication::translate("BillChanges",
                                       "Server ei vastanud: pole teada, kas muudatus jõudis serverisse.\n"
                                       "Nimekiri loetakse uuesti, kui ühendus taastub.");
}

QString refundedNotSentText()
{
    return QCoreApplication::translate("BillChanges",
                                       "Kaardimakse tühistati terminalis, kuid makse kustutamine ei jõudnud Zuvelo "
                                       "serverisse.\nPalun kontrollige internetiühendust ja kustutage makse uuesti.");
}

Data::Bill fetch(const QVariant &billId, int timeoutMs)
{
    Socket *socket = Socket::instance();
    if (!socket)
        return Data::Bill();
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), billId);
    const Data::BillList bills = socket->wait(request, timeoutMs).data().value<Data::BillList>();
    return bills.size() == 1 ? bills.first() : Data::Bill();
}

bool push(QWidget *parent, int type, const QVariant &record, const QString &failure)
{
    Socket *socket = Socket::instance();
    if (socket && socket->write(Data::Response(type, record).toVariant()))
        return true;
    Notifier::warning(parent, title(), failure.isEmpty() ? notSentText() : failure);
    return false;
}

bool confirm(QWidget *parent, quint32 billId, const std::function<bool(const Data::Bill &)> &shows)
{
    // The server applies a connection's pushes before it answers that connection's next request,
    // so one re-read sees every change that was taken.
    const Data::Bill now = fetch(billId, ConfirmTimeoutMs);
    if (now.billId() != 0 && shows(now))
        return true;
    Notifier::warning(parent, title(), notConfirmedText());
    return false;
}

bool pushAndConfirm(QWidget *parent, int type, const QVariant &record, quint32 billId,
                    const std::function<bool(const Data::Bill &)> &shows)
{
    return push(parent, type, record) && confirm(parent, billId, shows);
}

} // namespace BillChanges
