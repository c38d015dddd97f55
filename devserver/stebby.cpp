#include "devserver/stebby.h"

#include "data/core/money.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/clinics.h"
#include "devserver/codetables.h"
#include "devserver/server.h"
#include "devserver/store.h"

#include <QMutexLocker>
#include <QVariantList>
#include <QVariantMap>
#include <QtDebug>

#include <algorithm>

namespace {

constexpr qint64 StebbyDemoBalanceCents = 3000;
constexpr qint64 StebbyDemoUnitCents = 2000;

// Puts the message into the answer's data. A refused calculation differs: it sends errorMsg as a
// parameter of the answer.
Data::Response stebbyFailure(const Data::Request &request, const QString &message)
{
    Data::Response answer = answerTo(request, Data::StatusFailed);
    answer.setData(QVariantMap{{QStringLiteral("errorMsg"), message}});
    return answer;
}

} // namespace

// The server becomes the parent and so the owner. The object name is what `of` searches by, so the
// two must match. What was spent, the purchases and the counters are attached to the store, while
// set balances, unit values, session clinics and releases live only as long as this object.
StebbyService::StebbyService(DevServer &server) : QObject(&server)
{
    setObjectName(QStringLiteral("stebby"));
    m_spent.attach(server.store(), QStringLiteral("stebbySpent"));
    m_purchases.attach(server.store(), QStringLiteral("stebbyPurchases"));
    m_nextReference.attach(server.store(), QStringLiteral("stebbyReferences"), 5001);
    m_nextPurchaseId.attach(server.store(), QStringLiteral("stebbyPurchaseIds"), 71001);
}

// The caller must hold the mutex. It is not recursive, so locking here would hang the handlers,
// which call this with the lock taken. With the default 3000 cents and 2000 spent the result is
// 1000.
qint64 StebbyService::balanceOf(const QString &personalCode) const
{
    return m_balances.value(personalCode, StebbyDemoBalanceCents) - m_spent.value(personalCode);
}

// Also needs the mutex held by the caller. It adds to the person's running total and does not look
// at the balance, which the confirmation has compared beforehand.
void StebbyService::spend(const QString &personalCode, qint64 cents)
{
    m_spent.insert(personalCode, m_spent.value(personalCode) + cents);
}

StebbyService *StebbyService::of(DevServer &server)
{
    if (auto *existing = server.findChild<StebbyService *>(QStringLiteral("stebby"), Qt::FindDirectChildrenOnly))
        return existing;
    return new StebbyService(server);
}

void StebbyService::setBalance(const QString &personalCode, qint64 cents)
{
    QMutexLocker lock(&m_mutex);
    // What was already spent is added because balanceOf subtracts it again. Setting 5000 after
    // 2000 were spent stores 7000, and the balance then reads 5000.
    m_balances.insert(personalCode, cents + m_spent.value(personalCode));
}

qint64 StebbyService::balance(const QString &personalCode) const
{
    QMutexLocker lock(&m_mutex);
    return balanceOf(personalCode);
}

void StebbyService::setUnitValue(const QString &code, qint64 cents)
{
    QMutexLocker lock(&m_mutex);
    m_unitValues.insert(code, cents);
}

// Stays in force for each confirmation until it is called again with false.
void StebbyService::setFailingConfirmations(bool fail, const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_failConfirmations = fail;
    m_confirmationError = message;
}

// A non-empty message refuses each calculation before anything else is checked; an empty one ends
// that.
void StebbyService::setFailingCalculations(const QString &message)
{
    QMutexLocker lock(&m_mutex);
    m_calculationError = message;
}

// Used up by the next calculation that passes the checks; a refused one leaves it waiting. An
// empty map means the usual computed answer.
void StebbyService::setNextCalculation(const QVariantMap &data)
{
    QMutexLocker lock(&m_mutex);
    m_nextCalculation = data;
}

QList<StebbyService::Purchase> StebbyService::purchases() const
{
    QMutexLocker lock(&m_mutex);
    return m_purchases.values();
}

