#pragma once

#include <QSettings>
#include <QString>

// The workstation's own settings, INI files under the organisation "Quorvalent". Every user
// makes a short-lived object, reads or writes, and drops it.

// Per user; its file name is the process-wide user-settings name (Zuvelo_ZUVELO unless the
// start-up argument "ini" names another).
class Settings : public QSettings
{
    Q_OBJECT

public:
    explicit Settings(QObject *parent = nullptr);
    // Writes what was changed; the file and its folder are the user's only.
    ~Settings() override;

    static QString settingsName();
    static void setSettingsName(const QString &name);
};

// Machine-wide; always Zuvelo_ZUVELO.
class SettingsSystem : public QSettings
{
    Q_OBJECT

public:
    explicit SettingsSystem(QObject *parent = nullptr);

    static QString settingsName();
};
