#pragma once

#include <QDateTime>
#include <QMap>
#include <QSharedDataPointer>
#include <QSslCertificate>
#include <QString>
#include <QVariant>

class CardDataPrivate;

// The state of one read ID card. Copies share one record until one of them changes it.
class CardData
{
public:
    enum Field {
        Surname = 1,
        FirstName = 2,
        FirstName2 = 3,
        Sex = 4,
        Citizenship = 5,
        BirthDate = 6,
        PersonalCode = 7,
        DocumentNumber = 8,
        ExpiryDate = 9,
        Email = 10,
    };

    CardData();
    CardData(const CardData &other);
    CardData &operator=(const CardData &other);
    ~CardData();

    // A value without any record (what stays after a card is removed).
    static CardData none();

    int kind() const;
    void setKind(int kind);
    QVariant field(int number) const;
    void setField(int number, const QVariant &value);
    QMap<int, QVariant> fields() const;
    QSslCertificate authCertificate() const;
    void setAuthCertificate(const QSslCertificate &certificate);
    QSslCertificate signCertificate() const;
    void setSignCertificate(const QSslCertificate &certificate);
    quint8 pinRetries(int pin) const;
    void setPinRetries(int pin, quint8 retries);
    QString atr() const;
    void setAtr(const QString &atr);

    QString surname() const;
    QString firstName() const;
    bool isNull() const;

private:
    QSharedDataPointer<CardDataPrivate> d;
};
