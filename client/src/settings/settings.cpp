/*
 * Binds QSettings to INI files, one per user and one for the machine, with a process-wide name
 * that picks the user's file.
 */
#include "client/src/settings/settings.h"

#include "data/core/enumtexts.h"
#include "data/core/ownerfiles.h"

namespace {

const char *const Organisation = "Quorvalent";

QString defaultName()
{
    return QStringLiteral("Zuvelo_") + Data::editionCode(0);
}

// QSettings takes the name when constructed, so a changed name reaches only objects made
// afterwards.
QString &userName()
{
    static QString name = defaultName();
    return name;
}

} // namespace

Settings::Settings(QObject *parent)
    : QSettings(QSettings::IniFormat, QSettings::UserScope, QLatin1String(Organisation), userName(), parent)
{
}

Settings::~Settings()
{
    // What a user keeps (his login's name, his choices) is his only; the file is written here.
    sync();
    // Comes after sync() because writing can create the file.
    OwnerFiles::restrict(fileName());
}

QString Settings::settingsName()
{
    return userName();
}

void Settings::setSettingsName(const QString &name)
{
    userName() = name.isEmpty() ? defaultName() : name;
}

SettingsSystem::SettingsSystem(QObject *parent)
    : QSettings(QSettings::IniFormat, QSettings::SystemScope, QLatin1String(Organisation), defaultName(), parent)
{
}

QString SettingsSystem::settingsName()
{
    return defaultName();
}
