/*
 * Shows one stored message and fetches its attachments on request. The constructor fills the
 * e-mail or the SMS group by the message's type and turns each attachment into a link. A click
 * sends a numbered request through loadAttachment, and only the answer still awaited reaches
 * displayAttachment. That method writes the content under a file name not yet taken, then opens
 * the file if it is a known document type, or else tells the user where it was saved.
 */
#include "client/src/messaging/smsviewdialog.h"

#include "client/src/cache/model.h"
#include "client/src/kit/clickablelabel.h"
#include "client/src/kit/loadingoverlay.h"
#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smsmodel.h"
#include "data/core/textutil.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "ui_smsviewdialog.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

QString bytesText(const QByteArray &bytes)
{
    // The text ends at the first zero byte; a QString could carry the zeros along into the field.
    // Without one, indexOf gives -1 and all bytes are used.
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero >= 0 ? bytes.left(zero) : bytes);
}

} // namespace

SMSViewDialog::SMSViewDialog(const Data::SMS &sms, QWidget *parent) : PersistentDialog(parent), ui(new Ui::SMSViewDialog), m_sms(sms)
{
    ui->setupUi(this);
    // Both groups start hidden and the type shows one of them; a type other than 0 and 1 shows
    // neither.
    ui->emailGroupBox->hide();
    ui->smsGroupBox->hide();
    if (m_sms.type() == 1) {
        ui->emailGroupBox->show();
        ui->emailSubject->setText(m_sms.subject());
        ui->email->setText(bytesText(m_sms.sendTo()));
        ui->input_senderEmailAddress->setText(m_sms.sender());
        const Data::SMSAttachmentList attachments = m_sms.attachments();
        for (const Data::SMSAttachment &attachment : attachments) {
            auto *link = new ClickableLabel(ui->emailGroupBox);
            link->setTextFormat(Qt::RichText);
            // The label renders rich text, so the name is escaped to appear literally. The link
            // target is a dummy; the click is handled by the signal below.
            link->setText(QStringLiteral("<a href=\"#\">%1</a>").arg(attachment.name().toHtmlEscaped()));
            // The lambda runs long after this loop, when the list and its reference are gone, so
            // it takes copies of the id and name.
            const int id = attachment.id();
            const QString name = attachment.name();
            connect(link, &ClickableLabel::clicked, this, [this, id, name] { loadAttachment(id, name); });
            ui->attachments->addWidget(link);
        }
        if (attachments.isEmpty())
            ui->attachmentsLabel->hide();
    }
    if (m_sms.type() == 0) {
        ui->smsGroupBox->show();
        ui->smsPhone->setText(bytesText(m_sms.sendTo()));
        ui->smsLength->setText(QString::number(m_sms.text().size()));
        ui->smsCount->setText(QString::number(Data::smsPartCount(m_sms.text())));
    } else {
        ui->smsBottom->hide();
    }
    ui->createTime->setText(m_sms.cTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    // Shows the same field as the "Saatmise aeg" column of the message list.
    ui->sendTime->setText(m_sms.uTime().toString(QStringLiteral("dd.MM.yyyy hh:mm")));
    ui->createdBy->setText(Model::doctor(m_sms.userId(), false).displayName(false));
    ui->sender->setText(m_sms.type() == 1 ? bytesText(m_sms.from()) : m_sms.sender());
    ui->status->setText(SMSModel::statusText(m_sms.result()));
    // Plain text is set so that markup in a message is displayed and not interpreted. An SMS is
    // shown as toGsmText renders it, although the length and part count above use the stored text.
    ui->msgText->setPlainText(m_sms.type() == 0 ? Data::toGsmText(m_sms.text()) : m_sms.text());
    // Created after the form's widgets, so it lies above them when shown.
    m_overlay = new LoadingOverlay(this);
    m_overlay->setTitle(tr("Manuse avamine"));
    m_overlay->setCancelVisible(true);
    m_overlay->hide();
    connect(m_overlay, &LoadingOverlay::cancelled, this, &SMSViewDialog::cancelAttachmentRequest);
}

SMSViewDialog::~SMSViewDialog()
{
    delete ui;
}

void SMSViewDialog::loadAttachment(int id, const QString &fileName)
{
    Socket *link = m_link ? m_link : Socket::instance();
    if (!link)
        return;
    Data::Request request(Data::SMSAttachmentDataType, QString());
    request.setParameter(QStringLiteral("id"), id);
    request.setParameter(QStringLiteral("fName"), fileName);
    m_overlay->show();
    // Each request gets its own number and only the latest is awaited. If request 1 is cancelled
    // and request 2 sent, a late answer to 1 no longer matches and is dropped.
    const int awaited = ++m_requests;
    m_awaited = awaited;
    link->send(request, 20000).then(this, [this, awaited](const Data::Response &response) {
        if (awaited == m_awaited)
            displayAttachment(response);
    });
}

void SMSViewDialog::cancelAttachmentRequest()
{
    // The request itself is not withdrawn; 0 matches no pending number, so its answer is ignored
    // when it comes.
    m_awaited = 0;
}

QString SMSViewDialog::uniqueAttachmentPath(const QString &name)
{
    const QString base = SMSFormWidget::attachmentPath(name);
    if (!QFile::exists(base))
        return base;
    const QFileInfo info(base);
    // The complete suffix starts at the first dot of the name, so an existing "a.tar.gz" leads to
    // "a (2).tar.gz", then "a (3).tar.gz", until a free name is found. Existing files are thus not
    // overwritten.
    const QString suffix = info.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + info.completeSuffix();
    for (int n = 2;; ++n) {
        const QString candidate = info.absolutePath() + QLatin1Char('/') + info.baseName() + QStringLiteral(" (%1)").arg(n) + suffix;
        if (!QFile::exists(candidate))
            return candidate;
    }
}

bool SMSViewDialog::isOpenableDocument(const QString &name, const QByteArray &data)
{
    // This check comes first, so an executable is refused before its type is compared with the
    // list below.
    if (SMSFormWidget::isExecutableType(name, data))
        return false;
    const QMimeType type = QMimeDatabase().mimeTypeForFileNameAndData(name, data);
    // Images pass as a group except SVG, which is an XML document that can carry script.
    if (type.name().startsWith(QLatin1String("image/")) && !type.inherits(QStringLiteral("image/svg+xml")))
        return true;
    for (const char *document :
         {"application/pdf", "text/plain", "text/csv", "application/rtf", "application/msword",
          "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "application/vnd.ms-excel",
          "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application/vnd.oasis.opendocument.text",
          "application/vnd.oasis.opendocument.spreadsheet", "application/vnd.etsi.asic-e+zip", "application/x-digidoc"}) {
        // inherits matches the type itself and types derived from it, so each entry stands for a
        // family.
        if (type.inherits(QLatin1String(document)))
            return true;
    }
    return false;
}

void SMSViewDialog::displayAttachment(const Data::Response &response)
{
    m_awaited = 0;
    m_overlay->hide();
    // A fetch that failed brings no content: nothing is written, nothing opened.
    if (response.status() != Data::StatusSuccess || response.data().userType() != QMetaType::QByteArray) {
        Notifier::warning(this, tr("Viga"), tr("Manust ei õnnestunud serverist laadida."));
        return;
    }
    // The type was checked above because toByteArray would also convert a string or number. An
    // empty byte array passes and gives an empty file.
    const QByteArray content = response.data().toByteArray();
    // The name is read from the answer and not from the click, so the reply has to carry the fName
    // parameter.
    const QString name = response.parameter(QStringLiteral("fName")).toString();
    QFile file(uniqueAttachmentPath(name));
    if (!file.open(QIODevice::WriteOnly))
        return;
    // Access is limited to the owner before any content is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(content);
    // Closing flushes the content, which must be on disk before another program opens the file.
    file.close();
    m_lastWritten = file.fileName();
    // The type is judged by the attachment's own name and content, not by the numbered path. The
    // file stays on disk in both cases.
    if (isOpenableDocument(name, content))
        SMSFormWidget::openFile(m_lastWritten);
    else
        Notifier::information(this, tr("Manus"), tr("Manust ei avata, see salvestati faili %1").arg(m_lastWritten));
}
