#pragma once

// The stand-in's national health record behind request 94: a patient's documents of a date
// range (action 19, "digilugulist"; "documentType" "63" only the digital referrals), a document
// as an HTML page (action 20: "clinical_document" by "docOID", "teethstatuscard",
// "time_critical") and the save of a digital referral into the program (action 35), which it
// keeps and answers with the referral.

#include "data/records/directive.h"

#include <QList>
#include <QObject>

class DevServer;

class HealthRecord : public QObject
{
    Q_OBJECT

public:
    static HealthRecord *of(DevServer &server);

    // The referrals saved so far.
    QList<Data::Directive> saved;

private:
    explicit HealthRecord(DevServer &server);
};

// After installXtee.
void installHealthRecord(DevServer &server);
