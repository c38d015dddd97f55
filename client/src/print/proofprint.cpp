/*
 * Builds the form as a widget that is never shown, fills its labels from the record in the
 * variant, and has the widget renderer paint it through the inherited painter. The filling comes
 * first, so a painter that can't begin costs only the discarded form, which lives on the stack
 * until painting is over.
 */
#include "client/src/print/proofprint.h"

#include "client/src/cache/model.h"
#include "client/src/kit/widgetrenderer.h"
#include "data/records/proof.h"
#include "ui_proofprintout.h"

#include <QPrinter>

void ProofPrint::printData(QPrinter *printer, const QVariant &data)
{
    QWidget page;
    Ui::ProofPrintOut form;
    form.setupUi(&page);
    const Data::Proof proof = data.value<Data::Proof>();

    const QByteArray logoPath = Model::issuerClinic().logo();
    QPixmap logo;
    // A path that is empty or fails to load hides the label. The aspect ratio is kept, so a 1400
    // by 550 picture becomes 140 by 55.
    if (!logoPath.isEmpty() && logo.load(QString::fromUtf8(logoPath)))
        form.logo->setPixmap(logo.scaled(140, 110, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        form.logo->hide();

    form.companyName->setText(proof.m_companyName);
    form.companyRegNo->setText(utf8Text(proof.m_companyRegNo));
    form.companyAddress->setText(proof.m_companyAddress);
    form.companyPhone->setText(utf8Text(proof.m_companyPhone));
    form.proofOutput->setText(proof.m_output);
    // One arg call takes both names, so a "%2" inside the first name stays as it is.
    form.patient->setText(QStringLiteral("%1 %2").arg(proof.m_clientFirstName, proof.m_clientLastName));
    form.ssid->setText(utf8Text(proof.m_clientSSID));
    form.birthdate->setText(proof.m_clientDOB.toString(QStringLiteral("dd.MM.yyyy")));
    form.patientAddress->setText(proof.m_clientAddress);
    form.decision->setText(proof.m_decision);
    form.doctor->setText(proof.m_doctorName);
    form.date->setText(proof.m_date.toString(QStringLiteral("dd.MM.yyyy")));
    // Record texts are plain text, never markup.
    for (QLabel *label : page.findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);

    if (!m_painter.begin(printer))
        return;
    initPage(printer);
    m_painter.setRenderHint(QPainter::TextAntialiasing);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect rect = pageRect();
    // right() - left() is one less than the width: a page 800 wide gives a form 750 wide.
    page.resize(rect.right() - rect.left() - 49, rect.bottom() - rect.top() - 49);
    page.move(12, 12);
    WidgetRenderer renderer(&page);
    renderer.render(&m_painter);
    m_painter.end();
}
