/*
 * Builds the e-mail of a stored bill around its PDF, and gives the accompanying text separately,
 * which the caller has to put in.
 */
#include "client/src/bills/billmessage.h"

#include "client/src/link/socket.h"
#include "data/records/billfigures.h"
#include "data/records/setting.h"

#include <QCoreApplication>

Data::SMS BillMail::billMessage(const Data::Bill &stored, const QByteArray &pdf, quint32 patientId, const QByteArray &sendTo)
{
    Data::SMSAttachment attachment;
    // The name is joined as bytes and then decoded as UTF-8: a prefixed number of A120 gives
    // arve_A120.pdf.
    attachment.setName(QString::fromUtf8("arve_" + Data::billPrefixedNumber(stored) + ".pdf"));
    attachment.setMimeType(QStringLiteral("application/pdf"));
    attachment.setData(pdf);
    Data::SMS message;
    message.setType(1);
    message.setResult(100);
    message.setTargetPatientId(patientId);
    message.setDataType(6);
    message.setDataId(stored.billId());
    message.setSubject(QCoreApplication::translate("BillDialog", "Arve"));
    message.setAttachments({attachment});
    message.setUserId(quint16(Socket::user().id()));
    message.setSendTo(sendTo);
    return message;
}

QString BillMail::attachedText()
{
    // The default is false, so a firm that never set this gets the standard note.
    if (Socket::value("Bills/emailManualText", Data::FirmLevel, false).toBool())
        return QString();
    return QCoreApplication::translate("BillDialog", "Teie arve on lisatud manusesse");
}
