#pragma once

#include "idcard/carddata.h"
#include "idcard/idreader.h"
#include "idcard/pcsc.h"

#include <QMutex>
#include <QObject>
#include <QSsl>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <memory>

// The process-wide owner of the PC/SC context and of the card in a reader. Its thread polls
// the readers once a period, reads an inserted card and keeps its data; `sign` uses that card.
class IDManager : public QObject
{
    Q_OBJECT

public:
    enum ReaderEvent { ServiceUnavailable = 0, NoReader = 1, NoCard = 2, CardRead = 3, CardRemoved = 4 };
    Q_ENUM(ReaderEvent)

    // Over pcsc-lite; constructed on first use.
    static IDManager *instance();
    // The API must outlive the manager.
    explicit IDManager(Pcsc::Api *api, int periodMs = 1000);
    ~IDManager() override;

    bool establishContext();
    void start();
    void stop();
    CardData cardData() const;
    CardResponse sign(int pinType, int hashType, const QString &pin, const QByteArray &hash,
                      QSsl::KeyAlgorithm keyAlgorithm);
    QStringList listReaders();

    Pcsc::Api *pcscApi() const { return m_api; }
    const quintptr *contextHandle() const { return &m_context; }

public slots:
    void monitor();

signals:
    void readerEvent(IDManager::ReaderEvent event);

private:
    void clearKeptState();
    bool establishContextLocked();

    Pcsc::Api *m_api;
    const int m_period;
    quintptr m_context = 0;
    QStringList m_previousReaders;
    QString m_currentReader;
    CardData m_cardData;
    mutable QMutex m_mutex;
    QMutex m_sleepMutex;
    QWaitCondition m_wake;
    QThread m_thread;
};

Q_DECLARE_METATYPE(IDManager::ReaderEvent)
