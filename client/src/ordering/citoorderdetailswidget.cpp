/*
 * Shows one order's document header from the context's cache and offers to sign it or to copy its
 * products into the basket. setContext() has to come first, then setDocumentId(), which fills the
 * panel and remembers the id that both buttons work on. After signing, the changed header is
 * written back to the cache and the panel is filled from it again.
 */
#include "client/src/ordering/citoorderdetailswidget.h"
#include "client/src/ordering/citotexts.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/questions.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/ordering/citocontext.h"
#include "client/src/ordering/citosigndialog.h"
#include "client/src/ordering/materialsbasketimportdialog.h"
#include "ui_citoorderdetails.h"

namespace {
// Stands in for the modal signing dialog when set; its return value counts as acceptance.
std::function<bool(CitoSignDialog *)> &signHook()
{
    static std::function<bool(CitoSignDialog *)> hook;
    return hook;
}

QString sumText(float sum)
{
    // Two decimals with a point whatever the locale: 12.5 becomes "12.50".
    return QString::number(double(sum), 'f', 2);
}
} // namespace

CitoOrderDetailsWidget::CitoOrderDetailsWidget(QWidget *parent) : QWidget(parent), ui(new Ui::CitoOrderDetails)
{
    Q_INIT_RESOURCE(ordering);
    initKitResources();
    ui->setupUi(this);
    ui->info->hide();
}

CitoOrderDetailsWidget::~CitoOrderDetailsWidget()
{
    delete ui;
}

void CitoOrderDetailsWidget::setSignHook(const std::function<bool(CitoSignDialog *)> &hook)
{
    signHook() = hook;
}

void CitoOrderDetailsWidget::setContext(CitoContext *context)
{
    m_context = context;
    ui->info->hide();
}

void CitoOrderDetailsWidget::setDocumentId(const QString &id)
{
    if (!m_context)
        return;
    // The cache answers at once; the panel never waits for the header.
    const Future<Data::Cito::DocumentHeader> cached = m_context->documentHeader(id);
    const Data::Cito::DocumentHeader header =
        cached.isFinished() && !cached.isCanceled() && cached.resultCount() > 0 ? cached.result() : Data::Cito::DocumentHeader();
    // A header that is not cached comes back as an empty record; the panel and m_documentId then
    // stay as they were.
    if (header.id().isEmpty())
        return;
    ui->info->show();
    ui->number->setText(header.number());
    ui->date->setText(CitoTexts::date(header.date()));
    ui->sum->setText(sumText(header.sum()));
    ui->vatSum->setText(sumText(header.vatSum()));
    ui->totalSum->setText(sumText(header.totalSum()));
    ui->paymentDate->setText(CitoTexts::date(header.paymentDate()));
    ui->pdfSigned->setText(header.isSigned() ? tr("jah") : tr("ei"));
    // Signing concerns the PDF, so without one the signed state and the button are hidden. With a
    // PDF, an unsigned order shows "ei" and the button, a signed one "jah" and no button.
    const bool hasPdf = !header.pdfContent().isEmpty();
    ui->pdfSigned->setVisible(hasPdf);
    ui->pdfSignedLabel->setVisible(hasPdf);
    ui->signButton->setVisible(hasPdf && !header.isSigned());
    ui->stack->setCurrentWidget(header.isDrugOrder() ? ui->pageDrugs : ui->pageDefault);
    // Stored only once the fields are filled, so the buttons do not act on an id whose header was
    // not found.
    m_documentId = id;
}

// setupUi() connects this slot by its name, so renaming the button or the slot alone would break
// the click.
void CitoOrderDetailsWidget::on_signButton_clicked()
{
    if (!m_context || m_documentId.isEmpty())
        return;
    CitoSignDialog dialog(m_context, parentWidget());
    dialog.loadDocument(m_documentId);
    const bool accepted = signHook() ? signHook()(&dialog) : dialog.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    ToastWidget::showMessage(window(), tr("Tellimus allkirjastatud!"), 5000);
    const Future<Data::Cito::DocumentHeader> cached = m_context->documentHeader(m_documentId);
    Data::Cito::DocumentHeader header = cached.resultCount() > 0 ? cached.result() : Data::Cito::DocumentHeader();
    if (header.id().isEmpty())
        return;
    // The header is a copy, so the change has no effect on the cache until it is stored there.
    // Only then does setDocumentId() read the signed state, show "jah" and hide the button.
    header.setSigned(true);
    m_context->cacheDocumentHeader(header);
    setDocumentId(m_documentId);
}

void CitoOrderDetailsWidget::on_basketButton_clicked()
{
    if (!m_context || m_documentId.isEmpty())
        return;
    // Any answer other than Yes leaves the basket alone.
    if (Questions::ask(parentWidget(), QString(), tr("Kas soovid valitud tellimuses sisalduvad tooted lisada ostukorvi?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        != QMessageBox::Yes)
        return;
    // show() returns at once, so the dialog must outlive this method and is created on the heap,
    // unlike the signing dialog, which runs to its end here.
    auto *dialog = new MaterialsBasketImportDialog(m_context, window());
    dialog->importOrder(m_documentId);
    dialog->show();
}
