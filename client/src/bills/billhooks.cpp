#include "client/src/bills/billhooks.h"

#include "client/src/link/socket.h"
#include "data/records/setting.h"
#include "data/records/billfigures.h"

#include <QCoreApplication>
#include "client/src/kit/wiring.h"

namespace {
BillHooks &hooks()
{
    static BillHooks installed;
    return installed;
}
} // namespace

const BillHooks &BillHooks::installed()
{
    return hooks();
}

void BillHooks::install(const BillHooks &installed)
{
    hooks() = installed;
}

Data::SMS BillMail::billMessage(const Data::Bill &stored, const QByteArray &pdf, quint32 patientId, const QByteArray &sendTo)
{
    Data::SMSAttachment attachment;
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
    if (Socket::value("Bills/emailManualText", Data::SettingLevels(0), false).toBool())
        return QString();
    return QCoreApplication::translate("BillDialog", "Teie arve on lisatud manusesse");
}

ZUVELO_WIRED_TABLE("BillHooks", BillHooks::installed())