QList<int> StebbyService::releases() const
{
    QMutexLocker lock(&m_mutex);
    return m_releases;
}

void installStebby(DevServer &server)
{
    DevServer *self = &server;
    StebbyService *service = StebbyService::of(server);

    // The key check names the clinic whose key the purchases of the session then use.
    const DevServer::Handler keyCheck = server.takeOver(Data::StebbyApiSetup);
    server.setHandler(Data::StebbyApiSetup, [service, keyCheck](ServerSession *session, const Data::Request &request) {
        {
            // The lock ends with this block, so the earlier handler runs without it.
            QMutexLocker lock(&service->m_mutex);
            service->m_clinicOfSession.insert(session->id(), request.parameter(QStringLiteral("clinicId")).toUInt());
        }
        if (keyCheck)
            keyCheck(session, request);
    }, DevServer::Access::reads() | server.accessOf(Data::StebbyApiSetup));

    server.setHandler(Data::StebbyPurchaseCalculation, [self, service](ServerSession *session, const Data::Request &request) {
        Data::Response answer = answerTo(request, Data::StatusFailed);
        uint clinicId = 0;
        QString refused;
        {
            // The lock is held only to copy two values and is taken again for the purchase. A
            // session that made no key check gets clinic 0.
            QMutexLocker lock(&service->m_mutex);
            clinicId = service->m_clinicOfSession.value(session->id());
            refused = service->m_calculationError;
        }
        const QString person = request.parameter(QStringLiteral("patientId")).toString();
        // The first reason found is the one answered: the message set by a test, then a missing
        // key, then a malformed personal code.
        if (refused.isEmpty() && clinicSecret(*self->store(), clinicId, QStringLiteral("stebbyApiKey")).isEmpty())
            refused = QStringLiteral("Kliinikul pole API võtit");
        if (refused.isEmpty() && (person.size() != 11 || !std::all_of(person.cbegin(), person.cend(), [](QChar c) { return c.isDigit(); })))
            refused = QStringLiteral("Isikukood on vigane");
        if (!refused.isEmpty()) {
            answer.setParameter(QStringLiteral("errorMsg"), refused);
            return self->answer(session, answer);
        }
        QMutexLocker lock(&service->m_mutex);
        qint64 asked = 0;
        for (const QVariant &entry : request.parameter(QStringLiteral("billsData")).toList()) {
            const QVariantMap line = entry.toMap();
            // A code without a value of its own counts 2000 cents a unit, and a negative amount
            // counts as 0.
            const qint64 unit = service->m_unitValues.value(line.value(QStringLiteral("code")).toString(), StebbyDemoUnitCents);
            asked += unit * qMax(0, line.value(QStringLiteral("amount")).toInt());
        }
        const qint64 balance = service->balanceOf(person);
        StebbyService::Purchase purchase;
        purchase.reference = int(service->m_nextReference.take());
        purchase.personalCode = person;
        // The purchase covers at most the balance. Two units at 2000 ask for 4000; with a balance
        // of 3000 the purchase is 3000, and the answer gives 30.0 available and 10.0 as the
        // difference. The balance is not reduced yet, so a second calculation can count on the
        // same money.
        purchase.cents = qMin(balance, asked);
        service->m_purchases.insert(purchase.reference, purchase);
        answer.setStatus(Data::StatusSuccess);
        if (!service->m_nextCalculation.isEmpty()) {
            QVariantMap given = service->m_nextCalculation;
            // The given values go out with the real reference, so the purchase just stored can
            // still be confirmed or released.
            given.insert(QStringLiteral("purchaseReferenceId"), purchase.reference);
            service->m_nextCalculation.clear();
            answer.setParameter(QStringLiteral("data"), given);
            return self->answer(session, answer);
        }
        answer.setParameter(QStringLiteral("data"),
                            QVariantMap{{QStringLiteral("totalAvailable"), double(purchase.cents) / 100.0},
                                        {QStringLiteral("totalDifference"), double(asked - purchase.cents) / 100.0},
                                        {QStringLiteral("purchaseReferenceId"), purchase.reference}});
        self->answer(session, answer);
    }, DevServer::Access::writes());

    server.setHandler(Data::StebbyPurchaseConfirmation, [self, service](ServerSession *session, const Data::Request &request) {
        const int reference = request.parameter(QStringLiteral("purchaseReferenceId")).toInt();
        QMutexLocker lock(&service->m_mutex);
        // The presence test is needed besides the state: a default Purchase is in the state
        // Calculated, so an unknown reference would look ready to confirm.
        if (!service->m_purchases.contains(reference)
            || service->m_purchases.value(reference).state != StebbyService::Purchase::Calculated)
            return self->answer(session, stebbyFailure(request, QStringLiteral("Tundmatu või juba kinnitatud ost")));
        StebbyService::Purchase found = service->m_purchases.value(reference);
        // Compared again because another purchase may have been confirmed since. Of two purchases
        // of 3000 calculated on a balance of 3000, the second is refused here and stays
        // Calculated.
        if (found.cents > service->balanceOf(found.personalCode))
            return self->answer(session, stebbyFailure(request, QStringLiteral("Stebby saldo ei ole piisav")));
        // Taken before the forced failure, whose answer names the id too. Such a failure uses up
        // the number but spends nothing and leaves the purchase Calculated.
        const int id = int(service->m_nextPurchaseId.take());
        const QVariantMap purchases{{QStringLiteral("purchases"), QVariantList{QVariantMap{{QStringLiteral("id"), id}}}}};
        if (service->m_failConfirmations) {
            Data::Response answer = stebbyFailure(request, service->m_confirmationError);
            if (service->m_confirmationError.isEmpty())
                answer.setData(QVariantMap());
            answer.setParameter(QStringLiteral("data"), purchases);
            return self->answer(session, answer);
        }
        found.state = StebbyService::Purchase::Confirmed;
        found.ids << id;
        // `found` is a copy, so the new state and id count only once it is put back. The state and
        // the spending change under the same lock.
        service->m_purchases.insert(reference, found);
        service->spend(found.personalCode, found.cents);
        Data::Response answer = answerTo(request);
        answer.setParameter(QStringLiteral("data"), purchases);
        self->answer(session, answer);
    }, DevServer::Access::writes());

    // A release gives back a purchase that was only calculated; a confirmed one stays spent.
    server.setHandler(Data::StebbyPurchase, [self, service](ServerSession *session, const Data::Request &request) {
        const int reference = request.parameter(QStringLiteral("purchaseReferenceId")).toInt();
        QMutexLocker lock(&service->m_mutex);
        // Each request is noted, including one for an unknown or confirmed purchase, and is
        // answered with success either way.
        service->m_releases << reference;
        StebbyService::Purchase purchase = service->m_purchases.value(reference);
        if (service->m_purchases.contains(reference) && purchase.state == StebbyService::Purchase::Calculated) {
            // A released purchase can no longer be confirmed. No balance is touched, since the
            // calculation had spent nothing.
            purchase.state = StebbyService::Purchase::Released;
            service->m_purchases.insert(reference, purchase);
        }
        self->answer(session, answerTo(request));
    }, DevServer::Access::writes());
}

void seedDemoStebby(DevServer &server)
{
    for (const Data::Clinic &clinic : demoClinics()) {
        // Clinics with id 1 or lower get neither key nor flag.
        if (clinic.id() <= 1)
            continue;
        // A key that is already stored is kept, while the flag is added either way, for clinic 2
        // as HP/2/isStebbyApiKeySet.
        if (clinicSecret(*server.store(), uint(clinic.id()), QStringLiteral("stebbyApiKey")).isEmpty())
            setClinicSecret(*server.store(), uint(clinic.id()), QStringLiteral("stebbyApiKey"), demoStebbyKey());
        addRunSetting(Data::Setting(Data::FirmLevel, QStringLiteral("HP/%1/isStebbyApiKeySet").arg(clinic.id()).toLatin1(), true));
    }
}
