#include "devserver/giftcards.h"

#include "data/records/billparts.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "data/records/setting.h"
#include "devserver/bills.h"
#include "devserver/codetables.h"
#include "devserver/patients.h"
#include "devserver/server.h"
#include "devserver/storedrecords.h"
#include "data/records/billstatus.h"

#include <QMutex>
#include <QHash>
#include <QMutexLocker>
#include <QSet>
#include <QtDebug>

#include <memory>

namespace {

struct GiftCardRedemptions
{
    QMutex mutex;
    // Redeemed cards and their new owners, kept with the cards: a card stays redeemed after a restart.
    StoredMap<quint32, quint32> cards;
};

bool isSoldGiftCard(const Data::BillPayment &payment)
{
    return payment.billId() == 0 && payment.parameter(QStringLiteral("KK")) == QLatin1String("1");
}

// A copy of a stored card for another owner.
quint32 giftCardRedeemed(BillBook &book, const Data::BillPayment &copy)
{
    const quint32 parent = copy.parameter(QStringLiteral("parentId")).toUInt();
    if (parent == 0 || !isSoldGiftCard(copy))
        return 0;
    const Data::BillPayment card = book.payment(parent);
    if (card.paymentId() != parent || !isSoldGiftCard(card) || card.patientId() == copy.patientId())
        return 0;
    return parent;
}

} // namespace

void installGiftCards(DevServer &server)
{
    DevServer *self = &server;
    BillBook *book = BillBook::of(server);
    auto redeemed = std::make_shared<GiftCardRedemptions>();
    redeemed->cards.attach(server.store(), QStringLiteral("giftCardRedemptions"));
    const DevServer::Handler earlier = server.takeOver(Data::BillPaymentListType);
    server.setHandler(Data::BillPaymentListType, [self, book, redeemed, earlier](ServerSession *session, const Data::Request &request) {
        if (request.action() != Data::AddAction && request.parameters().contains(QStringLiteral("KK"))) {
            // One card by its id, whoever holds it now (a redeemed card is refused at the store,
            // where the user hears why); else the unredeemed cards of the holder. Deleted cards
            // are gone.
            const quint32 owner = request.parameter(QStringLiteral("id")).toUInt();
            const QVariant one = request.parameter(QStringLiteral("paymentId"));
            Data::BillPaymentList cards;
            for (const Data::BillPayment &order : book->orders()) {
                if (!isSoldGiftCard(order) || order.action() == Data::PaymentDeletedAction)
                    continue;
                if (one.isValid() ? order.paymentId() == one.toUInt() : quint32(order.patientId()) == owner)
                    cards << order;
            }
            Data::Response answer = answerTo(request);
            answer.setData(QVariant::fromValue(book->withTheirBills(cards)));
            return self->answer(session, answer);
        }
        if (request.action() != Data::AddAction || !earlier)
            return earlier ? earlier(session, request) : void();
        QHash<quint32, quint32> cards; // card, its new owner
        // The redeeming copy changes the card it names: the card itself moves to its new owner.
        Data::BillPaymentList copies = request.parameter(QStringLiteral("data")).value<Data::BillPaymentList>();
        {
            QMutexLocker lock(&redeemed->mutex);
            for (Data::BillPayment &copy : copies) {
                const quint32 card = giftCardRedeemed(*book, copy);
                if (card == 0)
                    continue;
                if (redeemed->cards.contains(card) || cards.contains(card)) {
                    qInfo().noquote() << QStringLiteral("gift cards: card %1 redeemed already").arg(card);
                    return self->answer(session, refusal(request, QStringLiteral("Kinkekaart on juba realiseeritud")));
                }
                cards.insert(card, quint32(copy.patientId()));
                copy.setPaymentId(card);
            }
            // Taken before the store runs, so that a second desk's request waits for no answer
            // of this one; given back when the store refuses.
            for (auto it = cards.cbegin(); it != cards.cend(); ++it)
                redeemed->cards.insert(it.key(), it.value());
        }
        Data::Request store = request;
        store.setParameter(QStringLiteral("data"), QVariant::fromValue(copies));
        earlier(session, store);
        QMutexLocker lock(&redeemed->mutex);
        for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
            if (quint32(book->payment(it.key()).patientId()) != it.value())
                redeemed->cards.remove(it.key());
        }
    }, DevServer::Access::writesOn({Data::AddAction}).takes<Data::BillPaymentList>() | server.accessOf(Data::BillPaymentListType));
}

void seedDemoGiftCards(DevServer &server)
{
    const QByteArray placeholder("KK0000001");
    Data::Patient holder = storedPatientByCode(*server.store(), placeholder);
    if (holder.id() == 0) {
        holder.setFirstName(QStringLiteral("Kinkekaardid"));
        holder.setLastName(QStringLiteral("Kliinik"));
        holder.setPatientCode(placeholder);
        holder = storePatient(*server.store(), holder);
    }
    if (holder.id() != 0)
        addRunSetting(Data::Setting(Data::FirmLevel, "Modules/giftCardPatient", QString::number(holder.id())));
}
