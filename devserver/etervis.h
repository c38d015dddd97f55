#pragma once

// The documents the practice server exchanges with the national e-health system: a demo
// exchange log of the firm's visit documents and referrals by state (not confirmed, being
// forwarded, forwarded, failed), listed as four CSV texts (128), the log of single exchanges
// (137, one with its content 136), an exchange's record (60 "xteeRec") and the X-tee actions
// on them (94: 14, 24 and 32 confirm, 20 gives an incoming document as HTML, 47 resets an
// exchange and sends it again). A level-2 user sees only his own documents; only 0x4 resets.

#include "data/records/etervis.h"

#include <QDate>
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

    QList<Document> documents;
    QList<Data::EtervisRow> exchanges;
    // A key the national service refuses.
    QString refusedKey;
    // Keys confirmed, in order.
    QStringList confirmed;
    // Exchange ids reset.
    QList<int> resets;

    // The demo log around this day.
    void seed(const QDate &today);

private:
    explicit EtervisBook(DevServer &server);
};

// After installXtee and installHealthRecord: action 20 without "documentId" and action 32
// without "id" stay with the earlier answers.
void installEtervis(DevServer &server);
