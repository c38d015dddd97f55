#pragma once

#include "data/core/enumtexts.h"
#include "data/core/tojson.h"
#include "data/records/language.h"
#include "data/records/parameters.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Data {

class IpAccessData;

// One rule of IP-based access: for one user (by personal code, "*" for every user) the
// addresses from which work is allowed ("*" allows every address, none allows none) and the
// login methods the rule restricts.
class IpAccess : public ToJson
{
public:
    IpAccess();
    IpAccess(const IpAccess &other);
    IpAccess &operator=(const IpAccess &other);
    ~IpAccess() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    QString ssid() const;
    void setSsid(const QString &ssid);
    QStringList ipList() const;
    void setIpList(const QStringList &ipList);
    QSet<AuthMethod> methods() const;
    void setMethods(const QSet<AuthMethod> &methods);

    bool operator==(const IpAccess &other) const;
    bool operator!=(const IpAccess &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const IpAccess &);
    friend QDataStream &operator>>(QDataStream &, IpAccess &);
    QSharedDataPointer<IpAccessData> d;
};

QDataStream &operator<<(QDataStream &stream, const IpAccess &access);
QDataStream &operator>>(QDataStream &stream, IpAccess &access);

class IpAccessList : public QList<IpAccess>
{
public:
    using QList<IpAccess>::QList;
    IpAccessList() = default;
    IpAccessList(const QList<IpAccess> &list) : QList<IpAccess>(list) {}
};

class MassMessageData;

// A message sent to many patients at once: its text per language and the criteria
// ("target_..." parameters) that select the patients.
class MassMessage : public ToJson
{
public:
    MassMessage();
    MassMessage(const MassMessage &other);
    MassMessage &operator=(const MassMessage &other);
    ~MassMessage() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    int id() const override;

    LanguageMap text() const;
    void setText(Language language, const QString &text);
    // The creator's user id.
    quint32 cBy() const;
    QDateTime cTime() const;
    Parameters parameters() const;
    void setParameter(const QString &key, const QVariant &value);

    bool operator==(const MassMessage &other) const;
    bool operator!=(const MassMessage &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const MassMessage &);
    friend QDataStream &operator>>(QDataStream &, MassMessage &);
    QSharedDataPointer<MassMessageData> d;
};

QDataStream &operator<<(QDataStream &stream, const MassMessage &message);
QDataStream &operator>>(QDataStream &stream, MassMessage &message);

class MassMessageList : public QList<MassMessage>
{
public:
    using QList<MassMessage>::QList;
    MassMessageList() = default;
    MassMessageList(const QList<MassMessage> &list) : QList<MassMessage>(list) {}
};

class CitoBasketImportResult;
typedef QList<CitoBasketImportResult> CitoBasketImportResultList;

class CitoBasketImportResultData;

// The supplier's answer for one product put into the ordering basket: how much went into the
// basket and how much is left for a back order.
class CitoBasketImportResult : public ToJson
{
public:
    CitoBasketImportResult();
    CitoBasketImportResult(const CitoBasketImportResult &other);
    CitoBasketImportResult &operator=(const CitoBasketImportResult &other);
    ~CitoBasketImportResult() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;
    // The low 32 bits of the product number.
    int id() const override;

    qint64 productId() const;
    void setProductId(qint64 id);
    qint64 quantityAllowed() const;
    void setQuantityAllowed(qint64 quantity);
    qint64 quantityBasket() const;
    void setQuantityBasket(qint64 quantity);
    qint64 quantityBackOrder() const;
    void setQuantityBackOrder(qint64 quantity);
    // Carried on the stream only.
    QString productName() const;
    void setProductName(const QString &name);

    // True when any result leaves something for a back order.
    static bool hasBackOrder(const CitoBasketImportResultList &results);

    bool operator==(const CitoBasketImportResult &other) const;
    bool operator!=(const CitoBasketImportResult &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const CitoBasketImportResult &);
    friend QDataStream &operator>>(QDataStream &, CitoBasketImportResult &);
    QSharedDataPointer<CitoBasketImportResultData> d;
};

QDataStream &operator<<(QDataStream &stream, const CitoBasketImportResult &result);
QDataStream &operator>>(QDataStream &stream, CitoBasketImportResult &result);

} // namespace Data

Q_DECLARE_METATYPE(Data::IpAccess)
Q_DECLARE_METATYPE(Data::IpAccessList)
Q_DECLARE_METATYPE(Data::MassMessage)
Q_DECLARE_METATYPE(Data::MassMessageList)
Q_DECLARE_METATYPE(Data::CitoBasketImportResult)
Q_DECLARE_METATYPE(Data::CitoBasketImportResultList)
