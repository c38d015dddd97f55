#pragma once

#include "data/core/tojson.h"

#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

namespace Data {

class RequestData;

// What the client asks of the practice server: a request type, an action, an id (the hash)
// that the answer carries back, named parameters and a time stamp.
class Request : public ToJson
{
public:
    explicit Request(const QString &function = QString());
    Request(int type, const QString &function = QString());
    Request(int type, const QVariant &data, const QString &function = QString());
    Request(int type, int action, const QVariant &data, const QString &function = QString());
    Request(const Request &other);
    Request &operator=(const Request &other);
    ~Request() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    int action() const;
    void setAction(int action);
    QByteArray hash() const;
    void setHash(const QByteArray &hash);
    QVariant parameter(const QString &key) const;
    void setParameter(const QString &key, const QVariant &value);
    // Filters: stores the text unless it is empty or "0", in which case the key goes.
    void setParameter(const QString &key, const QString &text);
    void setParameter(const QString &key, const char *text) = delete;
    QVariantMap parameters() const;
    void setParameters(const QVariantMap &parameters);
    QDateTime timestamp() const;
    void setTimestamp(const QDateTime &timestamp);
    int type() const;
    void setType(int type);

    QVariant toVariant() const;

    // A fresh request id: 16 bytes from the system's random source.
    static QByteArray generateHash();

    bool operator==(const Request &other) const;
    bool operator!=(const Request &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Request &);
    friend QDataStream &operator>>(QDataStream &, Request &);
    QSharedDataPointer<RequestData> d;
};

QDataStream &operator<<(QDataStream &stream, const Request &request);
QDataStream &operator>>(QDataStream &stream, Request &request);

// Kept from the registration before main; the link compares received variants with it.
extern const int RequestMetaTypeId;

} // namespace Data

Q_DECLARE_METATYPE(Data::Request)
