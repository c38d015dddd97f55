/*
 * Keeps what the link reads and reports in plain members, each access made under one mutex because
 * the link's thread and the test's may meet here. Getters return copies of what was stored, while
 * most reports are appended to lists in order of arrival for a test to inspect. The mutex is not
 * recursive, so a method here must not call another locking one while it holds the lock.
 */
#include "tests/support/fakehost.h"

FakeHost::FakeHost() = default;

Data::User FakeHost::user() const
{
    // The returned copy is made before the lock is released, so the caller's value cannot change
    // under it.
    QMutexLocker lock(&mutex);
    return currentUser;
}

Data::Clinic FakeHost::clinic() const
{
    QMutexLocker lock(&mutex);
    return currentClinic;
}

QDateTime FakeHost::currentDateTime() const
{
    QMutexLocker lock(&mutex);
    // With no valid server time set, the machine's own clock answers.
    return serverTime.isValid() ? serverTime : QDateTime::currentDateTime();
}

QVariant FakeHost::value(const QByteArray &key, int, const QVariant &defaultValue) const
{
    QMutexLocker lock(&mutex);
    return serverValues.value(key, defaultValue);
}

// Writes are dropped, so value() goes on answering from what serverValues holds.
void FakeHost::setValue(const QByteArray &, int, const QVariant &) {}

QVariantMap FakeHost::values(int, const QString &) const
{
    return {};
}

bool FakeHost::hasSetting(const QString &key) const
{
    QMutexLocker lock(&mutex);
    return settings.contains(key);
}

QVariant FakeHost::setting(const QString &key, const QVariant &defaultValue) const
{
    QMutexLocker lock(&mutex);
    return settings.value(key, defaultValue);
}

void FakeHost::setSetting(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&mutex);
    settings.insert(key, value);
}

void FakeHost::saveCalendarRoom(const Data::CalendarRoom &room)
{
    QMutexLocker lock(&mutex);
    rooms.append(room);
}

void FakeHost::applyPushedMaterial(const Data::Material &material)
{
    QMutexLocker lock(&mutex);
    materials.append(material);
}

void FakeHost::warn(const QString &title, const QString &text)
{
    QMutexLocker lock(&mutex);
    warnings.append({title, text});
}

void FakeHost::setUser(const Data::User &user)
{
    QMutexLocker lock(&mutex);
    currentUser = user;
}

void FakeHost::setClinic(const Data::Clinic &clinic)
{
    QMutexLocker lock(&mutex);
    currentClinic = clinic;
}

void FakeHost::setClinic(uint id)
{
    // Only the id is recorded; clinic() still returns the earlier record.
    QMutexLocker lock(&mutex);
    clinicAnswers.append(id);
}

void FakeHost::updateSettings(const Data::Response &response)
{
    QMutexLocker lock(&mutex);
    settingAnswers.append(response);
}

void FakeHost::setDateTime(const QDateTime &dateTime)
{
    QMutexLocker lock(&mutex);
    // A time the test set stays until the test clears it: a keep-alive's answer that happens to
    // arrive in the middle of a check would otherwise put the stand-in's clock back.
    if (serverTime.isValid() && serverTime != m_linkTime)
        return;
    // Both are set together, so they differ later only once serverTime is written from elsewhere.
    serverTime = dateTime;
    m_linkTime = dateTime;
}

void FakeHost::processServerMessage(const Data::ServerMessage &message)
{
    QMutexLocker lock(&mutex);
    serverMessages.append(message);
}
