#pragma once

// A stand-in for the application around the server link: keeps settings in memory, records
// what the link hands it, and answers warning boxes without showing them.

#include "client/src/link/linkhost.h"
#include "data/records/calendarroom.h"
#include "data/records/clinic.h"
#include "data/records/material.h"
#include "data/records/servermessage.h"
#include "data/records/user.h"
#include "data/stream/response.h"

#include <QMutex>
#include <QObject>

class FakeLoginWindow : public QObject
{
    Q_OBJECT

public:
    QList<QPair<QString, bool>> statuses;

public slots:
    void showStatus(const QString &text, bool error) { statuses.append({text, error}); }
};

class FakeHost : public QObject, public LinkHost
{
    Q_OBJECT

public:
    FakeHost();

    QObject *applicationObject() override { return this; }
    QObject *loginWindow() override { return &loginWindowObject; }
    void showLoginStatus(const QString &text, bool error) override { loginWindowObject.showStatus(text, error); }
    QHash<QString, QString> arguments() const override { return args; }
    QString language() const override { return QStringLiteral("et"); }
    Data::User user() const override;
    Data::Clinic clinic() const override;
    QDateTime currentDateTime() const override;
    int screenDpi() const override { return 96; }
    QVariant value(const QByteArray &key, int level, const QVariant &defaultValue) const override;
    void setValue(const QByteArray &key, int level, const QVariant &value) override;
    QVariantMap values(int level, const QString &key) const override;
    bool hasSetting(const QString &key) const override;
    QVariant setting(const QString &key, const QVariant &defaultValue = QVariant()) const override;
    void setSetting(const QString &key, const QVariant &value) override;
    void saveCalendarRoom(const Data::CalendarRoom &room) override;
    void applyPushedMaterial(const Data::Material &material) override;
    IdCardSigner *idCard() override { return card; }
    void warn(const QString &title, const QString &text) override;

    QHash<QString, QString> args;
    IdCardSigner *card = nullptr;
    FakeLoginWindow loginWindowObject;

    // What the link handed over, guarded: the link calls some of these from its thread.
    mutable QMutex mutex;
    QVariantMap settings;
    // Server-side settings, whatever the level.
    QHash<QByteArray, QVariant> serverValues;
    QList<QPair<QString, QString>> warnings;
    QList<Data::CalendarRoom> rooms;
    QList<Data::Material> materials;
    QList<Data::Response> settingAnswers;
    QList<Data::ServerMessage> serverMessages;
    QList<uint> clinicAnswers;
    // The server's time as the test fixes it; a ping's answer does not move a fixed time.
    QDateTime serverTime;
    // The time the last ping's answer carried, used while the test fixes none.
    QDateTime pingedTime;
    Data::User currentUser;
    Data::Clinic currentClinic;

public slots:
    void setUser(const Data::User &user) override;
    void setClinic(const Data::Clinic &clinic) override;
    void setClinic(uint id) override;
    void updateSettings(const Data::Response &response) override;
    void setDateTime(const QDateTime &dateTime) override;
    void processServerMessage(const Data::ServerMessage &message) override;
};
