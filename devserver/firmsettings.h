#pragma once

// The server-side settings users store (request 57): kept in the store over the demo ones the
// code tables hand out, sent with every settings list (70) and pushed as a new list to the other
// sessions a change concerns, so that an administrator's change reaches every workstation.
// Firm-wide and intermediate values are everyone's; a user's own values are that user's.

#include "data/records/setting.h"
#include "devserver/storedrecords.h"

#include <QMutex>
#include <QObject>

class DevServer;
class ServerSession;

class SettingBook : public QObject
{
    Q_OBJECT

public:
    static SettingBook *of(DevServer &server);

    // What a user is sent: the demo settings, then the stored firm-wide ones, then the user's own.
    Data::SettingList forUser(quint32 userId) const;
    // A firm-wide value as the firm has it now; invalid when it has none.
    QVariant firmValue(const QByteArray &key) const;
    void put(const Data::Setting &setting, quint32 userId);
    // Sends the settings list again to every other signed-in session the setting concerns.
    void pushChange(const Data::Setting &setting, const ServerSession *from);

private:
    explicit SettingBook(DevServer &server);

    DevServer *m_server;
    mutable QMutex m_mutex;
    // By level, owner (0 or the user) and key.
    StoredMap<QByteArray, Data::Setting> m_settings;
};
