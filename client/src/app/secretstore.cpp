/*
 * Turns QtKeychain's asynchronous jobs into blocking calls: each method sets up a job for
 * m_service and its key and hands it to runJob.
 */
#include "client/src/app/secretstore.h"

#include <qt5keychain/keychain.h>

#include <QEventLoop>

SecretStore::~SecretStore() = default;

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

namespace {

// Runs a keychain job to its end; true on success.
bool runJob(QKeychain::Job *job)
{
    // The jobs live on the caller's stack, so they must not delete themselves; read also needs the
    // text after the end.
    job->setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job->start();
    // Clicks and keys wait, but timers and other events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job->error() == QKeychain::NoError;
}

} // namespace

QString KeychainSecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    return runJob(&job) ? job.textData() : QString();
}

bool KeychainSecretStore::write(const QString &key, const QString &secret)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(&job);
}

bool KeychainSecretStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    return runJob(&job);
}
