#pragma once

// A bill sent to its patient by e-mail: the message editor in a modal dialog with a sender of
// its own and the bill's PDF attached as "arve_<number>.pdf".

#include "client/src/bills/billhooks.h"

#include <QByteArray>
#include <QDialog>

namespace Data {
class Bill;
}

class SMSFormWidget;
class SmsHandler;

class BillMailDialog : public QDialog
{
    Q_OBJECT

public:
    BillMailDialog(const Data::Bill &bill, const QByteArray &pdf, QWidget *parent = nullptr);

    SMSFormWidget *editor() const { return m_editor; }
    SmsHandler *handler() const { return m_handler; }

    static QString attachmentName(const Data::Bill &bill);
    // Runs the dialog; a bill without its PDF is refused with a message.
    static void run(QWidget *parent, const Data::Bill &bill, const QByteArray &pdf);
    // The bill editor's e-mail: the form prepared with the editor's message, visit and bill; the
    // e-invoice the form prepares is told to `einvoice`; hidden, it is sent without a window.
    static void send(QWidget *parent, const BillMail &mail, const BillHooks::EinvoicePrepared &einvoice);

private:
    SMSFormWidget *m_editor;
    SmsHandler *m_handler;
};
