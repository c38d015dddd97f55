// Printing, PDF and e-mail of the bill as the server holds it: the editor's unsaved values are
// never printed or sent.

#include "client/src/billeditor/billdialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/bills/billhooks.h"
#include "client/src/bills/billmessage.h"
#include "client/src/cache/model.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/patients/patientlistmodel.h"
#include "client/src/print/print.h"
#include "data/records/bill.h"
#include "data/records/setting.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"

namespace {

// Half a minute for the server to answer with the stored bill in mailBill. Without an answer in
// that time no bill is found and nothing is mailed.
constexpr int MailTimeoutMs = 30000;

} // namespace

void BillDialog::on_billPrint_clicked()
{
    printBill(Print::UserMode);
}

void BillDialog::on_billPDF_clicked()
{
    printBill(Print::PdfFile);
}

void BillDialog::printBill(int destination)
{
    buildAllPages();
    const BillHooks &hooks = BillHooks::installed();
    if (!hooks.printBill)
        return;
    // Shown only once the hook is known to exist, so the early return above leaves no overlay up.
    m_savingOverlay->setTitle(tr("Prindin..."));
    m_savingOverlay->show();
    hooks.printBill(this, m_bill, destination);
    m_savingOverlay->hide();
}

void BillDialog::on_billEmail_clicked()
{
    on_billEmail_clicked(false);
}

void BillDialog::on_billEmail_clicked(bool hiddenSend)
{
    // The empty address makes mailBill look one up from the patient, and -1 marks the mail as the
    // editor's own.
    mailBill(hiddenSend, QString(), -1);
}

void BillDialog::sendBillEmail(const QString &address, int templateId)
{
    // mailBill takes a negative template id for the editor's own e-mail, so -5 is lifted to 0 here
    // and the mail stays a background one.
    mailBill(true, address, qMax(0, templateId));
}

// `templateId` -1: the editor's own e-mail (the form shown unless hidden); otherwise a mail for
// another window, sent without the form.
void BillDialog::mailBill(bool hiddenSend, const QString &address, int templateId)
{
    buildAllPages();
    const bool background = templateId >= 0;
    const QString title = tr("E-posti saatmine");
    const BillHooks &hooks = BillHooks::installed();
    // Both hooks are needed: one draws the attachment, the other sends it. Only the window that
    // asked for a background mail is told they are absent.
    if (!hooks.emailBill || !hooks.billPdf) {
        if (background)
            Notifier::warning(this, title, tr("Arve e-postiga saatmine ei ole saadaval."));
        return;
    }
    const bool overlay = !hiddenSend && !background;
    if (overlay) {
        m_savingOverlay->setTitle(tr("Käivitan arve saatmist..."));
        m_savingOverlay->show();
    }
    // Each return below goes through this, so the overlay cannot stay up after a mail that was
    // given up.
    const auto done = [this] { m_savingOverlay->hide(); };
    Socket *link = Socket::instance();
    if (!link)
        return done();
    Data::Request request(Data::BillListType, QString());
    request.setParameter(QStringLiteral("billId"), uint(m_bill.billId()));
    request.setParameter(QStringLiteral("payments"), true);
    // An answer without a bill list converts to an empty list, so a failed call ends at the size
    // check below.
    const Data::BillList found = link->call(this, request, MailTimeoutMs).data().value<Data::BillList>();
    if (found.size() != 1 || found.first().payor() == Data::Bill::HealthInsuranceFundPayor)
        return done();
    Data::Bill stored = found.first();
    const QByteArray pdf = hooks.billPdf(stored);
    if (pdf.isEmpty()) {
        Notifier::warning(this, title, tr("Patsiendi andmete laadimisel tekkis viga!\nPalun sulgege arve ja koostage uuesti."));
        return done();
    }
    // The address is looked for in turn: the one given for a background mail, the visit's patient,
    // then the patient list by the bill's patient id.
    QString sendTo = background ? address : QString();
    if (sendTo.isEmpty())
        sendTo = m_appoint.appPat().email();
    if (sendTo.isEmpty() && Model::instance() && m_bill.patient().id() != 0)
        sendTo = Model::instance()->patientListModel()->patient(uint(m_bill.patient().id()), 2).email();
    // A background mail without an address is dropped silently; the editor's own goes on with the
    // address empty.
    if (background && sendTo.isEmpty())
        return done();

    Data::SMS message = BillMail::billMessage(stored, pdf, m_appoint.appPat().id(), sendTo.toUtf8());
    if (!background)
        message.setText(BillMail::attachedText());
    if (background)
        message.setTemplateId(quint32(templateId));

    BillMail mail;
    mail.message = message;
    mail.visit = m_appoint;
    mail.bill = m_bill;
    mail.offerSms = !background;
    mail.hidden = hiddenSend || background;
    // The callback may run after the editor is gone; the guarded pointer is null then, and neither
    // the editor nor the server is given the id.
    QPointer<BillDialog> self(this);
    BillHooks::EinvoicePrepared einvoice;
    if (!background) {
        // Mutable because the callback writes the id into its own copy of the stored bill, which
        // it then pushes.
        einvoice = [self, stored](const QByteArray &id) mutable {
            if (id.isEmpty())
                return;
            Data::StringMap parameters = stored.parameters();
            parameters.insert(QStringLiteral("einvoiceid"), QString::fromLatin1(id));
            stored.setParameters(parameters);
            if (self) {
                // The editor's bill carries it too, so that a later save keeps it.
                self->setBillParameter(QStringLiteral("einvoiceid"), QString::fromLatin1(id));
                BillChanges::push(self, Data::BillType, QVariant::fromValue(stored));
            }
        };
    }
    hooks.emailBill(this, mail, einvoice);
    done();
}
