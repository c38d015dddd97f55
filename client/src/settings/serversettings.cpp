/*
 * Keeps settings in three level tables, changes them locally at once and passes each change on
 * through a writer callback. A change the writer does not take waits in m_unsent, and
 * resendUnsent() moves it to m_resent once it goes out. update() rebuilds the tables from a server
 * list and lays both kinds of pending change over it.
 */
#include "client/src/settings/serversettings.h"

#include "data/stream/request.h"
#include "data/stream/requesttype.h"

namespace {

bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

QVariant settingMessage(const Data::Setting &setting, bool existed)
{
    Data::Request request(Data::SettingType, QString());
    request.setAction(existed ? Data::ChangeAction : Data::AddAction);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(setting));
    return request.toVariant();
}

} // namespace

ServerSettings::ServerSettings(Writer writer) : m_write(std::move(writer)) {}

QHash<QByteArray, QVariant> *ServerSettings::table(int level)
{
    return level >= 0 && level <= 2 ? &m_levels[level] : nullptr;
}

const QHash<QByteArray, QVariant> *ServerSettings::table(int level) const
{
    return level >= 0 && level <= 2 ? &m_levels[level] : nullptr;
}

QVariant ServerSettings::value(const QByteArray &key, int level, const QVariant &defaultValue) const
{
    if (level < 0 || level > 2)
        return defaultValue;
    // Walks down from the asked level. With a null at level 2, nothing at 1 and 15 at 0, asking at
    // 2 gives 15; levels above the asked one are not looked at.
    for (int l = level; l >= 0; --l) {
        const auto it = m_levels[l].constFind(key);
        if (it != m_levels[l].constEnd() && !isAbsent(*it))
            return *it;
    }
    return defaultValue;
}

bool ServerSettings::setValue(const QByteArray &key, const QVariant &value, int level)
{
    QHash<QByteArray, QVariant> *levelTable = table(level);
    if (!levelTable)
        return false;
    // Taken before the insert, which would make it always true; it decides between AddAction and
    // ChangeAction.
    const bool existed = levelTable->contains(key);
    if (levelTable->value(key) == value)
        return false;
    levelTable->insert(key, value);
    const Data::Setting setting(Data::SettingLevels(level), key, value);
    const bool sent = m_write && m_write(settingMessage(setting, existed));
    if (!sent) {
        // One waiting change per key and level: the latest.
        bool known = existed;
        // A key first set while offline has existed false, but a second change finds it in the
        // table. The first flag is carried over so that the server is still asked to add it.
        // Counting down keeps removeAt() from shifting entries not yet visited.
        for (int i = m_unsent.size() - 1; i >= 0; --i) {
            if (m_unsent.at(i).setting.key() == key && m_unsent.at(i).setting.level() == level) {
                known = m_unsent.at(i).existed;
                m_unsent.removeAt(i);
            }
        }
        m_unsent.append({setting, known});
    }
    return true;
}

void ServerSettings::update(const Data::Response &response)
{
    for (auto &levelTable : m_levels)
        levelTable.clear();
    const QVariant data = response.data();
    Data::SettingList list;
    if (data.canConvert<Data::SettingList>())
        list = data.value<Data::SettingList>();
    for (const Data::Setting &setting : qAsConst(list)) {
        if (QHash<QByteArray, QVariant> *levelTable = table(setting.level()))
            levelTable->insert(setting.key(), setting.value());
    }
    // Order decides what wins: resent changes cover the server's list, and those still unsent
    // cover both.
    for (const Data::Setting &setting : qAsConst(m_resent))
        m_levels[setting.level()].insert(setting.key(), setting.value());
    for (const Unsent &unsent : qAsConst(m_unsent))
        m_levels[unsent.setting.level()].insert(unsent.setting.key(), unsent.setting.value());
    m_resent.clear();
}

QVariantMap ServerSettings::valuesContaining(const QByteArray &text, int level) const
{
    const QHash<QByteArray, QVariant> &levelTable = (level == 0 || level == 1) ? m_levels[level] : m_levels[2];
    QVariantMap result;
    for (auto it = levelTable.constBegin(); it != levelTable.constEnd(); ++it) {
        if (!it.key().contains(text))
            continue;
        // A key is cut at its first NUL byte, so "ab\0cd" comes back as "ab", though the search
        // text is matched against the whole key.
        const int zero = it.key().indexOf('\0');
        result.insert(QString::fromLatin1(zero < 0 ? it.key() : it.key().left(zero)), it.value());
    }
    return result;
}

void ServerSettings::resendUnsent()
{
    QList<Unsent> still;
    for (const Unsent &unsent : qAsConst(m_unsent)) {
        if (m_write && m_write(settingMessage(unsent.setting, unsent.existed)))
            m_resent.append(unsent.setting);
        else
            still.append(unsent);
    }
    m_unsent = still;
}
