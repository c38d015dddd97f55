#pragma once

// The Health Insurance Fund's unsigned person queries, relayed by the practice server as
// request 94: whether a person is insured today and the person's dental benefit rate; and the
// terminology value sets (request 238).

#include "data/stream/request.h"
#include "data/stream/response.h"

#include <QJsonObject>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace Xtee {

// A request 94 for one national operation: "action", the issuing clinic as "clinic2", "list"
// and the operation's "map".
Data::Request makeRequest(int action, const QString &list, const QVariantMap &map);

// The insured-status query of one person, sent at construction; the answer is handed on as it
// came, whatever its status. An empty code sends nothing and never answers.
class Injured : public QObject
{
    Q_OBJECT

public:
    static constexpr int Action = 37;

    Injured(const QString &ssid, QObject *parent);

signals:
    void receivedResponse(Data::Response resp);
};

// The dental-treatment benefit rate; the last person's answer is kept, so asking again for the
// same person answers at once and sends nothing.
class HKHyvitis : public QObject
{
    Q_OBJECT

public:
    static constexpr int Action = 33;

    explicit HKHyvitis(QObject *parent = nullptr);

    // The answer may come before this returns.
    void query(const QString &ssid);
    // The rate code in a Fund answer; empty when it gives none (a fault, no right, no rate,
    // no readable document).
    static QString rateOf(const Data::Response &resp);

signals:
    void receivedResponse(QString ssid, QString m22r);

private:
    void received(const QString &ssid, const Data::Response &resp);

    QString m_ssid;
    QString m_rate;
};

} // namespace Xtee

// A terminology value set of the practice server, waited for.
class Termx : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 5000;

    explicit Termx(QObject *parent = nullptr);

    // False when the answer failed or did not come in time; `values` is then empty.
    bool valueSet(QVariantList &values, const QString &system, const QString &version);
    // The answer's object: its "data" array holds entries {"system", "definition", "display"};
    // a failure leaves "error" {"code", "errorMsg"}, or nothing after a time-out.
    bool fetchValueSet(QJsonObject &result, const QString &system, const QString &version);
};

// An answer's data as the JSON object the e-health services send: a map, or JSON text; an empty
// object for anything else.
QJsonObject responseObject(const Data::Response &response);
