/*
 * Keeps changed settings in a stored map and lays them over the built-in demo list whenever
 * settings are read. One book exists for each server, as its child object. A change is put() first
 * and pushed afterwards, because the pushed lists are read back from the store.
 */
#include "devserver/firmsettings.h"

#include "data/stream/requesttype.h"
#include "data/stream/response.h"
#include "devserver/codetables.h"
#include "devserver/server.h"

#include <QMutexLocker>

namespace {

quint32 settingOwner(const Data::Setting &setting, quint32 userId)
{
    return setting.level() == Data::UserLevel ? userId : 0;
}

// The owner's number ends with a slash, which forUser() relies on: a prefix ending in "/7/"
// matches user 7's slots but not those of user 70.
QByteArray settingSlot(const Data::Setting &setting, quint32 owner)
{
    return QByteArray::number(int(setting.level())) + '/' + QByteArray::number(owner) + '/' + setting.key();
}

} // namespace

SettingBook::SettingBook(DevServer &server) : QObject(&server), m_server(&server)
{
    setObjectName(QStringLiteral("settings"));
    m_settings.attach(server.store(), QStringLiteral("settings"));
}

SettingBook *SettingBook::of(DevServer &server)
{
    if (auto *existing = server.findChild<SettingBook *>(QStringLiteral("settings"), Qt::FindDirectChildrenOnly))
        return existing;
    return new SettingBook(server);
}

Data::SettingList SettingBook::forUser(quint32 userId) const
{
    Data::SettingList list = demoSettings();
    QMutexLocker lock(&m_mutex);
    const QByteArray ownSlots = QByteArray::number(int(Data::UserLevel)) + '/' + QByteArray::number(userId) + '/';
    Data::SettingList own;
    for (auto it = m_settings.cbegin(); it != m_settings.cend(); ++it) {
        if (it.value().level() != Data::UserLevel)
            list << it.value();
        else if (it.key().startsWith(ownSlots))
            own << it.value();
    }
    list << own;
    return list;
}

QVariant SettingBook::firmValue(const QByteArray &key) const
{
    {
        QMutexLocker lock(&m_mutex);
        // An empty key marks a slot that was not found. Testing the key and not the value lets a
        // stored setting with an invalid value still win over the demo one.
        const Data::Setting stored = m_settings.value(settingSlot(Data::Setting(Data::FirmLevel, key, QVariant()), 0));
        if (!stored.key().isEmpty())
            return stored.value();
    }
    QVariant found;
    // The loop runs to the end on purpose of order: among demo settings with the same key the last
    // one counts.
    for (const Data::Setting &setting : demoSettings()) {
        if (setting.level() == Data::FirmLevel && setting.key() == key)
            found = setting.value();
    }
    return found;
}

void SettingBook::put(const Data::Setting &setting, quint32 userId)
{
    QMutexLocker lock(&m_mutex);
    m_settings.insert(settingSlot(setting, settingOwner(setting, userId)), setting);
}

// Takes no lock itself, since forUser() locks the mutex for each list and a QMutex cannot be
// locked twice by one thread. A user-level change goes only to the author's other sessions.
void SettingBook::pushChange(const Data::Setting &setting, const ServerSession *from)
{
    const quint32 author = from->user().id();
    for (ServerSession *session : m_server->sessions()) {
        const quint32 user = session->user().id();
        if (session == from || user == 0 || (setting.level() == Data::UserLevel && user != author))
            continue;
        Data::Response list(Data::SettingListType, QVariant::fromValue(forUser(user)));
        list.setStatus(Data::StatusSuccess);
        session->send(list.toVariant());
    }
}
