/*
 * Holds what was read from a card in a reference-counted data block that may also be absent.
 * Getters answer defaults when the block is absent, and setters create it first, so an object from
 * none() can still be filled. Names are read through the numbered fields, and isNull() judges by
 * content rather than by whether a block exists.
 */
#include "idcard/carddata.h"

#include <optional>

class CardDataPrivate : public QSharedData
{
public:
    int kind = -1;
    QMap<int, QVariant> fields;
    // Even an empty certificate loads the TLS library: one is made only when the card gives it.
    std::optional<QSslCertificate> authCertificate;
    std::optional<QSslCertificate> signCertificate;
    QMap<int, quint8> pinRetries;
    QString atr;
};

CardData::CardData() : d(new CardDataPrivate) {}
CardData::CardData(const CardData &other) = default;
CardData &CardData::operator=(const CardData &other) = default;
CardData::~CardData() = default;

CardData CardData::none()
{
    CardData data;
    // Drops the block the default constructor has just allocated.
    data.d = nullptr;
    return data;
}

int CardData::kind() const { return d ? d->kind : -1; }
void CardData::setKind(int kind)
{
    if (!d)
        d = new CardDataPrivate;
    d->kind = kind;
}

QVariant CardData::field(int number) const { return d ? d->fields.value(number) : QVariant(); }
void CardData::setField(int number, const QVariant &value)
{
    if (!d)
        d = new CardDataPrivate;
    d->fields.insert(number, value);
}
QMap<int, QVariant> CardData::fields() const { return d ? d->fields : QMap<int, QVariant>(); }

QSslCertificate CardData::authCertificate() const
{
    return d && d->authCertificate ? *d->authCertificate : QSslCertificate();
}
void CardData::setAuthCertificate(const QSslCertificate &certificate)
{
    if (!d)
        d = new CardDataPrivate;
    d->authCertificate = certificate;
}

QSslCertificate CardData::signCertificate() const
{
    return d && d->signCertificate ? *d->signCertificate : QSslCertificate();
}
void CardData::setSignCertificate(const QSslCertificate &certificate)
{
    if (!d)
        d = new CardDataPrivate;
    d->signCertificate = certificate;
}

// 0 also stands for a PIN with no recorded count, so callers cannot tell it from a recorded 0.
quint8 CardData::pinRetries(int pin) const { return d ? d->pinRetries.value(pin, 0) : 0; }
void CardData::setPinRetries(int pin, quint8 retries)
{
    if (!d)
        d = new CardDataPrivate;
    d->pinRetries.insert(pin, retries);
}

QString CardData::atr() const { return d ? d->atr : QString(); }
void CardData::setAtr(const QString &atr)
{
    if (!d)
        d = new CardDataPrivate;
    d->atr = atr;
}

QString CardData::surname() const { return field(Surname).toString(); }
QString CardData::firstName() const { return field(FirstName).toString(); }

// Kind, PIN retries and ATR do not count: after none() and setKind(2) a block exists, yet this
// stays true. One setField() call makes it false, even with an invalid value, while storing a null
// certificate does not.
bool CardData::isNull() const
{
    return !d
        || (d->fields.isEmpty() && (!d->authCertificate || d->authCertificate->isNull())
            && (!d->signCertificate || d->signCertificate->isNull()));
}
