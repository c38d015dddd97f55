/*
 * Opens the message form for mailing a bill, either as a dialog with a finished PDF attached or as
 * a window filled from a prepared mail. In both, the form holds the content, and an SmsHandler
 * working on it signals when the message has been sent, which closes the window. The second way
 * can also run without showing anything, and after a shown window it may report an accepted
 * e-invoice through a callback.
 */
#include "client/src/messaging/billmail.h"

#include "client/src/bills/billmessage.h"
#include "client/src/kit/notifier.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smshandler.h"
#include "client/src/patients/patientlistmodel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

BillMailDialog::BillMailDialog(const Data::Bill &bill, const QByteArray &pdf, QWidget *parent)
    : QDialog(parent), m_editor(new SMSFormWidget(this)), m_handler(new SmsHandler(m_editor, this))
{
    setWindowTitle(tr("Arve saatmine e-postiga"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editor);
    m_editor->setMessageKind(1, false, true);
    m_editor->setBill(bill);
    // The full record gives the address; setBill has just cached it.
    Data::Patient patient = bill.patient();
    // The bill's own patient remains the fallback: it is kept when there is no shared list, when
    // its id is 0 or when the lookup returns a record with id 0.
    if (PatientListModel *patients = PatientListModel::shared()) {
        const Data::Patient full = patient.id() != 0 ? patients->patient(uint(patient.id()), 2) : Data::Patient();
        if (full.id() != 0)
            patient = full;
    }
    m_handler->setPatient(patient);
    Data::SMSAttachment file;
    file.setName(attachmentName(bill));
    file.setMimeType(QStringLiteral("application/pdf"));
    file.setData(pdf);
    m_editor->addAttachment(file);
    connect(m_handler, &SmsHandler::messageSent, this, &QDialog::accept);
    resize(757, 700);
}

QString BillMailDialog::attachmentName(const Data::Bill &bill)
{
    // Bill number 1024 gives arve_1024.pdf.
    return QStringLiteral("arve_%1.pdf").arg(QString::fromUtf8(bill.billNo()));
}

void BillMailDialog::run(QWidget *parent, const Data::Bill &bill, const QByteArray &pdf)
{
    // Checked before the dialog is built, so a mail with an empty attachment is never offered.
    if (pdf.isEmpty()) {
        Notifier::warning(parent, tr("E-posti saatmine"), tr("Arve PDF-faili ei õnnestunud koostada."));
        return;
    }
    BillMailDialog dialog(bill, pdf, parent);
    dialog.exec();
}

void BillMailDialog::send(QWidget *parent, const BillMail &mail, const BillHooks::EinvoicePrepared &einvoice)
{
    QDialog window;
    window.setWindowTitle(tr("Arve saatmine e-postiga"));
    auto *layout = new QHBoxLayout(&window);
    auto *form = new SMSFormWidget(&window);
    layout->addWidget(form);
    // The sender outlives the window: it removes itself once the message went.
    auto *handler = new SmsHandler(form, parent);
    form->setMessageKind(1, mail.offerSms, false);
    // Both branches set the same three values in a different order: the message goes in first when
    // SMS is offered and last when it is not. Don't merge them without checking what each setter
    // overwrites in the form.
    if (mail.offerSms) {
        form->setSMS(mail.message);
        form->setAppoint(mail.visit);
        form->setBill(mail.bill);
    } else {
        form->setAppoint(mail.visit);
        form->setBill(mail.bill);
        form->setSMS(mail.message);
    }
    // Nothing is shown here: the form prepares its messages, and the window and form are destroyed
    // on return. The e-invoice callback is not called on this path.
    if (mail.hidden) {
        form->prepareMessages();
        return;
    }
    connect(handler, &SmsHandler::messageSent, &window, &QDialog::close);
    window.setWindowModality(Qt::ApplicationModal);
    window.resize(757, 700);
    window.exec();
    // An e-invoice exists only once the operator has accepted it, while the window was open.
    if (einvoice) {
        // The form is still alive after exec, since the window is a local, so its result can be
        // read now. The callback runs only if a message was prepared, has type 3 and carries a
        // sender; closing the window without one reports nothing.
        const QPair<bool, Data::SMS> prepared = form->preparedMessage(3);
        if (prepared.first && prepared.second.type() == 3 && !prepared.second.from().isEmpty())
            einvoice(prepared.second.from());
    }
}
