#pragma once

// The documents the practice server exchanges with the national e-health system: a demo
// exchange log of the firm's visit documents and referrals by state (not confirmed, being
// forwarded, forwarded, failed), listed as four CSV texts (128), the log of single exchanges
// (137, one with its content 136), an exchange's record (60 "xteeRec") and the X-tee actions
// on them (94: 14, 24 and 32 confirm, 20 gives an incoming document as HTML, 47 resets an
// exchange and sends it again). A level-2 user sees only his own documents; only a manager resets.
// What clients confirm or reset is kept in the server's store; the demo log goes into a new
// store once.

#include "data/records/etervis.h"
#include "devserver/storedrecords.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

class DevServer;

class EtervisBook : public QObject
{
    Q_OBJECT

public:
    struct Document
    {
        int state = 0;        // 0 not confirmed, 1 being forwarded, 2 forwarded, 3 failed
        QDate date;
        quint32 clinic = 0;
        quint32 doctor = 0;
        quint32 patient = 0;
        QStringList keys;     // "patient|visit|document|clinic|kind"
        QString title;
        int exchange = 0;     // the exchange record's id, 0 before forwarding
        QString error;
    };

    static EtervisBook *of(DevServer &server);

    // In the order the log lists them.
    QList<Document> documents() const { return m_documents.values(); }
    // Puts `document` in place of the one at `index` of documents().
    void setDocument(int index, const Document &document);
    // By id.
    QList<Data::EtervisRow> exchanges() const { return m_exchanges.values(); }
    // A key the national service refuses.
    QString refusedKey;
    // Keys confirmed, in order.
    QStringList confirmed() const { return m_confirmed.values(); }
    // Exchange ids reset, in order.
    QList<int> resets() const { return m_resets.values(); }

    // The demo log around this day, when the store has none yet.
    void seedOnce(const QDate &today);

    // A client's confirmation of `key` in the document at `index`; when it was the document's
    // last key, the document goes to forwarding with `row` as its exchange (given the next id).
    void confirm(int index, const QString &key, Data::EtervisRow row);
    // Exchange `id` sent again at `when`.
    void reset(int id, const QDateTime &when);

private:
    explicit EtervisBook(DevServer &server);

    DevServer &m_server;
    bool m_newStore = false;
    // By their place in the log.
    StoredMap<int, Document> m_documents;
    StoredMap<int, Data::EtervisRow> m_exchanges;
    // By their order.
    StoredMap<int, QString> m_confirmed;
    StoredMap<int, int> m_resets;
};

QDataStream &operator<<(QDataStream &stream, const EtervisBook::Document &document);
QDataStream &operator>>(QDataStream &stream, EtervisBook::Document &document);

// After installXtee and installHealthRecord: action 20 without "documentId" and action 32
// without "id" stay with the earlier answers.
void installEtervis(DevServer &server);
