#pragma once

#include "data/stream/request.h"

#include <QVariantList>

namespace Data {

// The values of Response::status.
enum RequestStatus {
    StatusNotSet = 0,
    StatusLocked = 2,   // the record is locked by another user
    StatusFailed = 3,   // failed or timed out; the only status the client sets itself
    StatusSuccess = 4,
    StatusRedirect = 5, // login answers only: "host" and "port" name the server to use
};

class ResponseData;

// An answer of the practice server, or a record pushed by either side: the request's header,
// the payload (data), a status and further records.
class Response : public ToJson
{
public:
    explicit Response(const QString &function = QString());
    Response(int type, const QString &function = QString());
    Response(int type, const QVariant &data, const QString &function = QString());
    // A local answer to a request: its header and parameters, status 0, no data.
    explicit Response(const Request &request);
    // Shares the response a variant holds; anything else gives a default response.
    explicit Response(const QVariant &variant);
    Response(const Response &other);
    Response &operator=(const Response &other);
    ~Response() override;

    bool fromJson(const QJsonValue &value) override;
    QJsonValue toJson(int flags = PlainJson) const override;

    int type() const;
    void setType(int type);
    QDateTime timestamp() const;
    void setTimestamp(const QDateTime &timestamp);
    QByteArray hash() const;
    void setHash(const QByteArray &hash);
    int action() const;
    void setAction(int action);
    QVariant parameter(const QString &key) const;
    void setParameter(const QString &key, const QVariant &value);
    QVariantMap parameters() const;
    void setParameters(const QVariantMap &parameters);
    QVariant data() const;
    void setData(const QVariant &data);
    int status() const;
    void setStatus(int status);
    QVariantList additionalObjects() const;
    void setAdditionalObjects(const QVariantList &objects);

    // Answers and pushes about record locks: actions 1 to 5.
    bool isLockAnswer() const;

    QVariant toVariant() const;

    bool operator==(const Response &other) const;
    bool operator!=(const Response &other) const { return !(*this == other); }

private:
    friend QDataStream &operator<<(QDataStream &, const Response &);
    friend QDataStream &operator>>(QDataStream &, Response &);
    QSharedDataPointer<ResponseData> d;
};

QDataStream &operator<<(QDataStream &stream, const Response &response);
QDataStream &operator>>(QDataStream &stream, Response &response);

extern const int ResponseMetaTypeId;

} // namespace Data

Q_DECLARE_METATYPE(Data::Response)
