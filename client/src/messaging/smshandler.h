#pragma once

// Sends what a message editor hands out: on every msgInfoReady() it takes the prepared SMS and
// e-mail, completes them with the patient, the visit and the sender name and queues each on the
// practice server (request 63), which delivers them. Paired with one editor for its whole life.

#include "data/records/appoint.h"
#include "data/records/patient.h"
#include "data/records/sms.h"

#include <QObject>

class SMSFormWidget;

class SmsHandler : public QObject
{
    Q_OBJECT

public:
    SmsHandler(SMSFormWidget *editor, QObject *parent);

    void setAppoint(const Data::Appoint &appoint);
    // Also fills the editor's recipient number (cell, else a mobile work or home phone) and e-mail.
    void setPatient(const Data::Patient &patient);
    Data::Patient patient() const { return m_patient; }
    Data::Appoint appoint() const { return m_appoint; }

    // The one mobile-number rule of the editor.
    static bool isEstonianMobile(const QString &number);
    // The number a patient's messages go to: cell, else a mobile work phone, else a mobile home
    // phone; empty without one.
    static QString recipientNumber(const Data::Patient &patient);
    // Queues one message and waits at most 30 s: empty on success, else the result's text.
    static QString send(const Data::SMS &message);

public slots:
    // True when no message failed.
    bool processMessages();

signals:
    void messageSent();

private:
    Data::SMS prepare(const Data::SMS &message) const;
    QString senderName() const;

    SMSFormWidget *m_editor;
    Data::Appoint m_appoint;
    Data::Patient m_patient;
};
