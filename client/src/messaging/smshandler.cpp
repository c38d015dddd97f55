/*
 * Turns the editor's prepared records into requests to the server. msgInfoReady starts
 * processMessages, which fetches the SMS and the e-mail, completes each in prepare and passes it
 * to send, which blocks until the answer or the timeout. The patient and visit set here are kept
 * as well as forwarded, because prepare and senderName read the kept copies; set them through this
 * class, not on the editor alone.
 */
#include "client/src/messaging/smshandler.h"

#include "client/src/cache/model.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/toastwidget.h"
#include "client/src/link/socket.h"
#include "client/src/messaging/smsformwidget.h"
#include "client/src/messaging/smsmodel.h"
#include "client/src/messaging/smswidget.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/stream/response.h"

SmsHandler::SmsHandler(SMSFormWidget *editor, QObject *parent) : QObject(parent), m_editor(editor)
{
    connect(editor, &SMSFormWidget::msgInfoReady, this, &SmsHandler::processMessages);
    // The handler goes with its editor whatever its own parent is, since m_editor is used without
    // a null test.
    connect(editor, &QObject::destroyed, this, &QObject::deleteLater);
}

void SmsHandler::setAppoint(const Data::Appoint &appoint)
{
    m_appoint = appoint;
    m_editor->setAppoint(appoint);
}

void SmsHandler::setPatient(const Data::Patient &patient)
{
    m_patient = patient;
    m_editor->setPatient(patient);
    m_editor->setPhoneNumber(recipientNumber(patient));
    m_editor->setEmail(QString::fromUtf8(patient.email()));
}

bool SmsHandler::isEstonianMobile(const QString &number)
{
    return SMSFormWidget::isEstonianMobile(number);
}

QString SmsHandler::recipientNumber(const Data::Patient &patient)
{
    // A cell number is returned without the mobile test; only the work and home phones must pass
    // it, in that order.
    if (!patient.cell().isEmpty())
        return QString::fromUtf8(patient.cell());
    for (const QByteArray &phone : {patient.phoneWork(), patient.phoneHome()}) {
        if (!phone.isEmpty() && isEstonianMobile(QString::fromUtf8(phone)))
            return QString::fromUtf8(phone);
    }
    return QString();
}

Data::SMS SmsHandler::prepare(const Data::SMS &message) const
{
    Data::SMS copy = message;
    // A recipient already in the record wins over the handler's patient, whereas a known visit
    // replaces any data link the record carried.
    if (copy.targetPatientId() == 0)
        copy.setTargetPatientId(m_patient.id());
    copy.setResult(100);
    if (m_appoint.appId() != 0) {
        copy.setDataType(1);
        copy.setDataId(m_appoint.appId());
    }
    return copy;
}

QString SmsHandler::senderName() const
{
    // Three steps: the clinic's own name, the firm's setting, then the fixed name. The last test
    // also covers a setting that is stored but empty.
    const Data::Clinic clinic = Model::billingClinic(m_appoint.appId() != 0 ? m_appoint.appClinicId() : 0, true);
    QString sender = clinic.parameter(QStringLiteral("SMS")).toString();
    if (sender.isEmpty())
        sender = Socket::value("SMSSettings/smsReq", Data::FirmLevel, QStringLiteral("Hambaravi")).toString();
    return sender.isEmpty() ? QStringLiteral("Hambaravi") : sender;
}

QString SmsHandler::send(const Data::SMS &message)
{
    Data::Request request(Data::SMSSendType);
    request.setParameter(QStringLiteral("data"), QVariant::fromValue(message));
    if (message.type() == 1) {
        const QVariantMap parameters = message.parameters();
        if (parameters.value(QStringLiteral("html")).toBool())
            request.setParameter(QStringLiteral("html"), true);
        // Tested by presence, so an empty reply address is still passed on, while html is sent
        // only when true.
        if (parameters.contains(QStringLiteral("replyTo")))
            request.setParameter(QStringLiteral("replyTo"), parameters.value(QStringLiteral("replyTo")).toString());
    }
    Socket *link = Socket::instance();
    const Data::Response answer = link ? link->wait(request, 30000) : Data::Response(QString());
    if (answer.status() == Data::StatusSuccess)
        return QString();
    return SMSModel::statusText(answer.parameter(QStringLiteral("error")).toInt());
}

bool SmsHandler::processMessages()
{
    const QPair<bool, Data::SMS> sms = m_editor->preparedMessage(0);
    const QPair<bool, Data::SMS> email = m_editor->preparedMessage(1);
    bool failed = false;
    const auto sendOne = [&](Data::SMS message) {
        const QString error = send(message);
        if (error.isEmpty())
            return;
        failed = true;
        Notifier::warning(m_editor, QString(), tr("Viga teate saatmisel: %1").arg(error));
    };
    if (sms.first) {
        Data::SMS message = prepare(sms.second);
        message.setType(0);
        message.setSender(senderName());
        sendOne(message);
    }
    if (email.first) {
        Data::SMS message = prepare(email.second);
        message.setType(1);
        sendOne(message);
    }
    // A failed SMS does not hold back the e-mail, but one failure keeps the form filled. The
    // template id and reply address must be read before clearForm. The address is remembered per
    // user and template, so template 12 uses the key ending in "/12", and it is written only when
    // changed.
    if (!failed) {
        ToastWidget::showMessage(m_editor, tr("Teade saadetud"), 5000);
        const int templateId = m_editor->selectedTemplateId();
        if (templateId != -1) {
            const QByteArray key = QStringLiteral("SMSSettings/input_replyToEmailAddress/%1").arg(templateId).toUtf8();
            const QString replyTo = m_editor->replyToAddress();
            if (Socket::value(key, Data::UserLevel).toString() != replyTo) {
                if (Socket *link = Socket::instance())
                    link->setValue(key, Data::UserLevel, replyTo);
            }
        }
        m_editor->clearForm();
        emit messageSent();
    }
    m_editor->hideSendingOverlay();
    return !failed;
}
