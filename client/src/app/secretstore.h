#pragma once

#include <QHash>
#include <QString>

// Secrets of the workstation's user (the password of the automatic login), kept in the
// platform's protected storage and never in a settings file or a log.
class SecretStore
{
public:
    virtual ~SecretStore();
    // Empty when there is none or the storage cannot be reached.
    virtual QString read(const QString &key) = 0;
    virtual bool write(const QString &key, const QString &secret) = 0;
    virtual bool remove(const QString &key) = 0;
};

// The desktop's secret service through QtKeychain; every call waits for its answer.
class KeychainSecretStore : public SecretStore
{
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Zuvelo"));
    QString read(const QString &key) override;
    bool write(const QString &key, const QString &secret) override;
    bool remove(const QString &key) override;

private:
    QString m_service;
};

// Memory only: tests, and machines without a secret service.
class MemorySecretStore : public SecretStore
{
public:
    QString read(const QString &key) override { return m_secrets.value(key); }
    bool write(const QString &key, const QString &secret) override
    {
        m_secrets.insert(key, secret);
        return true;
    }
    bool remove(const QString &key) override
    {
        m_secrets.remove(key);
        return true;
    }

private:
    QHash<QString, QString> m_secrets;
};
