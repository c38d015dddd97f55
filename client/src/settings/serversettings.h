#pragma once

#include "data/records/setting.h"
#include "data/stream/response.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// The server-side settings of the session in three tables by level. A lookup at a level falls
// back to the lower levels; a change goes to the server as request 57. A change that could not
// be sent (link down) is kept and sent when the session is back, so it is not lost.
class ServerSettings
{
public:
    // Sends one message without waiting; false when the link was down and nothing went out.
    using Writer = std::function<bool(const QVariant &message)>;

    explicit ServerSettings(Writer writer = Writer());

    void setWriter(Writer writer) { m_write = std::move(writer); }
    bool hasWriter() const { return bool(m_write); }

    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue = QVariant()) const;
    // True when the stored value changed (and a change went, or waits, for the server).
    bool setValue(const QByteArray &key, const QVariant &value, int level);
    // The answer to request 70: replaces all three tables.
    void update(const Data::Response &response);
    QVariantMap valuesContaining(const QByteArray &text, int level) const;

    // The session is back: sends the changes that could not be sent. They are applied again
    // on top of the next settings list, which may have been asked for before they arrived.
    void resendUnsent();
    int unsentCount() const { return m_unsent.size(); }

private:
    QHash<QByteArray, QVariant> *table(int level);
    const QHash<QByteArray, QVariant> *table(int level) const;

    QHash<QByteArray, QVariant> m_levels[3];
    Writer m_write;
    struct Unsent
    {
        Data::Setting setting;
        bool existed;
    };
    QList<Unsent> m_unsent;
    QList<Data::Setting> m_resent;
};
